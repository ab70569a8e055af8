/*
 * Checks a registry that maps type names to creator functions, and two things built on it: the
 * command factory that makes the framework's command kinds, and string enum categories that map
 * names to integer values. A name keeps the first creator registered for it, lookups compare names
 * byte for byte, and listing returns names in byte order. Each enum test registers under a
 * category name of its own, so its numbering starts fresh.
 */
#include "commands/factory/Factory.h"
#include "commands/factory/CommandFactory.h"
#include "commands/factory/EnumCategory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each subclass returns its own kind, so a test can tell which creator made an object.
struct Thing {
    virtual ~Thing() = default;
    virtual int kind() const = 0;
};
struct First : Thing {
    int kind() const override { return 1; }
};
struct Second : Thing {
    int kind() const override { return 2; }
};
Thing* makeFirst()
{
    return new First();
}
Thing* makeSecond()
{
    return new Second();
}
// Stands for a creator that fails by returning null.
Thing* makeNothing()
{
    return nullptr;
}

} // namespace

TEST(Factory, TheFirstRegistrationOfANameWins)
{
    Factory<Thing> registry;
    EXPECT_TRUE(registerCreator(registry, "soldier", &makeFirst));
    // The second registration returns false and changes nothing, so "soldier" still makes kind 1.
    EXPECT_FALSE(registerCreator(registry, "soldier", &makeSecond));
    std::unique_ptr<Thing> made(createByTypeName(registry, "soldier"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kind(), 1);
}

TEST(Factory, NamesMatchExactly)
{
    Factory<Thing> registry;
    registerCreator(registry, "Soldier", &makeFirst);
    registerCreator(registry, "broken", &makeNothing);
    for (const char* name : { "soldier", "SOLDIER", "Soldier ", "", "Sold" }) {
        // A different case, a trailing space, an empty string and a prefix all miss, so matching
        // is exact and not by prefix.
        EXPECT_EQ(createByTypeName(registry, name), nullptr) << name;
    }
    EXPECT_EQ(createByTypeName(registry, "broken"), nullptr) << "a failing creator passes its null on";
}

TEST(Factory, ListsNamesInByteOrder)
{
    Factory<Thing> registry;
    for (const char* name : { "unknown_squad", "artillery", "Zebra", "cavalry", "\xC0ussian", "ballone" }) {
        registerCreator(registry, name, &makeFirst);
    }
    // "left over" is absent from the expected list, so listing replaces the vector's contents
    // instead of appending.
    std::vector<std::string> names = { "left over" };
    listRegisteredNames(registry, names);
    // "Z" is 0x5A and "a" is 0x61, so "Zebra" comes before "artillery".
    EXPECT_EQ(names,
        (std::vector<std::string> {
            "Zebra", "artillery", "ballone", "cavalry", "unknown_squad", "\xC0ussian" }))
        << "upper case first, bytes above 0x7F last";
}

TEST(CommandFactory, KnowsTheFrameworkKinds)
{
    std::vector<std::string> names;
    listRegisteredNames(getCommandFactory(), names);
    for (const char* kind : { "CommandBlockOR", "CommandBlockAND", "CommandBlockSerial",
             "CommandBlockParallel", "CommandIF", "LastCmdExitCode", "CommandLoop", "CommandBreakLoop" }) {
        // Each framework kind makes an object whose getTypeName gives back the registered name.
        std::unique_ptr<AbstractCommand> made(createByTypeName(getCommandFactory(), kind));
        ASSERT_NE(made, nullptr) << kind;
        EXPECT_EQ(made->getTypeName(), kind);
    }
    // Neither of these names is registered, so both lookups return null.
    EXPECT_EQ(createByTypeName(getCommandFactory(), "CmdCallFunction0"), nullptr);
    EXPECT_EQ(createByTypeName(getCommandFactory(), "AbstractCommand"), nullptr);
}

TEST(EnumCategory, NumbersNamesInRegistrationOrder)
{
    // Without an explicit value, each name gets the category's next value, starting at 0.
    const int32_t breath = registerStringEnumValue("TestAnimation", "breath");
    const int32_t climb = registerStringEnumValue("TestAnimation", "climb_over");
    const int32_t shootHere = registerStringEnumValue("TestAnimation", "shoot");
    const int32_t shootThere = registerStringEnumValue("TestMarker", "shoot");
    EXPECT_EQ(breath, 0);
    EXPECT_EQ(climb, 1);
    EXPECT_EQ(shootHere, 2);
    EXPECT_EQ(shootThere, 0) << "each category numbers its own names";

    const EnumCategory& category = getStringEnum("TestAnimation");
    EXPECT_EQ(category.indexOf("climb_over"), 1);
    EXPECT_EQ(category.nameOf(2), "shoot");
    // indexOf gives -1 for a name not in the category, and matching is case-sensitive; nameOf
    // gives an empty string for a value with no name, including negative values.
    EXPECT_EQ(category.indexOf("Shoot"), -1);
    EXPECT_EQ(category.nameOf(3), "");
    EXPECT_EQ(category.nameOf(-1), "");
}

TEST(EnumCategory, ExplicitValuesSetTheNumbering)
{
    EXPECT_EQ(registerStringEnumValue("TestFlags", "UF_A", 1), 1);
    EXPECT_EQ(registerStringEnumValue("TestFlags", "UF_B", 16), 16);
    EXPECT_EQ(registerStringEnumValue("TestFlags", "UF_AB", 48), 48);
    EXPECT_EQ(registerStringEnumValue("TestFlags", "UF_C", 65536), 65536);
    // The next value follows the last one given, 65536 + 1 = 65537, and getNextValue then reports
    // 65538.
    EXPECT_EQ(registerStringEnumValue("TestFlags", "next"), 65537)
        << "numbering goes on after the last value";
    const EnumCategory& flags = getStringEnum("TestFlags");
    EXPECT_EQ(flags.nameOf(48), "UF_AB");
    // Only values that were registered have names, and 32768 was not.
    EXPECT_EQ(flags.nameOf(32768), "");
    EXPECT_EQ(flags.indexOf("UF_C"), 65536);
    EXPECT_EQ(flags.getNextValue(), 65538);
}

TEST(EnumCategory, ANameRegisteredTwiceTakesTheNewerValue)
{
    registerStringEnumValue("TestTwice", "a");
    registerStringEnumValue("TestTwice", "b");
    // Registering "a" again gives it the next value, 2, so indexOf follows the newer value while
    // value 0 still maps to "a".
    registerStringEnumValue("TestTwice", "a");
    const EnumCategory& category = getStringEnum("TestTwice");
    EXPECT_EQ(category.indexOf("a"), 2);
    EXPECT_EQ(category.nameOf(0), "a") << "the older value keeps its name";
    EXPECT_EQ(category.nameOf(2), "a");
}

TEST(EnumCategory, AnUnknownCategoryIsEmpty)
{
    // Asking for an unknown category makes an empty one, and later calls return that same object.
    const EnumCategory& category = getStringEnum("NobodyRegisteredThis");
    EXPECT_EQ(category.size(), 0u);
    EXPECT_EQ(category.indexOf("shoot"), -1);
    EXPECT_EQ(category.indexOf(""), -1);
    EXPECT_EQ(category.nameOf(0), "");
    EXPECT_EQ(&getStringEnum("NobodyRegisteredThis"), &category) << "the category stays";
}

TEST(EnumCategory, ValuesAreOrderedAsUnsigned)
{
    registerStringEnumValue("TestSigned", "low", 1);
    // As unsigned, -2 is 0xFFFFFFFE, above 1, so it counts as the last value and the next is -2 +
    // 1 = -1.
    registerStringEnumValue("TestSigned", "high", -2);
    const EnumCategory& category = getStringEnum("TestSigned");
    EXPECT_EQ(category.nameOf(-2), "high");
    EXPECT_EQ(category.indexOf("high"), -2);
    EXPECT_EQ(category.getNextValue(), -1);
}
