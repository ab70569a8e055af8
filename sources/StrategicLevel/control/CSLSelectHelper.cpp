/*
 * Tracks what the human player has selected and hovers over on the strategic map. Picks at a map
 * point or inside a screen rectangle find persons, cities and fortifications by distance or by
 * projection, and store what they find in file-level caches that the hover methods read without
 * recomputing. Selecting one kind of object first unselects persons, the city and the
 * fortification, then lights the object and switches the middle and right panels; unselecting
 * turns the lighting off and empties the panels. Cycling walks the player's own persons, cities or
 * shown fortifications with wraparound and moves the camera to the new choice. The over-interface
 * flag decides whether person and fortification hover highlights may move.
 */
#include "StrategicLevel/control/CSLSelectHelper.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/control/SLPersonSelectedState.h"
#include "StrategicLevel/hud/SLMiddlePanel.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "app/CTorvane.h"
#include "app/cursors/CMouseCursorFactory.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/profiler/Profiler.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "render/camera/CGameCamera.h"
#include "render/scene/CSceneManager.h"

#include <algorithm>

namespace {

// The picks of this frame.
SLPerson* g_personUnderCursor = nullptr;
SLCity* g_cityUnderCursor = nullptr;
SLFortification* g_fortUnderCursor = nullptr;
// Set by updateMouseOverGui or setMouseOverGui; while true, hoverPerson and hoverFortification
// leave the current highlight where it is.
bool g_mouseOverGui = false;

// Does nothing when the cursor factory has no instance.
void setCursorNamed(const char* name)
{
    if (CMouseCursorFactory* cursors = CMouseCursorFactory::getInstance()) {
        cursors->SetCursor(name);
    }
}

// The object panels of the level go back to their empty state.
void resetObjectPanels()
{
    // The call is recorded even when no level instance exists.
    SLStandInCalls::record("CStrategicLevel::resetObjectPanels");
    if (CStrategicLevel* level = CStrategicLevel::getInstance()) {
        level->resetObjectPanels();
    }
}

// The screen rectangle between a projected map point and a screen point.
struct ScreenRect {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    CSceneManager* scene = nullptr;

    // The bounds are inclusive, so a point that projects exactly onto an edge counts as inside.
    // The scene must be set, which screenRectOf guarantees when it returns true.
    bool holds(const Vector3& world) const
    {
        const Vector3 at = scene->worldToScreen(world);
        return at.x >= left && at.x <= right && at.y >= top && at.y <= bottom;
    }
};

// False without the application's scene.
bool screenRectOf(const Vector3& mapPoint, const Vector3& screenPoint, ScreenRect& rect)
{
    const CTorvane* app = CTorvane::getInstance();
    rect.scene = app != nullptr ? app->GetSceneManager() : nullptr;
    if (rect.scene == nullptr) {
        return false;
    }
    // Only the map point is projected; the screen point is used as given. Min and max order the
    // corners so a drag in either direction works: a corner at x 300 and a mouse at x 100 give
    // left 100 and right 300.
    const Vector3 corner = rect.scene->worldToScreen(mapPoint);
    rect.left = std::min(corner.x, screenPoint.x);
    rect.right = std::max(corner.x, screenPoint.x);
    rect.top = std::min(corner.y, screenPoint.y);
    rect.bottom = std::max(corner.y, screenPoint.y);
    return true;
}

// The city's figure light, selected flag and selection sound are its own.
void setCitySelected(SLCity* city, bool on)
{
    if (on) {
        city->select();
    } else {
        city->unselect();
    }
}

void setCityHilite(SLCity* city, bool on)
{
    city->setHilite(on);
}

// The index `direction` moves to from `index` in a list of `count` (wrapping).
size_t cycledIndex(size_t index, size_t count, int32_t direction)
{
    // With count 3, Next from 2 gives 0 and Previous from 0 gives 2; Current or any other value
    // returns the index unchanged.
    if (direction == CSLSelectHelper::Next) {
        return index + 1 < count ? index + 1 : 0;
    }
    if (direction == CSLSelectHelper::Previous) {
        return index > 0 ? index - 1 : count - 1;
    }
    return index;
}

bool hiliteAllowed(const SLPerson* person)
{
    // Either flag on its own turns off hover highlighting for the person.
    return !person->hasFlag(SLPERSON_NO_HILITE) && !person->hasFlag(SLPERSON_NO_HILITE_2);
}

} // namespace

