/*
 * Checks the object that builds one script class per fixed slot, from creators registered by class
 * name, and destroys them again. Each test registers a fake for every slot, and each fake logs
 * "new" or "delete" with its class name into g_events. Creation and deletion order can then be
 * compared with fixed lists. Creators are static state, so TearDown resets them to null for the
 * next test. A slot whose creator is null or returns null stays empty.
 */
#include "foundation/script/CScriptClasses.h"
#include "foundation/script/ScriptClass.h"
#include "foundation/script/ScriptManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The fakes share this list. It is cleared in SetUp and again between the creation and deletion
// checks.
std::vector<std::string> g_events;

template <int Slot> class FakeParticleSC : public ScriptMgr::ScriptClassBase {
public:
    FakeParticleSC()
    {
        g_events.push_back(std::string("new ") + CScriptClasses::getClassName(CScriptClasses::Slot(Slot)));
    }
    ~FakeParticleSC() override
    {
        g_events.push_back(std::string("delete ") + CScriptClasses::getClassName(CScriptClasses::Slot(Slot)));
    }
};

template <int Slot> ScriptMgr::ScriptClassBase* makeFake()
{
    return new FakeParticleSC<Slot>();
}

// A fold over every slot number, pairing each slot's class name with makeFake for that slot.
template <int... Slots> void registerFakes(std::integer_sequence<int, Slots...>)
{
    (CScriptClasses::setCreator(CScriptClasses::getClassName(CScriptClasses::Slot(Slots)), &makeFake<Slots>),
        ...);
}

class CScriptClassesTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        // Registers a fake for each of the SlotCount slots; the expected lists below name twelve
        // classes.
        registerFakes(std::make_integer_sequence<int, CScriptClasses::SlotCount>());
    }
    void TearDown() override
    {
        for (int slot = 0; slot < CScriptClasses::SlotCount; ++slot) {
            CScriptClasses::setCreator(CScriptClasses::getClassName(CScriptClasses::Slot(slot)), nullptr);
        }
    }

    ScriptMgr::ScriptManager manager;
};

TEST_F(CScriptClassesTest, CreatesAndDeletesInTheirFixedOrders)
{
    auto classes = std::make_unique<CScriptClasses>();
    // getInstance points at the live object until it is destroyed.
    EXPECT_EQ(CScriptClasses::getInstance(), classes.get());
    const std::vector<std::string> created = { "new AdvParticleEmitterSC", "new AdvBoxParticleEmitterSC",
        "new AdvExtBoxParticleEmitterSC", "new AdvSubParticleSystemSC", "new AdvParticleSystemContainerSC",
        "new ScaleAffectorSC", "new ColourAffectorSC", "new FrictionAffectorSC", "new AlphaAffectorSC",
        "new RotateAffectorSC", "new WindAffectorSC", "new ForceAffectorSC" };
    EXPECT_EQ(g_events, created);

    // Consecutive ids in construction order: friction before alpha.
    int first = classes->get(CScriptClasses::AdvParticleEmitterSC)->getId();
    // Ids follow construction order, so Friction, the eighth class made, is first + 7 and Alpha is
    // first + 8.
    EXPECT_EQ(classes->get(CScriptClasses::ColourAffectorSC)->getId(), first + 6);
    EXPECT_EQ(classes->get(CScriptClasses::FrictionAffectorSC)->getId(), first + 7);
    EXPECT_EQ(classes->get(CScriptClasses::AlphaAffectorSC)->getId(), first + 8);
    EXPECT_EQ(classes->get(CScriptClasses::ForceAffectorSC)->getId(), first + 11);

    g_events.clear();
    // Deletion runs in another order: the container first, then the sub system, then the emitters,
    // then the affectors in creation order.
    classes.reset();
    const std::vector<std::string> deleted = { "delete AdvParticleSystemContainerSC",
        "delete AdvSubParticleSystemSC", "delete AdvParticleEmitterSC", "delete AdvBoxParticleEmitterSC",
        "delete AdvExtBoxParticleEmitterSC", "delete ScaleAffectorSC", "delete ColourAffectorSC",
        "delete FrictionAffectorSC", "delete AlphaAffectorSC", "delete RotateAffectorSC",
        "delete WindAffectorSC", "delete ForceAffectorSC" };
    EXPECT_EQ(g_events, deleted);
    EXPECT_EQ(CScriptClasses::getInstance(), nullptr);
}

TEST_F(CScriptClassesTest, MissingClassesStayNullAndAreSkipped)
{
    // A null creator is accepted for a known name, and so is a creator that returns null. An
    // unknown name returns false.
    EXPECT_TRUE(CScriptClasses::setCreator("WindAffectorSC", nullptr));
    EXPECT_TRUE(CScriptClasses::setCreator(
        "AlphaAffectorSC", [] { return static_cast<ScriptMgr::ScriptClassBase*>(nullptr); }));
    EXPECT_FALSE(CScriptClasses::setCreator("NoSuchSC", &makeFake<0>));
    {
        CScriptClasses classes;
        EXPECT_EQ(classes.get(CScriptClasses::WindAffectorSC), nullptr);
        EXPECT_EQ(classes.get(CScriptClasses::AlphaAffectorSC), nullptr);
        EXPECT_NE(classes.get(CScriptClasses::ForceAffectorSC), nullptr);
        // Slots outside 0..SlotCount-1 give null.
        EXPECT_EQ(classes.get(CScriptClasses::Slot(-1)), nullptr);
        EXPECT_EQ(classes.get(CScriptClasses::SlotCount), nullptr);
    }
    // With two slots left empty, ten classes are made, so ten "new" events plus ten "delete"
    // events give 20.
    EXPECT_EQ(g_events.size(), 20u);
}

} // namespace
