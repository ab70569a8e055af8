/*
 * Tests the particle manager through a scene: one prototype kept per definition name, re-reading
 * in debug mode, failed loads, the update that counts particles and drops finished effects, draw
 * batches in key order, the vertex ring flushed to the null D3D9 device, the texture atlas, size
 * settings, and script objects left after clearing. Each test writes Lua definitions into the game
 * folder through the fixture, creates effects through the scene or the manager, and calls update
 * before draw. Draw calls are read back from the device's record list, which is cleared before
 * each draw that is measured.
 */
#include "scenery/particles/ParticleManager.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/scene/MovableNode.h"
#include "render/texture/CTexture.h"
#include "scenery/particles/AdvParticleSystem.h"
#include "scenery/particles/AdvSubParticleSystem.h"
#include "scenery/particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testing_support::ParticleSceneTest;

// A 4 x 4 32-bit DDS of one colour; the loader scales it to a cell.
std::string smallDds(uint32_t argb)
{
    std::string bytes = "DDS ";
    // The header is the 31 words that follow the magic. Its sizes agree with the 16 texels
    // appended below.
    const uint32_t header[31] = { 124, 0x100F, 4, 4, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0x41, 0,
        32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 0x1000, 0, 0, 0, 0 };
    bytes.append(reinterpret_cast<const char*>(header), sizeof header);
    // Sixteen texels of the same colour fill the 4 x 4 image. The atlas test gives each file a
    // different low byte, so a texel read from the atlas shows which file filled its cell.
    for (int i = 0; i < 16; ++i) {
        bytes.append(reinterpret_cast<const char*>(&argb), 4);
    }
    return bytes;
}

// Sets an integer CVar for one scope and puts the earlier value back on destruction. The value is
// read before the setter runs, so the saved value is the one from before the change.
class ScopedInt {
public:
    ScopedInt(CVar* variable, int value)
        : m_variable(variable)
        , m_saved(variable->intValue())
    {
        variable->setInt(value);
    }
    ~ScopedInt() { m_variable->setInt(m_saved); }

private:
    CVar* m_variable;
    int m_saved;
};

class ParticleManagerTest : public ParticleSceneTest {
protected:
    // Draws one frame of particles through the manager's own effect.
    void draw() { particles()->Render(particles()->getEffect()); }
    // Returns the primitive count of each DrawIndexedPrimitive call in the order recorded,
    // skipping every other kind of call. The tests clear the record list first, so only the draw
    // under test is counted.
    std::vector<UINT> drawnPrimitives() const
    {
        std::vector<UINT> result;
        for (const d3d9::DrawRecord& record : d3d9::control(device.device())->draws()) {
            if (record.call == d3d9::Call::DrawIndexedPrimitive) {
                result.push_back(record.primitiveCount);
            }
        }
        return result;
    }
};

TEST_F(ParticleManagerTest, EffectsAreCopiesOfOnePrototypePerName)
{
    defineBurst("Puff", 3, 10, 5.0f, 50);
    AdvParticleSystem* first = scene->createParticleSystem("Data\\Particles\\Puff.lua");
    ASSERT_NE(first, nullptr);
    // Overwrites the definition with a script that raises an error. The second request below still
    // succeeds, so the manager builds it from the prototype it already holds and does not read the
    // file again.
    folder.write("Puff.lua", "error('read again')");
    AdvParticleSystem* second = particles()->createParticleSystem("AdvancedSystem", "Puff", "");
    ASSERT_NE(second, nullptr) << "the second request reads nothing";
    EXPECT_NE(first, second);
    EXPECT_NE(first->getNode(), second->getNode());
    EXPECT_EQ(particles()->getSystemCount(), 2u);
    // Each of the two copies emits 3 particles per step, so one update reports 3 + 3 = 6.
    EXPECT_EQ(particles()->update(0.1f), 6);

    // A system type other than "AdvancedSystem", or an empty name, yields no effect and adds
    // nothing to the count.
    EXPECT_EQ(particles()->createParticleSystem("Simple", "Puff", ""), nullptr);
    EXPECT_EQ(particles()->createParticleSystem("AdvancedSystem", "", ""), nullptr);
    EXPECT_EQ(particles()->getSystemCount(), 2u);
}

