// The strategic level's life: a new game, the start on every switch to the
// level, the scene it attaches to and releases, the battle fade-out and the
// strategic trees.
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLBonusEventsManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLEventManager.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/diplomacy/SLWorldPolicy.h"
#include "StrategicLevel/hud/CSLMainBar.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/map/SLFastPathFinder.h"
#include "StrategicLevel/map/SLHeightMap.h"
#include "StrategicLevel/visuals/SLCamera.h"
#include "StrategicLevel/visuals/SLFishInfoPanel.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "StrategicLevel/visuals/SLPathDebugRoutes.h"
#include "StrategicLevel/visuals/WeatherManager.h"
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/cursors/CMouseCursorFactory.h"
#include "app/media/BackgroundMusic.h"
#include "app/media/MediaCenter.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/files/MapDataReader.h"
#include "foundation/files/WritableLayer.h"
#include "foundation/log/Log.h"
#include "foundation/math/Matrix4.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/vfs/File.h"
#include "render/scene/CSceneManager.h"
#include "scenery/objects/TreesRenderObject.h"
#include "scenery/trees/CTacticTree.h"
#include "scenery/trees/CTreeContainer.h"
#include "scenery/trees/CTreeManager.h"

#include <cstring>
#include <vector>

namespace {

const char* const kInitScript = "data\\StrategicMap\\slinit.lua";
const char* const kMainScript = "data\\StrategicMap\\sl_main.lua";
// The least bytes of a tree record (the oldest versions: version, type,
// position and health); the present version has 20.
constexpr size_t kMinTreeRecordSize = 19;

void loadingStep()
{
    callHook(appHooks().loadingScreenStep, std::string());
}

CSceneManager* strategicScene()
{
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr ? app->strategicSceneManager : nullptr;
}

BackgroundMusic* levelMusic()
{
    MediaCenter* media = MediaCenter::getInstance();
    return media != nullptr ? media->getMusic() : nullptr;
}

// Loads and runs one of the game's own scripts; errors go to the
// interpreter's alert handler. False when it did not run through.
bool runLevelScript(const char* fileName)
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    return scripts != nullptr && scripts->doFile(fileName) == 0;
}

// The nation of the next campaign: the profile's "Nation" ("Neutral" when
// it has none), "Russia" when that is empty.
std::string profileNation()
{
    WString nation = u"Neutral";
    askHook(appHooks().readProfileOption, false, std::string("Nation"), nation);
    return nation.empty() ? std::string("Russia") : wideToString(nation);
}

// The length of the city graph's path, for the nations' nearest cities.
bool pathLengthByGraph(const Vector3& from, const Vector3& to, float& length)
{
    const CStrategicLevel* level = CStrategicLevel::getInstance();
    SLFastPathFinder* finder = level != nullptr ? level->getFastPathFinder() : nullptr;
    if (finder == nullptr || !finder->isGraphBuilt()) {
        return false;
    }
    length = finder->getPathLength(from, to);
    return length >= 0.0f;
}

Matrix4 treesScaleMatrix(float scale)
{
    Matrix4 m;
    m.m[0][0] = scale;
    m.m[1][1] = scale;
    m.m[2][2] = scale;
    return m;
}

void onSaveTreesChanged(CVar* variable)
{
    CStrategicLevel* level = CStrategicLevel::getInstance();
    if (level == nullptr || variable == nullptr || !variable->boolValue()) {
        return;
    }
    showScreenMessageById(
        level->saveTrees(CStrategicLevel::kTreesFile) ? "save trees in file" : "error save trees in file");
}

void onTreesScaleChanged(CVar*)
{
    if (CStrategicLevel* level = CStrategicLevel::getInstance()) {
        level->rescaleTrees(cv_d_SlTreesScale->floatValue());
    }
}

} // namespace

void CStrategicLevel::hookTreeVariables()
{
    cv_d_SaveTrees->setCallback(onSaveTreesChanged);
    cv_d_SlTreesScale->setCallback(onTreesScaleChanged);
}

void CStrategicLevel::unhookTreeVariables()
{
    cv_d_SaveTrees->setCallback(nullptr);
    cv_d_SlTreesScale->setCallback(nullptr);
}

void CStrategicLevel::rescaleTrees(float scale)
{
    // A scale of nothing would flatten every tree for good: the old one stays.
    if (!(scale > 0.0f)) {
        return;
    }
    if (CTreeContainer* trees = CTreeContainer::getInstance()) {
        if (m_treesScale > 0.0f && m_treesRenderObject != nullptr) {
            std::vector<CTacticTree*> all;
            trees->getAllTrees(all);
            const Matrix4 ratio = treesScaleMatrix(scale / m_treesScale);
            for (CTacticTree* tree : all) {
                tree->applyRenderTransform(ratio);
            }
        }
    }
    m_treesScale = scale;
}

