/*
 * Checks the built-in catalogue of console variables against the global lookup. Every row's record
 * must be registered under its own name, names must be unique, and counts per type and per group
 * must match fixed totals. A parameterised table checks sample rows for type, group flags, default
 * as printed by toString, and help text. Further tests rebuild a registry from the rows to see
 * which variables CVAR_OPTIONS saves, check the byte-order sort of names, and check a few static
 * text tables.
 */
#include "foundation/cvars/CVarCatalogue.h"

#include "foundation/cvars/StaticTexts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

TEST(CVarCatalogue, HasEveryDefinitionOnceByTypeAndGroup)
{
    std::map<uint32_t, int> byType;
    std::map<uint32_t, int> byGroup;
    std::set<std::string> names;
    for (const CVarDefinition& row : cvarCatalogue()) {
        // Each row points at the slot holding its registered record. The slot must be filled, and
        // the record's name and global lookup must match the row.
        ASSERT_NE(*row.record, nullptr) << row.name;
        const CVar& variable = **row.record;
        EXPECT_EQ(variable.name, row.name);
        EXPECT_EQ(findCVar(row.name), &variable) << row.name;
        // Counting by the whole flags value rather than by bit means each variable carries exactly
        // one group value.
        ++byType[variable.type];
        ++byGroup[variable.flags];
        names.insert(row.name);
    }
    // The type totals 47 + 107 + 113 + 153 + 32 + 36 and the group totals 138 + 143 + 5 + 7 + 172
    // + 20 + 3 both sum to 488, so every row falls in one listed type and one listed group.
    EXPECT_EQ(cvarCatalogue().size(), 488u);
    EXPECT_EQ(names.size(), 488u);
    EXPECT_EQ(byType,
        (std::map<uint32_t, int> { { CVAR_STRING, 47 }, { CVAR_BOOL, 107 }, { CVAR_INT, 113 },
            { CVAR_FLOAT, 153 }, { CVAR_VEC3, 32 }, { CVAR_VEC4, 36 } }));
    EXPECT_EQ(byGroup,
        (std::map<uint32_t, int> { { CVAR_SETTING, 138 }, { CVAR_TUNING, 143 }, { CVAR_OPTIONS, 5 },
            { CVAR_STATS, 7 }, { CVAR_DEBUG, 172 }, { CVAR_DIPLOMACY, 20 }, { CVAR_CHEAT, 3 } }));
    // The registry must keep at least one free slot beyond the whole catalogue.
    EXPECT_LE(cvarCatalogue().size() + 1, static_cast<size_t>(CVarRegistry::kCapacity));
}

namespace {

// One expected row, with value in toString's format: floats and vector parts carry three decimals.
struct Sample {
    const char* name;
    uint32_t type;
    uint32_t flags;
    const char* value; // toString of the default
    const char* help;
};

void PrintTo(const Sample& s, std::ostream* out)
{
    *out << s.name;
}

class CVarCatalogueSample : public testing::TestWithParam<Sample> { };

} // namespace