CSLSelectHelper::CSLSelectHelper(SLPlayer* player)
    : m_player(player)
{
}

CSLSelectHelper::~CSLSelectHelper() = default;

SLPerson* CSLSelectHelper::getPersonUnderCursor(const Vector3* point, bool recompute)
{
    PROFILE_SCOPE("CSLSelectHelper::getPersonUnderCursor");
    // With no point and no recompute the cached pick is returned as is; otherwise the search
    // probes the given point, or the last picked map point when none is given.
    if (point == nullptr && !recompute) {
        return g_personUnderCursor;
    }
    const Vector3 probe = point != nullptr ? *point : g_lastPickedMapPoint;
    SLPerson* found = nullptr;
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (players != nullptr && persons != nullptr) {
        // Players are scanned in index order and each player's persons in list order. The first
        // visible figure whose centre lies strictly within its own radius of the probe wins, and
        // the outer loop stops once one is found. The distance here is three-dimensional, unlike
        // the ground-plane test for cities.
        for (int32_t p = 0; p < players->getPlayersCount() && found == nullptr; ++p) {
            const SLPlayer* player = players->getPlayer(p);
            if (player == nullptr) {
                continue;
            }
            for (int32_t id : player->personIds) {
                SLPerson* person = persons->getPerson(id);
                const SLMovableFish* figure = person != nullptr ? person->getFish() : nullptr;
                if (figure != nullptr && figure->visible
                    && (figure->getPos() - probe).lengthSquared() < figure->radius * figure->radius) {
                    found = person;
                    break;
                }
            }
        }
    }
    // Only a pick at the mouse's map point refreshes the cache, so probing another point does not
    // disturb this frame's hover.
    if (point == nullptr) {
        g_personUnderCursor = found;
    }
    return found;
}

SLCity* CSLSelectHelper::getCityUnderCursor(bool recompute)
{
    PROFILE_SCOPE("CSLSelectHelper::getCityUnderCursor");
    // While isModalBlocking reports true, the cache is cleared whatever recompute says, so
    // hovering finds no city under a modal.
    if (isModalBlocking()) {
        g_cityUnderCursor = nullptr;
    } else if (recompute) {
        g_cityUnderCursor = getCityAtMapPoint(g_lastPickedMapPoint);
    }
    return g_cityUnderCursor;
}

SLFortification* CSLSelectHelper::getFortUnderCursor(bool recompute)
{
    PROFILE_SCOPE("CSLSelectHelper::getFortUnderCursor");
    // The same modal rule as for cities applies to fortifications.
    if (isModalBlocking()) {
        g_fortUnderCursor = nullptr;
    } else if (recompute) {
        g_fortUnderCursor = getFortAtPoint(g_lastPickedMapPoint);
    }
    return g_fortUnderCursor;
}

CSLSelectHelper* SLPlayer::getSelectHelper()
{
    // The helper is the selection whoever asks first; a process without the
    // registration catalogue (the fuzz programs) still has one here.
    if (!m_selection) {
        m_selection = std::make_unique<CSLSelectHelper>(this);
    }
    return static_cast<CSLSelectHelper*>(m_selection.get());
}

void CSLSelectHelper::resetPicks()
{
    // Clears only the file-level caches; the helpers' selection and hover members keep their
    // pointers.
    g_personUnderCursor = nullptr;
    g_cityUnderCursor = nullptr;
    g_fortUnderCursor = nullptr;
}

void CSLSelectHelper::selectPerson(SLPerson* person, bool readOnly)
{
    // A person who is already selected returns early, so selecting them again does not reset the
    // panels.
    if (person == nullptr || person->isSelected()) {
        return;
    }
    // Clearing every kind of selection first keeps at most one kind selected; afterwards m_persons
    // holds only this person.
    unselectAllPersons();
    unselectCity();
    unselectFortification();
    resetObjectPanels();
    m_persons.push_back(person);
    person->select();
    SLMiddlePanel::showPage(SLMiddlePanel::PagePerson, readOnly);
    // A read-only selection shows the person page but leaves the right panel in its current mode.
    if (!readOnly) {
        SLRightPanel::setMode(SLRightPanel::ModePerson);
    }
    SLMiddlePanel::fillPersonPages(person, readOnly);
}

