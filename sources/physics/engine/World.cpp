/*
 * Runs a rigid-body world built from a fixed pool of bodies, each holding a game-side and a
 * simulation-side copy of its state. The game creates and deletes bodies and joints through
 * queues. Each update begins with sync, which waits for any worker thread, applies the queues,
 * exchanges changed and moved body states between the two sides, flushes the broad phase and swaps
 * the double-buffered contact lists. A step then adds gravity, gathers contacts, turns them into
 * contact joints, solves islands of connected awake bodies with a projected Gauss-Seidel loop, and
 * integrates velocities, sleep state and orientation.
 */
#include "physics/engine/World.h"

#include "physics/engine/CoreThread.h"
#include "physics/engine/RadixSpace.h"
#include "physics/engine/Shape.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/dump/DebugStats.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Phisics {

namespace {

// Initial reservations only; the vectors that use these sizes still grow past them.
constexpr size_t kChangedBodies = 1024;
constexpr size_t kIslandEntries = 10000;
constexpr size_t kContactsPerList = 50000;

bool finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool finiteState(const BodyState& s)
{
    return finite(s.position) && finite(s.orientation) && finite(s.linearVelocity)
        && finite(s.angularVelocity) && finite(s.force) && finite(s.torque);
}

bool hasTerrain(const Contact& contact)
{
    return (contact.first != nullptr && contact.first->kind == SK_TERRAIN)
        || (contact.second != nullptr && contact.second->kind == SK_TERRAIN);
}

// The velocity of a moving body at a point; 0 for none or a static one.
Vector3 pointVelocity(const Body* body, const Vector3& point)
{
    if (body == nullptr || body->simulationState.mode == BODY_STATIC) {
        return Vector3();
    }
    const BodyState& s = body->simulationState;
    return s.linearVelocity + Vector3::cross(s.angularVelocity, point - s.position);
}

// Dot product of two six-float vectors, laid out as three linear entries followed by three angular
// entries.
float dot6(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] + a[4] * b[4] + a[5] * b[5];
}

// The symmetric matrix of xx, xy, xz, yy, yz, zz times v.
void symmetricTimes(const float* i, const float* v, float* out)
{
    out[0] = i[0] * v[0] + i[1] * v[1] + i[2] * v[2];
    out[1] = i[1] * v[0] + i[3] * v[1] + i[4] * v[2];
    out[2] = i[2] * v[0] + i[4] * v[1] + i[5] * v[2];
}

// Replaced by one of twice the capacity, or the size asked, when too small.
template <class T> void sizeFor(std::vector<T>& array, size_t size)
{
    // Growth at least doubles the capacity: with capacity 100, asking for 150 reserves 200, and
    // asking for 300 reserves 300. The old contents are not kept when it grows, so callers must
    // overwrite every entry.
    if (size > array.capacity()) {
        std::vector<T> larger;
        larger.reserve(std::max(size, 2 * array.capacity()));
        array.swap(larger);
    }
    array.resize(size);
}

} // namespace

World::World(int32_t poolSize)
    : World(poolSize, cv_p_threadPhysics != nullptr && cv_p_threadPhysics->boolValue())
{
}

World::World(int32_t poolSize, bool threaded)
{
    // The pool size is clamped into 0..kMaxBodies before anything is allocated.
    if (poolSize < 0) {
        logWarning("physics: a body pool of %d bodies asked for; the world has none", poolSize);
        poolSize = 0;
    } else if (poolSize > kMaxBodies) {
        logWarning(
            "physics: a body pool of %d bodies asked for; an island counts at most %d, the pool is cut to it",
            poolSize, kMaxBodies);
        poolSize = kMaxBodies;
    }
    const size_t size = static_cast<size_t>(poolSize);
    liveBodies.reserve(size);
    bodiesToCreate.reserve(size);
    bodiesToDelete.reserve(size);
    // The pool is sized once and never resized, so Body pointers handed out stay valid for the
    // world's lifetime. freeBodies is a stack of the unused ones.
    bodyPool = std::vector<Body>(size);
    freeBodies.reserve(size);
    for (Body& body : bodyPool) {
        freeBodies.push_back(&body);
    }
    space = std::make_unique<RadixSpace>(this);
    islandJoints.reserve(kIslandEntries);
    islandBodies.reserve(kIslandEntries);
    islandStack.reserve(kIslandEntries);
    contactJointPool.reserve(kIslandEntries);
    solverWork = std::make_unique<SolverWork>();
    contactLists[0].reserve(kContactsPerList);
    contactLists[1].reserve(kContactsPerList);
    // Two contact lists: the step writes one while the game reads the other, and sync swaps them.
    simulationContacts = &contactLists[0];
    gameContacts = &contactLists[1];
    changedBodies.reserve(kChangedBodies);
    movedBodies.reserve(kChangedBodies);
    if (threaded) {
        makeWorker();
    }
}

