/*
 * Tests of the null D3D9 device as the code sees it: the fixture creates a 320 by 200 device with
 * a D24S8 depth buffer and fetches its DeviceControl, through which tests lose the device, read
 * recorded draws and count calls. Tests check when Reset is refused, which resources lock, how
 * draws past their buffers are rejected, and that clears, fills and StretchRect leave the expected
 * bytes in memory. Render targets are read by copying them into system memory with
 * GetRenderTargetData and locking the copy. The shared params member supplies the presentation
 * parameters for every Reset.
 */
#include "platform/d3d9/D3D9Backend.h"

#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// `params` serves the resets.
class NullDeviceTest : public ::testing::Test, protected testing_support::NullRenderDevice {
protected:
    // The arguments match the 320 by 200 back buffer that BackBufferTakesTheClientSize expects.
    NullDeviceTest()
        : NullRenderDevice(320, 200, D3DFMT_D24S8)
    {
    }
    void SetUp() override
    {
        // A fatal failure here stops the test body from running, so no test uses a null device or
        // control.
        ASSERT_NE(device, nullptr);
        control = d3d9::control(device);
    }
    d3d9::DeviceControl* control = nullptr;

    // A render-target texture's level 0 (the texture is released with the surface).
    IDirect3DSurface9* makeTarget(UINT width, UINT height, D3DFORMAT format)
    {
        // Returns null when the texture cannot be created, so callers can assert on the result.
        IDirect3DTexture9* texture = nullptr;
        if (device->CreateTexture(
                width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture, nullptr)
            != D3D_OK) {
            return nullptr;
        }
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        texture->Release();
        return surface;
    }

    // Every texel of a render target, row after row, read as a test would.
    std::vector<uint8_t> readBack(IDirect3DSurface9* target)
    {
        // Render targets in the default pool cannot be locked (see LockRulesFollowPoolAndUsage),
        // so the texels go through a system-memory surface of the same size and format.
        D3DSURFACE_DESC desc {};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(
                      desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
            D3D_OK);
        std::vector<uint8_t> bytes;
        if (copy == nullptr || device->GetRenderTargetData(target, copy) != D3D_OK) {
            // A failure is recorded without stopping the test, and the empty result makes any
            // comparison with it fail.
            ADD_FAILURE() << "no copy of the target";
            return bytes;
        }
        bytes = lockedBytes(copy);
        copy->Release();
        return bytes;
    }

    static std::vector<uint8_t> lockedBytes(IDirect3DSurface9* surface)
    {
        D3DSURFACE_DESC desc {};
        surface->GetDesc(&desc);
        std::vector<uint8_t> bytes;
        D3DLOCKED_RECT locked {};
        if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
            ADD_FAILURE() << "the surface does not lock";
            return bytes;
        }
        // Rows are taken at the locked pitch, so any padding at the end of each row is part of the
        // result, and two results compare equal only when their padding matches too.
        const size_t row = static_cast<size_t>(locked.Pitch);
        const auto* first = static_cast<const uint8_t*>(locked.pBits);
        bytes.assign(first, first + row * desc.Height);
        surface->UnlockRect();
        return bytes;
    }
};

// Reads a four-byte texel at column x of row y, so it fits only 32-bit formats; memcpy avoids
// reading a misaligned uint32_t.
uint32_t texelAt(const std::vector<uint8_t>& bytes, size_t pitch, int x, int y)
{
    uint32_t texel = 0;
    std::memcpy(&texel, bytes.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4, 4);
    return texel;
}

} // namespace

TEST_F(NullDeviceTest, BackBufferTakesTheClientSize)
{
    EXPECT_EQ(params.BackBufferWidth, 320u);
    EXPECT_EQ(params.BackBufferHeight, 200u);
    D3DVIEWPORT9 viewport {};
    // The viewport covers the whole back buffer by default.
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 320u);
    EXPECT_EQ(control->backend(), d3d9::BackendKind::Null);
}

TEST_F(NullDeviceTest, ResetIsRefusedWhileDefaultPoolObjectsLive)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(
                  64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
        D3D_OK);
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(
        device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    // Passing true makes the device lost but resettable, which TestCooperativeLevel reports as
    // D3DERR_DEVICENOTRESET while Present still reports the loss.
    control->loseDevice(true);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // The default-pool render target is still alive, so Reset is refused.
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    target->Release();
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL); // the back buffer is still held
    back->Release();
    // Only once both the target and the back buffer reference are released does Reset succeed and
    // the device become usable again.
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // Managed objects survive the reset.
    D3DSURFACE_DESC desc {};
    EXPECT_EQ(managed->GetLevelDesc(0, &desc), D3D_OK);
    managed->Release();
}

