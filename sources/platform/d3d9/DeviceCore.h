// Inside the Direct3D stand-in: the objects and the device state shared by
// both back ends. Only the back ends include this.
//
// Every texture level and surface keeps its texels in memory. The null back
// end works on that memory alone, and puts off its clears, fills and copies
// until someone locks or reads the surface (a frame nobody reads costs only
// its calls); the GL back end mirrors it into GL objects
// (uploading after each unlock) and, for render targets, marks the memory
// stale after drawing and reads it back when someone looks.
#pragma once

#include "platform/d3d9/CountedObject.h"
#include "platform/d3d9/D3D9Backend.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace d3d9 {

class DeviceCore;

// Whatever a back end keeps for an object (GL names); freed with the object.
class BackendObject {
public:
    virtual ~BackendObject() = default;
};

// Bookkeeping common to every object a device creates.
class ResourceCore {
public:
    virtual ~ResourceCore();
    DeviceCore* device = nullptr; // null once the device is gone
    D3DPOOL pool = D3DPOOL_MANAGED;
    bool implicit = false; // the back buffer and the automatic depth surface
    std::unique_ptr<BackendObject> backendObject;
    // Drops the back end's part (the device is going away).
    void detachFromDevice();
    // Current reference count, for the reset check.
    virtual ULONG references() const = 0;
};

class TextureStore;

// A clear or fill the null back end has not written yet: one texel (a 4x4
// block for compressed formats), or a depth clear, over a rectangle.
struct PendingFill {
    RECT rect {};
    bool depth = false;
    uint8_t texel[16] {};
    float z = 0.0f;
    DWORD stencil = 0;
    DWORD flags = 0;
};

class SurfaceImpl final : public IDirect3DSurface9, public ResourceCore {
public:
    SurfaceImpl(DeviceCore* owner, const D3DSURFACE_DESC& description, TextureStore* container,
        UINT levelIndex, UINT faceIndex);
    ~SurfaceImpl() override;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* description) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    ULONG references() const override;

    // Texel memory, allocated on first use; null when it cannot be.
    uint8_t* memory();
    // Brings the memory up to date: reads back what the GPU holds newer and
    // writes the fills still pending. Everything that reads or writes the
    // memory calls this first.
    void synchronise();
    bool lockable() const;

    D3DSURFACE_DESC desc {};
    size_t pitch = 0;
    std::vector<uint8_t> bits;
    TextureStore* container = nullptr;
    UINT level = 0;
    UINT face = 0;
    bool locked = false;
    DWORD lockFlags = 0;
    bool gpuNewer = false; // the GPU copy changed after the memory was read
    std::vector<PendingFill> pending; // written in order by synchronise

private:
    ULONG m_refs = 1;
};

// Levels and faces of a 2D or cube texture.
class TextureStore : public ResourceCore {
public:
    ~TextureStore() override;
    bool build(DeviceCore* owner, UINT width, UINT height, UINT levelCount, UINT faceCount, DWORD usageFlags,
        D3DFORMAT textureFormat, D3DPOOL texturePool, D3DRESOURCETYPE type);
    SurfaceImpl* surface(UINT faceIndex, UINT levelIndex) const;
    virtual IUnknown* asUnknown() = 0;

    std::vector<std::unique_ptr<SurfaceImpl>> surfaces; // face-major
    UINT levels = 0;
    UINT faces = 1;
    DWORD usage = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE resourceType = D3DRTYPE_TEXTURE;
    DWORD lod = 0;
};

class TextureImpl final : public CountedObject<IDirect3DTexture9>, public TextureStore {
public:
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return levels; }
    DWORD SetLOD(DWORD newLod) override;
    DWORD GetLOD() override { return lod; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    IUnknown* asUnknown() override { return this; }
    ULONG references() const override { return m_refs; }
};

