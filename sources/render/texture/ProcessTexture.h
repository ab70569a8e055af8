// A texture the engine keeps for the whole process once it has it (the
// water's Fresnel ramp, the black second texture of model files): taken
// from the texture container on first use, asked for again while it does
// not load, and taken anew when the container no longer holds it (the
// container it came from went, as between levels of tests). Main thread only.
#pragma once

#include "foundation/SharedPtr.h"

#include <string>

class CTexture;

class ProcessTexture {
public:
    explicit ProcessTexture(std::string name);

    // The loaded texture, or an empty handle while it cannot be had.
    const SharedPtr<CTexture>& get();
    const std::string& getName() const { return m_name; }

private:
    std::string m_name;
    SharedPtr<CTexture> m_texture;
};
