/*
 * Tests CCityFactors: the setters' defaults and clamps, the save as one binary CityFactors blob
 * that restores bit for bit, loading of the older form with one named float per field, blobs that
 * are refused with a log line, and the script object's clamps and table. binaryAttribute builds
 * raw binary nodes for the malformed cases, and bitsOf compares floats by their exact bit
 * patterns.
 */
#include "CitiesTestSupport.h"

#include "StrategicLevel/cities/CCityFactors.h"
#include "foundation/data/DataChunk.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace cities_test;

namespace {

// Copies the bytes into a new DataChunk set as the node's binary value. The copy is skipped for an
// empty vector, whose data() may be null.
Attr::AttributeHandle binaryAttribute(const std::string& name, const std::vector<uint8_t>& bytes)
{
    Attr::AttributeHandle node = Attr::createAttribute(name, Attr::TYPE_BINARY);
    SharedPtr<QCC::DataChunk> chunk(new QCC::DataChunk());
    EXPECT_TRUE(chunk->allocate(static_cast<uint32_t>(bytes.size())));
    if (!bytes.empty()) {
        std::memcpy(chunk->data, bytes.data(), bytes.size());
    }
    static_cast<Attr::TypedAttribute<Attr::TYPE_BINARY>*>(node.get())->value->set(chunk);
    return node;
}

// memcpy reads the float's bit pattern, so -0.0f and 0.0f differ and any difference in the last
// bit shows up.
uint32_t bitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// The setters clamp: industry keeps 100 and 0.5, education -1 becomes 0, population 12000 is
// capped at 10000, adding -20000 floors it at 0, and an epidemic bonus of 150 becomes 100.
TEST(CCityFactors, DefaultsAndClampsOfTheSetters)
{
    CCityFactors f;
    EXPECT_EQ(f.population, 1000.0f);
    EXPECT_EQ(f.life_quality, 50.0f);
    EXPECT_EQ(f.bonus_life_quality, 100.0f);
    EXPECT_EQ(f.industry, 25.0f);
    EXPECT_EQ(f.education, 25.0f);
    EXPECT_EQ(f.production_speed, 100.0f);
    EXPECT_EQ(f.bonus_epidemic, 100.0f);
    EXPECT_EQ(f.main_person_defence, 1.0f);
    EXPECT_EQ(f.minimal_dissent, 0.0f);
    f.setIndustry(100.0f);
    EXPECT_EQ(f.industry, 100.0f);
    f.setIndustry(0.5f);
    EXPECT_EQ(f.industry, 0.5f);
    f.setEducation(-1.0f);
    EXPECT_EQ(f.education, 0.0f);
    f.setPopulation(12000.0f);
    EXPECT_EQ(f.population, 10000.0f);
    f.addPopulation(-20000.0f);
    EXPECT_EQ(f.population, 0.0f);
    f.setEpidemicBonus(150.0f);
    EXPECT_EQ(f.bonus_epidemic, 100.0f);
    // reset brings minimal_dissent back to 0 along with the other defaults.
    f.minimal_dissent = 7.0f;
    f.reset();
    EXPECT_EQ(f.minimal_dissent, 0.0f);
    EXPECT_EQ(f.population, 1000.0f);
}

// Fifteen floats of 4 bytes each make 60, which is the value at byte 1; with the three leading
// bytes the blob is 63 bytes. Population sits in bytes 3 to 6, lowest byte first.
TEST(CCityFactors, SaveIsOneBlobOf63BytesThatRestoresBitForBit)
{
    CCityFactors saved;
    float* fields[] = { &saved.population, &saved.dpopulation, &saved.life_quality, &saved.bonus_life_quality,
        &saved.industry, &saved.bonus_industry, &saved.education, &saved.bonus_education,
        &saved.production_speed, &saved.separatism, &saved.state_separatism, &saved.bonus_epidemic,
        &saved.main_person_defence, &saved.production_dissent, &saved.humanist_agitation };
    for (int i = 0; i < 15; ++i) {
        *fields[i] = 0.1f * static_cast<float>(i + 1) + 1e-7f * static_cast<float>(i);
    }
    // A negative zero checks that the sign bit survives, which only a bitwise compare can tell.
    saved.dpopulation = -0.0f;
    saved.minimal_dissent = 12.5f;
    const Attr::AttributeHandle node = Attr::createAttribute("0", Attr::TYPE_OBJECT);
    saved.bindAttributes(node, false);
    const Attr::AttributeHandle& blob = Attr::findChild(node, "CityFactors");
    ASSERT_TRUE(blob);
    ASSERT_EQ(blob->getType(), Attr::TYPE_BINARY);
    const SharedPtr<QCC::DataChunk> bytes = blob->getValue<Attr::TYPE_BINARY>();
    ASSERT_EQ(bytes->size, 63u);
    EXPECT_EQ(bytes->data[0], 0);
    EXPECT_EQ(bytes->data[1], 60);
    EXPECT_EQ(bytes->data[2], 0);
    // Population first, little-endian.
    const uint32_t population = bitsOf(saved.population);
    EXPECT_EQ(bytes->data[3], population & 0xFF);
    EXPECT_EQ(bytes->data[6], population >> 24);
    // No named float of the older form beside it.
    EXPECT_FALSE(Attr::findChild(node, "Population"));
    // The node holds two children: the blob and the separate attribute for minimal_dissent.
    EXPECT_EQ(Attr::childCount(node), 2u);

    CCityFactors loaded;
    loaded.bindAttributes(node, true);
    const float* restored[]
        = { &loaded.population, &loaded.dpopulation, &loaded.life_quality, &loaded.bonus_life_quality,
              &loaded.industry, &loaded.bonus_industry, &loaded.education, &loaded.bonus_education,
              &loaded.production_speed, &loaded.separatism, &loaded.state_separatism, &loaded.bonus_epidemic,
              &loaded.main_person_defence, &loaded.production_dissent, &loaded.humanist_agitation };
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(bitsOf(*restored[i]), bitsOf(*fields[i])) << "field " << i + 1;
    }
    // Kept in an attribute of its own: a load no longer loses it.
    EXPECT_EQ(loaded.minimal_dissent, 12.5f);
}