bool CStrategicLevel::newGame()
{
    const CTorvane* app = CTorvane::getInstance();
    return newGame(app != nullptr ? app->gameParams : Attr::nullAttribute());
}

bool CStrategicLevel::newGame(const Attr::AttributeHandle& gameParams)
{
    m_gameParams = gameParams;
    m_hintPick = HintPick();
    // 1. Squad types anew, a fresh battle manager.
    setBattles(nullptr);
    m_battleManager.reset();
    if (SLSquadManager* squads = SLSquadManager::getInstance()) {
        squads->loadSquadTypes();
    }
    m_battleManager = SLBattles::make();
    setBattles(m_battleManager.get());
    // A game read over a running one starts from managers of its own.
    m_questManager.reset();
    m_bonusEventsManager.reset();
    m_strategicMap.reset();
    m_playersManager.reset();
    m_relationsManager = std::make_unique<CRelationsManager>();
    m_personManager = std::make_unique<SLPersonManager>(gameParams);
    m_eventManager = std::make_unique<SLEventManager>(gameParams);
    m_fishManager = std::make_unique<SLFishManager>();
    m_worldPolicy = std::make_unique<SLWorldPolicy>();
    m_fastPathFinder = std::make_unique<SLFastPathFinder>();
    m_fastPathFinder->setDebugDisplay(std::make_unique<SLPathDebugRoutes>());
    // 2. The nations of the campaign.
    m_playersManager = std::make_unique<SLPlayersManager>("CampaignDefault", gameParams);
    loadingStep();
    // 3. The map.
    m_strategicMap = std::make_unique<CStrategicMap>(this, gameParams);
    loadMap();
    loadingStep();
    // 4. The rules' start, with the nation of the profile.
    if (runLevelScript(kInitScript)) {
        if (ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance()) {
            const LuaPlus::LuaObject afterCreate = scripts->getGlobalFunction("sl_after_create_game");
            if (afterCreate.isFunction()) {
                // Its errors are its own; the new game goes on.
                (void)afterCreate.call(0, m_playersManager->getPlayerIdByNation(profileNation()));
            }
        }
    }
    // 5. The per-step rules.
    runLevelScript(kMainScript);
    loadingStep();
    // 6.
    if (getMyPlayer() != nullptr) {
        if (CMouseCursorFactory* cursors = CMouseCursorFactory::getInstance()) {
            cursors->SetCursor("default");
        }
    }
    // 7. Quests: the tutorial's for Russia, none for the others.
    std::string questSet;
    if (const SLPlayer* me = getMyPlayer(); me != nullptr && me->getNation() == "Russia") {
        questSet
            = app() != nullptr && app()->gameMode == GAME_MODE_TRAINING ? "Tutorial1" : cv_Tutorial->text;
    }
    m_questManager = std::make_unique<SLQuestManager>(getMyPlayer(), questSet, gameParams);
    // 8.
    m_bonusEventsManager = std::make_unique<SLBonusEventsManager>(gameParams);
    // 9. Every manager exists: the cities' first owners and buildings, the
    // nations' first start, world policy, sea routes.
    if (SLCityManager* cities = getCityManager()) {
        cities->applyStartParams();
    }
    m_playersManager->initPlayers(false);
    m_worldPolicy->dailyUpdate();
    // 10. The route graph (steps 9 and 10 of the map's part).
    buildRoutes();
    SLPlayer::setPathLengthFunction(pathLengthByGraph);
    // 11.
    setFlag(SL_WAR_VIDEO_1 | SL_WAR_VIDEO_2 | SL_LANDING_VIDEO, true);
    m_freshGame = true;
    return true;
}

bool CStrategicLevel::loadMap()
{
    if (!m_strategicMap || !m_strategicMap->load()) {
        return false;
    }
    // Every new or loaded game starts from the reset view.
    if (SLCamera* camera = getCamera()) {
        camera->applySettings();
    }
    return true;
}

void CStrategicLevel::buildRoutes()
{
    if (!m_strategicMap || m_strategicMap->getHeightMap() == nullptr
        || m_strategicMap->getPassabilityMap() == nullptr) {
        return;
    }
    m_strategicMap->loadSeaPathTable();
    if (!m_fastPathFinder->isGraphBuilt()) {
        m_fastPathFinder->setPlayersPassability(
            &m_strategicMap->getPassabilityMap()->getPlayersPassability());
        m_fastPathFinder->buildGraph();
        m_fastPathFinder->setGraphBuilt(true);
    }
}

