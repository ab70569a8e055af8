/*
 * Checks the resource registry: case-insensitive name keys, ids that are never reused, and how
 * unloading, purging and clearing treat a resource depending on whether anyone outside still holds
 * it. TestResource counts live instances through an optional counter and reports 100 bytes when
 * loaded. TestContainer shows the get-or-load order: look up, register, load, add memory, and
 * unregister again if loading failed. It is also a singleton, reachable through getInstance while
 * it lives.
 */
#include "foundation/resources/Resource.h"

#include "foundation/Singleton.h"

#include <gtest/gtest.h>

namespace {

// Loads by "reading" its name; counts what happens to it.
class TestResource : public Resource {
public:
    // alive, when given, counts live instances, so tests can see when one is deleted.
    explicit TestResource(const std::string& name, bool loadable = true, int* alive = nullptr)
        : Resource(name)
        , m_loadable(loadable)
        , m_alive(alive)
    {
        if (m_alive != nullptr) {
            ++*m_alive;
        }
    }
    ~TestResource() override
    {
        if (m_alive != nullptr) {
            --*m_alive;
        }
    }
    // Every call is counted. An unloadable resource stays unloaded with size 0, which get treats
    // as a failure.
    void load(const void*, uint32_t) override
    {
        ++loads;
        if (m_loadable) {
            setLoaded(true);
            setMemorySize(100);
        }
    }
    void unload() override
    {
        setLoaded(false);
        setMemorySize(0);
    }

    int loads = 0;

private:
    bool m_loadable;
    int* m_alive;
};

class TestContainer : public ResourceMgr, public QCC::Singleton<TestContainer> {
public:
    // The get-or-load pattern of the containers.
    SharedPtr<Resource> get(const std::string& name, bool loadable = true, int* alive = nullptr)
    {
        // An existing entry is returned as it is, loaded or not.
        SharedPtr<Resource> found = findByName(name);
        if (found) {
            return found;
        }
        SharedPtr<Resource> made(new TestResource(name, loadable, alive));
        // The resource is registered before it loads, so it takes an id even if loading fails.
        addResource(made, name);
        made->load(nullptr, 0);
        // getInfo gives the memory size set by load, 100 or 0.
        addMemoryInUse(made->getInfo());
        if (!made->isLoaded()) {
            unregisterResource(made);
            return SharedPtr<Resource>();
        }
        return made;
    }
};

} // namespace

TEST(ResourceMgr, NamesAreOneKeyWhateverTheirCase)
{
    ResourceMgr mgr;
    SharedPtr<Resource> first(new TestResource("Tank.dds"));
    SharedPtr<Resource> second(new TestResource("TANK.DDS"));
    // The first add gets id 1. The same name in another case is refused with 0, and the second
    // resource keeps id 0.
    EXPECT_NE(mgr.addResource(first, "Tank.dds"), 0);
    EXPECT_EQ(first->getId(), 1);
    EXPECT_EQ(mgr.addResource(second, "TANK.DDS"), 0);
    EXPECT_EQ(second->getId(), 0);
    EXPECT_EQ(mgr.getCount(), 1u);

    EXPECT_EQ(mgr.findByName("TANK.dds").get(), first.get());
    EXPECT_EQ(mgr.findByName("tank.dds").get(), first.get());
    // Lookup ignores case, but the stored name keeps the case it was added with.
    EXPECT_EQ(mgr.findByName("TANK.dds")->getName(), "Tank.dds");
    EXPECT_EQ(mgr.findById(1).get(), first.get());
    EXPECT_TRUE(mgr.findByName("").isNull());
    EXPECT_TRUE(mgr.findByName("other").isNull());
    EXPECT_FALSE(first->isLoaded()); // finding never loads
    // A null pointer is refused.
    EXPECT_EQ(mgr.addResource(SharedPtr<Resource>(), "null"), 0);
}

TEST(ResourceMgr, IdsAreNeverReused)
{
    ResourceMgr mgr;
    SharedPtr<Resource> a(new TestResource("a"));
    SharedPtr<Resource> b(new TestResource("b"));
    mgr.addResource(a, "a");
    // Unregistering frees the name and id 1, yet the next resource still gets id 2.
    mgr.unregisterResource(a);
    EXPECT_TRUE(mgr.findByName("a").isNull());
    EXPECT_TRUE(mgr.findById(1).isNull());
    mgr.addResource(b, "b");
    EXPECT_EQ(b->getId(), 2);
    EXPECT_EQ(mgr.getNextId(), 3);
}

