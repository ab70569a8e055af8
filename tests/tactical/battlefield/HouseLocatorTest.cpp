/*
 * Checks that a house locator lower-cases its name and keeps its type name, vectors and kind,
 * starting without links or partner and unused.
 */
#include "tactical/battlefield/HouseLocator.h"

#include <gtest/gtest.h>

TEST(HouseLocator, ConstructionLowerCasesTheNameAndStartsFree)
{
    const HouseLocator locator("HPort_Fire01\xC0", "art_fire", Vector3(1, 2, 3), Vector3(0.5f, 0, 0),
        Vector3(1, 1, 2), HouseLocator::KIND_FIRE);
    // The non-ASCII byte 0xC0 comes out unchanged.
    EXPECT_EQ(locator.name, "hport_fire01\xC0");
    EXPECT_EQ(locator.typeName, "art_fire");
    EXPECT_EQ(locator.position.y, 2.0f);
    EXPECT_EQ(locator.rotation.x, 0.5f);
    EXPECT_EQ(locator.scale.z, 2.0f);
    // KIND_FIRE is stored as 2.
    EXPECT_EQ(locator.kind, 2);
    EXPECT_TRUE(locator.links.empty());
    EXPECT_EQ(locator.partner, nullptr);
    EXPECT_FALSE(locator.used);
}