void World::makeWorker()
{
    worker = std::make_unique<CoreThread>(this);
    // If the thread fails to start, there is no worker and update steps inline.
    if (!worker->start()) {
        worker.reset();
    }
}

World::~World()
{
    // The worker goes first, so the sync inside clear neither waits on it nor races with it.
    worker.reset();
    clear();
    space.reset();
    solverWork.reset();
}

Body* World::createBody()
{
    // Returns null once the pool is exhausted.
    if (freeBodies.empty()) {
        return nullptr;
    }
    Body* body = freeBodies.back();
    freeBodies.pop_back();
    body->gameState = BodyState();
    body->simulationState = BodyState();
    body->idleTime = 1000.0f;
    body->userData = nullptr;
    body->listIndex = -1;
    body->joints.clear();
    body->contactJoints.clear();
    body->contactJoints.reserve(10);
    body->wakeRequest = false;
    body->changedByGame = false;
    body->islandVisited = 0;
    body->islandIndex = 0;
    body->firstShape = nullptr;
    // The game-side idle timer starts from the world's idle time. The body becomes live, with a
    // list index, only at the next sync.
    body->gameState.idleTimer = idleTime;
    bodiesToCreate.push_back(body);
    body->world = this;
    body->queueChanged();
    return body;
}

void World::attachShape(Body* body, Shape* shape)
{
    // The shape takes the body, even a null one, before anything else; a null body ends here.
    shape->setBody(body);
    if (body == nullptr) {
        return;
    }
    body->idleTime = idleTime;
    body->gameState.idleTimer = idleTime;
    // The simulation copy is reset to the game copy so the shape is placed from the game's current
    // state.
    body->simulationState = body->gameState;
    body->simulationState.queued = false;
    shape->copyBodyTransform(false);
    shape->updateAABB(false);
    shape->queueForSync();
    Shape** link = &body->firstShape;
    // Walks to the tail so shapes stay in attachment order.
    while (*link != nullptr) {
        link = &(*link)->nextInBody;
    }
    *link = shape;
    shape->nextInBody = nullptr;
}

void World::deleteBody(Body* body)
{
    // Deletion is deferred to sync; until then the body stays in liveBodies, marked sleeping on
    // the game side.
    bodiesToDelete.push_back(body);
    body->gameState.sleeping = true;
    body->userData = nullptr;
    for (Shape* shape = body->firstShape; shape != nullptr; shape = shape->nextInBody) {
        space->queueRemove(shape);
    }
}

bool World::checkParameters()
{
    bool sound = true;
    // Logs a warning only when the previous check passed, so a run of bad checks reports once.
    // Every bad value is still corrected and clears sound.
    auto report = [&](const char* what) {
        if (!m_parametersReported) {
            logWarning("physics: the world's %s is out of range; see the physics settings", what);
        }
        sound = false;
    };
    if (solverIterations < 0) {
        report("solver iteration count");
        solverIterations = 0;
    }
    for (auto [value, fallback, name] :
        { std::tuple { &linearSleepThreshold, 5.0f, "linear sleep threshold" },
            std::tuple { &angularSleepThreshold, 5.0f, "angular sleep threshold" },
            std::tuple { &idleTime, 5.0f, "idle time" },
            std::tuple { &maxLinearSpeedSquared, 10000.0f, "linear speed limit" },
            std::tuple { &maxLinearSpeed, 100.0f, "linear speed limit" },
            std::tuple { &maxAngularSpeedSquared, 1.0f, "angular speed limit" },
            std::tuple { &maxAngularSpeed, 1.0f, "angular speed limit" } }) {
        // A non-finite or negative value is replaced by its fallback. The speed limits have paired
        // squared values, such as 10000 for a limit of 100.
        if (!std::isfinite(*value) || *value < 0.0f) {
            report(name);
            *value = fallback;
        }
    }
    if (!finite(gravity)) {
        report("gravity");
        gravity = Vector3(0.0f, -9.8f, 0.0f);
    }
    // The substep count is reported but not corrected; the false return makes update skip
    // stepping.
    if (substeps <= 0) {
        report("substep count");
    }
    // After a sound check the flag is cleared, so a later bad value is reported again.
    m_parametersReported = !sound;
    return substeps > 0;
}

