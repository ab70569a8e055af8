// libFuzzer target for Lua text from saves and maps: every input runs as
// restricted text, with small limits so a run ends quickly. Afterwards the
// game's own scripts must still run and see their globals and libraries
// unchanged; anything else aborts. A hang shows as libFuzzer's timeout. The
// seeds are the hostile texts of the tests (tests/fixtures/script/hostile).
#include "FuzzReach.h"
#include "foundation/script/ScriptManager.h"
#include "platform/lua/LuaState.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// What every input must leave as it was.
constexpr const char* kStillTheGames = "assert(type(pairs) == 'function' and type(type) == 'function' "
                                       "and game_action() == 'game' and type(config) == 'table' "
                                       "and ('abc'):len() == 3 and getmetatable('').__index == string "
                                       "and string.find('abc', 'b') == 2 and debug.gethook() == nil "
                                       "and type(io.open) == 'function' and type(os.time) == 'function')";

ScriptMgr::ScriptManager& manager()
{
    static ScriptMgr::ScriptManager* instance = [] {
        auto* created = new ScriptMgr::ScriptManager();
        LuaPlus::LuaState* state = created->getState();
        if (!state) {
            std::abort();
        }
        state->setMemoryLimit(size_t(256) << 20);
        LuaPlus::RestrictedLimits limits;
        limits.instructions = 200000;
        limits.seconds = 1.0;
        limits.memoryGrowth = size_t(16) << 20;
        state->setRestrictedLimits(limits);
        // Quiet: failures are the normal case here.
        if (created->doString("_ALERT = function() end function game_action() return 'game' end "
                              "function record(v) recorded = v end config = {speed = 1}")
            != 0) {
            std::abort();
        }
        return created;
    }();
    return *instance;
}

} // namespace

// The interpreter lives for the whole run, and its live heap holds pointers
// the leak checker cannot follow: it would report leaks that are none.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    ScriptMgr::ScriptManager& scripts = manager();
    if (scripts.doStringRestricted(text, "fuzz input") == 0) {
        fuzz::reached();
    }
    if (scripts.doString(kStillTheGames) != 0) {
        std::abort();
    }
    return 0;
}