void CSLSelectHelper::unselectPerson(SLPerson* person)
{
    // A person who is not in the selection is ignored, and the cursor and panel stay unchanged.
    const auto found = std::find(m_persons.begin(), m_persons.end(), person);
    if (found == m_persons.end()) {
        return;
    }
    m_persons.erase(found);
    person->unselect();
    setCursorNamed("default");
    // The right panel is emptied only while it still shows person mode, so a panel already
    // switched to another mode is left alone.
    if (SLRightPanel::getMode() == SLRightPanel::ModePerson) {
        SLRightPanel::setMode(SLRightPanel::ModeEmpty);
    }
}

void CSLSelectHelper::unselectAllPersons()
{
    // The panels are not touched here, and the cursor is reset even when the list was already
    // empty.
    for (SLPerson* person : m_persons) {
        person->unselect();
    }
    m_persons.clear();
    setCursorNamed("default");
}

bool CSLSelectHelper::selectCity(SLCity* city, bool readOnly, bool resetPanels)
{
    if (city == nullptr) {
        return false;
    }
    // Reselecting the current city returns true without touching the panels or checking the
    // read-only and owner rules.
    if (city == m_city) {
        return true;
    }
    // The old selections are cleared before the owner check, so a refused foreign city still
    // leaves nothing selected.
    unselectAllPersons();
    unselectCity();
    unselectFortification();
    if (resetPanels) {
        resetObjectPanels();
    }
    // A city under "FullEvaluation" (any author) is shown read-only.
    if (city->findTimer("FullEvaluation", -1) != nullptr) {
        readOnly = true;
    }
    // Outside debug mode a foreign city can be selected only read-only, either because the caller
    // asked for it or because the timer above forced it.
    if (!inDebugMode() && !readOnly && city->getPlayerId() != m_player->getId()) {
        return false;
    }
    setCitySelected(city, true);
    // m_lastCity keeps pointing at this city after unselectCity clears m_city.
    m_lastCity = city;
    m_city = city;
    SLMiddlePanel::fillCityPage(city);
    SLMiddlePanel::showPage(SLMiddlePanel::PageCity, readOnly);
    if (readOnly) {
        return true;
    }
    if (SLRightPanel::getMode() != SLRightPanel::ModeCity) {
        SLRightPanel::setMode(SLRightPanel::ModeCity);
    }
    return true;
}

void CSLSelectHelper::unselectCity()
{
    // With no city selected only m_city is reset and the panels stay as they are. Turning off the
    // city's hilite also removes any hover highlight on it.
    if (m_city != nullptr) {
        setCitySelected(m_city, false);
        setCityHilite(m_city, false);
        SLMiddlePanel::showPage(SLMiddlePanel::PageNone, false);
        if (SLRightPanel::getMode() != SLRightPanel::ModeEmpty) {
            SLRightPanel::setMode(SLRightPanel::ModeEmpty);
        }
    }
    m_city = nullptr;
}

void CSLSelectHelper::selectFortification(SLFortification* fortification, bool readOnly)
{
    if (fortification == nullptr) {
        return;
    }
    unselectAllPersons();
    unselectCity();
    unselectFortification();
    resetObjectPanels();
    const SLCity* city = fortification->getCity();
    // As in selectCity, the old selection is cleared before the owner check; outside debug mode a
    // fortification without a city is refused.
    if (!inDebugMode() && (city == nullptr || city->getPlayerId() != m_player->getId())) {
        return;
    }
    // Shows the radius set, lights the figure and marks it selected; unselectFortification undoes
    // all three.
    fortification->getRadiusSet().setVisible(true);
    fortification->hilite = true;
    fortification->setFlag(SLFORT_SELECTED, true);
    m_fortification = fortification;
    SLMiddlePanel::showPage(SLMiddlePanel::PageFortification, readOnly);
    if (!readOnly && SLRightPanel::getMode() != SLRightPanel::ModeFortification) {
        SLRightPanel::setMode(SLRightPanel::ModeFortification);
    }
}

