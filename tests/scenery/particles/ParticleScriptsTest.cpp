/*
 * Tests the Lua API that particle definitions use to build effects: the global size coefficient,
 * setters on layers, emitters, affectors and the effect, which emitter and affector kinds a call
 * returns, how the init function is chosen and how imports work, and which bad definitions or
 * values are refused with a log line. Each probe rewrites a single definition and clears the
 * manager so the new text is read. The test then inspects the built objects' fields directly.
 */
#include "scenery/particles/ParticleScripts.h"

#include "foundation/log/Log.h"
#include "scenery/particles/AdvParticleSystem.h"
#include "scenery/particles/AdvSubParticleSystem.h"
#include "scenery/particles/ParticleAffectors.h"
#include "scenery/particles/ParticleEmitter.h"
#include "scenery/particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ParticleSceneTest;

class ParticleScriptsTest : public ParticleSceneTest {
protected:
    // The effect of a definition whose init is `body` (ps is the effect).
    AdvParticleSystemContainer* effectOf(const std::string& body)
    {
        define("Probe", "function ps_init(ps)\n" + body + "\nend\n");
        // The manager keeps one prototype per name, so without clearAll every probe after the
        // first would get the first "Probe" effect.
        particles()->clearAll();
        return static_cast<AdvParticleSystemContainer*>(scene->createParticleSystem("Probe"));
    }
    static AdvSubParticleSystem& layer(AdvParticleSystemContainer* effect, size_t index = 0)
    {
        // at() throws when the effect has fewer layers than the index asks for, so a missing layer
        // fails the test rather than reading past the list.
        return *effect->getSubSystems().at(index);
    }
};

TEST_F(ParticleScriptsTest, TheSizeCoefficientScalesLengthsGivenAfterIt)
{
    AdvParticleSystemContainer* effect = effectOf(R"(
        setGlobalSizeKoef(2)
        local s = ps:createSubSystem()
        local e = s:createEmitter("simple")
        e:setVelo(1, 3)
        setGlobalSizeKoef(5)
        e:setTimeToLive(1, 3)
        s:setPosition(1, 0, 0)
        ps:setBoundingRadius(4))");
    ASSERT_NE(effect, nullptr);
    const AdvParticleEmitter& emitter = *layer(effect).getEmitter();
    // The coefficient was 2 when setVelo(1, 3) ran, giving 2 and 6. The change to 5 applies only
    // to calls made after it: position 1 becomes 5 and radius 4 becomes 20.
    EXPECT_EQ(emitter.speedMin, 2.0f);
    EXPECT_EQ(emitter.speedMax, 6.0f);
    EXPECT_EQ(emitter.lifeMax, 3.0f) << "lives are not lengths";
    EXPECT_EQ(layer(effect).emissionOffset, Vector3(5, 0, 0));
    EXPECT_EQ(effect->boundingRadius, 20.0f);
    // The coefficient set inside the definition is still in force after loading.
    EXPECT_EQ(particleSizeCoefficient(), 5.0f);
}