void World::update(float dt)
{
    PROFILE_SCOPE("world update");
    // Sync runs even when the step is then refused, so queued game changes are still applied.
    sync();
    const bool stepping = checkParameters();
    if (!std::isfinite(dt) || dt < 0.0f) {
        logWarning("physics: a world update of %g seconds is not stepped", static_cast<double>(dt));
        return;
    }
    if (worker) {
        PROFILE_SCOPE("thread begin");
        // With a worker, stepping happens on its thread; a substep count of 0 asks it not to step.
        worker->begin(dt, stepping ? substeps : 0);
        return;
    }
    PROFILE_SCOPE("world subupdate");
    if (!stepping) {
        return;
    }
    // Each substep gets an equal share: dt 0.02 with 2 substeps steps twice with h = 0.01.
    const float h = dt / static_cast<float>(substeps);
    for (int32_t i = 0; i < substeps; ++i) {
        step(h);
    }
}

void World::clientToServer(Body* body)
{
    BodyState& game = body->gameState;
    BodyState& sim = body->simulationState;
    // A game state with any non-finite component is dropped.
    if (!finiteState(game) || !std::isfinite(game.mass) || !std::isfinite(game.inverseMass)) {
        // Kept out of every island with its last sound state.
        logWarning("physics: a body was given a position or velocity that is not a number; it is frozen");
        sim.linearVelocity = Vector3();
        sim.angularVelocity = Vector3();
        sim.force = Vector3();
        sim.torque = Vector3();
        sim.sleeping = true;
        sim.idleTimer = 0.0f;
        const bool queued = game.queued;
        // The game copy is overwritten with the last simulation state, keeping only the queued
        // flag.
        game = sim;
        game.queued = queued;
        body->wakeRequest = false;
    } else {
        sim.mode = game.mode;
        sim.mass = game.mass;
        sim.inverseMass = game.inverseMass;
        sim.inverseInertia = game.inverseInertia;
        // Forces and torques from the game accumulate onto the simulation and are cleared below,
        // so each is applied once.
        sim.torque += game.torque;
        sim.force += game.force;
        if (body->wakeRequest) {
            body->wakeRequest = false;
            sim.sleeping = false;
            sim.idleTimer = idleTime;
        }
        // A dynamic body keeps the simulation's motion unless the game moved it. Other modes
        // always follow the game.
        if (game.mode != BODY_DYNAMIC || body->changedByGame) {
            sim.position = game.position;
            sim.orientation = game.orientation;
            sim.rotation = game.rotation;
            sim.linearVelocity = game.linearVelocity;
            sim.angularVelocity = game.angularVelocity;
        }
        if (listener != nullptr && game.mode == BODY_DYNAMIC && !game.sleeping) {
            listener->onBodyMoved(body);
        }
    }
    game.force = Vector3();
    game.torque = Vector3();
    body->changedByGame = false;
    game.queued = false;
    for (Shape* shape = body->firstShape; shape != nullptr; shape = shape->nextInBody) {
        shape->queueForSync();
    }
}

void World::serverToClient(Body* body)
{
    BodyState& game = body->gameState;
    const BodyState& sim = body->simulationState;
    game.position = sim.position;
    game.orientation = sim.orientation;
    game.rotation = sim.rotation;
    // Only motion and sleep flow back; mass and mode stay as the game set them.
    game.idleTimer = sim.idleTimer;
    game.linearVelocity = sim.linearVelocity;
    game.angularVelocity = sim.angularVelocity;
    game.sleeping = sim.sleeping;
    if (listener != nullptr) {
        listener->onBodyMoved(body);
    }
    game.force = Vector3();
    game.torque = Vector3();
    body->changedByGame = false;
    // Clearing this lets integrate queue the body again on a later step.
    body->simulationState.queued = false;
    for (Shape* shape = body->firstShape; shape != nullptr; shape = shape->nextInBody) {
        shape->queueForSync();
    }
}

