/*
 * Gives a person on the strategic map its figure: a skinned container in render layer 7 holding
 * one skinned body per graph entry of the figure type, all moved and turned by one owned
 * MovableNode, plus the inherited pin and link and a nation flag model in layer 5. attach runs
 * once per person and builds these from the game parameters; setDisplayPos, setHeading and
 * setAnimation then drive the node, the flag and the container. Without a scene the person is
 * recorded but nothing is built.
 */
#include "StrategicLevel/visuals/SLPersonFish.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/visuals/SLPathRO.h"
#include "app/CTorvane.h"
#include "commands/factory/EnumCategory.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "render/mesh/Mesh.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"
#include "render/scene/MovableNode.h"
#include "scenery/objects/SkinnedRenderObject.h"

#include <cmath>

namespace {

float personCvar(CVar* var)
{
    // A missing cvar reads as 0, so the spacing radius, body scale or flag scale would then be 0.
    return var != nullptr ? var->floatValue() : 0.0f;
}

// The pieces of a ", "-separated list, empty ones left out.
std::vector<std::string> splitFishList(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    // Only ", " separates: "a, b, , c" gives a, b and c, while "a,b" stays one piece; start may
    // equal the size after a trailing separator, which substr allows.
    while (start <= text.size()) {
        const size_t end = text.find(", ", start);
        const std::string piece
            = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty()) {
            out.push_back(piece);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 2;
    }
    return out;
}

// The animation type named by the file name's last "_" piece, or -1.
int32_t animationTypeOfFile(const std::string& file)
{
    // The name must split into exactly two pieces at "." and its stem into at least two at "_";
    // for "hero_run.anim" the word looked up is "run".
    const std::vector<std::string> parts = split(file, ".");
    if (parts.size() != 2) {
        return -1;
    }
    const std::vector<std::string> words = split(parts[0], "_");
    if (words.size() < 2) {
        return -1;
    }
    return getStringEnum("AnimationType").indexOf(words.back());
}

} // namespace

SLPersonFish::SLPersonFish(CSceneManager* scene)
    : m_scene(scene != nullptr ? scene : SLPathRO::defaultScene())
    , node(std::make_unique<MovableNode>())
{
    radius = personCvar(cv_ai_slPersonFishBradius);
}

SLPersonFish::~SLPersonFish()
{
    // The flag leaves its scene first; dropFigure runs here because node, a member, is destroyed
    // only after this body, while the container and bodies point at it.
    dropFlag();
    // The container's node goes before the node itself.
    dropFigure();
}

SkinnedContainerRO* SLPersonFish::getContainer() const
{
    // figure is set only to a SkinnedContainerRO in this file (buildFigure), which this cast
    // relies on.
    return static_cast<SkinnedContainerRO*>(figure);
}

void SLPersonFish::attach(SLPerson* who, const std::string& fishType)
{
    const CTorvane* application = CTorvane::getInstance();
    const Attr::AttributeHandle params
        = application != nullptr ? application->gameParams : Attr::nullAttribute();
    // The graph is the "StrategicPersonGraph" child of the application's game parameters; the flag
    // then follows the nation of who's player, and with no player the flag stays as it is.
    attach(who, fishType, Attr::getChild(params, "StrategicPersonGraph"));
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPlayer* player
        = who != nullptr && players != nullptr ? players->getPlayer(who->getPlayerId()) : nullptr;
    if (player != nullptr) {
        setFlagModel(flagModelOf(params, player->getNation()));
    }
}

void SLPersonFish::attach(SLPerson* who, const std::string& fishType, const Attr::AttributeHandle& graph)
{
    // A second attach, or a null person, changes nothing.
    if (person != nullptr || who == nullptr) {
        return;
    }
    dropFigure();
    person = who;
    m_animationFiles.clear();
    if (m_scene == nullptr) {
        return;
    }
    buildFigure(fishType.empty() ? kDefaultFishType : fishType, graph);
    createPinAndLink(m_scene, kPinModel);
}

