#include "platform/d3d9/D3D9Backend.h"

#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// `params` serves the resets.
class NullDeviceTest : public ::testing::Test, protected testing_support::NullRenderDevice {
protected:
    NullDeviceTest()
        : NullRenderDevice(320, 200, D3DFMT_D24S8)
    {
    }
    void SetUp() override
    {
        ASSERT_NE(device, nullptr);
        control = d3d9::control(device);
    }
    d3d9::DeviceControl* control = nullptr;
};

} // namespace

TEST_F(NullDeviceTest, BackBufferTakesTheClientSize)
{
    EXPECT_EQ(params.BackBufferWidth, 320u);
    EXPECT_EQ(params.BackBufferHeight, 200u);
    D3DVIEWPORT9 viewport {};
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
    control->loseDevice(true);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    target->Release();
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL); // the back buffer is still held
    back->Release();
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // Managed objects survive the reset.
    D3DSURFACE_DESC desc {};
    EXPECT_EQ(managed->GetLevelDesc(0, &desc), D3D_OK);
    managed->Release();
}

TEST_F(NullDeviceTest, LostWithoutResetPossibleStaysLost)
{
    control->loseDevice(false);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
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
            EXPECT_EQ(locked.Pitch, 64);
            EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL); // already locked
            EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        } else {
            EXPECT_EQ(locked.pBits, nullptr);
        }
        EXPECT_EQ(texture->UnlockRect(5), D3DERR_INVALIDCALL);
        texture->Release();
    }
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(100, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(90, 20, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(buffer->Lock(90, 0, &data, 0), D3D_OK);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    buffer->Release();
}

TEST_F(NullDeviceTest, DrawsPastTheirBuffersAreRefusedAndRecordedOnlyWhenValid)
{
    IDirect3DVertexBuffer9* vertices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(3 * 16, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
    IDirect3DIndexBuffer9* indices = nullptr;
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
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 2), D3DERR_INVALIDCALL);
    ASSERT_EQ(control->draws().size(), 1u);
    EXPECT_EQ(control->draws()[0].primitiveCount, 1u);
    EXPECT_EQ(control->draws()[0].fvf, D3DFVF_XYZ | D3DFVF_DIFFUSE);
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
    EXPECT_EQ(device->StretchRect(back, nullptr, top, nullptr, D3DTEXF_LINEAR), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
        D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(top, copy), D3D_OK);
    D3DLOCKED_RECT locked {};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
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
    ASSERT_EQ(device->StretchRect(source, &corner, top, &elsewhere, D3DTEXF_NONE), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A16B16G16R16F, D3DPOOL_SYSTEMMEM, &copy, nullptr),
        D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(top, copy), D3D_OK);
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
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

TEST_F(NullDeviceTest, ObjectsOutliveTheirDevice)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    device->Release();
    device = nullptr;
    IDirect3DDevice9* owner = nullptr;
    EXPECT_EQ(texture->GetDevice(&owner), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked {};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    texture->UnlockRect(0);
    texture->Release();
}