void CSLSelectHelper::unselectFortification()
{
    if (m_fortification == nullptr) {
        return;
    }
    // Unlike unselectCity, this resets the object panels instead of switching the middle and right
    // panel modes.
    m_fortification->getRadiusSet().setVisible(false);
    m_fortification->setFlag(SLFORT_SELECTED, false);
    m_fortification->hilite = false;
    m_fortification = nullptr;
    resetObjectPanels();
}

bool CSLSelectHelper::cycleSelection(int32_t direction)
{
    // Persons take precedence over a city, and a city over a fortification. The current person is
    // the first selected one, and it is looked up among the player's persons as listed by the
    // manager.
    if (SLPerson* current = getSelectedPerson()) {
        std::vector<int32_t> ids;
        if (const SLPersonManager* persons = SLPersonManager::getInstance()) {
            persons->getPersons(ids, m_player->getId());
        }
        SLPerson* target = current;
        const auto found = std::find(ids.begin(), ids.end(), current->getId());
        // If the current person is not among the player's persons, or the next id has no person,
        // the current person stays the target and is selected and centred again.
        if (found != ids.end()) {
            const size_t index = cycledIndex(static_cast<size_t>(found - ids.begin()), ids.size(), direction);
            if (SLPerson* next = SLPersonManager::getInstance()->getPerson(ids[index])) {
                target = next;
            }
        }
        setSelectedPersonState(target);
        moveCameraTo(target->getPos());
        return true;
    }
    if (m_city == nullptr) {
        if (m_fortification == nullptr) {
            return false;
        }
        // Shown fortifications are gathered city by city in the player's city order, and within a
        // city in the global list order; cycling follows that sequence.
        std::vector<SLCity*> cities;
        m_player->getCities(cities);
        std::vector<SLFortification*> shown;
        for (const SLCity* city : cities) {
            for (SLFortification* fortification : SLFortification::getAll()) {
                if (fortification->getCity() == city && fortification->figureShown) {
                    shown.push_back(fortification);
                }
            }
        }
        const auto found = std::find(shown.begin(), shown.end(), m_fortification);
        // With fewer than two shown fortifications, or with the selected one not among them,
        // nothing moves, but true is still returned.
        if (found != shown.end() && shown.size() >= 2) {
            SLFortification* next
                = shown[cycledIndex(static_cast<size_t>(found - shown.begin()), shown.size(), direction)];
            selectFortification(next, false);
            moveCameraTo(next->getFishPos());
        }
        return true;
    }
    // Current with a city selected does nothing but still returns true.
    if (direction != Current) {
        cycleCity(direction);
    }
    return true;
}

SLCity* CSLSelectHelper::cycleCity(int32_t direction)
{
    // Null when no city is selected or when the selected city is not in the player's city list.
    if (m_city == nullptr) {
        return nullptr;
    }
    std::vector<SLCity*> cities;
    m_player->getCities(cities);
    const auto found = std::find(cities.begin(), cities.end(), m_city);
    if (found == cities.end()) {
        return nullptr;
    }
    SLCity* next = cities[cycledIndex(static_cast<size_t>(found - cities.begin()), cities.size(), direction)];
    // resetPanels is false, so the object panels are left as they are while cycling. With only one
    // city, next is the current city: selectCity returns at once and only the camera moves.
    selectCity(next, false, false);
    moveCameraTo(next->getFishPos());
    return next;
}

void CSLSelectHelper::restoreSelectionDisplay()
{
    // Redraws without clearing the other kinds and uses the last person in the list, always in
    // writable mode.
    if (!m_persons.empty()) {
        SLPerson* person = m_persons.back();
        person->select();
        SLMiddlePanel::showPage(SLMiddlePanel::PagePerson, false);
        SLRightPanel::setMode(SLRightPanel::ModePerson);
        SLMiddlePanel::fillPersonPages(person, false);
    }
    // When both a person and a city are held, both blocks run and the city's right-panel mode wins
    // because it is set last.
    if (m_city != nullptr) {
        setCitySelected(m_city, true);
        setCityHilite(m_city, true);
        SLMiddlePanel::showPage(SLMiddlePanel::PageCity, false);
        SLMiddlePanel::fillCityPage(m_city);
        SLRightPanel::setMode(SLRightPanel::ModeCity);
    }
}

