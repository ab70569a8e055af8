// libFuzzer target for the strategic objects' part of a save: the input is
// a tree's XML whose first node holds a "Person" node; a walker (a movable
// game object with skill influences) restores its movement and influences from the node "Person", a timer
// restores from the same node, then the walker takes a few steps, the timer
// counts its days, and all three are saved again.
#include "FuzzReach.h"
#include "FuzzSupport.h"
#include "StrategicLevel/map/SLTimerCmd.h"
#include "StrategicLevel/objects/SLGameObject.h"
#include "StrategicLevel/objects/SLMovableGameObject.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/script/ScriptManager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

class FuzzWalker : public SLMovableGameObject, public SLGameObject {
public:
    FuzzWalker() { setFish(std::make_unique<SLMovableFish>()); }
    SLTimerCmd* findTimer(const std::string&, int32_t) override { return nullptr; }
};

std::unique_ptr<ScriptMgr::ScriptManager> g_scripts;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_scripts = std::make_unique<ScriptMgr::ScriptManager>();
    g_scripts->doString(
        "function on_timer(p) local n = 0 for k, v in pairs(p) do n = n + 1 end return n end");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Attr::AttributeHandle tree = fuzz::parseInputTree(data, size);
    if (!tree) {
        return 0;
    }
    const Attr::AttributeHandle& node = Attr::findChild(tree, "Person");
    if (!node) {
        return 0;
    }
    FuzzWalker walker;
    const bool moved = walker.SLMovableGameObject::restore(node);
    walker.SLGameObject::restore(node);
    SLTimerCmd timer;
    if (timer.restore(node) && moved) {
        fuzz::reached();
    }
    for (int step = 0; step < 8; ++step) {
        walker.update();
        if (timer.onDay()) {
            break;
        }
    }
    for (const SLSkillInfluence& influence : walker.getSkillInfluences()) {
        walker.getSkillInfluenceParams(influence.name, influence.authorId, influence.extraId);
    }
    const Attr::AttributeHandle saved = Attr::createAttribute("Saved", Attr::TYPE_OBJECT);
    walker.SLMovableGameObject::store(saved);
    walker.SLGameObject::store(saved);
    timer.store(saved);
    return 0;
}