TEST_F(NullDeviceTest, LostWithoutResetPossibleStaysLost)
{
    // Passing false makes the device lost with no reset possible, so Reset itself reports
    // D3DERR_DEVICELOST.
    control->loseDevice(false);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
    // Making the loss resettable afterwards lets the same parameters reset the device.
    control->loseDevice(true);
    EXPECT_EQ(device->Reset(&params), D3D_OK);
}

TEST_F(NullDeviceTest, LockRulesFollowPoolAndUsage)
{
    struct Case {
        DWORD usage;
        D3DPOOL pool;
        HRESULT expected;
    };
    // Managed and dynamic default-pool textures lock; plain default-pool textures and render
    // targets do not.
    for (const Case& c :
        { Case { 0, D3DPOOL_MANAGED, D3D_OK }, Case { D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, D3D_OK },
            Case { 0, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL },
            Case { D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL } }) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(
            device->CreateTexture(16, 16, 1, c.usage, D3DFMT_A8R8G8B8, c.pool, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked {};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), c.expected) << c.usage << " " << c.pool;
        if (c.expected == D3D_OK) {
            // 16 texels of 4 bytes give a pitch of 64.
            EXPECT_EQ(locked.Pitch, 64);
            EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL); // already locked
            EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        } else {
            // A refused lock leaves the caller's pointer untouched, still null here.
            EXPECT_EQ(locked.pBits, nullptr);
        }
        // The texture has one level, so level 5 is out of range whatever the lock state.
        EXPECT_EQ(texture->UnlockRect(5), D3DERR_INVALIDCALL);
        texture->Release();
    }
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(100, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* data = nullptr;
    // Offset 90 plus 20 bytes runs past the 100-byte buffer; the refused lock leaves data null.
    EXPECT_EQ(buffer->Lock(90, 20, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(data, nullptr);
    // Size 0 means from the offset to the end of the buffer, 10 bytes here, which is allowed.
    EXPECT_EQ(buffer->Lock(90, 0, &data, 0), D3D_OK);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    buffer->Release();
}

TEST_F(NullDeviceTest, DrawsPastTheirBuffersAreRefusedAndRecordedOnlyWhenValid)
{
    IDirect3DVertexBuffer9* vertices = nullptr;
    // Three vertices of 16 bytes: position 12 + diffuse 4, matching the FVF set below.
    ASSERT_EQ(device->CreateVertexBuffer(3 * 16, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
    IDirect3DIndexBuffer9* indices = nullptr;
    // Three 16-bit indices, enough for one indexed triangle.
    ASSERT_EQ(device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    uint16_t* index = nullptr;
    indices->Lock(0, 0, reinterpret_cast<void**>(&index), 0);
    index[0] = 0;
    index[1] = 1;
    index[2] = 7; // one past the three vertices
    indices->Unlock();
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetStreamSource(0, vertices, 0, 16);
    device->SetIndices(indices);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    // Start vertex 1 with one triangle would need vertex 3, past the buffer.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);
    // Index 7 is outside the three vertices the draw declares, so the draw is refused.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    // Two triangles need six indices, but the buffer holds three.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 2), D3DERR_INVALIDCALL);
    ASSERT_EQ(control->draws().size(), 1u);
    EXPECT_EQ(control->draws()[0].primitiveCount, 1u);
    EXPECT_EQ(control->draws()[0].fvf, D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // The call count includes the refused draw, while the draw list above keeps only the valid
    // one.
    EXPECT_EQ(control->callCount(d3d9::Call::DrawPrimitive), 2u);
    vertices->Release();
    indices->Release();
}

TEST_F(NullDeviceTest, ClearAndStretchRectActOnMemory)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0);
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(
                  32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
        D3D_OK);
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* top = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    target->GetSurfaceLevel(0, &top);
    // A full-surface copy from the 320 by 200 back buffer scales it into 32 by 32; the back buffer
    // holds one colour, so any texel must carry the cleared value.
    EXPECT_EQ(device->StretchRect(back, nullptr, top, nullptr, D3DTEXF_LINEAR), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
        D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(top, copy), D3D_OK);
    D3DLOCKED_RECT locked {};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Row 5, column 7 of the 32-texel-wide copy.
    EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[5 * 32 + 7], 0xFF336699u);
    copy->UnlockRect();
    // A render target into itself, or a system-memory one as destination, is refused.
    EXPECT_EQ(device->StretchRect(top, nullptr, top, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->StretchRect(top, nullptr, copy, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    copy->Release();
    top->Release();
    back->Release();
    target->Release();
}

TEST_F(NullDeviceTest, StretchRectWithinAFloatFormatKeepsItsPrecision)
{
    // Half floats of 0.3 and 1000: neither survives eight bits a channel.
    const uint16_t texel[4] = { 0x34CD, 0x63D0, 0x34CD, 0x3C00 };
    IDirect3DSurface9* source = nullptr;
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A16B16G16R16F, D3DPOOL_DEFAULT, &source, nullptr),
        D3D_OK);
    D3DLOCKED_RECT locked {};
    ASSERT_EQ(source->LockRect(&locked, nullptr, 0), D3D_OK);
    // Every source texel gets the same eight bytes, so any copied texel must match them exactly.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 8, texel, 8);
        }
    }
    source->UnlockRect();
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(
                  4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A16B16G16R16F, D3DPOOL_DEFAULT, &target, nullptr),
        D3D_OK);
    IDirect3DSurface9* top = nullptr;
    target->GetSurfaceLevel(0, &top);
    const RECT corner { 0, 0, 2, 2 };
    const RECT elsewhere { 2, 1, 4, 3 };
    // Equal 2 by 2 rectangles with no filter copy texels unchanged, so the float values must
    // arrive bit for bit.
    ASSERT_EQ(device->StretchRect(source, &corner, top, &elsewhere, D3DTEXF_NONE), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A16B16G16R16F, D3DPOOL_SYSTEMMEM, &copy, nullptr),
        D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(top, copy), D3D_OK);
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The destination rectangle is x 2..3 and y 1..2; texels outside it must not equal the
            // copied texel.
            const bool inside = x >= 2 && y >= 1 && y < 3;
            const uint8_t* at = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 8;
            EXPECT_EQ(std::memcmp(at, texel, 8) == 0, inside) << x << ", " << y;
        }
    }
    copy->UnlockRect();
    copy->Release();
    top->Release();
    target->Release();
    source->Release();
}

