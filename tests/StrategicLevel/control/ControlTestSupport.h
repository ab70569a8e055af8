// A small strategic game for the map control tests: the small map with its
// routes, the nations Arland (the player), Borsk and the neutral countries,
// a level, persons placed on the map, and mouse events at map points (the
// map point under the mouse is set as the map's pick would set it).
#pragma once

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/control/SLConfirmations.h"
#include "StrategicLevel/control/SLMapInput.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/map/StrategicMapFixture.h"
#include "foundation/script/ScriptManager.h"
#include "gui_elements/events/GuiEvent.h"

#include <memory>

namespace control_test {

constexpr int32_t kArland = 0;
constexpr int32_t kBorsk = 1;
constexpr int32_t kNeutral = 2;

class ControlTest : public testing_support::StrategicMapFixture {
protected:
    void SetUp() override
    {
        cv_ai_slCityFishRad->setFromString("12");
        useSmallMap();
        makeMap();
        makeRoutes();
        players->setMyPlayerId(kArland);
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            relations->addPlayer(id);
        }
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        persons = std::make_unique<SLPersonManager>();
        level = std::make_unique<CStrategicLevel>();
        clearControlBoxes();
        SLStandInCalls::clear();
        setMouseOverGui(false);
    }

    void TearDown() override
    {
        level.reset();
        persons.reset();
        scripts.reset();
        testing_support::StrategicMapFixture::TearDown();
    }

    SLPerson* addPerson(int32_t playerId, const Vector3& at) { return placePerson(*persons, playerId, at); }

    // A press and release of the button (0 left, 1 right) at the map point.
    void click(int32_t button, const Vector3& at, uint32_t modifiers = 0)
    {
        g_lastPickedMapPoint = at;
        // The frame's picks see the mouse where it is.
        updateMapControls(level.get());
        for (int32_t id : { 501, 502 }) {
            gui_elements::MouseEvent event;
            event.id = id;
            event.button = button;
            event.modifiers = modifiers;
            level->onMouseEvent(&event);
        }
    }

    CSLSelectHelper* helper() const { return players->getMyPlayer()->getSelectHelper(); }
    Vector3 cityPos(const std::string& name) const { return city(name)->getFishPos(); }

    testing_support::SavedCVar cityRadius { cv_ai_slCityFishRad };
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<SLPersonManager> persons;
    std::unique_ptr<CStrategicLevel> level;
};

} // namespace control_test
