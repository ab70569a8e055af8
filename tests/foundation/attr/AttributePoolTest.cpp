#include "foundation/attr/AttributePool.h"
#include "foundation/attr/AttributeTree.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace Attr;

namespace {

// A save-game-like tree: objects of scalars of every kind, in name order.
AttributeHandle buildTree(int units)
{
    AttributeHandle root = createAttribute("Root", TYPE_OBJECT);
    for (int i = 0; i < units; ++i) {
        AttributeHandle unit = createChild(root, TYPE_OBJECT, "Unit" + std::to_string(i));
        static_cast<void>(createChild(unit, TYPE_INTEGER, "Id")->setValueString(std::to_string(i)));
        static_cast<void>(createChild(unit, TYPE_FLOAT, "Morale")->setValueString("0.5"));
        static_cast<void>(
            createChild(unit, TYPE_STRING, "Name")->setValueString("A name longer than sixteen"));
        static_cast<void>(createChild(unit, TYPE_WIDESTRING, "Title")->setValueString("FAQ+BDsEMwQ="));
        static_cast<void>(createChild(unit, TYPE_BOOLEAN, "Elite")->setValueString("true"));
    }
    return root;
}

// Runs the work on a thread of its own and waits for it to end, so the
// thread's unused blocks have been given back when this returns.
template <class Work> void onNewThread(Work work)
{
    std::thread thread(work);
    thread.join();
}

} // namespace

TEST(AttributePool, BlocksAreAlignedWritableAndApart)
{
    const size_t sizes[] = { 0, 1, 15, 16, 17, 56, 239, 240, 241, 1000, 70000 };
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    for (int round = 0; round < 100; ++round) {
        for (size_t size : sizes) {
            auto* block = static_cast<unsigned char*>(poolAllocate(size));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
            std::memset(block, static_cast<int>(blocks.size() & 0xFF), size);
            blocks.emplace_back(block, size);
        }
    }
    // No block was written over by another.
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto [block, size] = blocks[i];
        const std::string expected(size, static_cast<char>(i & 0xFF));
        ASSERT_EQ(std::memcmp(block, expected.c_str(), size), 0) << "block " << i << " of " << size;
    }
    for (const auto& [block, size] : blocks) {
        poolFree(block);
    }
    poolFree(nullptr);
}

TEST(AttributePool, SlabsGoBackOnceTheirBlocksAreGone)
{
    const int64_t before = poolSlabCount();
    onNewThread([] {
        const int64_t start = poolSlabCount();
        AttributeHandle tree = buildTree(2000);
        EXPECT_GT(poolSlabCount(), start + 100);
        tree.reset();
        // Only the slabs this thread is still carving from are left.
        EXPECT_LE(poolSlabCount(), start + 15);
    });
    EXPECT_EQ(poolSlabCount(), before);

    // Blocks that live on keep only their own slabs.
    std::vector<void*> kept;
    onNewThread([&kept] {
        std::vector<void*> dropped;
        for (int i = 0; i < 10000; ++i) {
            void* block = poolAllocate(48);
            (i % 1000 == 0 ? kept : dropped).push_back(block);
        }
        for (void* block : dropped) {
            poolFree(block);
        }
    });
    EXPECT_EQ(poolSlabCount(), before + static_cast<int64_t>(kept.size()));
    for (void* block : kept) {
        poolFree(block);
    }
    EXPECT_EQ(poolSlabCount(), before);
}

TEST(AttributePool, TreesMayBeBuiltOnOneThreadAndDroppedOnAnother)
{
    const int64_t before = poolSlabCount();
    AttributeHandle loaded;
    onNewThread([&loaded] { loaded = buildTree(3000); });
    onNewThread([&loaded] {
        ASSERT_EQ(childCount(loaded), 3000u);
        EXPECT_EQ(getStringValue(findPath(loaded, "Unit2999.Name"), ""), "A name longer than sixteen");
        EXPECT_EQ(findPath(loaded, "Unit17.Title")->getValue<TYPE_WIDESTRING>(), u"\u0414\u043e\u043b\u0433");
    });
    loaded.reset();
    EXPECT_EQ(poolSlabCount(), before);

    // Two loading threads at once, each handing its trees to the other to drop
    // while it goes on building.
    std::vector<AttributeHandle> fromFirst;
    std::vector<AttributeHandle> fromSecond;
    std::thread first([&fromFirst] {
        for (int i = 0; i < 20; ++i) {
            fromFirst.push_back(buildTree(200));
        }
    });
    std::thread second([&fromSecond] {
        for (int i = 0; i < 20; ++i) {
            fromSecond.push_back(buildTree(200));
        }
    });
    first.join();
    second.join();
    std::thread dropFirst([&fromFirst] {
        AttributeHandle own = buildTree(500);
        fromFirst.clear();
        EXPECT_EQ(childCount(own), 500u);
    });
    std::thread dropSecond([&fromSecond] {
        AttributeHandle own = buildTree(500);
        fromSecond.clear();
        EXPECT_EQ(childCount(own), 500u);
    });
    dropFirst.join();
    dropSecond.join();
    EXPECT_EQ(poolSlabCount(), before);
}

namespace {

// Makes and drops a node from a thread-local destructor that runs after the
// pool has let go of the thread's slabs.
struct LateUser {
    bool used = false;
    ~LateUser()
    {
        if (used) {
            AttributeHandle late = buildTree(3);
            EXPECT_EQ(childCount(late), 3u);
        }
    }
};
thread_local LateUser t_lateUser;

} // namespace

TEST(AttributePool, ThreadsEndingStillGetBlocks)
{
    const int64_t before = poolSlabCount();
    onNewThread([] {
        // Made before the pool's first use on this thread, so destroyed after it.
        t_lateUser.used = true;
        AttributeHandle tree = buildTree(10);
        EXPECT_EQ(childCount(tree), 10u);
    });
    EXPECT_EQ(poolSlabCount(), before);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(AttributePool, TheAddressSanitizerSeesFreedNodes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto useAfterRelease = [] {
        AttributeHandle node = createAttribute("Gone", TYPE_STRING);
        AbstractAttribute* raw = node.get();
        node.reset();
        volatile char first = raw->name[0];
        static_cast<void>(first);
    };
    EXPECT_DEATH(useAfterRelease(), "use-after-poison");
    auto pastTheEnd = [] {
        auto* block = static_cast<volatile char*>(poolAllocate(24));
        block[24] = 1;
    };
    EXPECT_DEATH(pastTheEnd(), "use-after-poison");
    auto freedTwice = [] {
        void* block = poolAllocate(56);
        poolFree(block);
        poolFree(block);
    };
    EXPECT_DEATH(freedTwice(), "use-after-poison");
}
#endif
