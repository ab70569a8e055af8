// The null back end: no window system, no drawing. Everything is recorded
// by the device core; clears, fills and copies act on the surfaces' memory.
#include "platform/d3d9/DeviceCore.h"

namespace d3d9 {
namespace {

class NullDevice final : public DeviceCore {
public:
    explicit NullDevice(Direct3DImpl* direct3D)
        : DeviceCore(direct3D, BackendKind::Null)
    {
    }

    bool backendInitialise(HWND, const D3DPRESENT_PARAMETERS&) override { return true; }
    bool backendReset(const D3DPRESENT_PARAMETERS&) override { return true; }
    bool backendCompileShader(ResourceCore&, const std::string& source, bool) override
    {
        return !source.empty();
    }
};

} // namespace

DeviceCore* createNullDevice(Direct3DImpl* direct3D)
{
    return new NullDevice(direct3D);
}

} // namespace d3d9
