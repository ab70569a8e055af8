// MaterialManager: the registry of GUI materials, filled at start-up from
// every ".mat" script of the virtual file system. Names are compared in
// lower case. "DefaultSettings" (one technique with one default pass, no
// texture unit) is the template of new materials and is not registered.
// Materials live until the manager goes; elements keep plain pointers.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/resources/Resource.h"
#include "gui_elements/materials/Material.h"
#include "gui_elements/materials/MaterialSerializer.h"

#include <memory>
#include <string>

namespace gui_elements {

class MaterialManager : public ResourceMgr, public QCC::Singleton<MaterialManager> {
public:
    MaterialManager();
    ~MaterialManager() override;

    // Makes "DefaultSettings", the registered "BaseWhite" and
    // "BaseWhiteNoLighting", then reads every ".mat" script.
    void initialise();
    // Parses every file of the virtual file system with the extension, in
    // its order; a file with a parse error is logged and the rest still load.
    void parseAllSources(const std::string& extension);

    // The registered material of the name, else a new copy of
    // "DefaultSettings" registered under it ("Undefined" and a number for an
    // empty name). Never null.
    Material* create(const std::string& name);
    // The registered material, or null. Not the caller's.
    Material* getMaterial(const std::string& name) const;
    const Material* getDefaultSettings() const { return m_defaultSettings.get(); }
    MaterialSerializer& getSerializer() { return m_serializer; }

private:
    std::unique_ptr<Material> m_defaultSettings;
    MaterialSerializer m_serializer;
};

} // namespace gui_elements
