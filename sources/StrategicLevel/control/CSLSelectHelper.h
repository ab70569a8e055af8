// CSLSelectHelper: what one player has selected on the strategic map (one
// or more persons, one city or one fortification), what the mouse hovers
// over, and the operations that select, unselect and cycle while keeping
// the side panels and the figures' highlighting in step. Each select first
// clears the others, so at most one kind is selected. Only the human
// player's helper serves the map controls.
//
// Also here: the picks of the person, city and fortification under the
// mouse with their per-frame caches (recomputed once per rendered frame by
// the level, read by everyone else during the frame), and the flag that the
// mouse is over an interface element. Main thread only.
#pragma once

#include "StrategicLevel/game/SLSelection.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <vector>

class SLCity;
class SLFortification;
class SLPerson;
class SLPlayer;

class CSLSelectHelper : public SLSelection {
public:
    enum Direction : int32_t { Current = 0, Next = 1, Previous = 2 };

    explicit CSLSelectHelper(SLPlayer* player);
    ~CSLSelectHelper() override;
    CSLSelectHelper(const CSLSelectHelper&) = delete;
    CSLSelectHelper& operator=(const CSLSelectHelper&) = delete;

    // --- Picks ---
    // At the point, or (null) at the map point under the mouse; without a
    // point and without recompute, the cached person. A pick without a point
    // refreshes the cache.
    static SLPerson* getPersonUnderCursor(const Vector3* point, bool recompute);
    static SLCity* getCityUnderCursor(bool recompute);
    static SLFortification* getFortUnderCursor(bool recompute);
    // Forgets the cached picks (a game ends).
    static void resetPicks();

    // --- Selection ---
    void selectPerson(SLPerson* person, bool readOnly);
    void unselectPerson(SLPerson* person);
    void unselectAllPersons() override;
    SLPerson* getSelectedPerson() const { return m_persons.empty() ? nullptr : m_persons.front(); }
    const std::vector<SLPerson*>& getSelectedPersons() const { return m_persons; }
    // False for null and for another player's city (not read-only, outside
    // debug mode); true, nothing changed, for the selected city.
    bool selectCity(SLCity* city, bool readOnly, bool resetPanels);
    void unselectCity() override;
    void selectFortification(SLFortification* fortification, bool readOnly);
    void unselectFortification() override;
    SLCity* getSelectedCity() const { return m_city; }
    SLCity* getLastCity() const { return m_lastCity; }
    SLFortification* getSelectedFortification() const { return m_fortification; }
    // Direction Next, Previous or Current; false with nothing to cycle.
    bool cycleSelection(int32_t direction);
    SLCity* cycleCity(int32_t direction);
    // Draws the selection again (the windows were made anew).
    void restoreSelectionDisplay();
    // The point to centre the camera on.
    Vector3 getFocusPoint() const;

    // --- Hover (the first that finds something wins) ---
    SLPerson* hoverPerson();
    SLCity* hoverCity();
    SLFortification* hoverFortification();
    SLPerson* getHoverPerson() const { return m_hoverPerson; }
    SLCity* getHoverCity() const { return m_hoverCity; }
    SLFortification* getHoverFortification() const { return m_hoverFortification; }

    // A person or city is going away: the helper forgets it.
    void forget(const SLPerson* person);

    SLPlayer* getPlayer() const { return m_player; }

private:
    void setPersonHilite(SLPerson* person, bool hovered);

    SLPlayer* m_player;
    std::vector<SLPerson*> m_persons;
    SLCity* m_lastCity = nullptr;
    SLCity* m_city = nullptr;
    SLFortification* m_fortification = nullptr;
    SLPerson* m_hoverPerson = nullptr;
    SLCity* m_hoverCity = nullptr;
    SLFortification* m_hoverFortification = nullptr;
};

// The first city whose figure stands within "ai_slCityFishRad" of the point
// on the ground plane (none while that radius is 0).
SLCity* getCityAtMapPoint(const Vector3& point);
// The first person of a living player whose figure projects into the
// rectangle of the projected map point and the screen point; null otherwise.
SLPerson* getPersonInScreenRect(const Vector3& mapPoint, const Vector3& screenPoint);
// The same for the cities' figures and the shown fortifications (the city
// manager's part until the cities answer it themselves).
SLCity* getCityInScreenRect(const Vector3& mapPoint, const Vector3& screenPoint);
SLFortification* getFortInScreenRect(const Vector3& mapPoint, const Vector3& screenPoint);
// Makes the point the camera's target when the strategic scene has a camera.
void moveCameraTo(const Vector3& point);
// Once per rendered frame: whether the mouse is over an interface element.
void updateMouseOverGui();
bool isMouseOverGui();
// For tests and tools that have no interface.
void setMouseOverGui(bool over);
// The application's debug mode is on (foreign objects may be selected).
bool inDebugMode();
// The selection helper of the human player; null without players.
CSLSelectHelper* getMySelectHelper();