class CubeTextureImpl final : public CountedObject<IDirect3DCubeTexture9>, public TextureStore {
public:
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return levels; }
    DWORD SetLOD(DWORD newLod) override;
    DWORD GetLOD() override { return lod; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(
        D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
    IUnknown* asUnknown() override { return this; }
    ULONG references() const override { return m_refs; }
};

// Bytes of a vertex or index buffer.
class BufferStore : public ResourceCore {
public:
    HRESULT lock(UINT offset, UINT size, void** data, DWORD flags, const char* kind);
    HRESULT unlock(const char* kind);

    std::vector<uint8_t> bytes;
    DWORD usage = 0;
    bool locked = false;
    UINT lockOffset = 0;
    UINT lockSize = 0;
};

class VertexBufferImpl final : public CountedObject<IDirect3DVertexBuffer9>, public BufferStore {
public:
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    ULONG references() const override { return m_refs; }
    DWORD fvf = 0;
};

class IndexBufferImpl final : public CountedObject<IDirect3DIndexBuffer9>, public BufferStore {
public:
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    ULONG references() const override { return m_refs; }
    D3DFORMAT format = D3DFMT_INDEX16;
};

class VertexDeclarationImpl final : public CountedObject<IDirect3DVertexDeclaration9>, public ResourceCore {
public:
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    ULONG references() const override { return m_refs; }
    std::vector<D3DVERTEXELEMENT9> elements; // without the closing D3DDECL_END
};

class VertexShaderImpl final : public CountedObject<IDirect3DVertexShader9>, public ResourceCore {
public:
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    ULONG references() const override { return m_refs; }
    std::string source;
};

class PixelShaderImpl final : public CountedObject<IDirect3DPixelShader9>, public ResourceCore {
public:
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    ULONG references() const override { return m_refs; }
    std::string source;
};

// The elements an FVF code stands for (stream 0), without D3DDECL_END; false
// for codes this layer cannot lay out.
bool elementsFromFvf(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& elements, UINT& stride);

struct StreamSource {
    VertexBufferImpl* buffer = nullptr; // the device holds a reference
    UINT offset = 0;
    UINT stride = 0;
    UINT frequency = 1;
};

// What a draw call is asked to do; the state is the device's.
struct DrawCall {
    Call call;
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    UINT vertexCount; // vertices the primitive count needs (indexed: indices)
    INT baseVertexIndex = 0;
    UINT minVertexIndex = 0;
    UINT numVertices = 0;
    UINT startVertex = 0; // DrawPrimitive
    UINT startIndex = 0; // DrawIndexedPrimitive
    const void* vertexData = nullptr; // the UP forms
    UINT vertexStride = 0;
    const void* indexData = nullptr;
    D3DFORMAT indexFormat = D3DFMT_INDEX16;
};

UINT verticesForPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount);

class Direct3DImpl;

enum class DeviceState { Operational, Lost, NotReset };

// The device: state, validation and recording; the back ends add drawing.
class DeviceCore : public IDirect3DDevice9, public DeviceControl {
public:
    DeviceCore(Direct3DImpl* direct3D, BackendKind kind);
    ~DeviceCore() override;

