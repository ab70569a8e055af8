/*
 * Tests the shared counter behind object numbers and generated names, and the registry that keeps
 * names unique. A taken name gets "_" plus the current counter value, and the counter then moves
 * on. The suffix is added to the last candidate until one is free. A name leaves the registry with
 * its object.
 */
#include "render/objects/CNamedObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Builds the base + "_" + number form that generated and suffixed names take.
std::string suffixed(const std::string& base, int32_t number)
{
    return base + "_" + std::to_string(number);
}

} // namespace

TEST(CNamedObject, NumbersAndGeneratedNamesComeFromOneCounter)
{
    const int32_t before = CObjectWithUnikalNumber::counterValue();
    CNamedObject first("RO_");
    CObjectWithUnikalNumber between;
    CNamedObject second("SP_");
    EXPECT_EQ(first.getUnikalNumber(), before + 1);
    EXPECT_EQ(first.getName(), suffixed("RO_", before + 1));
    // The suffix took a value, the decal between them another.
    EXPECT_EQ(between.getUnikalNumber(), before + 3);
    EXPECT_EQ(second.getUnikalNumber(), before + 4);
    EXPECT_EQ(second.getName(), suffixed("SP_", before + 4));
    // Two named objects and one plain object have used five counter values.
    EXPECT_EQ(CObjectWithUnikalNumber::counterValue(), before + 5);

    CNamedObject twin("SP_");
    // The same prefix meets a later counter value, so the names differ.
    EXPECT_NE(twin.getName(), second.getName());
}

TEST(CNamedObject, TakenNamesAreSuffixedAndFreedWithTheirObject)
{
    CNamedObject a("A");
    auto b = std::make_unique<CNamedObject>("B");
    ASSERT_TRUE(b->setName("Tower"));
    const size_t names = CNamedObject::registeredNameCount();

    EXPECT_TRUE(b->setName("Tower")); // its own name again: nothing changes
    EXPECT_EQ(CNamedObject::registeredNameCount(), names);

    const int32_t counter = CObjectWithUnikalNumber::counterValue();
    // "Tower" belongs to b, so a is renamed "Tower_<counter>" and setName returns false, while b
    // keeps its name.
    EXPECT_FALSE(a.setName("Tower"));
    EXPECT_EQ(a.getName(), suffixed("Tower", counter));
    EXPECT_EQ(b->getName(), "Tower");
    EXPECT_EQ(CObjectWithUnikalNumber::counterValue(), counter + 1);

    b.reset();
    // Destroying b unregisters "Tower", so a can now take it as it is.
    EXPECT_FALSE(CNamedObject::isNameRegistered("Tower"));
    EXPECT_TRUE(a.setName("Tower"));
    EXPECT_EQ(a.getName(), "Tower");
}

TEST(CNamedObject, SuffixesRepeatUntilTheNameIsFree)
{
    CNamedObject a("x");
    CNamedObject b("x");
    CNamedObject c("x");
    ASSERT_TRUE(a.setName("Gun"));
    const int32_t n = CObjectWithUnikalNumber::counterValue();
    // Block the first candidate: "Gun_<n>".
    ASSERT_TRUE(b.setName(suffixed("Gun", n)));
    EXPECT_FALSE(c.setName("Gun"));
    // The second candidate suffixes the first candidate, not the base: "Gun_n_(n+1)".
    EXPECT_EQ(c.getName(), suffixed(suffixed("Gun", n), n + 1));
}

TEST(CNamedObject, EmptyNameIsAKeyThatUnregisteringLeaves)
{
    CNamedObject a("E");
    EXPECT_TRUE(a.setName(""));
    EXPECT_TRUE(CNamedObject::isNameRegistered(""));
    // Unregistering the empty name returns true, but the key stays, so registering again returns
    // false.
    EXPECT_TRUE(a.unregisterName());
    EXPECT_TRUE(CNamedObject::isNameRegistered(""));
    EXPECT_FALSE(a.registerName());
}