TEST_F(NullDeviceTest, ClearsAndFillsShowInTheirOrderWhenRead)
{
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc {};
    back->GetDesc(&desc);
    // texelAt reads four bytes a texel, so the back buffer must be a 32-bit format; the checks
    // below mask off the top byte, which X8R8G8B8 does not define.
    ASSERT_TRUE(desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
    const RECT band { 10, 0, 20, 200 };
    // The band covers columns 10..19 of every row.
    ASSERT_EQ(device->ColorFill(back, &band, 0xFF445566), D3D_OK);
    // More small clears than are ever kept waiting: each one still shows.
    for (LONG i = 0; i < 40; ++i) {
        const D3DRECT dot { 100 + i, 50, 101 + i, 51 };
        // Each one-texel clear at (100 + i, 50) carries i in its low bits, so every dot can be
        // told apart from its neighbours and from the clear colour.
        device->Clear(1, &dot, D3DCLEAR_TARGET, 0xFF000000u | static_cast<D3DCOLOR>(i), 1.0f, 0);
    }
    std::vector<uint8_t> bytes = lockedBytes(back);
    const size_t pitch = 320 * 4;
    // The row size asserted here is what makes the fixed pitch passed to texelAt correct.
    ASSERT_EQ(bytes.size(), pitch * 200);
    EXPECT_EQ(texelAt(bytes, pitch, 0, 0) & 0xFFFFFFu, 0x112233u);
    EXPECT_EQ(texelAt(bytes, pitch, 15, 199) & 0xFFFFFFu, 0x445566u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(texelAt(bytes, pitch, 100 + i, 50) & 0xFFFFFFu, static_cast<uint32_t>(i)) << i;
    }
    // Column 140 is just past the last dot and must keep the first clear's colour.
    EXPECT_EQ(texelAt(bytes, pitch, 140, 50) & 0xFFFFFFu, 0x112233u);
    // While the surface is locked, a clear shows in the locked memory at once.
    D3DLOCKED_RECT locked {};
    ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF778899, 1.0f, 0);
    // Texel 7 of row 0 is read through the pointer of the lock still held.
    EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[7] & 0xFFFFFFu, 0x778899u);
    back->UnlockRect();
    back->Release();
}

