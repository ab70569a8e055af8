// A texture handle that remembers the name it was pointed at, falling back
// to the ".dds" file of the same base name when the named file gives no
// texture (meshes name their textures as the modelling tool exported them).
#pragma once

#include "foundation/SharedPtr.h"

#include <string>

class CTexture;

class TextureRef {
public:
    TextureRef();
    ~TextureRef();
    TextureRef(const TextureRef& other);
    TextureRef& operator=(const TextureRef& other);

    // The container's texture of `name`; when there is none (or it is not
    // loaded) and the name has an extension, the texture of the name
    // without folder and extension + ".dds". Without a texture container
    // the handle stays empty.
    // Only the last file tried may say it is missing.
    void set(const std::string& name);
    // As set, for a texture that may well not exist (a part's optional
    // second picture): no file of either name is no warning.
    void setOptional(const std::string& name);
    void clear();

    const std::string& getName() const { return m_name; }
    const SharedPtr<CTexture>& get() const { return m_texture; }
    bool isSet() const;

private:
    void find(const std::string& name, bool optional);

    std::string m_name;
    SharedPtr<CTexture> m_texture;
};
