// libFuzzer target for our effect language: the input is compiled (every
// include it names is the input again) and the constant table of each
// generated shader is read back.
#include "FuzzReach.h"
#include "platform/d3d9/D3DXEffectCompiler.h"

#include <cstdint>
#include <string>

namespace {

class SelfInclude final : public ID3DXInclude {
public:
    SelfInclude(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR, LPCVOID, LPCVOID* data, UINT* bytes) override
    {
        *data = m_data;
        *bytes = static_cast<UINT>(m_size);
        return S_OK;
    }
    HRESULT Close(LPCVOID) override { return S_OK; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SelfInclude include(data, size);
    const D3DXMACRO defines[] = { { "INSTANCING", "1" }, { "MAX_INSTANCES", "4" }, { nullptr, nullptr } };
    d3dxfx::Program program;
    std::string errors;
    if (d3dxfx::compileEffect(
            reinterpret_cast<const char*>(data), size, defines, &include, program, errors)) {
        fuzz::reached();
        for (const d3dxfx::Shader& shader : program.shaders) {
            bool vertex = false;
            std::vector<d3dxfx::TableConstant> constants;
            d3dxfx::readConstantTable(shader.text.c_str(), vertex, constants);
        }
    }
    return 0;
}