// The older form keeps one float child per field. A field it lacks reads as 0, and
// minimal_dissent, which is not in that form, keeps its value.
TEST(CCityFactors, TheOlderNamedFormLoads)
{
    const Attr::AttributeHandle node = Attr::createAttribute("3", Attr::TYPE_OBJECT);
    Attr::createChild(node, Attr::TYPE_FLOAT, "Population")->setValueString("500");
    Attr::createChild(node, Attr::TYPE_FLOAT, "Industry")->setValueString("40");
    Attr::createChild(node, Attr::TYPE_FLOAT, "HumanistAgitation")->setValueString("2.5");
    CCityFactors f;
    f.minimal_dissent = 3.0f;
    f.bindAttributes(node, true);
    EXPECT_EQ(f.population, 500.0f);
    EXPECT_EQ(f.industry, 40.0f);
    EXPECT_EQ(f.humanist_agitation, 2.5f);
    EXPECT_EQ(f.life_quality, 0.0f); // missing: a fresh float node's 0
    EXPECT_EQ(f.minimal_dissent, 3.0f); // not in the save: kept
}

TEST(CCityFactors, ShortOverlongOrForeignBlobsKeepTheFactorsWithALogLine)
{
    // The bad blobs are empty, 2 bytes, 40 bytes, 64 bytes, and 63 bytes whose byte 1 holds 64
    // instead of 60. Each must leave population at 777 and industry at its default, and must log a
    // line naming the attribute and its node.
    std::vector<uint8_t> good(63, 0);
    good[1] = 60;
    std::vector<uint8_t> longer = good;
    longer.push_back(1);
    std::vector<uint8_t> claimsMore = good;
    claimsMore[1] = 64;
    const std::vector<std::vector<uint8_t>> blobs
        = { {}, { 0, 60 }, std::vector<uint8_t>(good.begin(), good.begin() + 40), longer, claimsMore };
    for (const auto& bytes : blobs) {
        const Attr::AttributeHandle node = Attr::createAttribute("0", Attr::TYPE_OBJECT);
        Attr::addChild(node, binaryAttribute("CityFactors", bytes));
        CCityFactors f;
        f.population = 777.0f;
        QCC::LogCapture log;
        f.bindAttributes(node, true);
        EXPECT_EQ(f.population, 777.0f) << bytes.size();
        EXPECT_EQ(f.industry, 25.0f) << bytes.size();
        EXPECT_TRUE(log.contains("\"CityFactors\" of \"0\"")) << bytes.size();
    }
    const Attr::AttributeHandle node = Attr::createAttribute("0", Attr::TYPE_OBJECT);
    Attr::createChild(node, Attr::TYPE_STRING, "CityFactors")->setValueString("1000");
    CCityFactors f;
    QCC::LogCapture log;
    f.bindAttributes(node, true);
    // A CityFactors child that is not binary also leaves the factors alone, so population keeps
    // its default of 1000.
    EXPECT_EQ(f.population, 1000.0f);
    EXPECT_TRUE(log.contains("not binary"));
}

// In script, set_population clamps 12000 to 10000 and -5 to 0, and the epidemic bonus clamps 150
// to 100. After set_defaults, the table has 14 entries and leaves out bonus_epidemic and
// minimal_dissent, and the city's minimal_dissent is back at 0.
TEST_F(CitiesTest, FactorsScriptObjectClampsAndListsFourteenEntries)
{
    makeCities();
    run("c = sl_get_city('Paris') f = c.get_factors(c)\n"
        "f.set_population(f, 12000) p1 = f.get_population(f)\n"
        "f.set_population(f, -5) p2 = f.get_population(f)\n"
        "f.set_epidemic_bonus(f, 150) e = f.get_epidemic_bonus(f)\n"
        "f.set_minimal_dissent(f, 4)\n"
        "f.set_industry_bonus(f, 7)\n"
        "f.set_defaults(f)\n"
        "t = f.get_table(f) n = 0 for k, v in pairs(t) do n = n + 1 end\n"
        "result = n");
    EXPECT_EQ(scripts->getGlobal("p1").getNumber(), 10000.0);
    EXPECT_EQ(scripts->getGlobal("p2").getNumber(), 0.0);
    EXPECT_EQ(scripts->getGlobal("e").getNumber(), 100.0);
    EXPECT_EQ(run("result = n").getInteger(), 14);
    EXPECT_EQ(run("result = t.population").getNumber(), 1000.0);
    EXPECT_EQ(run("result = t.bonus_industry").getNumber(), 100.0);
    EXPECT_EQ(run("result = t.humanist_agitation").getNumber(), 1.0);
    EXPECT_TRUE(run("result = t.bonus_epidemic == nil and t.minimal_dissent == nil").getBoolean());
    EXPECT_EQ(city(kParis)->getFactors()->minimal_dissent, 0.0f);
}