Vector3 CSLSelectHelper::getFocusPoint() const
{
    // The fallback order is the last selected person, the selected city, the player's first
    // person, the player's first city, and finally the zero vector.
    if (!m_persons.empty()) {
        return m_persons.back()->getPos();
    }
    if (m_city != nullptr) {
        return m_city->getFishPos();
    }
    std::vector<int32_t> ids;
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (persons != nullptr && persons->getPersons(ids, m_player->getId()) > 0) {
        if (SLPerson* first = persons->getPerson(ids.front())) {
            return first->getPos();
        }
    }
    std::vector<SLCity*> cities;
    m_player->getCities(cities);
    if (!cities.empty()) {
        return cities.front()->getFishPos();
    }
    return Vector3();
}

void CSLSelectHelper::setPersonHilite(SLPerson* person, bool hovered)
{
    // A person without a figure is skipped. A selected person keeps the highlight group even after
    // the hover moves away.
    if (SLMovableFish* figure = person->getFish()) {
        figure->setRenderGroup(
            hovered || person->isSelected() ? person->hiliteRenderGroup : person->normalRenderGroup);
    }
}

SLPerson* CSLSelectHelper::hoverPerson()
{
    // Reads the cached pick without recomputing it.
    SLPerson* person = getPersonUnderCursor(nullptr, false);
    if (person != nullptr) {
        // Over the interface the hover highlight is frozen, but the person under the cursor is
        // still returned.
        if (!g_mouseOverGui) {
            // The previous hover loses its highlight only if highlighting is allowed for it. This
            // also runs when the same person is hovered again, switching the highlight off and
            // then on.
            if (m_hoverPerson != nullptr && hiliteAllowed(m_hoverPerson)) {
                setPersonHilite(m_hoverPerson, false);
            }
            m_hoverPerson = person;
            if (hiliteAllowed(person)) {
                setPersonHilite(person, true);
            }
        }
        return person;
    }
    // Clearing the hover turns off the old highlight without checking hiliteAllowed.
    if (!g_mouseOverGui) {
        if (m_hoverPerson != nullptr) {
            setPersonHilite(m_hoverPerson, false);
        }
        m_hoverPerson = nullptr;
    }
    return nullptr;
}

SLCity* CSLSelectHelper::hoverCity()
{
    // Unlike persons and fortifications, the city hover ignores the interface flag and always
    // moves. The old hilite is turned off even when the new city is the same one, which is then
    // lit again.
    SLCity* city = getCityUnderCursor(false);
    if (m_hoverCity != nullptr) {
        setCityHilite(m_hoverCity, false);
    }
    m_hoverCity = city;
    if (city != nullptr) {
        setCityHilite(city, true);
    }
    return city;
}

SLFortification* CSLSelectHelper::hoverFortification()
{
    // Follows the same freeze rule as hoverPerson: over the interface, neither the old nor the new
    // fortification's hilite changes.
    SLFortification* fortification = getFortUnderCursor(false);
    if (fortification == nullptr) {
        if (!g_mouseOverGui) {
            if (m_hoverFortification != nullptr) {
                m_hoverFortification->hilite = false;
            }
            m_hoverFortification = nullptr;
        }
        return nullptr;
    }
    if (g_mouseOverGui) {
        return fortification;
    }
    if (m_hoverFortification != nullptr) {
        m_hoverFortification->hilite = false;
    }
    m_hoverFortification = fortification;
    fortification->hilite = true;
    return fortification;
}

void CSLSelectHelper::forget(const SLPerson* person)
{
    // Removes every occurrence of the person from the selection without calling unselect, then
    // drops the hover member and the file-level cache if they point at it. The city and
    // fortification members are not touched.
    m_persons.erase(std::remove(m_persons.begin(), m_persons.end(), person), m_persons.end());
    if (m_hoverPerson == person) {
        m_hoverPerson = nullptr;
    }
    if (g_personUnderCursor == person) {
        g_personUnderCursor = nullptr;
    }
}

SLCity* getCityAtMapPoint(const Vector3& point)
{
    const SLCityManager* cities = SLCityManager::getInstance();
    // The radius comes from the ai_slCityFishRad console variable; a zero, negative or NaN radius
    // yields no pick, because !(radius > 0) is also true for NaN.
    const float radius = cv_ai_slCityFishRad->floatValue();
    if (cities == nullptr || !(radius > 0.0f)) {
        return nullptr;
    }
    for (const auto& city : cities->getCities()) {
        // Only x and z are compared. With radius 5, a city at x 3, z 4 and a point at the origin
        // give 25, which is not below 25, so that city is not picked.
        const float dx = city->getFishPos().x - point.x;
        const float dz = city->getFishPos().z - point.z;
        if (dx * dx + dz * dz < radius * radius) {
            return city.get();
        }
    }
    return nullptr;
}

