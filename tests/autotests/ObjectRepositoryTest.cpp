/*
 * Checks ObjectRepository's singletons: instance() always returns the same object, and there is
 * one keeper per class type. A keeper's clean deletes the one object it is given, or every object
 * it holds when given null. The tests fill a keeper's objects list by hand and count the
 * deletions.
 */
#include "autotests/ObjectRepository.h"

#include "autotests/GUITestRunner.h"

#include <gtest/gtest.h>

namespace {

// Increments a counter owned by the test when it is destroyed, so the test can count how many
// objects clean deleted.
struct Counted {
    explicit Counted(int& count)
        : deleted(count)
    {
    }
    ~Counted() { ++deleted; }
    int& deleted;
};

} // namespace

TEST(ObjectRepository, OneRepositoryAndOneKeeperPerClass)
{
    EXPECT_EQ(&ObjectRepository::instance(), &ObjectRepository::instance());
    auto& runners = ObjectRepository::keeper<GUITestRunner>::instance();
    EXPECT_EQ(&runners, &ObjectRepository::keeper<GUITestRunner>::instance());
    EXPECT_NE(static_cast<void*>(&runners), static_cast<void*>(&ObjectRepository::keeper<Counted>::instance()));
}

TEST(ObjectRepository, KeeperCleansOneObjectOrAll)
{
    int deleted = 0;
    auto& keeper = ObjectRepository::keeper<Counted>::instance();
    Counted* first = new Counted(deleted);
    Counted* second = new Counted(deleted);
    Counted* third = new Counted(deleted);
    keeper.objects = { first, second, third };

    keeper.clean(first);
    EXPECT_EQ(deleted, 1);
    // The last object moves into the slot of the removed one, so the list's order is not kept.
    EXPECT_EQ(keeper.objects, (std::vector<Counted*> { third, second }));

    keeper.clean(nullptr);
    EXPECT_EQ(deleted, 3);
    EXPECT_TRUE(keeper.objects.empty());
}

TEST(ObjectRepository, TestRunnersAreDeletedThroughTheirKeeper)
{
    auto& runners = ObjectRepository::keeper<GUITestRunner>::instance();
    runners.objects.push_back(new GUITestRunner("u1"));
    runners.names["u1"] = runners.objects.back();
    EXPECT_EQ(runners.objects.front()->getName(), "u1");
    runners.clean(nullptr);
    EXPECT_TRUE(runners.objects.empty());
    // The test checks only objects, so the "u1" entry in names is removed by hand. That way no
    // entry refers to the runner that was just deleted.
    runners.names.clear();
}