void World::removeBody(Body* body)
{
    // Joints not in liveJoints are skipped. The others are unlinked from the other body, removed
    // from the live list and deleted.
    for (Joint* joint : body->joints) {
        auto live = std::find(liveJoints.begin(), liveJoints.end(), joint);
        if (live == liveJoints.end()) {
            continue;
        }
        Body* other = joint->body1 == body ? joint->body2 : joint->body1;
        if (other != nullptr && other != body) {
            std::erase(other->joints, joint);
        }
        liveJoints.erase(live);
        delete joint;
    }
    body->joints.clear();
    const int32_t index = body->listIndex;
    if (index >= 0 && static_cast<size_t>(index) < liveBodies.size()
        && liveBodies[static_cast<size_t>(index)] == body) {
        // Swap-remove: the last body fills the hole and takes its index. Removing index 2 of 5
        // moves the body at index 4 to index 2.
        Body* last = liveBodies.back();
        liveBodies[static_cast<size_t>(index)] = last;
        last->listIndex = index;
        liveBodies.pop_back();
        body->listIndex = -1;
        freeBodies.push_back(body);
    } else {
        logWarning("physics: a body that is not in the world was to be deleted; left alone");
    }
}

void World::sync()
{
    PROFILE_SCOPE("world sync");
    if (worker) {
        // Waiting for the worker first means the step is not running while the lists below change.
        worker->finish();
    }
    {
        PROFILE_SCOPE("create bodies");
        for (Body* body : bodiesToCreate) {
            body->listIndex = static_cast<int32_t>(liveBodies.size());
            liveBodies.push_back(body);
        }
        bodiesToCreate.clear();
    }
    {
        PROFILE_SCOPE("create joints");
        for (Joint* joint : jointsToCreate) {
            // A joint queued twice, or already live, is added only once, and each body lists it at
            // most once.
            if (std::find(liveJoints.begin(), liveJoints.end(), joint) != liveJoints.end()) {
                continue;
            }
            liveJoints.push_back(joint);
            for (Body* body : { joint->body1, joint->body2 }) {
                if (body != nullptr
                    && std::find(body->joints.begin(), body->joints.end(), joint) == body->joints.end()) {
                    body->joints.push_back(joint);
                }
            }
        }
        jointsToCreate.clear();
    }
    {
        PROFILE_SCOPE("kill joints");
        for (Joint* joint : jointsToKill) {
            for (Body* body : { joint->body1, joint->body2 }) {
                if (body != nullptr) {
                    // Killed joints are removed from the lists only; they are not deleted here.
                    std::erase(body->joints, joint);
                }
            }
            std::erase(liveJoints, joint);
        }
        jointsToKill.clear();
    }
    {
        PROFILE_SCOPE("client->server");
        for (Body* body : changedBodies) {
            clientToServer(body);
        }
        changedBodies.clear();
    }
    {
        PROFILE_SCOPE("server->client");
        for (Body* body : movedBodies) {
            serverToClient(body);
        }
        movedBodies.clear();
    }
    // The broad phase syncs before queued bodies are removed from the world's lists.
    if (space) {
        PROFILE_SCOPE("space sync");
        space->sync();
    }
    {
        PROFILE_SCOPE("old bodies");
        for (Body* body : bodiesToDelete) {
            removeBody(body);
        }
        bodiesToDelete.clear();
    }
    {
        PROFILE_SCOPE("contacts sync");
        std::vector<Contact>& contacts = *simulationContacts;
        for (size_t i = 0; i < contacts.size();) {
            const Contact& contact = contacts[i];
            if ((contact.first != nullptr && contact.first->removedFromSpace)
                || (contact.second != nullptr && contact.second->removedFromSpace)) {
                // Swap-remove of contacts that name a shape removed from the space. i is not
                // advanced, so the contact moved into slot i is checked next.
                contacts[i] = contacts.back();
                contacts.pop_back();
            } else {
                ++i;
            }
        }
        // After the swap the game reads the last step's contacts, and the next step clears and
        // refills the other list.
        std::swap(simulationContacts, gameContacts);
    }
    reportStatistics();
}