TEST_F(ParticleScriptsTest, SettersStoreWhatTheDefinitionSays)
{
    AdvParticleSystemContainer* effect = effectOf(R"(
        local s = ps:createTypedSubSystem("tracer")
        local e = s:createEmitter("extbox")
        e:setAngle(180)
        e:setAngles(10, 20)
        e:setSize(1, 2, 3)
        s:setQuota(10.9)
        s:setBlend("One", "Nope")
        s:setBumpStyle(true)
        s:setTexture("a.dds")
        s:setDecalMode(2.7, 4)
        s:setLightColor(0.5, 1, 0.5, 0)
        s:setLightColor(0.5, 0, 0, 1)
        local w = ps:createAffector("wind")
        w:setWind(1, 1, 0, 0)
        w:setWind(1, 0, 1, 0)
        ps:setDeque(12.8)
        ps:setParticleSort(true)
        ps:setSpeed(2))");
    ASSERT_NE(effect, nullptr);
    AdvSubParticleSystem& s = layer(effect);
    EXPECT_EQ(s.type, AdvSubParticleSystem::Tracer);
    auto& e = static_cast<AdvExtBoxParticleEmitter&>(*s.getEmitter());
    EXPECT_NEAR(e.coneAngle, 10 * kParticleDegreeFactor, 1e-6f) << "setAngles sets the inner angle too";
    EXPECT_NEAR(e.outerAngle, 20 * kParticleDegreeFactor, 1e-6f);
    EXPECT_EQ(e.boxSize, Vector3(1, 2, 3));
    // A quota of 10.9 is stored as 10, and setDeque(12.8) below is stored as 12. Fractional
    // arguments are truncated.
    EXPECT_EQ(s.quota, 10);
    EXPECT_EQ(s.sourceBlend, 2);
    // Even the unknown blend name "Nope" leaves a value stored for the destination factor.
    EXPECT_EQ(s.destinationBlend, 6);
    EXPECT_EQ(s.renderMask, 2);
    EXPECT_EQ(s.decalsLeft, 2);
    // Two light colour keys at the same time 0.5 leave one key holding the later colour. For wind
    // keys the first vector is kept instead.
    EXPECT_EQ(s.lightColourKeys.size(), 1u);
    EXPECT_EQ(s.lightColourKeys.at(0.5f), Vector3(0, 0, 1));
    EXPECT_EQ(effect->getWind()->keys.at(1.0f), Vector3(1, 0, 0))
        << "an equal wind key keeps its first vector";
    EXPECT_EQ(effect->drawOrder, 12);
    EXPECT_TRUE(effect->sortParticles);
    EXPECT_EQ(effect->speed, 2.0f);

    AdvParticleSystemContainer* angled = effectOf(R"(
        local e = ps:createSubSystem():createEmitter("simple")
        e:setAngle(180))");
    ASSERT_NE(angled, nullptr);
    // 180 degrees is expected to give 3.14 within 1e-5, which is not π.
    EXPECT_NEAR(layer(angled).getEmitter()->coneAngle, 3.14f, 1e-5f);
}

TEST_F(ParticleScriptsTest, EmittersKeepTheirFirstKindAndAffectorsTheirClass)
{
    AdvParticleSystemContainer* effect = effectOf(R"(
        local s = ps:createSubSystem()
        first = s:createEmitter("simple")
        again = s:createEmitter("simple")
        other = s:createEmitter("box")
        unknown = s:createEmitter("cone")
        scale = s:createAffector("scale")
        scale:setScale(0.5, 2)
        colour = s:createAffector("colour")
        wind = ps:createAffector("gust"))");
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(scripts->getGlobal("first").isTable());
    EXPECT_TRUE(scripts->getGlobal("again").isTable());
    EXPECT_FALSE(scripts->getGlobal("first").rawEqual(scripts->getGlobal("again")))
        << "a new table each time";
    // Asking a layer for a "box" emitter after it already has a "simple" one returns nil. Unknown
    // kinds, the "colour" affector and the effect-level "gust" affector return nil too.
    EXPECT_TRUE(scripts->getGlobal("other").isNil()) << "the box methods must not reach a simple emitter";
    EXPECT_TRUE(scripts->getGlobal("unknown").isNil());
    EXPECT_TRUE(scripts->getGlobal("colour").isNil());
    EXPECT_TRUE(scripts->getGlobal("wind").isNil());
    EXPECT_EQ(layer(effect).getEmitter()->kind(), AdvParticleEmitter::KindSimple);
    // The scale affector stores its key as time 0.5 mapping to 2.
    EXPECT_EQ(layer(effect).getScale()->keys.at(0.5f), 2.0f);
}

