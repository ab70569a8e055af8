// Named loadable assets and the containers that keep them.
//
// A Resource (texture, mesh, animation, font, ...) is made unloaded with its
// name, registered in its container, loaded and unloaded any number of
// times, and deleted with its last SharedPtr handle. A ResourceMgr indexes
// its resources by lower-cased name and by an id it hands out (ids are never
// reused), keeps one handle in each index, unloads on request and forgets
// the resources nobody else holds. Derived containers add their own
// get-or-load operations. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"

#include <cstdint>
#include <map>
#include <string>

class Resource {
public:
    explicit Resource(const std::string& name);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // Loads the data: (null, 0) from the resource's own name; other
    // arguments mean what the derived kind says. Sets the loaded flag on success.
    virtual void load(const void* data, uint32_t size) = 0;
    // Frees the loaded data and clears the loaded flag; nothing in the base.
    virtual void unload();
    // Bytes the loaded data occupies.
    virtual int32_t getInfo();
    // Loads from the name when not loaded.
    virtual void ensureLoaded();
    // Deletes the resource. Only for resources no SharedPtr holds: a handle
    // would delete it a second time.
    virtual void release();
    // Every resource kind answers true.
    virtual bool isValid();

    const std::string& getName() const { return m_name; }
    int32_t getId() const { return m_id; }
    bool isLoaded() const { return m_loaded; }
    int32_t getMemorySize() const { return m_memorySize; }

protected:
    void setLoaded(bool loaded) { m_loaded = loaded; }
    void setMemorySize(int32_t size) { m_memorySize = size; }

private:
    friend class ResourceMgr;

    const std::string m_name;
    int32_t m_id = 0;
    bool m_loaded = false;
    int32_t m_memorySize = 0;
};

class ResourceMgr {
public:
    ResourceMgr();
    // Unloads everything and drops the container's handles.
    virtual ~ResourceMgr();
    ResourceMgr(const ResourceMgr&) = delete;
    ResourceMgr& operator=(const ResourceMgr&) = delete;

    // Registers the resource under the lower-cased name and gives it the
    // next id; non-zero when registered, 0 when the name is taken (nothing
    // changes then and the resource keeps id 0) or the handle is null.
    int32_t addResource(const SharedPtr<Resource>& resource, const std::string& name);
    // The registered resource, or a null handle (always for an empty name). Never loads.
    SharedPtr<Resource> findByName(const std::string& name) const;
    SharedPtr<Resource> findById(int32_t id) const;
    // Unloads the resource and removes it from both indexes.
    void unregisterResource(const SharedPtr<Resource>& resource);
    // Unloads every resource, in name order; they stay registered.
    void unloadAll();
    // Unloads every resource and forgets them all.
    void clear();
    // Unloads the resources only the container holds; they stay registered.
    void unloadUnused();
    // Unloads and forgets the resources only the container holds.
    void purgeUnused();

    size_t getCount() const { return m_nameMap.size(); }
    int32_t getNextId() const { return m_nextId; }
    int32_t getMemoryBudget() const { return m_memoryBudget; }
    void setMemoryBudget(int32_t budget) { m_memoryBudget = budget; }
    int32_t getMemoryInUse() const { return m_memoryInUse; }
    void addMemoryInUse(int32_t bytes) { m_memoryInUse += bytes; }
    // The resources by lower-cased name.
    const std::map<std::string, SharedPtr<Resource>>& getNameMap() const { return m_nameMap; }

private:
    // Held by the two indexes and nobody else.
    static bool heldOnlyByContainer(const SharedPtr<Resource>& resource) { return resource.useCount() == 2; }

    std::map<int32_t, SharedPtr<Resource>> m_idMap;
    std::map<std::string, SharedPtr<Resource>> m_nameMap;
    int32_t m_nextId = 1;
    int32_t m_memoryBudget = 2147483647;
    int32_t m_memoryInUse = 0;
};