void CStrategicLevel::activate(const WString& name)
{
    moduleName = name;
    if (!m_playersManager) {
        newGame();
    }
    saveToLoad = name;
    start();
}

void CStrategicLevel::start()
{
    // 1. The panels.
    createWindows();
    loadingStep();
    // 2. The save to load, over the game just built.
    bool asNewGame = true;
    if (!saveToLoad.empty()) {
        asNewGame = !loadFromSlot(saveToLoad);
    }
    saveToLoad.clear();
    // 3.
    if (BackgroundMusic* music = levelMusic()) {
        music->update();
    }
    // 4. The fade-in.
    CSceneManager* scene = strategicScene();
    if (cv_fadeIn->boolValue()) {
        if (BackgroundMusic* music = levelMusic()) {
            music->setFlag(BackgroundMusic::kFadeOut, true);
        }
        callHook(appHooks().setLoadingScreenFade, 0.0f);
        callHook(appHooks().loadingScreenFadeLoop, 0.001f);
        fadeIn = true;
        if (scene != nullptr) {
            scene->setDefaultPostProcess(true);
            scene->setFadeOutValue(0.0f);
        }
    }
    // 5.
    activateScene();
    // 6. The starting message of a new game.
    const bool battlePending = m_battleManager && m_battleManager->state != 0;
    const bool tutorial = m_questManager && m_questManager->isTutorial();
    if (asNewGame && cv_starting_msg->boolValue() && !battlePending && !tutorial
        && getMyPlayer() != nullptr) {
        showStartingMessage();
    }
    // 7. Music and weather.
    if (const CTorvane* application = app()) {
        if (MediaCenter* media = MediaCenter::getInstance()) {
            media->setPlaylist(Attr::findPath(application->mediaConfig, "BackgroundMusic.Tracks.Strateg"));
            if (BackgroundMusic* music = media->getMusic()) {
                music->playTrack(0);
            }
        }
    }
    m_weatherManager.reset();
    m_weatherManager = std::make_unique<WeatherManager>();
    // 8. Back from a battle at the speed it had.
    if (battleReturn && m_savedGameSpeed > 0) {
        if (CTorvane* application = app()) {
            application->SetGameSpeed(m_savedGameSpeed);
        }
    }
    battleReturn = false;
    // 9. The info panels' switches (persons and fortifications read theirs
    // from their variables), and a panel for every city and fortification.
    setInfoPanelSwitch(1, cv_sl_IsCityInfoVisible->boolValue());
    if (m_infoPanels) {
        m_infoPanels->createMissingPanels();
    }
    // 10. The camera as it was before a battle.
    if (cameraSettings) {
        if (SLCamera* camera = getCamera()) {
            camera->restore(cameraSettings);
        }
        cameraSettings = Attr::AttributeHandle();
    }
    // 11. The octree over the map.
    if (scene != nullptr && m_strategicMap) {
        BoxRanges bounds;
        bounds.x1 = m_strategicMap->getWidth();
        bounds.y1 = 10000.0f;
        bounds.z0 = -m_strategicMap->getHeight();
        scene->createOctree(bounds);
    }
    // 12. The trees.
    startTrees(scene);
}

void CStrategicLevel::startTrees(CSceneManager* scene)
{
    if (CTreeManager::getInstance() == nullptr) {
        const CTorvane* application = app();
        auto* manager = new CTreeManager();
        manager->load(application != nullptr ? Attr::findChild(application->gameParams, "TreesTypes")
                                             : Attr::nullAttribute(),
            CTreeManager::kBirdPointFolder, CTreeManager::kModelFolder);
        m_ownsTreeManager = true;
    }
    if (CTreeContainer::getInstance() == nullptr) {
        new CTreeContainer(scene);
        m_ownsTreeContainer = true;
        loadTrees(kTreesFile);
    }
    if (m_treesRenderObject == nullptr && scene != nullptr) {
        m_treesRenderObject = new TreesRenderObject(scene);
        if (!scene->addRenderable(3, m_treesRenderObject)) {
            delete m_treesRenderObject;
            m_treesRenderObject = nullptr;
        }
    }
}