TEST_F(ParticleScriptsTest, TheTableNamedLikeTheDefinitionWinsOverPsInit)
{
    define("Both", R"(
        Both = {}
        function Both.init(ps) ps:setDeque(1) end
        function ps_init(ps) ps:setDeque(2) end)");
    AdvParticleSystem* effect = scene->createParticleSystem("Both");
    ASSERT_NE(effect, nullptr);
    // When a table named after the definition has an init function, it is used and ps_init is
    // ignored, so the draw order is 1 rather than 2.
    EXPECT_EQ(effect->drawOrder, 1);

    define("Base", "function ps_init(ps) ps:setDeque(5); setGlobalSizeKoef(3) end");
    define("Derived", R"(
        function ps_init(ps)
            imported = import_psystem("Base", ps)
            refused = import_psystem("Base", {})
            ps:setBoundingRadius(1)
        end)");
    QCC::LogCapture log;
    AdvParticleSystem* derived = scene->createParticleSystem("Derived");
    ASSERT_NE(derived, nullptr);
    EXPECT_TRUE(scripts->getGlobal("imported").getBoolean());
    // import_psystem returns true when given the effect, and false with a WARNING when given a
    // plain table.
    EXPECT_FALSE(scripts->getGlobal("refused").getBoolean());
    EXPECT_EQ(derived->drawOrder, 5);
    // Base leaves the size coefficient at 3, and it still applies to setBoundingRadius(1) in
    // Derived, giving 3.
    EXPECT_EQ(static_cast<AdvParticleSystemContainer*>(derived)->boundingRadius, 3.0f);
    EXPECT_TRUE(log.contains("import_psystem", "WARNING"));
}

TEST_F(ParticleScriptsTest, BadDefinitionsGiveNoEffectAndALogLine)
{
    struct Case {
        const char* name;
        const char* text; // null: no file
        const char* logged;
    };
    const Case cases[] = {
        { "Missing", nullptr, "Missing.lua" },
        { "Syntax", "function ps_init(ps) ps:createSubSystem( end", "Syntax.lua" },
        { "Throws", "function ps_init(ps) error('broken on purpose') end", "broken on purpose" },
        { "WrongKind", "function ps_init(ps) ps:setDeque('front') end", "bad argument" },
        { "NoInit", "ps_init = nil", "neither" },
        { "BadTable", "BadTable = { init = 3 }", "no function" },
        { "Itself", "function ps_init(ps) assert(import_psystem('Itself', ps)) end", "deep" },
        { "..\\Escape", "function ps_init(ps) end", "bare" },
    };
    for (const Case& c : cases) {
        if (c.text != nullptr) {
            define(c.name, c.text);
        }
        // A fresh capture per case keeps one case's line from satisfying another's check.
        QCC::LogCapture log;
        EXPECT_EQ(particles()->createParticleSystem("AdvancedSystem", c.name, ""), nullptr) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
    }
    EXPECT_EQ(particles()->getSystemCount(), 0u);
}

TEST_F(ParticleScriptsTest, NegativeOrHugeQuotasAndRatesAreRefusedWithALogLine)
{
    QCC::LogCapture log;
    AdvParticleSystemContainer* effect = effectOf(R"(
        local s = ps:createSubSystem()
        local e = s:createEmitter("simple")
        s:setQuota(-5)
        s:setQuota(1e12)
        e:setEmissionRate(-1, 5)
        e:setEmissionRate(1, 1e30)
        e:setEmissionRate(0/0, 1))");
    ASSERT_NE(effect, nullptr);
    // Every call here is refused, so the quota stays at 100 and the rate maximum at 10.
    EXPECT_EQ(layer(effect).quota, 100);
    EXPECT_EQ(layer(effect).getEmitter()->rateMax, 10.0f);
    // The log records the value that was passed: 1e12 shows as 2147483647, 1e30 is matched by its
    // prefix "1e+0…", and the NaN call by its tail.
    for (const char* call : { "setQuota(-5)", "setQuota(2147483647)", "setEmissionRate(-1, 5)",
             "setEmissionRate(1, 1e+0", "nan, 1)" }) {
        EXPECT_TRUE(log.contains(call)) << call;
    }
    // Updating the effect after the refused calls must run without failing.
    effect->update(0.1f, true);
}

} // namespace