void World::reportStatistics()
{
    gameStatistics = stepStatistics;
    DebugStats::PageScope page("physics");
    if (page.isShown()) {
        DebugStats::addLine("num bodies", static_cast<int32_t>(liveBodies.size()));
        DebugStats::addLine("num joints", static_cast<int32_t>(liveJoints.size()));
        DebugStats::addLine("num contacts", static_cast<int32_t>(gameContacts->size()));
        DebugStats::addLine("num islands:", gameStatistics.islands);
        DebugStats::addFloatLine("total lvelo:", gameStatistics.totalLinear);
        DebugStats::addFloatLine("total avelo:", gameStatistics.totalAngular);
    }
    // The island count adds up over every step between syncs and restarts here. The velocity
    // totals are reset by integrate on each step, so they show only the last one.
    stepStatistics.islands = 0;
}

void World::clear()
{
    // Pending state changes are discarded rather than applied by the sync below.
    changedBodies.clear();
    movedBodies.clear();
    sync();
    space->clear();
    for (Body* body : liveBodies) {
        body->listIndex = -1;
        freeBodies.push_back(body);
    }
    liveBodies.clear();
    for (Joint* joint : liveJoints) {
        delete joint;
    }
    liveJoints.clear();
    contactLists[0].clear();
    contactLists[1].clear();
}

// Contact joint lists are cleared because they point into contactJointPool, which
// buildContactJoints may reallocate.
void World::prepareBodies()
{
    for (Body* body : liveBodies) {
        body->contactJoints.clear();
        body->islandVisited = 0;
        BodyState& s = body->simulationState;
        if (s.sleeping || s.mode != BODY_DYNAMIC) {
            s.force = Vector3();
            s.torque = Vector3();
        } else {
            // Gravity enters as a force, and the inverse inertia is turned into world space as R *
            // I^-1 * R^T for this step.
            s.force += s.mass * gravity;
            s.worldInverseInertia = s.rotation * s.inverseInertia * s.rotation.transpose();
        }
    }
}

void World::orderContactsForLimit()
{
    std::vector<Contact>& contacts = *simulationContacts;
    if (maxContacts < 0 || contacts.size() <= static_cast<size_t>(maxContacts)) {
        return;
    }
    // Terrain contacts gather before the limit; none is dropped.
    std::nth_element(contacts.begin(), contacts.begin() + maxContacts, contacts.end(),
        [](const Contact& a, const Contact& b) { return hasTerrain(a) && !hasTerrain(b); });
}

void World::computeNormalVelocities()
{
    for (Contact& contact : *simulationContacts) {
        const Body* body1 = contact.first != nullptr ? contact.first->body : nullptr;
        const Body* body2 = contact.second != nullptr ? contact.second->body : nullptr;
        // Relative approach speed along the normal, first body minus second; a missing body or a
        // static one counts as still.
        contact.normalVelocity = Vector3::dot(
            pointVelocity(body1, contact.position) - pointVelocity(body2, contact.position), contact.normal);
    }
}

void World::step(float dt)
{
    prepareBodies();
    simulationContacts->clear();
    space->collide(*simulationContacts, dt);
    orderContactsForLimit();
    computeNormalVelocities();
    // A zero step skips building and solving, since the solver divides by dt, but bodies are still
    // integrated and the space updated.
    if (dt != 0.0f) {
        buildContactJoints();
        solveIslands(dt);
    }
    integrate(dt);
    space->updateFromBodies();
}