    // Makes the implicit surfaces and the default state; false on failure (logged).
    bool initialise(
        HWND window, const D3DPRESENT_PARAMETERS& parameters, DWORD behaviourFlags, D3DDEVTYPE type);

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IDirect3DDevice9
    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D9** direct3D) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
    BOOL ShowCursor(BOOL show) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(
        const RECT* sourceRect, const RECT* destRect, HWND destWindow, const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, UINT type, IDirect3DSurface9** surface) override;
    void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
        IDirect3DTexture9** texture, void* sharedHandle) override;
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
        IDirect3DCubeTexture9** texture, void* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
        IDirect3DVertexBuffer9** buffer, void* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
        IDirect3DIndexBuffer9** buffer, void* sharedHandle) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
        DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface, void* sharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
        D3DMULTISAMPLE_TYPE multiSample, DWORD multisampleQuality, BOOL discard, IDirect3DSurface9** surface,
        void* sharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
        IDirect3DSurface9** surface, void* sharedHandle) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* renderTarget) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** renderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* depthStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** depthStencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(
        DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT SetNPatchMode(float segments) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
        UINT numVertices, UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(
        D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData, UINT vertexStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
        UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat, const void* vertexData,
        UINT vertexStride) override;
    HRESULT CreateVertexDeclaration(
        const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** decl) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** decl) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* data, UINT count) override;
    HRESULT SetVertexShaderConstantI(UINT startRegister, const int* data, UINT count) override;
    HRESULT SetVertexShaderConstantB(UINT startRegister, const BOOL* data, UINT count) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* data, UINT offset, UINT stride) override;
    HRESULT SetStreamSourceFreq(UINT stream, UINT setting) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* data, UINT count) override;
    HRESULT SetPixelShaderConstantI(UINT startRegister, const int* data, UINT count) override;
    HRESULT SetPixelShaderConstantB(UINT startRegister, const BOOL* data, UINT count) override;

    // DeviceControl
    BackendKind backend() const override { return m_kind; }
    uint64_t callCount(Call call) const override;
    void resetCallCounts() override;
    const std::vector<DrawRecord>& draws() const override { return m_draws; }
    void clearDraws() override { m_draws.clear(); }
    void loseDevice(bool resetPossible) override;
    bool isLost() const override { return m_state != DeviceState::Operational; }
    size_t liveResourceCount(D3DPOOL pool) const override;

    // Object registry (objects call these from their constructor and destructor).
    void registerResource(ResourceCore* resource) { m_resources.insert(resource); }
    void unregisterResource(ResourceCore* resource) { m_resources.erase(resource); }

    // Back-end hooks.
    virtual bool backendInitialise(HWND window, const D3DPRESENT_PARAMETERS& parameters) = 0;
    virtual bool backendReset(const D3DPRESENT_PARAMETERS& parameters) = 0;
    virtual void backendCreateTexture(TextureStore&) { }
    virtual void backendCreateSurface(SurfaceImpl&) { }
    virtual void backendCreateBuffer(BufferStore&) { }
    virtual void backendUploadSurface(SurfaceImpl&) { }
    virtual void backendUploadBuffer(BufferStore&, UINT, UINT) { }
    virtual void backendReadSurface(SurfaceImpl&) { }
    virtual bool backendCompileShader(ResourceCore&, const std::string& source, bool vertex) = 0;
    virtual void backendClear(
        DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
        = 0;
    virtual HRESULT backendStretchRect(SurfaceImpl& source, const RECT& sourceRect, SurfaceImpl& dest,
        const RECT& destRect, D3DTEXTUREFILTERTYPE filter)
        = 0;
    virtual HRESULT backendColorFill(SurfaceImpl& surface, const RECT& rect, D3DCOLOR color) = 0;
    virtual void backendDraw(const DrawCall&) { }
    virtual HRESULT backendPresent() { return D3D_OK; }
    virtual void backendGammaRamp(const D3DGAMMARAMP&) { }
    virtual void backendShowCursor(bool) { }
    virtual void backendShutdown() { }

    // State the back ends read.
    SurfaceImpl* renderTarget(UINT index) const { return index < 4 ? m_renderTargets[index] : nullptr; }
    SurfaceImpl* depthStencil() const { return m_depthStencil; }
    const D3DVIEWPORT9& viewport() const { return m_viewport; }
    DWORD renderState(UINT index) const { return index < kRenderStateCount ? m_renderStates[index] : 0; }
    DWORD textureStageState(UINT stage, UINT type) const;
    DWORD samplerState(UINT sampler, UINT type) const;
    TextureStore* boundTexture(UINT stage) const
    {
        return stage < kSamplerCount ? m_textures[stage] : nullptr;
    }
    const D3DMATRIX& transform(UINT index) const;
    const StreamSource& stream(UINT index) const { return m_streams[index]; }
    IndexBufferImpl* indices() const { return m_indices; }
    VertexDeclarationImpl* declaration() const { return m_declaration; }
    DWORD fvf() const { return m_fvf; }
    VertexShaderImpl* vertexShader() const { return m_vertexShader; }
    PixelShaderImpl* pixelShader() const { return m_pixelShader; }
    const float* vertexShaderConstants() const { return m_vsConstants.data(); }
    const float* pixelShaderConstants() const { return m_psConstants.data(); }
    const D3DMATERIAL9& material() const { return m_material; }
    const std::vector<std::pair<D3DLIGHT9, bool>>& lights() const { return m_lights; }
    const RECT& scissorRect() const { return m_scissor; }
    const D3DPRESENT_PARAMETERS& presentParameters() const { return m_parameters; }
    HWND window() const { return m_window; }
    const D3DGAMMARAMP& gammaRamp() const { return m_gamma; }
    SurfaceImpl* backBuffer() const { return m_backBuffer; }

    static constexpr UINT kStreamCount = 16;
    static constexpr UINT kVertexConstantCount = 256;
    static constexpr UINT kPixelConstantCount = 224;

protected:
    void count(Call call) { ++m_counts[static_cast<size_t>(call)]; }
    void resetStates();
    void dropBindings();
    bool makeImplicitSurfaces();
    HRESULT draw(const DrawCall& call);

    BackendKind m_kind;
    Direct3DImpl* m_direct3D;

private:
    template <class T> void hold(T*& slot, T* value);
    template <class Impl, class Interface>
    HRESULT createShader(const DWORD* function, Interface** shader, bool vertex);
    template <class Impl> HRESULT setShader(IUnknown* shader, Impl*& slot);

    ULONG m_refs = 1;
    DeviceState m_state = DeviceState::Operational;
    bool m_resetPossible = true;
    HWND m_window = nullptr;
    D3DPRESENT_PARAMETERS m_parameters {};
    D3DDEVICE_CREATION_PARAMETERS m_creation {};
    bool m_inScene = false;
    bool m_cursorShown = true;
    std::array<uint64_t, static_cast<size_t>(Call::Count)> m_counts {};
    std::vector<DrawRecord> m_draws;
    std::unordered_set<ResourceCore*> m_resources;

    SurfaceImpl* m_backBuffer = nullptr;
    SurfaceImpl* m_autoDepth = nullptr;
    SurfaceImpl* m_renderTargets[4] = {};
    SurfaceImpl* m_depthStencil = nullptr;
    TextureStore* m_textures[kSamplerCount] = {};
    StreamSource m_streams[kStreamCount];
    IndexBufferImpl* m_indices = nullptr;
    VertexDeclarationImpl* m_declaration = nullptr;
    VertexShaderImpl* m_vertexShader = nullptr;
    PixelShaderImpl* m_pixelShader = nullptr;
    DWORD m_fvf = 0;
    // SetFVF's layout check, kept between calls (a frame sets formats often).
    std::vector<D3DVERTEXELEMENT9> m_fvfElements;

    std::array<DWORD, kRenderStateCount> m_renderStates {};
    std::array<std::array<DWORD, kTextureStageStateCount>, kTextureStageCount> m_stageStates {};
    std::array<std::array<DWORD, kSamplerStateCount>, kSamplerCount> m_samplerStates {};
    std::vector<D3DMATRIX> m_transforms; // 0..511
    D3DVIEWPORT9 m_viewport {};
    D3DMATERIAL9 m_material {};
    std::vector<std::pair<D3DLIGHT9, bool>> m_lights;
    RECT m_scissor {};
    std::array<float, kVertexConstantCount * 4> m_vsConstants {};
    std::array<float, kPixelConstantCount * 4> m_psConstants {};
    D3DGAMMARAMP m_gamma {};
};