TEST(ResourceMgr, UnloadUnusedKeepsWhatOthersHold)
{
    int alive = 0;
    TestContainer mgr;
    SharedPtr<Resource> held = mgr.get("held", true, &alive);
    mgr.get("idle", true, &alive);
    ASSERT_EQ(alive, 2);
    EXPECT_EQ(mgr.getMemoryInUse(), 200);

    // idle is held only by the manager, so it is unloaded but stays registered, and memory drops
    // from 200 to 100.
    mgr.unloadUnused();
    EXPECT_TRUE(held->isLoaded());
    SharedPtr<Resource> idle = mgr.findByName("idle");
    ASSERT_TRUE(idle);
    EXPECT_FALSE(idle->isLoaded());
    EXPECT_EQ(mgr.getMemoryInUse(), 100);
    idle->ensureLoaded();
    EXPECT_TRUE(idle->isLoaded());
    // The first ensureLoaded reloads; the second finds the resource loaded and does nothing. So
    // loads is 2: one from get and one from the first ensureLoaded.
    idle->ensureLoaded();
    EXPECT_EQ(static_cast<TestResource*>(idle.get())->loads, 2);
}

TEST(ResourceMgr, PurgeUnusedForgetsAndDeletesWhatNobodyHolds)
{
    int alive = 0;
    TestContainer mgr;
    SharedPtr<Resource> held = mgr.get("held", true, &alive);
    mgr.get("idle", true, &alive);
    mgr.get("idle2", true, &alive);
    // idle and idle2 are held only by the manager, so they are removed and deleted, leaving alive
    // at 1.
    mgr.purgeUnused();
    EXPECT_EQ(alive, 1);
    EXPECT_TRUE(mgr.findByName("idle").isNull());
    EXPECT_TRUE(mgr.findById(2).isNull());
    EXPECT_EQ(mgr.findByName("HELD").get(), held.get());
    EXPECT_TRUE(held->isLoaded());
    EXPECT_EQ(mgr.getCount(), 1u);

    // clear unloads and forgets held too, but held stays alive until its last outside holder
    // resets it.
    mgr.clear();
    EXPECT_FALSE(held->isLoaded());
    EXPECT_EQ(mgr.getCount(), 0u);
    EXPECT_EQ(alive, 1);
    held.reset();
    EXPECT_EQ(alive, 0);
}

TEST(ResourceMgr, FailedLoadLeavesNothingRegistered)
{
    int alive = 0;
    TestContainer mgr;
    EXPECT_TRUE(mgr.get("broken", false, &alive).isNull());
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(mgr.getCount(), 0u);
    // The failed load still used up id 1.
    EXPECT_EQ(mgr.getNextId(), 2);
}

TEST(ResourceMgr, UnregisteringAnOutsiderLeavesTheRegisteredOne)
{
    ResourceMgr mgr;
    SharedPtr<Resource> registered(new TestResource("x"));
    SharedPtr<Resource> outsider(new TestResource("X"));
    mgr.addResource(registered, "x");
    // "X" matches "x", so this add is refused. Unregistering the refused resource must not remove
    // "x".
    mgr.addResource(outsider, "X");
    mgr.unregisterResource(outsider);
    EXPECT_EQ(mgr.findByName("x").get(), registered.get());
}

TEST(ResourceMgr, ContainerIsASingletonAndUnloadsAtTheEnd)
{
    SharedPtr<Resource> kept;
    {
        TestContainer mgr;
        EXPECT_EQ(TestContainer::getInstance(), &mgr);
        kept = mgr.get("kept");
        // kept plus the manager's own holders make three owners.
        EXPECT_EQ(kept.useCount(), 3);
    }
    // Leaving the scope clears the singleton and unloads what it held, leaving kept as the only
    // holder.
    EXPECT_EQ(TestContainer::getInstance(), nullptr);
    EXPECT_FALSE(kept->isLoaded());
    EXPECT_EQ(kept.useCount(), 1);
}

TEST(Resource, BaseOperations)
{
    int alive = 0;
    Resource* resource = new TestResource("plain", true, &alive);
    EXPECT_EQ(resource->getId(), 0);
    EXPECT_FALSE(resource->isLoaded());
    EXPECT_EQ(resource->getInfo(), 0);
    EXPECT_TRUE(resource->isValid());
    resource->ensureLoaded();
    EXPECT_EQ(resource->getInfo(), 100);
    // release deletes the resource, which brings alive back to 0.
    resource->release();
    EXPECT_EQ(alive, 0);
}
