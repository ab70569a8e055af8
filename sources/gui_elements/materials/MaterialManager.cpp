/*
 * Keeps a template material and a registry of named materials built from it. Construction gives
 * the template one technique with one pass. initialise resets that template, registers two base
 * materials as copies of it, then hands every virtual-file-system file with the script extension
 * to the serializer. Scripts reach their materials through create, which returns the registered
 * material of a name or registers a new copy of the template.
 */
#include "gui_elements/materials/MaterialManager.h"

#include "foundation/vfs/VFSManager.h"

#include <vector>

namespace gui_elements {

MaterialManager::MaterialManager()
    : m_defaultSettings(std::make_unique<Material>("DefaultSettings"))
{
    m_defaultSettings->createTechnique()->createPass();
}

MaterialManager::~MaterialManager()
{
    // The registry's handles go before the template they were copied from.
    clear();
}

void MaterialManager::initialise()
{
    // Reset so that the base materials created next copy a template of exactly one technique with
    // one pass.
    m_defaultSettings->removeAllTechniques();
    m_defaultSettings->createTechnique()->createPass();
    create("BaseWhite");
    create("BaseWhiteNoLighting");
    parseAllSources(".mat");
}

void MaterialManager::parseAllSources(const std::string& extension)
{
    VFS::VFSManager* vfs = VFS::VFSManager::getInstance();
    if (vfs == nullptr) {
        return;
    }
    std::vector<SharedPtr<VFS::File>> files;
    vfs->findFilesByExtension(files, extension);
    for (const SharedPtr<VFS::File>& file : files) {
        const uint32_t size = file->getSize();
        // An empty file is never read, but its data is still released below like any other.
        const uint8_t* data = size != 0 ? file->getData(0, 0) : nullptr;
        if (data != nullptr) {
            m_serializer.parseScript(data, size, file->getPath());
        }
        file->releaseData();
    }
}

Material* MaterialManager::create(const std::string& name)
{
    // An existing name returns the same object, so the template is not copied over it again.
    if (Material* existing = getMaterial(name)) {
        return existing;
    }
    SharedPtr<Resource> handle(new Material(name));
    auto* material = static_cast<Material*>(handle.get());
    material->copyContentFrom(*m_defaultSettings);
    addResource(handle, material->getName());
    return material;
}

Material* MaterialManager::getMaterial(const std::string& name) const
{
    return static_cast<Material*>(findByName(name).get());
}

} // namespace gui_elements