void SLPersonFish::buildFigure(const std::string& fishType, const Attr::AttributeHandle& graph)
{
    auto* container = new SkinnedContainerRO(m_scene);
    m_scene->addRenderable(7, container);
    container->setMovableNode(node.get());
    figure = container;
    const int32_t stand = getStringEnum("UnitState").indexOf("STAND");
    int32_t entryIndex = 0;
    // entryIndex counts every child of the graph, skipped ones too, so each body is tagged with
    // its entry's place in the graph.
    for (auto it = Attr::childrenBegin(graph); it != Attr::childrenEnd(graph); ++it, ++entryIndex) {
        const Attr::AttributeHandle& entry = it->second;
        if (Attr::getStringValue(Attr::getChild(entry, "Type"), "") != fishType) {
            continue;
        }
        const std::string prefix = Attr::getStringValue(Attr::getChild(entry, "Prefix"), "");
        const std::vector<std::string> meshes
            = splitFishList(Attr::getStringValue(Attr::getChild(entry, "MeshFNames"), ""));
        const std::vector<std::string> suffixes
            = splitFishList(Attr::getStringValue(Attr::getChild(entry, "AnimSuffixes"), ""));
        if (prefix.empty() || meshes.empty() || suffixes.empty()) {
            logWarning("person figures: \"StrategicPersonGraph\" entry \"%s\" lacks its prefix, meshes or "
                       "animations; skipped",
                entry->name.c_str());
            continue;
        }
        auto* body = new SkinnedRenderObject(m_scene, meshes, personCvar(cv_ai_slPersonFishScale), false);
        container->addSkinnedObject(body, meshes.front(), entryIndex);
        body->setMovableNode(node.get());
        for (const std::string& suffix : suffixes) {
            const std::string file = prefix + suffix + ".anim";
            const int32_t type = animationTypeOfFile(file);
            if (type < 0) {
                continue;
            }
            // Every animation is registered under the STAND state with its file's type; files
            // whose type is unknown are skipped without a warning.
            if (!body->addAnimation({ stand, type, 0 }, file)) {
                logWarning("person figures: animation \"%s\" of \"%s\" does not load; skipped", file.c_str(),
                    entry->name.c_str());
                continue;
            }
            m_animationFiles.push_back(file);
        }
    }
    // Starts in STAND with "stay" even when no entry matched and the container holds no body.
    container->playAnimation(stand, getStringEnum("AnimationType").indexOf("stay"), 0, 1);
    // The skinned parts bring their shadow effect with their instancing.
    container->setEffect(kFigureEffect);
    m_renderGroup = kFigureEffect;
}

void SLPersonFish::setRenderGroup(const std::string& name)
{
    SLMovableFish::setRenderGroup(name);
    // An empty name is stored but leaves the figure's effect as it was.
    if (figure != nullptr && !name.empty()) {
        figure->setEffect(name);
    }
}

std::string SLPersonFish::flagModelOf(const Attr::AttributeHandle& gameParams, const std::string& nation)
{
    const Attr::AttributeHandle row = Attr::getChild(Attr::getChild(gameParams, "Nations"), nation);
    const std::string chip = Attr::getStringValue(Attr::getChild(row, "PersonChip"), "");
    // The nation's PersonChip plus ".obj"; an empty chip gives an empty name, which setFlagModel
    // turns into no flag.
    return chip.empty() ? std::string() : chip + ".obj";
}

void SLPersonFish::dropFlag()
{
    if (flagModel != nullptr && flagModel->getSceneManager() != nullptr) {
        flagModel->getSceneManager()->removeRenderable(flagModel, true);
    }
    flagModel = nullptr;
}

void SLPersonFish::setFlagModel(const std::string& file)
{
    dropFlag();
    if (m_scene == nullptr || file.empty()) {
        return;
    }
    flagModel = new CObjFileRenderObject(m_scene, file, "", "", 0, personCvar(cv_ai_slPersonFishChipScale));
    m_scene->addRenderable(5, flagModel);
    flagModel->setEffect("SLMapRender");
    flagModel->setAuxFlag(true);
    // The flag takes the figure's visibility and is placed at once at the current display
    // position.
    flagModel->setEnabled(visible);
    setDisplayPos(pos);
}

void SLPersonFish::setVisible(bool on)
{
    if (flagModel != nullptr) {
        flagModel->setEnabled(on);
    }
    SLMovableFish::setVisible(on);
}

bool SLPersonFish::getMoveDirection(Vector3& out)
{
    if (person == nullptr || person->getPath().empty()) {
        return false;
    }
    // Measured from the true position, not the drawn one, and flattened: from (0, 5, 0) toward (3,
    // 9, 4) the result is (0.6, 0, 0.8); a zero-length step gives a zero vector yet still returns
    // true.
    Vector3 d = person->getPath().front() - wantedPos;
    d.y = 0.0f;
    const float length = d.length();
    if (length > 1e-6f) {
        d = d * (1.0f / length);
    }
    out = d;
    return true;
}

void SLPersonFish::setDisplayPos(const Vector3& point)
{
    pos = point;
    node->setPosition(point);
    node->invalidate();
    if (flagModel != nullptr) {
        float drop = 0.0f;
        if (SharedPtr<Mesh> mesh = flagModel->getCurrentMesh()) {
            // The flag is lowered by a third of its mesh's bounding-box height: a box from y -3 to
            // 9 drops it by 4; with no mesh it sits at the point.
            drop = (mesh->getBoxMaximum().y - mesh->getBoxMinimum().y) / 3.0f;
        }
        flagModel->setPosition(Vector3(point.x, point.y - drop, point.z));
    }
}

void SLPersonFish::setAnimation(const std::string& state, const std::string& animation, int a, int b)
{
    SLMovableFish::setAnimation(state, animation, a, b);
    if (SkinnedContainerRO* container = getContainer()) {
        // The names become indices of the UnitState and AnimationType enums before the container
        // plays them.
        container->playAnimation(getStringEnum("UnitState").indexOf(state),
            getStringEnum("AnimationType").indexOf(animation), a, b);
    }
}

void SLPersonFish::setHeading(float angle)
{
    SLMovableFish::setHeading(angle);
    // Turning the shared node turns every body at once.
    node->setOrientation(Quaternion::fromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), angle));
}