// The Direct3D object: adapters, modes, formats, and the device factory.
class Direct3DImpl final : public CountedObject<IDirect3D9> {
public:
    explicit Direct3DImpl(BackendKind kind);
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
        D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
        D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

    BackendKind kind() const { return m_kind; }
    void deviceGone() { m_device = nullptr; }

private:
    BackendKind m_kind;
    std::vector<D3DDISPLAYMODE> m_modes;
    DeviceCore* m_device = nullptr;
};

// The capabilities both back ends report.
void fillCaps(D3DCAPS9& caps);

// Back-end factories (one source file each).
DeviceCore* createNullDevice(Direct3DImpl* direct3D);
DeviceCore* createGLDevice(Direct3DImpl* direct3D);
// Display modes of the GL back end's screen (empty when there is none).
std::vector<D3DDISPLAYMODE> glDisplayModes();

// Texel work on surface memory, done at once.
void fillSurface(SurfaceImpl& surface, const RECT& rect, D3DCOLOR colour);
HRESULT copySurfaceMemory(SurfaceImpl& source, const RECT& sourceRect, SurfaceImpl& dest,
    const RECT& destRect, D3DTEXTUREFILTERTYPE filter);

// The same work put off until the surface is synchronised (the null back
// end): what a later lock or read sees is what the work done at once gives.
// A copy is put off when its source holds one texel everywhere, else done at
// once. The results are those of the functions above.
void deferFill(SurfaceImpl& surface, const RECT& rect, D3DCOLOR colour);
void deferDepthFill(SurfaceImpl& surface, const RECT& rect, float z, DWORD stencil, DWORD flags);
HRESULT deferCopy(SurfaceImpl& source, const RECT& sourceRect, SurfaceImpl& dest, const RECT& destRect,
    D3DTEXTUREFILTERTYPE filter);
// Writes the pending fills into the memory, in order, and forgets them.
void writePendingFills(SurfaceImpl& surface);

} // namespace d3d9
