// libFuzzer target for particle effect definitions: every input is run as
// the definition "Fuzz" on a fresh effect, which is then placed, stepped and
// collected for drawing a few times. A definition may fail; the process must
// not crash, overrun or grow without bound (quotas and rates are checked).
// The seeds are the game's own definitions renamed, and broken ones
// (make_seeds.py).
#include "FuzzReach.h"
#include "foundation/script/CScriptClasses.h"
#include "foundation/script/ScriptManager.h"
#include "platform/lua/LuaState.h"
#include "render/scene/MovableNode.h"
#include "scenery/particles/AdvParticleSystem.h"
#include "scenery/particles/ParticleScripts.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Scripts {
    Scripts()
    {
        manager = new ScriptMgr::ScriptManager();
        if (manager->getState() == nullptr) {
            std::abort();
        }
        manager->getState()->setMemoryLimit(size_t(256) << 20);
        (void)manager->doString("_ALERT = function() end");
        classes = new CScriptClasses();
        folder = std::filesystem::temp_directory_path()
            / ("kelmo_fuzz_particles_" + std::to_string(std::random_device {}()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    ScriptMgr::ScriptManager* manager;
    CScriptClasses* classes;
    std::filesystem::path folder;
};

Scripts& scripts()
{
    static Scripts* instance = [] {
        auto* made = new Scripts();
        // The folder goes with the process.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scripts().folder, ignored);
        });
        return made;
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
    Scripts& shared = scripts();
    {
        std::ofstream out(shared.folder / "Fuzz.lua", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Each input starts from the definitions' own globals.
    (void)shared.manager->doString("Fuzz = nil ps_init = nil");
    MovableTree tree;
    AdvParticleSystemContainer effect(nullptr);
    if (!loadParticleDefinition("Fuzz", effect)) {
        return 0;
    }
    fuzz::reached();
    effect.setNode(tree.createNode(tree.getRoot()));
    std::vector<Particle*> drawn;
    for (int step = 0; step < 8; ++step) {
        effect.update(0.05f, true);
        int count = 0;
        effect.collectParticles(nullptr, drawn, count);
    }
    effect.setEmitting(false);
    effect.update(0.05f, true);
    return 0;
}
