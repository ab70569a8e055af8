/*
 * Keeps a resource's name, id, loaded flag and byte size, and lets ResourceMgr hold shared handles
 * indexed by lower-cased name and by id. A registered resource has one handle in each index, so a
 * use count of 2 means nobody else holds it, and dropping both handles deletes it. Unloading
 * through the manager lowers the memory-in-use total by the resource's size.
 */
#include "foundation/resources/Resource.h"

#include "foundation/text/StringUtils.h"

#include <vector>

Resource::Resource(const std::string& name)
    : m_name(name)
{
}

Resource::~Resource() = default;

void Resource::unload()
{
}

int32_t Resource::getInfo()
{
    return m_memorySize;
}

void Resource::ensureLoaded()
{
    if (!m_loaded) {
        load(nullptr, 0);
    }
}

void Resource::release()
{
    delete this;
}

bool Resource::isValid()
{
    return true;
}

ResourceMgr::ResourceMgr() = default;

ResourceMgr::~ResourceMgr()
{
    clear();
}

int32_t ResourceMgr::addResource(const SharedPtr<Resource>& resource, const std::string& name)
{
    if (!resource) {
        return 0;
    }
    // A taken name returns before an id is drawn: with m_nextId at 1, adding "Tex" then "tex"
    // gives 1 then 0, and the next success gets 2.
    auto [it, inserted] = m_nameMap.emplace(toLower(name), resource);
    if (!inserted) {
        return 0;
    }
    const int32_t id = m_nextId++;
    resource->m_id = id;
    m_idMap[id] = resource;
    return id;
}

SharedPtr<Resource> ResourceMgr::findByName(const std::string& name) const
{
    if (name.empty()) {
        return SharedPtr<Resource>();
    }
    // Lowered into a buffer kept between calls: a frame looks textures up by name.
    thread_local std::string lowered;
    auto it = m_nameMap.find(toLower(name, lowered));
    return it == m_nameMap.end() ? SharedPtr<Resource>() : it->second;
}

SharedPtr<Resource> ResourceMgr::findById(int32_t id) const
{
    auto it = m_idMap.find(id);
    return it == m_idMap.end() ? SharedPtr<Resource>() : it->second;
}

void ResourceMgr::unregisterResource(const SharedPtr<Resource>& resource)
{
    if (!resource) {
        return;
    }
    // Keeps the resource alive while it leaves the maps, whoever the caller's handle is.
    const SharedPtr<Resource> keep = resource;
    keep->unload();
    auto byName = m_nameMap.find(toLower(keep->getName()));
    // Only an entry holding this very resource is erased, so another resource under the same
    // lower-cased name or id stays registered.
    if (byName != m_nameMap.end() && byName->second == keep) {
        m_nameMap.erase(byName);
    }
    auto byId = m_idMap.find(keep->getId());
    if (byId != m_idMap.end() && byId->second == keep) {
        m_idMap.erase(byId);
    }
    m_memoryInUse -= keep->getInfo();
}

void ResourceMgr::unloadAll()
{
    for (auto& [name, resource] : m_nameMap) {
        m_memoryInUse -= resource->getInfo();
        resource->unload();
    }
}

void ResourceMgr::clear()
{
    unloadAll();
    m_nameMap.clear();
    m_idMap.clear();
}

void ResourceMgr::unloadUnused()
{
    // The reference binding adds no handle, so a use count of 2 here means only the two indexes
    // hold the resource.
    for (auto& [name, resource] : m_nameMap) {
        if (heldOnlyByContainer(resource)) {
            m_memoryInUse -= resource->getMemorySize();
            resource->unload();
        }
    }
}

void ResourceMgr::purgeUnused()
{
    unloadUnused();
    for (auto it = m_nameMap.begin(); it != m_nameMap.end();) {
        if (heldOnlyByContainer(it->second)) {
            // The id entry goes first while the name entry still holds the resource; erasing the
            // name entry then drops the last handle.
            m_idMap.erase(it->second->getId());
            it = m_nameMap.erase(it);
        } else {
            ++it;
        }
    }
}