TEST_F(NullDeviceTest, DepthClearsKeepWhatTheirFlagsDoNotWrite)
{
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(
                  320, 200, D3DFMT_D32F_LOCKABLE, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
        D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    // The whole depth buffer is set to 0.25.
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
    device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.5f, 3); // no stencil to write
    const D3DRECT corner { 0, 0, 4, 4 };
    // Only the 4 by 4 corner is set to 0.75.
    device->Clear(1, &corner, D3DCLEAR_ZBUFFER, 0, 0.75f, 0);
    std::vector<uint8_t> bytes = lockedBytes(depth);
    ASSERT_EQ(bytes.size(), size_t(320) * 4 * 200);
    float inside = 0;
    float outside = 0;
    // Texel 3 of row 0 lies inside the corner and texel 4 just outside it; the floats are read
    // from the same bytes the clears wrote, so exact comparison is meant.
    std::memcpy(&inside, bytes.data() + 4 * 3, 4);
    std::memcpy(&outside, bytes.data() + 4 * 4, 4);
    EXPECT_EQ(inside, 0.75f);
    EXPECT_EQ(outside, 0.25f);
    depth->Release();
}

// A copy from a surface that was only ever cleared is put off; one from a
// surface that was read is done at once. Both leave the same texels.
TEST_F(NullDeviceTest, CopiesOfAClearedSurfaceMatchCopiesDoneAtOnce)
{
    struct Case {
        D3DFORMAT format;
        bool wholeSource;
        bool wholeDest;
    };
    const Case cases[] = {
        { D3DFMT_A8R8G8B8, true, true },
        { D3DFMT_A8R8G8B8, false, true },
        { D3DFMT_X8R8G8B8, false, false },
        { D3DFMT_A8R8G8B8, true, false },
        { D3DFMT_A16B16G16R16F, true, true },
        { D3DFMT_A16B16G16R16F, false, true },
        { D3DFMT_A16B16G16R16F, true, false },
        { D3DFMT_R5G6B5, true, true },
        { D3DFMT_A32B32G32R32F, false, false },
    };
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << (c.wholeSource ? ", whole" : ", part")
                                        << " into " << (c.wholeDest ? "whole" : "part"));
        // Both targets get the same fill and then the same copy; only the moment the copy is
        // carried out differs between them.
        IDirect3DSurface9* put = makeTarget(64, 48, c.format);
        IDirect3DSurface9* done = makeTarget(64, 48, c.format);
        ASSERT_NE(put, nullptr);
        ASSERT_NE(done, nullptr);
        ASSERT_EQ(device->ColorFill(put, nullptr, 0x20C0FFEE), D3D_OK);
        ASSERT_EQ(device->ColorFill(done, nullptr, 0x20C0FFEE), D3D_OK);
        // Both rectangles are 32 by 24; a whole side on either end means the copy is scaled
        // between the 320 by 200 back buffer and the rectangle or the 64 by 48 target.
        const RECT source { 8, 8, 40, 32 };
        const RECT dest { 16, 8, 48, 32 };
        const RECT* sr = c.wholeSource ? nullptr : &source;
        const RECT* dr = c.wholeDest ? nullptr : &dest;
        // The back buffer is cleared again for each case, so the copy into put comes from a
        // surface that has only been cleared.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80336699, 1.0f, 0);
        ASSERT_EQ(device->StretchRect(back, sr, put, dr, D3DTEXF_LINEAR), D3D_OK);
        lockedBytes(back); // read: the next copy is done at once
        ASSERT_EQ(device->StretchRect(back, sr, done, dr, D3DTEXF_LINEAR), D3D_OK);
        const std::vector<uint8_t> later = readBack(put);
        EXPECT_FALSE(later.empty());
        // The two copies must match byte for byte, row padding included, in every format,
        // including those that differ from the back buffer's.
        EXPECT_EQ(later, readBack(done));
        put->Release();
        done->Release();
    }
    back->Release();
}

TEST_F(NullDeviceTest, ObjectsOutliveTheirDevice)
{
    IDirect3DTexture9* texture = nullptr;
    // Zero levels asks for a full chain: 8, 4, 2, 1, four levels.
    ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    // The fixture's device pointer is cleared after its reference is released, so nothing uses it
    // again.
    device->Release();
    device = nullptr;
    IDirect3DDevice9* owner = nullptr;
    // The texture no longer reports a device, yet its own memory can still be locked and unlocked.
    EXPECT_EQ(texture->GetDevice(&owner), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked {};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    texture->UnlockRect(0);
    texture->Release();
}