TEST_F(ParticleManagerTest, DebugModeReadsTheFileOnEveryRequest)
{
    // With debug on, the second request sees the rewritten file (draw order 77 rather than 50),
    // and no prototype entry is left behind. The flag is reset before the asserts so a failing
    // check cannot leave it set for later tests.
    cv_d_particleDebug->setFromString("true");
    defineBurst("Puff", 3, 10, 5.0f, 50);
    AdvParticleSystem* first = scene->createParticleSystem("Puff");
    defineBurst("Puff", 3, 10, 5.0f, 77);
    AdvParticleSystem* second = scene->createParticleSystem("Puff");
    cv_d_particleDebug->setFromString("false");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->drawOrder, 50);
    EXPECT_EQ(second->drawOrder, 77);
    EXPECT_FALSE(particles()->hasPrototypeEntry("Puff"));
}

TEST_F(ParticleManagerTest, AFailedLoadIsLoggedRememberedAndTriedAgain)
{
    QCC::LogCapture log;
    EXPECT_EQ(scene->createParticleSystem("Puff"), nullptr);
    EXPECT_TRUE(log.contains("cant load effect from file: Puff"));
    // The failure is remembered as an entry, yet once the file exists the next request loads it,
    // so a remembered failure does not block later loads.
    EXPECT_TRUE(particles()->hasPrototypeEntry("Puff"));
    defineBurst("Puff", 1, 10, 5.0f, 50);
    EXPECT_NE(scene->createParticleSystem("Puff"), nullptr);
}

TEST_F(ParticleManagerTest, FinishedEffectsGoInTheUpdateThatReportsThemAndEmissionStopsAtTheCap)
{
    defineBurst("Short", 2, 10, 0.05f, 50);
    defineBurst("Long", 2, 10, 5.0f, 50);
    AdvParticleSystem* shortLived = scene->createParticleSystem("Short");
    ASSERT_NE(shortLived, nullptr);
    ASSERT_NE(scene->createParticleSystem("Long"), nullptr);
    // With emission off, "Short" has no particles to report. The update counts only the 2 from
    // "Long" and removes "Short", which leaves one system.
    static_cast<AdvParticleSystemContainer*>(shortLived)->setEmitting(false);
    EXPECT_EQ(particles()->update(0.1f), 2);
    EXPECT_EQ(particles()->getSystemCount(), 1u);

    defineBurst("Huge", 100000, 100000, 5.0f, 50);
    ASSERT_NE(scene->createParticleSystem("Huge"), nullptr);
    ASSERT_NE(scene->createParticleSystem("Long"), nullptr);
    // Past the cap the next effect may not emit; it lives on with nothing (1).
    EXPECT_EQ(particles()->update(0.1f), 4 + 100000 + 1);
    EXPECT_EQ(particles()->update(0.1f), 6 + 100000 + 1);

    cv_d_particleUpdate->setFromString("false");
    // With the update CVar off, update reports 0 particles. The CVar is set back before clear so
    // later tests update normally.
    EXPECT_EQ(particles()->update(0.1f), 0);
    cv_d_particleUpdate->setFromString("true");
    particles()->clear();
    EXPECT_EQ(particles()->getSystemCount(), 0u);
}

TEST_F(ParticleManagerTest, BatchesAreDrawnInAscendingKeyWhateverTheCreationOrder)
{
    defineBurst("Late", 3, 10, 5.0f, 70);
    defineBurst("Early", 2, 10, 5.0f, 30);
    defineBurst("LateToo", 1, 10, 5.0f, 70);
    for (const char* name : { "Late", "Early", "LateToo" }) {
        ASSERT_NE(scene->createParticleSystem(name), nullptr);
    }
    particles()->update(0.1f);
    d3d9::control(device.device())->clearDraws();
    draw();
    std::vector<int> keys;
    std::vector<int> counts;
    for (const Scene::ParticleBatch& batch : particles()->getBatches()) {
        keys.push_back(batch.key);
        counts.push_back(batch.count);
        EXPECT_GE(batch.particles.size(), Scene::ParticleManager::kBatchReserve);
    }
    // "Late" and "LateToo" share key 70 and make one batch of 3 + 1 = 4. "Early" is drawn first
    // with key 30 and 2 particles.
    EXPECT_EQ(keys, (std::vector<int> { 30, 70 }));
    EXPECT_EQ(counts, (std::vector<int> { 2, 4 }));
    const Scene::ParticleBatch& late = particles()->getBatches().back();
    // Indices 0 to 2 hold the three particles of "Late", which was created before "LateToo", so
    // particles 0 and 2 come from the same layer.
    EXPECT_EQ(late.particles[0]->subSystem, late.particles[2]->subSystem) << "creation order within a key";
    // The six particles go out in one indexed draw of 12 primitives, two per particle.
    EXPECT_EQ(drawnPrimitives(), (std::vector<UINT> { 12 }));
    EXPECT_EQ(scene->particlesThisFrame, 6);
}

