// The null back end: no window system, no drawing. Everything is recorded
// by the device core; clears, fills and copies act on the surfaces' memory,
// put off until someone locks or reads a surface, so a frame nobody looks at
// costs its calls and not its pixels.
#include "platform/d3d9/DeviceCore.h"

#include <algorithm>

namespace d3d9 {
namespace {

// Back end that draws nothing: clears, colour fills and stretched copies become pending writes on
// surface memory, done when a surface is locked or read.
class NullDevice final : public DeviceCore {
public:
    explicit NullDevice(Direct3DImpl* direct3D)
        : DeviceCore(direct3D, BackendKind::Null)
    {
    }

    // There is no window or device state to set up, so initialising and resetting always succeed.
    bool backendInitialise(HWND, const D3DPRESENT_PARAMETERS&) override { return true; }
    bool backendReset(const D3DPRESENT_PARAMETERS&) override { return true; }
    // Nothing is compiled: any non-empty source counts as success, an empty one as failure.
    bool backendCompileShader(ResourceCore&, const std::string& source, bool) override
    {
        return !source.empty();
    }

    void backendClear(
        DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override
    {
        const D3DVIEWPORT9& vp = viewport();
        // The viewport as a rectangle; for example X 10 and Width 100 give left 10 and right 110.
        const RECT view { static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y),
            static_cast<LONG>(vp.X + vp.Width), static_cast<LONG>(vp.Y + vp.Height) };
        // With no rectangles, the whole viewport is cleared.
        if (rectCount == 0) {
            clearArea(view, flags, color, z, stencil);
        }
        for (DWORD i = 0; i < rectCount; ++i) {
            // Each rectangle is cut to the viewport, so x1 0 to x2 50 against left 10 becomes 10
            // to 50; rectangles left empty are skipped.
            const RECT r { std::max(rects[i].x1, view.left), std::max(rects[i].y1, view.top),
                std::min(rects[i].x2, view.right), std::min(rects[i].y2, view.bottom) };
            if (r.left < r.right && r.top < r.bottom) {
                clearArea(r, flags, color, z, stencil);
            }
        }
    }

    HRESULT backendStretchRect(SurfaceImpl& source, const RECT& sourceRect, SurfaceImpl& dest,
        const RECT& destRect, D3DTEXTUREFILTERTYPE filter) override
    {
        // A copy from a surface holding one pending whole-surface fill may itself become a fill;
        // other copies run at once.
        return deferCopy(source, sourceRect, dest, destRect, filter);
    }

    HRESULT backendColorFill(SurfaceImpl& surface, const RECT& rect, D3DCOLOR color) override
    {
        // Reports success even when deferFill drops the fill for an unknown, depth or too-large
        // format.
        deferFill(surface, rect, color);
        return D3D_OK;
    }

private:
    void clearArea(const RECT& r, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
    {
        if ((flags & D3DCLEAR_TARGET) && renderTarget(0) != nullptr) {
            SurfaceImpl& target = *renderTarget(0);
            // The viewport can reach past the target, so right and bottom are clipped to the
            // target's size.
            const RECT clipped { r.left, r.top, std::min<LONG>(r.right, target.desc.Width),
                std::min<LONG>(r.bottom, target.desc.Height) };
            if (clipped.left < clipped.right && clipped.top < clipped.bottom) {
                deferFill(target, clipped, color);
            }
        }
        // One depth fill carries both z and stencil; the flags tell it which parts to write.
        if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && depthStencil() != nullptr) {
            SurfaceImpl& depth = *depthStencil();
            const RECT clipped { r.left, r.top, std::min<LONG>(r.right, depth.desc.Width),
                std::min<LONG>(r.bottom, depth.desc.Height) };
            if (clipped.left < clipped.right && clipped.top < clipped.bottom) {
                deferDepthFill(depth, clipped, z, stencil, flags);
            }
        }
    }
};

} // namespace

DeviceCore* createNullDevice(Direct3DImpl* direct3D)
{
    return new NullDevice(direct3D);
}

} // namespace d3d9
