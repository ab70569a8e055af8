/*
 * Checks the reference-counted handle: copies and assignments share one count, and the last handle
 * deletes the object exactly once. Null handles carry no count, and a Derived handle converts to
 * and back from a Counted handle on the same count. Counted reports each destruction through the
 * int it points at.
 */
#include "foundation/SharedPtr.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Counted {
    explicit Counted(int* deletions)
        : deletions(deletions)
    {
    }
    // Virtual, so deleting a Derived through a SharedPtr<Counted> still runs the full destructor.
    virtual ~Counted() { ++*deletions; }
    int* deletions;
};

struct Derived : Counted {
    using Counted::Counted;
};

} // namespace

TEST(SharedPtr, NullHandleHasNoCount)
{
    SharedPtr<Counted> a(nullptr);
    SharedPtr<Counted> b = a;
    EXPECT_EQ(a.useCount(), 0);
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(a == SharedPtr<Counted>());
}

TEST(SharedPtr, LastCopyDeletesExactlyOnce)
{
    int deletions = 0;
    {
        SharedPtr<Counted> a(new Counted(&deletions));
        {
            SharedPtr<Counted> b = a;
            SharedPtr<Counted> c;
            c = b;
            EXPECT_EQ(a.useCount(), 3);
        }
        EXPECT_EQ(deletions, 0);
        EXPECT_EQ(a.useCount(), 1);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(SharedPtr, SelfAssignmentChangesNothing)
{
    int deletions = 0;
    SharedPtr<Counted> a(new Counted(&deletions));
    SharedPtr<Counted>& alias = a;
    // Assigning a handle to itself must neither drop nor add a count.
    a = alias;
    EXPECT_EQ(a.useCount(), 1);
    EXPECT_EQ(deletions, 0);
}

TEST(SharedPtr, AssigningOverTheLastHandleDeletesTheOldObject)
{
    int oldDeletions = 0;
    int newDeletions = 0;
    SharedPtr<Counted> a(new Counted(&oldDeletions));
    SharedPtr<Counted> b(new Counted(&newDeletions));
    // a held the only handle to its object, so assigning over it deletes that object; b's object
    // now has two handles.
    a = b;
    EXPECT_EQ(oldDeletions, 1);
    EXPECT_EQ(newDeletions, 0);
    EXPECT_EQ(b.useCount(), 2);
}

TEST(SharedPtr, DerivedHandleSharesTheCountAndDeletesThroughTheBase)
{
    int deletions = 0;
    {
        SharedPtr<Derived> d(new Derived(&deletions));
        SharedPtr<Counted> base = d;
        EXPECT_EQ(d.useCount(), 2);
        // staticCast gives a third handle on the same count, not a new one.
        SharedPtr<Derived> back = base.staticCast<Derived>();
        EXPECT_EQ(back.get(), d.get());
        EXPECT_EQ(d.useCount(), 3);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(SharedPtr, VectorOfHandlesReleasesEachElement)
{
    int deletions = 0;
    {
        std::vector<SharedPtr<Counted>> handles;
        SharedPtr<Counted> one(new Counted(&deletions));
        // Five copies in the vector plus one makes six.
        handles.assign(5, one);
        EXPECT_EQ(one.useCount(), 6);
    }
    EXPECT_EQ(deletions, 1);
}