void World::buildContactJoints()
{
    const std::vector<Contact>& contacts = *simulationContacts;
    if (contactJointPool.size() < contacts.size()) {
        // The pool only grows. Bodies hold pointers into it, which is why prepareBodies empties
        // their lists first.
        contactJointPool.resize(contacts.size());
    }
    // A new stamp each step makes every ordinary joint count as unvisited in solveIslands without
    // resetting it.
    ++solveCounter;
    size_t next = 0;
    for (const Contact& contact : contacts) {
        const SurfaceParameters* s1 = contact.first->getUserData();
        const SurfaceParameters* s2 = contact.second->getUserData();
        // A contact is dropped if either side lacks surface parameters or asks for no contact.
        if (s1 == nullptr || s2 == nullptr || s1->noContact || s2->noContact) {
            continue;
        }
        JointContact& joint = contactJointPool[next++];
        joint.position = contact.position;
        joint.normal = contact.normal;
        joint.depth = contact.depth;
        joint.normalVelocity = contact.normalVelocity;
        // Mixing rules: the smaller bounce, friction and hard-penetration velocity win, and the
        // larger bounce velocity and hard penetration win.
        joint.bounce = std::min(s1->bounce, s2->bounce);
        joint.friction = std::min(s1->friction, s2->friction);
        joint.mHardPenetrationVelo = std::min(s1->mHardPenetrationVelo, s2->mHardPenetrationVelo);
        joint.bounceVelocity = std::max(s1->bounceVelocity, s2->bounceVelocity);
        joint.mHardPenetration = std::max(s1->mHardPenetration, s2->mHardPenetration);
        // Contact joints are fresh each step, so 0 marks them unvisited.
        joint.visitStamp = 0;
        joint.body1 = contact.first->body;
        joint.body2 = contact.second->body;
        for (Body* body : { joint.body1, joint.body2 }) {
            if (body != nullptr) {
                body->contactJoints.push_back(&joint);
            }
        }
    }
}

void World::solveIslands(float dt)
{
    for (Body* seed : liveBodies) {
        // Seeds are awake, non-static bodies not yet reached; every reached body is marked as
        // visited, so it belongs to one island.
        if (seed->islandVisited != 0 || seed->simulationState.sleeping
            || seed->simulationState.mode == BODY_STATIC) {
            continue;
        }
        seed->islandVisited = 1;
        islandJoints.clear();
        islandBodies.clear();
        islandStack.clear();
        int32_t rowTotal = 0;
        islandStack.push_back(seed);
        auto reach = [&](Joint* joint) {
            islandJoints.push_back(joint);
            rowTotal += joint->getRowCount();
            for (Body* other : { joint->body1, joint->body2 }) {
                if (other != nullptr && other->islandVisited == 0) {
                    other->islandVisited = 1;
                    islandStack.push_back(other);
                }
            }
        };
        while (!islandStack.empty()) {
            Body* body = islandStack.back();
            islandStack.pop_back();
            islandBodies.push_back(body);
            // Static bodies join the island's body list but are not expanded, so no further bodies
            // are reached through them.
            if (body->simulationState.mode == BODY_STATIC) {
                continue;
            }
            // A sleeping body reached through a joint from an awake one is woken.
            body->simulationState.sleeping = false;
            for (JointContact* joint : body->contactJoints) {
                if (joint->visitStamp == 0) {
                    joint->visitStamp = 1;
                    reach(joint);
                }
            }
            for (Joint* joint : body->joints) {
                if (joint->visitStamp != solveCounter) {
                    joint->visitStamp = solveCounter;
                    // Joints with no rows are marked but add nothing to the island.
                    if (joint->getRowCount() > 0) {
                        reach(joint);
                    }
                }
            }
        }
        if (!islandBodies.empty()) {
            ++stepStatistics.islands;
        }
        if (!islandJoints.empty()) {
            // An island without joints is counted but not solved; its bodies get their forces in
            // integrate.
            solveIsland(dt, rowTotal);
        }
    }
}