TEST_P(CVarCatalogueSample, HasItsTypeGroupDefaultAndHelp)
{
    const Sample& s = GetParam();
    // Lookup goes through the global findCVar, so these rows check the registered records and not
    // the catalogue rows themselves.
    const CVar* variable = findCVar(s.name);
    ASSERT_NE(variable, nullptr) << s.name;
    EXPECT_EQ(variable->type, s.type) << s.name;
    EXPECT_EQ(variable->flags, s.flags) << s.name;
    EXPECT_STREQ(variable->toString(), s.value) << s.name;
    EXPECT_STREQ(variable->help, s.help) << s.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, CVarCatalogueSample,
    testing::Values(
        Sample { "ai_slCombatOfficerInfluence", CVAR_STRING, CVAR_TUNING, "Officer 0.25 Officer2 0.4", "" },
        Sample { "ai_slMapMesh", CVAR_STRING, CVAR_TUNING, "value", "" },
        Sample { "ai_slZoneMapTex", CVAR_STRING, CVAR_TUNING, "", "sl zoneMap texture name" },
        Sample { "ai_tlTryHoldMinDistance", CVAR_BOOL, CVAR_TUNING, "true",
            "tanks will try to hold min distance to target" },
        Sample { "ai_slPersonBudgetThresholdEducation", CVAR_FLOAT, CVAR_TUNING, "3000.000", "" },
        Sample { "ai_slPersonFishScale", CVAR_FLOAT, CVAR_TUNING, "0.000", "" },
        Sample { "ai_ProbToArtilleryAnswerFire", CVAR_FLOAT, CVAR_DEBUG, "0.050", "" },
        Sample { "ai_tlArtSupportParams", CVAR_VEC4, CVAR_TUNING, "0.000 0.000 0.000 0.000",
            "radius, wait time, fire count, time ine fire" },
        Sample { "ai_slTradeAgreementPercentMax", CVAR_FLOAT, CVAR_DIPLOMACY, "-15.000", "" },
        Sample { "d_profile", CVAR_STRING, CVAR_STATS, "",
            "name of the profiler node, whose childs will be profiled" },
        Sample { "d_profilerAvgFrames", CVAR_INT, CVAR_SETTING, "10",
            "number of frames to average profiler data" },
        Sample { "d_forcedBridgeCost", CVAR_INT, CVAR_DEBUG, "-300000", "" },
        Sample { "d_flySoldierSpeed", CVAR_FLOAT, CVAR_DEBUG, "2.000", "" },
        Sample { "d_UnitEnemyHighlightColor", CVAR_VEC4, CVAR_DEBUG, "0.700 1.000 0.650 0.650", "" },
        Sample { "sl_diplomacyRelationLevels", CVAR_STRING, CVAR_SETTING,
            "Hate -10000 -100, Antagonism -99 -50, Apathy -49 0, Interest 1 50, Friendship 51 100, Devotion "
            "101 10000",
            "" },
        Sample { "sl_wind_height", CVAR_VEC3, CVAR_SETTING, "100.000 4000.000 0.000",
            "min, max height for wind sound on strateg" },
        Sample { "sl_lightDir", CVAR_VEC3, CVAR_DEBUG, "-0.500 0.000 0.000", "" },
        Sample {
            "sl_cheatAlwaysWinAutoBattle", CVAR_BOOL, CVAR_CHEAT, "false", "always win autobattle cheat" },
        Sample { "tl_TreeAmplitude", CVAR_FLOAT, CVAR_SETTING, "0.070", "tree shake amplitude" },
        Sample { "tl_lightPos", CVAR_VEC3, CVAR_SETTING, "1.000 1.000 1.000", "light position" },
        Sample { "tl_lightAmbient", CVAR_VEC4, CVAR_SETTING, "1.000 1.000 1.000 1.000",
            "light ambient component" },
        Sample { "w_shSize", CVAR_VEC4, CVAR_SETTING, "0.000 0.000 0.000 0.000",
            "shadow sizes: width, height, znear, zfar" },
        Sample { "w_bgShowSkydome", CVAR_BOOL, CVAR_SETTING, "true", "show skydome or not. old feature " },
        Sample { "w_PhysicsQuality", CVAR_INT, CVAR_OPTIONS, "2", "w_PhysicsQuality" },
        Sample { "g_pathToMaps", CVAR_STRING, CVAR_SETTING, "data\\tacticmaps\\", "path to map files" },
        Sample { "g_ticksBySec", CVAR_INT, CVAR_SETTING, "30", "max ticks by second" },
        Sample { "r_particlesFlush", CVAR_INT, CVAR_SETTING, "2000", "must be short 4" },
        Sample { "ed_mapMinMaxH", CVAR_VEC3, CVAR_SETTING, "0.000 500.000 0.000", "map min and max heights" },
        Sample { "cam_coef_shake", CVAR_FLOAT, CVAR_TUNING, "1.000", "explo camera coef shake" },
        Sample { "p_threadPhysics", CVAR_BOOL, CVAR_SETTING, "true", "calculate physics in another thread" },
        Sample {
            "i_allocFrameDump", CVAR_BOOL, CVAR_DEBUG, "false", "perform one frame memory allocation dump" },
        Sample { "Tutorial", CVAR_STRING, CVAR_SETTING, "none", "tutorial name" },
        Sample { "start", CVAR_STRING, CVAR_SETTING, "editor", "game start mode" },
        Sample { "creditsSpeed", CVAR_FLOAT, CVAR_SETTING, "1.000", "speed credits in main menu in pixels" },
        Sample { "kpPlIdVar", CVAR_INT, CVAR_TUNING, "-1", "" },
        Sample { "tlThrowGrenadeCadr", CVAR_VEC3, CVAR_DEBUG, "77.000 68.000 0.000", "" }));

TEST(CVarCatalogue, OptionsAreTheFiveVariablesWrittenWithMaskFour)
{
    // A fresh registry is filled from the rows' default texts, so the saved lines show the
    // defaults whatever the global records hold now.
    CVarRegistry defaults;
    for (const CVarDefinition& row : cvarCatalogue()) {
        defaults.registerCVar(row.name, row.type, row.defaultText, row.flags, row.help);
    }
    const char* text = nullptr;
    int32_t length = 0;
    // Only the five CVAR_OPTIONS variables are written, one line each in name order: name, tab,
    // value, two tabs, then the help after '// '.
    defaults.saveCVars(CVAR_OPTIONS, &text, &length);
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)),
        "missionMenu\ttrue\t\t// 3d map in main menu\n"
        "w_PhysicsQuality\t2\t\t// w_PhysicsQuality\n"
        "w_ShadowsQuality\t4\t\t// w_ShadowsQuality\n"
        "w_useGlobalAttenuation\ttrue\t\t// w_useGlobalAttenuation\n"
        "wndModeScreen\tfalse\t\t// window screen mode\n");
}

TEST(CVarCatalogue, NamesSortCapitalsFirst)
{
    // Names sort by byte value, so the capitalised 'Tutorial' comes before every lower-case name,
    // and lookup is case-sensitive.
    EXPECT_STREQ(cvarAt(0)->name, "Tutorial");
    EXPECT_EQ(findCVar("tutorial"), nullptr);
    // Prefix lookup returns the first match in that order: 'w_shDarkColor' comes before 'w_shSize'
    // because 'D' sorts before 'S'.
    EXPECT_STREQ(findCVarByPrefix("w_sh")->name, "w_shDarkColor");
}

TEST(StaticTexts, MonthTableStartsEmptyAndKeepsItsJulyKey)
{
    // Index 0 holds a placeholder, so months are indexed from 1 and December is 12. The July key
    // is checked exactly as the table spells it.
    EXPECT_STREQ(kMonthNames[0], "EMPTY");
    EXPECT_STREQ(kMonthNames[7], "IDS_JULE");
    EXPECT_STREQ(kMonthNames[12], "IDS_DECEMBER");
    // The path keeps its backslash separators as written.
    EXPECT_STREQ(kSplineObjectsFile, "Data\\Misc\\Splines\\SplineObjects.xml");
}