bool CStrategicLevel::loadTrees(const std::string& fileName)
{
    CTreeContainer* trees = CTreeContainer::getInstance();
    if (trees == nullptr) {
        return false;
    }
    SharedPtr<VFS::File> file = WritableLayer::open(fileName);
    if (!file) {
        logWarning("strategic trees: there is no file \"%s\"", fileName.c_str());
        return false;
    }
    const uint32_t size = file->getSize();
    const uint8_t* bytes = file->getData(0, size);
    if (bytes == nullptr && size != 0) {
        logError("strategic trees: \"%s\" cannot be read", fileName.c_str());
        return false;
    }
    MapDataReader reader(bytes, size);
    uint32_t count = 0;
    if (!reader.readValue(count)) {
        logError("strategic trees: \"%s\" is shorter than its tree count", fileName.c_str());
        file->releaseData();
        return false;
    }
    // A count past the file's bytes marks a damaged file: no tree of it is trusted.
    if (static_cast<uint64_t>(count) * kMinTreeRecordSize > reader.remaining()) {
        logError("strategic trees: \"%s\" counts %u trees but holds bytes for at most %zu", fileName.c_str(),
            count, reader.remaining() / kMinTreeRecordSize);
        file->releaseData();
        return false;
    }
    m_treesScale = cv_d_SlTreesScale->floatValue() > 0.0f ? cv_d_SlTreesScale->floatValue() : 1.0f;
    const Matrix4 scale = treesScaleMatrix(m_treesScale);
    for (uint32_t i = 0; i < count; ++i) {
        if (CTacticTree* tree = trees->createTree(&reader, Vector3(), 0)) {
            tree->applyRenderTransform(scale);
        }
    }
    file->releaseData();
    return true;
}

bool CStrategicLevel::saveTrees(const std::string& fileName) const
{
    const CTreeContainer* trees = CTreeContainer::getInstance();
    if (trees == nullptr) {
        return false;
    }
    std::vector<CTacticTree*> all;
    trees->getAllTrees(all);
    std::vector<uint8_t> bytes(sizeof(uint32_t));
    const auto count = static_cast<uint32_t>(all.size());
    std::memcpy(bytes.data(), &count, sizeof count);
    for (const CTacticTree* tree : all) {
        tree->write(bytes);
    }
    // Through a temporary file: a failed write keeps the old trees.
    if (!WritableLayer::write(fileName, bytes.data(), bytes.size())) {
        logError("strategic trees: \"%s\" could not be written", fileName.c_str());
        return false;
    }
    return true;
}

void CStrategicLevel::activateScene()
{
    CSceneManager* scene = strategicScene();
    if (scene == nullptr) {
        return;
    }
    m_fadedOut = false;
    callHook(appHooks().removeAllIndicators);
    scene->fogEnabled = m_fogEnabled;
    scene->fogColour = m_fogColor;
    scene->fogDensity = m_fogDensity;
    callHook(appHooks().hideLoadingScreen);
}

void CStrategicLevel::releaseScenery()
{
    if (CSceneManager* scene = strategicScene()) {
        scene->fogEnabled = false;
        if (m_treesRenderObject != nullptr) {
            scene->removeRenderable(m_treesRenderObject, true);
        }
    } else {
        delete m_treesRenderObject;
    }
    m_treesRenderObject = nullptr;
    deleteWindows();
    if (const CTorvane* application = app()) {
        m_savedGameSpeed = application->gameSpeed;
    }
    m_weatherManager.reset();
    if (m_ownsTreeContainer) {
        delete CTreeContainer::getInstance();
        m_ownsTreeContainer = false;
    }
    if (m_ownsTreeManager) {
        delete CTreeManager::getInstance();
        m_ownsTreeManager = false;
    }
}

void CStrategicLevel::startBattleFadeOut()
{
    showOverlayByName("SLPersonInfo", false);
    showOverlayByName("SLFortInfo", false);
    if (BackgroundMusic* music = levelMusic()) {
        music->setFlag(BackgroundMusic::kFadeOut, true);
    }
    fadeOut = true;
    if (CSceneManager* scene = strategicScene()) {
        scene->setDefaultPostProcess(true);
        // The scene has no post-processing switch of its own: the fade runs.
        scene->setFadeOutValue(1.0f);
    }
}

void CStrategicLevel::saveCameraSettings()
{
    cameraSettings = Attr::createAttribute("SLCameraSettings", Attr::TYPE_OBJECT);
    if (const SLCamera* camera = getCamera()) {
        camera->store(cameraSettings);
    }
}

SLCamera* CStrategicLevel::getCamera()
{
    CSceneManager* scene = strategicScene();
    return scene != nullptr ? dynamic_cast<SLCamera*>(scene->getCamera()) : nullptr;
}

CTorvane* CStrategicLevel::app()
{
    return CTorvane::getInstance();
}

void lookAtMapPoint(Vector3& point)
{
    if (SLCamera* camera = CStrategicLevel::getCamera()) {
        camera->lookAt(point);
    }
}
