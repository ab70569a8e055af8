/*
 * Checks a growable array of pointers: capacity starts at 0, the first push allocates ten slots
 * and a full array doubles. Removing fills the hole with the last pointer, and reserveDefault
 * raises capacity to twenty only when lower.
 */
#include "foundation/PtrArray.h"

#include <gtest/gtest.h>

namespace {

int objects[30];

} // namespace

TEST(PtrArray, GrowsToTenThenDoubles)
{
    PtrArray array;
    EXPECT_EQ(array.getCapacity(), 0);
    ASSERT_TRUE(array.push(&objects[0]));
    EXPECT_EQ(array.getCapacity(), 10);
    for (int i = 1; i < 10; ++i) {
        array.push(&objects[i]);
    }
    EXPECT_EQ(array.getCapacity(), 10);
    array.push(&objects[10]);
    EXPECT_EQ(array.getCapacity(), 20);
    ASSERT_EQ(array.getCount(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(array[i], &objects[i]) << "slot " << i;
    }
}

TEST(PtrArray, RemoveMovesTheLastPointerIntoTheHole)
{
    PtrArray array;
    array.push(&objects[0]);
    array.push(&objects[1]);
    array.push(&objects[2]);
    // Removing objects[0] from [0, 1, 2] moves objects[2] into slot 0, giving [2, 1].
    array.remove(&objects[0]);
    ASSERT_EQ(array.getCount(), 2);
    EXPECT_EQ(array[0], &objects[2]);
    EXPECT_EQ(array[1], &objects[1]);

    array.remove(&objects[5]);
    EXPECT_EQ(array.getCount(), 2);
    // Only the first slot holding the pointer goes.
    array.push(&objects[1]);
    // From [2, 1, 1] the first match is slot 1; the last pointer fills it, leaving [2, 1].
    array.remove(&objects[1]);
    ASSERT_EQ(array.getCount(), 2);
    EXPECT_EQ(array[0], &objects[2]);
    EXPECT_EQ(array[1], &objects[1]);
}

TEST(PtrArray, ReserveMakesTwentySlotsOnlyWhenFewer)
{
    PtrArray array;
    array.push(&objects[0]);
    ASSERT_TRUE(array.reserveDefault());
    EXPECT_EQ(array.getCapacity(), 20);
    EXPECT_EQ(array[0], &objects[0]);
    for (int i = 1; i < 21; ++i) {
        array.push(&objects[i]);
    }
    // The 21st pointer overflows twenty slots, doubling them to 40.
    EXPECT_EQ(array.getCapacity(), 40);
    ASSERT_TRUE(array.reserveDefault());
    EXPECT_EQ(array.getCapacity(), 40);
}
