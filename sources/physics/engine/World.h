// World: the rigid-body world of a battle. A fixed pool of bodies, the
// joints between them, the contacts of the step, the space with every shape,
// and the step that moves it all by a time slice. Each body keeps a game
// state and a simulation state, exchanged only at the synchronisation, so
// that the step can run on a worker thread while the game carries on: the
// game sees a step's results at the next synchronisation either way.
#pragma once

#include "physics/engine/Body.h"
#include "physics/engine/Contact.h"
#include "physics/engine/Joint.h"

#include "foundation/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Phisics {

class CoreThread;
class RadixSpace;

// The game side's callback for each body the last step moved.
class UpdateListener {
public:
    virtual ~UpdateListener() = default;
    virtual bool onBodyMoved(Body* body) = 0;
};

struct WorldStatistics {
    float totalLinear = 0.0f;
    float totalAngular = 0.0f;
    int32_t islands = 0;
};

class World {
public:
    // Island indices are 16 bits wide: a larger pool is clamped.
    static constexpr int32_t kMaxBodies = 65535;

    // With the worker when "p_threadPhysics" is true.
    explicit World(int32_t poolSize);
    // The worker, when wanted, is made or not whatever the console says.
    World(int32_t poolSize, bool threaded);
    virtual ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Synchronises, then starts the next step (or runs it inline).
    void update(float dt);
    // Waits for the running step, then exchanges game and simulation halves.
    void sync();
    void clear();
    Body* createBody();
    void attachShape(Body* body, Shape* shape);
    // Game thread: the body leaves at the next synchronisation.
    void deleteBody(Body* body);
    void step(float dt);

    bool hasWorker() const { return worker != nullptr; }
    RadixSpace* getSpace() const { return space.get(); }
    const std::vector<Contact>& getGameContacts() const { return *gameContacts; }

    int32_t substeps = 1;
    int32_t solverIterations = 5;
    std::vector<Body*> liveBodies;
    std::vector<Body*> bodiesToCreate;
    std::vector<Body*> bodiesToDelete;
    std::vector<Body> bodyPool;
    std::vector<Body*> freeBodies;
    std::vector<Joint*> jointsToCreate;
    std::vector<Joint*> jointsToKill;
    std::vector<Joint*> liveJoints;
    Vector3 gravity { 0.0f, -9.8f, 0.0f };
    float linearSleepThreshold = 5.0f;
    float angularSleepThreshold = 5.0f;
    float idleTime = 5.0f;
    float maxLinearSpeedSquared = 10000.0f;
    float maxLinearSpeed = 100.0f;
    float maxAngularSpeedSquared = 1.0f;
    float maxAngularSpeed = 1.0f;
    std::unique_ptr<RadixSpace> space;
    int32_t maxContacts = 1000000;
    std::vector<Joint*> islandJoints;
    std::vector<Body*> islandBodies;
    std::vector<Body*> islandStack;
    std::vector<JointContact> contactJointPool;
    std::unique_ptr<SolverWork> solverWork;
    std::vector<Contact> contactLists[2];
    std::vector<Contact>* simulationContacts;
    std::vector<Contact>* gameContacts;
    std::unique_ptr<CoreThread> worker;
    UpdateListener* listener = nullptr;
    std::vector<Body*> changedBodies;
    std::vector<Body*> movedBodies;
    WorldStatistics gameStatistics;
    WorldStatistics stepStatistics;
    // Per world, so two worlds never share it.
    int32_t solveCounter = 0;

private:
    void makeWorker();
    bool checkParameters();
    void clientToServer(Body* body);
    void serverToClient(Body* body);
    void removeBody(Body* body);
    void prepareBodies();
    void computeNormalVelocities();
    void orderContactsForLimit();
    void buildContactJoints();
    void solveIslands(float dt);
    void solveIsland(float dt, int32_t rowTotal);
    void integrate(float dt);
    void reportStatistics();

    bool m_parametersReported = false;
};

} // namespace Phisics