TEST_F(ParticleManagerTest, TheRingFlushesEveryTwoThousandVerticesAndTheNinthFlushWraps)
{
    EXPECT_EQ(particles()->getFlushSize(), 2000u);
    EXPECT_EQ(particles()->getCapacity(), 20000u);
    defineBurst("Cloud", 4000, 4000, 50.0f, 50);
    ASSERT_NE(scene->createParticleSystem("Cloud"), nullptr);
    particles()->update(0.1f);
    d3d9::control(device.device())->clearDraws();
    draw();
    // 4000 particles drawn in eight flushes of 1000 primitives each means 500 particles per flush.
    // Each flush of 2000 vertices gives 4 vertices per particle, and the eight flushes give the
    // 16000 checked next.
    EXPECT_EQ(drawnPrimitives(), std::vector<UINT>(8, 1000));
    EXPECT_EQ(particles()->getWriteOffset(), 16000u);
    draw();
    // 2000 more vertices fill up to 18000: that ninth flush wraps.
    EXPECT_EQ(particles()->getWriteOffset(), 14000u);
    // The second draw adds eight more flushes, 16000 vertices in all. It ends at 14000 rather than
    // 32000 only because the offset went back to the start during that draw.
    EXPECT_EQ(drawnPrimitives().size(), 16u);

    particles()->clear();
    defineBurst("Rest", 500, 500, 50.0f, 50);
    ASSERT_NE(scene->createParticleSystem("Rest"), nullptr);
    particles()->update(0.1f);
    const UINT before = particles()->getWriteOffset();
    draw();
    // 500 particles are one flush of 2000 vertices. The expected offset moves forward by that
    // flush, or goes back to 0 when the step would reach the 20000 capacity.
    EXPECT_EQ(particles()->getWriteOffset(), before + 2000 >= 20000 ? 0u : before + 2000);
}

TEST_F(ParticleManagerTest, NothingIsDrawnOrSetWithoutEffects)
{
    d3d9::control(device.device())->clearDraws();
    draw();
    EXPECT_TRUE(drawnPrimitives().empty());
    EXPECT_TRUE(particles()->getBatches().empty());
    // Rendering with a null effect, and rendering for a camera with no effects, must return
    // without failing. No result is checked.
    particles()->Render(nullptr);
    particles()->Render_cam(scene->getCamera());
}