SLPerson* getPersonInScreenRect(const Vector3& mapPoint, const Vector3& screenPoint)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPersonManager* persons = SLPersonManager::getInstance();
    ScreenRect rect;
    if (players == nullptr || persons == nullptr || !screenRectOf(mapPoint, screenPoint, rect)) {
        return nullptr;
    }
    // Dead players are skipped here, unlike in getPersonUnderCursor, and figure visibility is not
    // checked. The first hit in player and id order is returned.
    for (int32_t p = 0; p < players->getPlayersCount(); ++p) {
        const SLPlayer* player = players->getPlayer(p);
        if (player == nullptr || !player->isAlive()) {
            continue;
        }
        for (int32_t id : player->personIds) {
            SLPerson* person = persons->getPerson(id);
            const SLMovableFish* figure = person != nullptr ? person->getFish() : nullptr;
            if (figure != nullptr && rect.holds(figure->getPos())) {
                return person;
            }
        }
    }
    return nullptr;
}

SLCity* getCityInScreenRect(const Vector3& mapPoint, const Vector3& screenPoint)
{
    const SLCityManager* cities = SLCityManager::getInstance();
    ScreenRect rect;
    if (cities == nullptr || !screenRectOf(mapPoint, screenPoint, rect)) {
        return nullptr;
    }
    // City figures are tested whether or not they are visible; only fortifications are filtered by
    // figureShown.
    for (const auto& city : cities->getCities()) {
        if (rect.holds(city->getFishPos())) {
            return city.get();
        }
    }
    return nullptr;
}

SLFortification* getFortInScreenRect(const Vector3& mapPoint, const Vector3& screenPoint)
{
    ScreenRect rect;
    if (!screenRectOf(mapPoint, screenPoint, rect)) {
        return nullptr;
    }
    for (SLFortification* fortification : SLFortification::getAll()) {
        if (fortification->figureShown && rect.holds(fortification->getFishPos())) {
            return fortification;
        }
    }
    return nullptr;
}

void moveCameraTo(const Vector3& point)
{
    const CTorvane* app = CTorvane::getInstance();
    CSceneManager* scene = app != nullptr ? app->GetSceneManager() : nullptr;
    // A missing application, scene or camera makes this a no-op.
    if (CGameCamera* camera = scene != nullptr ? scene->getCamera() : nullptr) {
        camera->lookAt(point);
    }
}

void updateMouseOverGui()
{
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    const CMouseCursorFactory* cursors = CMouseCursorFactory::getInstance();
    // A viewport of zero size would mean dividing by zero, so it counts as no interface under the
    // mouse.
    if (overlays == nullptr || cursors == nullptr || overlays->getViewportWidth() <= 0
        || overlays->getViewportHeight() <= 0) {
        g_mouseOverGui = false;
        return;
    }
    const Vector3& mouse = cursors->getMousePosition();
    // The mouse position is turned into fractions of the viewport before the overlays are asked
    // for an element; for example, 400,300 on an 800 by 600 viewport probes 0.5,0.5.
    g_mouseOverGui = overlays->pickElementAt(mouse.x / static_cast<float>(overlays->getViewportWidth()),
                         mouse.y / static_cast<float>(overlays->getViewportHeight()))
        != nullptr;
}

bool isMouseOverGui()
{
    return g_mouseOverGui;
}

void setMouseOverGui(bool over)
{
    g_mouseOverGui = over;
}

bool inDebugMode()
{
    const CTorvane* app = CTorvane::getInstance();
    // False when there is no application instance.
    return app != nullptr && app->debugMode;
}

CSLSelectHelper* getMySelectHelper()
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // Null when the player manager or its human player is missing; otherwise getSelectHelper
    // creates the helper on first use.
    SLPlayer* me = players != nullptr ? players->getMyPlayer() : nullptr;
    return me != nullptr ? me->getSelectHelper() : nullptr;
}