void World::solveIsland(float dt, int32_t rowTotal)
{
    SolverWork& w = *solverWork;
    const size_t n = islandBodies.size();
    const size_t m = static_cast<size_t>(rowTotal);
    sizeFor(w.inverseMasses, n);
    // Per-body data packs six floats per body: three linear entries, then three angular. Inverse
    // inertias keep only the six symmetric entries xx, xy, xz, yy, yz, zz.
    sizeFor(w.inverseInertias, 6 * n);
    sizeFor(w.externalForces, 6 * n);
    sizeFor(w.velocities, 6 * n);
    sizeFor(w.unconstrainedVelocities, 6 * n);
    sizeFor(w.velocityChanges, 6 * n);
    for (size_t k = 0; k < n; ++k) {
        Body* body = islandBodies[k];
        // Joints find their bodies through islandIndex when filling rows.
        body->islandIndex = static_cast<uint16_t>(k);
        const BodyState& s = body->simulationState;
        w.inverseMasses[k] = s.inverseMass;
        const Matrix3& i = s.worldInverseInertia;
        const float entries[6] = { i.m[0][0], i.m[0][1], i.m[0][2], i.m[1][1], i.m[1][2], i.m[2][2] };
        std::copy(entries, entries + 6, &w.inverseInertias[6 * k]);
        const float external[6] = { s.force.x, s.force.y, s.force.z, s.torque.x, s.torque.y, s.torque.z };
        std::copy(external, external + 6, &w.externalForces[6 * k]);
        const float velocity[6] = { s.linearVelocity.x, s.linearVelocity.y, s.linearVelocity.z,
            s.angularVelocity.x, s.angularVelocity.y, s.angularVelocity.z };
        std::copy(velocity, velocity + 6, &w.velocities[6 * k]);
    }

    sizeFor(w.rows, m);
    sizeFor(w.rightHandSides, m);
    sizeFor(w.inverseDiagonals, m);
    RowOutput out { w.rightHandSides.data(), w.rows.data() };
    int32_t rowCounter = 0;
    for (Joint* joint : islandJoints) {
        // Each joint appends its rows, advancing rowCounter, with the inverse step length.
        joint->getInfo(out, 1.0f / dt, rowCounter);
    }

    for (size_t k = 0; k < n; ++k) {
        float* v = &w.unconstrainedVelocities[6 * k];
        const float* f = &w.externalForces[6 * k];
        const float invMass = w.inverseMasses[k];
        float angular[3];
        symmetricTimes(&w.inverseInertias[6 * k], f + 3, angular);
        for (int a = 0; a < 3; ++a) {
            // Unconstrained velocity: the current velocity plus dt times the inverse mass (or
            // inverse inertia) times the external force or torque.
            v[a] = w.velocities[6 * k + a] + dt * invMass * f[a];
            v[3 + a] = w.velocities[6 * k + 3 + a] + dt * angular[a];
        }
    }
    for (size_t r = 0; r < m; ++r) {
        ConstraintRow& row = w.rows[r];
        // b is the row's velocity J * v minus the joint's right-hand side.
        row.b = dot6(row.J1, &w.unconstrainedVelocities[6 * row.bodyIndex1])
            + dot6(row.J2, &w.unconstrainedVelocities[6 * row.bodyIndex2]) - w.rightHandSides[r];
    }
    std::fill(w.velocityChanges.begin(), w.velocityChanges.end(), 0.0f);
    w.iterations = solverIterations;

    for (ConstraintRow& row : w.rows) {
        for (int side = 0; side < 2; ++side) {
            const float* j = side == 0 ? row.J1 : row.J2;
            float* b = side == 0 ? row.B1 : row.B2;
            const size_t k = side == 0 ? row.bodyIndex1 : row.bodyIndex2;
            const float invMass = w.inverseMasses[k];
            // B holds M^-1 * J^T for each side, so a change in lambda maps straight to velocity
            // changes.
            b[0] = invMass * j[0];
            b[1] = invMass * j[1];
            b[2] = invMass * j[2];
            symmetricTimes(&w.inverseInertias[6 * k], j + 3, b + 3);
        }
    }
    for (size_t r = 0; r < m; ++r) {
        ConstraintRow& row = w.rows[r];
        const float d = dot6(row.J1, row.B1) + dot6(row.J2, row.B2);
        // d is the row's diagonal J * M^-1 * J^T. A value of 4 gives 0.25, and 0.0001 or less
        // falls back to 1. J and b are scaled by it so the update below needs no division.
        const float inverse = d > 0.0001f ? 1.0f / d : 1.0f;
        w.inverseDiagonals[r] = inverse;
        for (int a = 0; a < 6; ++a) {
            row.J1[a] *= inverse;
            row.J2[a] *= inverse;
        }
        row.b *= inverse;
    }
    for (int32_t iteration = 0; iteration < w.iterations; ++iteration) {
        for (ConstraintRow& row : w.rows) {
            if (row.frictionIndex >= 0) {
                // Friction rows are bounded by the current normal-row impulse times the friction
                // factor, so the box tightens and widens as that impulse changes.
                row.hi
                    = std::fabs(w.rows[static_cast<size_t>(row.frictionIndex)].lambda * row.frictionFactor);
                row.lo = -row.hi;
            }
            float* dv1 = &w.velocityChanges[6 * row.bodyIndex1];
            float* dv2 = &w.velocityChanges[6 * row.bodyIndex2];
            // Gauss-Seidel update: the new lambda uses the velocity changes already made by
            // earlier rows in this sweep, then is clamped into lo..hi.
            float value = row.lambda - row.b - dot6(row.J1, dv1) - dot6(row.J2, dv2);
            if (row.lo > value) {
                value = row.lo;
            } else if (value > row.hi) {
                value = row.hi;
            }
            const float delta = value - row.lambda;
            row.lambda = value;
            for (int a = 0; a < 6; ++a) {
                dv1[a] += delta * row.B1[a];
            }
            for (int a = 0; a < 6; ++a) {
                dv2[a] += delta * row.B2[a];
            }
        }
    }

    for (size_t k = 0; k < n; ++k) {
        BodyState& s = islandBodies[k]->simulationState;
        const float* v = &w.unconstrainedVelocities[6 * k];
        const float* dv = &w.velocityChanges[6 * k];
        s.linearVelocity = Vector3(v[0] + dv[0], v[1] + dv[1], v[2] + dv[2]);
        s.angularVelocity = Vector3(v[3] + dv[3], v[4] + dv[4], v[5] + dv[5]);
        // Forces are cleared because they were already folded into the unconstrained velocity;
        // integrate must not apply them again.
        s.force = Vector3();
        s.torque = Vector3();
    }
}

