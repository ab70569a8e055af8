// Helpers shared by the source files of the device core and the objects it
// makes. Only those files include this.
#pragma once

#include "platform/d3d9/DeviceCore.h"

#include <cstddef>
#include <cstring>

namespace d3d9 {

// Bad calls are programmer errors; log them, but never flood the log.
void callError(const char* format, ...) __attribute__((format(printf, 1, 2)));

constexpr size_t kMaxSurfaceBytes = size_t(1) << 28;
constexpr UINT kMaxTextureSize = 8192;
constexpr size_t kMaxDraws = 65536;

inline DWORD floatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline D3DMATRIX identityMatrix()
{
    D3DMATRIX m {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

inline bool rectInside(const RECT& r, UINT width, UINT height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom
        && static_cast<UINT>(r.right) <= width && static_cast<UINT>(r.bottom) <= height;
}

inline RECT wholeRect(const D3DSURFACE_DESC& desc)
{
    return RECT { 0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height) };
}

template <class T> T* implOf(IUnknown* object)
{
    return object == nullptr ? nullptr : dynamic_cast<T*>(object);
}

template <class T> void DeviceCore::hold(T*& slot, T* value)
{
    if (slot == value) {
        return;
    }
    if (value != nullptr) {
        value->AddRef();
    }
    if (slot != nullptr) {
        slot->Release();
    }
    slot = value;
}

} // namespace d3d9