TEST_F(ParticleManagerTest, TheAtlasPlacesTexturesInCellsAndIsFullAfterSixtyFour)
{
    for (int i = 0; i < 65; ++i) {
        folder.write("t" + std::to_string(i) + ".dds", smallDds(0xFF000000u | static_cast<uint32_t>(i)));
    }
    // The first name gets cell 0, the same code returned below for a full atlas and for a missing
    // file.
    EXPECT_EQ(particles()->getAtlasCell("t0.dds"), 0u);
    std::vector<uint32_t> codes;
    for (int i = 1; i < 64; ++i) {
        codes.push_back(particles()->getAtlasCell("t" + std::to_string(i) + ".dds"));
    }
    // The names are offset by one here because the loop starts at t1: codes[0] is t1 and codes[8]
    // is t9.
    EXPECT_EQ(codes[8], 7967u) << "slot 9: row 1, column 1";
    EXPECT_EQ(codes[0], 31u << 8);
    EXPECT_EQ(particles()->getAtlasCell("t64.dds"), 0u) << "the 65th name";
    // Asking again for a name already placed returns the same cell, even after the atlas has
    // refused a 65th name.
    EXPECT_EQ(particles()->getAtlasCell("t9.dds"), 7967u);
    ASSERT_TRUE(particles()->getAtlasTexture());
    EXPECT_EQ(particles()->getAtlasTexture()->getWidth(), 1024);

    // The cell holds the image.
    IDirect3DTexture9* atlas = particles()->getAtlasTexture()->getTexture2D();
    D3DLOCKED_RECT locked {};
    ASSERT_TRUE(SUCCEEDED(atlas->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)));
    uint32_t texel = 0;
    // The 1024-wide atlas holds 64 cells as an 8 x 8 grid of 128-pixel cells, so t9's cell starts
    // at pixel (128, 128). The read takes the texel one to the right, inside the cell, and its
    // colour is t9's.
    std::memcpy(&texel, static_cast<const uint8_t*>(locked.pBits) + 128 * locked.Pitch + 128 * 4 + 4, 4);
    atlas->UnlockRect(0);
    EXPECT_EQ(texel, 0xFF000009u);

    // The capture keeps the log line for the missing file out of the test output. Only the
    // returned 0 is checked.
    QCC::LogCapture log;
    EXPECT_EQ(particles()->getAtlasCell("missing.dds"), 0u);
}

TEST(ParticleManagerSettings, BrokenSizesFallBackWithALogLine)
{
    struct Case {
        int flush;
        int capacity;
        int dimension;
        bool logged;
    };
    // The cases that pass unlogged have a flush size divisible by 4, a capacity that is a multiple
    // of the flush size, and an atlas dimension of at least 1. Each of 1998, 2002, 21000, 0/0 and
    // dimension 0 breaks one of these rules.
    for (const Case& c : { Case { 2000, 20000, 8, false }, Case { 1998, 19980, 8, true },
             Case { 2002, 20000, 8, true }, Case { 2000, 21000, 8, true }, Case { 0, 0, 8, true },
             Case { 400, 1200, 4, false }, Case { 2000, 20000, 0, true } }) {
        // Each case builds its own folder, device and scene so the CVars are read as the manager
        // is constructed. The ScopedInt objects restore the CVars when the iteration ends.
        testing_support::GameFolder folder;
        testing_support::SceneDevice device;
        ScopedInt flush(cv_r_particlesFlush, c.flush);
        ScopedInt capacity(cv_r_particlesDiscard, c.capacity);
        ScopedInt dimension(cv_r_particlesTexturesNum, c.dimension);
        QCC::LogCapture log;
        CSceneManager scene(device.device());
        auto* manager = dynamic_cast<Scene::ParticleManager*>(scene.getParticleManager());
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(log.contains("ParticleManager", "WARNING"), c.logged) << c.flush << " " << c.capacity;
        // These three checks hold whether or not a fallback happened, so the values the manager
        // ends up with always keep the rules the cases test.
        EXPECT_EQ(manager->getCapacity() % manager->getFlushSize(), 0u);
        EXPECT_EQ(manager->getFlushSize() % 4, 0u);
        EXPECT_GE(manager->getAtlasDimension(), 1);
    }
}

TEST_F(ParticleManagerTest, ClearingPrototypesLeavesTheirScriptObjectsHarmless)
{
    // The definition stores its effect in a Lua global, so the script object outlives the
    // prototype that clearAll removes.
    define("Keeper", "function ps_init(ps) kept = ps; ps:createSubSystem() end");
    ASSERT_NE(scene->createParticleSystem("Keeper"), nullptr);
    particles()->clearAll();
    EXPECT_EQ(particles()->getSystemCount(), 0u);
    // Calling a method on the kept object after clearAll raises a Lua "bad argument" error, which
    // pcall catches, rather than touching the removed effect.
    EXPECT_EQ(scripts->doString("ok, message = pcall(function() kept:setDeque(3) end)"), 0);
    EXPECT_FALSE(scripts->getGlobal("ok").getBoolean());
    EXPECT_NE(scripts->getGlobal("message").getString().find("bad argument"), std::string::npos);
}

} // namespace