void World::integrate(float dt)
{
    stepStatistics.totalLinear = 0.0f;
    stepStatistics.totalAngular = 0.0f;
    for (Body* body : liveBodies) {
        BodyState& s = body->simulationState;
        if (s.mode != BODY_DYNAMIC) {
            continue;
        }
        // Only bodies skipped by the solver still carry forces here; for solved bodies these lines
        // add nothing.
        s.linearVelocity += dt * s.inverseMass * s.force;
        s.angularVelocity += dt * (s.worldInverseInertia * s.torque);
        const float L = s.linearVelocity.lengthSquared();
        const float A = s.angularVelocity.lengthSquared();
        stepStatistics.totalLinear += L;
        stepStatistics.totalAngular += A;
        const bool wasSleeping = s.sleeping;
        // The thresholds compare against squared speeds. Any busy step resets the idle timer, and
        // quiet steps count it down: an idle time of 5 with dt 0.01 sleeps after 500 quiet steps.
        if (L > linearSleepThreshold || A > angularSleepThreshold) {
            s.idleTimer = idleTime;
        } else {
            s.idleTimer -= dt;
        }
        if (s.idleTimer <= 0.0f) {
            s.idleTimer = 0.0f;
            s.sleeping = true;
            s.linearVelocity = Vector3();
            s.angularVelocity = Vector3();
        } else {
            s.sleeping = false;
        }
        // A body that was asleep and is still asleep is neither queued nor moved. One that just
        // fell asleep is queued once, so the game sees it stop.
        if (wasSleeping && s.sleeping) {
            continue;
        }
        if (!s.queued) {
            s.queued = true;
            movedBodies.push_back(body);
        }
        if (s.sleeping) {
            continue;
        }
        if (L > maxLinearSpeedSquared) {
            // Rescales to the limit: a squared speed of 400 with a limit of 10 scales the velocity
            // by 10 / 20.
            s.linearVelocity *= maxLinearSpeed / std::sqrt(L);
        }
        if (A > maxAngularSpeedSquared) {
            s.angularVelocity *= maxAngularSpeed / std::sqrt(A);
        }
        s.position += dt * s.linearVelocity;
        const Vector3 w = s.angularVelocity;
        Quaternion& q = s.orientation;
        const float h = 0.5f * dt;
        const Quaternion old = q;
        // Adds dt times the quaternion derivative, half of (0, w) * q, then renormalises; the
        // length check skips a zero quaternion.
        q.x += h * (old.w * w.x + w.y * old.z - w.z * old.y);
        q.y += h * (old.w * w.y + w.z * old.x - w.x * old.z);
        q.z += h * (old.w * w.z + w.x * old.y - w.y * old.x);
        q.w += h * (-w.x * old.x - w.y * old.y - w.z * old.z);
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (length > 0.0f) {
            q = Quaternion(q.x / length, q.y / length, q.z / length, q.w / length);
        }
        s.rotation = q.toMatrix3();
        s.force = Vector3();
        s.torque = Vector3();
    }
}

} // namespace Phisics
