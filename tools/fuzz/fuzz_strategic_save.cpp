// libFuzzer target for the strategic save module: the input is a save's XML
// (the root "TorvaneSave" holding "StrategLevelModule"); a level of a fixed
// campaign of three nations, "Neutral" and "Rebel" with two cities restores
// it (with its quests, historic events and messages), plays a few steps,
// and stores it again, and the strategic camera reads its "Camera" node.
#include "FuzzReach.h"
#include "FuzzSupport.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/visuals/SLCamera.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/script/ScriptManager.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* kCampaign = R"(<?xml version="1.0" standalone="yes" ?>
<root><object name="GameParams"><object name="PlayersCampaignDefault">
<object name="France"><integer name="Industry" value="1200" /></object>
<object name="Germany"><integer name="Industry" value="1600" /></object>
<object name="Neutral" /><object name="Rebel" />
<object name="Russia"><integer name="Science" value="100" /></object>
</object>
<object name="Quests"><object name="Russia_Fuzz"><string name="Type" value="Historic" />
<string name="Date" value="1914.08.20" /><string name="Conditions" value="sl_quests_check_condition = nil" />
</object><object name="Gold"><string name="Type" value="Random" /></object></object>
<object name="FuzzEvents"><object name="Early"><string name="Date" value="5.8.1914" /></object>
<object name="Late"><string name="Date" value="1.9.1914" /><string name="Desc" value="IDS_Late" /></object>
</object></object></root>)";

std::unique_ptr<ScriptMgr::ScriptManager> g_scripts;
std::unique_ptr<CStrategicLevel> g_level;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_scripts = std::make_unique<ScriptMgr::ScriptManager>();
    g_level = std::make_unique<CStrategicLevel>();
    // The level goes before the console variables it reads on its way out:
    // left to the globals' own end, it would outlive their registry.
    std::atexit([] {
        g_level.reset();
        g_scripts.reset();
    });
    g_level->createManagers(Attr::parseAttributeXml(kCampaign));
    if (SLCityManager* cities = g_level->getCityManager()) {
        cities->addCity("Paris", 0, Vector3(100.0f, 0.0f, -100.0f));
        cities->addCity("Moscow", 4, Vector3(900.0f, 0.0f, -300.0f));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Attr::AttributeHandle tree = fuzz::parseInputTree(data, size);
    if (!tree) {
        return 0;
    }
    if (g_level->restore(tree)) {
        fuzz::reached();
        for (int step = 0; step < 3; ++step) {
            g_level->update(1.0f / 30.0f);
        }
        const Attr::AttributeHandle saved = Attr::createAttribute("TorvaneSave", Attr::TYPE_OBJECT);
        g_level->store(saved);
    }
    SLCamera camera("Fuzz");
    camera.applySettings();
    camera.restore(Attr::findChild(tree, "StrategLevelModule"));
    camera.zoomTo(250.0f);
    camera.rotateAroundView(0.2f);
    return 0;
}
