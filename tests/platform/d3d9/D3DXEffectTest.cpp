// Effects of our effect language on the null back end: parameters and their
// descriptions, constant tables, passes and what they send, pools, state
// saving, validation, the preprocessor, and the errors of bad sources.
#include "platform/d3d9/D3D9Backend.h"
#include "platform/d3d9/D3DX9.h"
#include "platform/d3d9/D3DX9Effect.h"

#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Shared by most tests, and what each shader reads decides their expectations. vsMain reads mWorld
// and mViewProj, while vsSkinned reads mBones through the call syntax mBones(1) and also
// mViewProj. psMain reads vColor, sAlbedo and, only through the glsl helper lit(), vLightDir;
// fUnused is read by nothing. Opaque has two passes, Shadowcast has one, and only P0 of Opaque
// names the vs_3_0 profile.
const char* const kLitEffect = R"(
float4x4 mWorld : World < bool perObject = true; >;
shared float4x4 mViewProj : VIEWPROJECTION;
float4 vLightDir : LightDir = { 0, -1, 0, 0 };
float4 vColor = { 1, 0.5, 0.25, 1 };
float fUnused;
float4x4 mBones[4];
texture tAlbedo : ModelTexture;
sampler2D sAlbedo { texture = <tAlbedo>; minfilter = linear; addressu = clamp; }

glsl {
    vec3 lit(vec3 n) { return vec3(max(dot(n, -vLightDir.xyz), 0.0)); }
}

vertexshader vsMain {
    layout(location = POSITION) in vec3 aPosition;
    layout(location = NORMAL) in vec3 aNormal;
    out vec3 vNormal;
    void main() {
        vNormal = aNormal;
        gl_Position = mViewProj * (mWorld * vec4(aPosition, 1.0));
    }
}

vertexshader vsSkinned {
    layout(location = POSITION) in vec3 aPosition;
    void main() { gl_Position = mViewProj * (mBones(1) * vec4(aPosition, 1.0)); }
}

pixelshader psMain {
    in vec3 vNormal;
    out vec4 oColor;
    void main() { oColor = vec4(lit(normalize(vNormal)), 1.0) * vColor * texture(sAlbedo, vec2(0.5)); }
}

pixelshader psShadow {
    out vec4 oColor;
    void main() { oColor = vec4(gl_FragCoord.z); }
}

technique Opaque < bool instanced = true; string note = "lit"; >
{
    pass P0 { cullmode = ccw; zwriteenable = true; vertexshader = vs_3_0 vsMain; pixelshader = psMain; }
    pass P1 { alphablendenable = true; srcblend = srcalpha; destblend = invsrcalpha; depthbias = -0.5;
              vertexshader = vsMain; pixelshader = psMain; }
}

technique Shadowcast
{
    pass P0 { cullmode = none; vertexshader = vsSkinned; pixelshader = psShadow; }
}
)";

// Records what an effect sends through its state manager.
class RecordingManager final : public ID3DXEffectStateManager {
public:
    // Refuses every interface and nulls the out pointer.
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Counts references without ever deleting, since the manager lives on the test's stack. A
    // count back at 1 shows the effect released each reference it took.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return S_OK; }
    HRESULT SetMaterial(const D3DMATERIAL9*) override { return S_OK; }
    HRESULT SetLight(DWORD, const D3DLIGHT9*) override { return S_OK; }
    HRESULT LightEnable(DWORD, BOOL) override { return S_OK; }
    // Records each call in order so tests can compare exact sequences.
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        renderStates.emplace_back(state, value);
        return S_OK;
    }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override
    {
        textures.emplace_back(stage, texture);
        return S_OK;
    }
    HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return S_OK; }
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override
    {
        samplerStates.push_back({ sampler, type, value });
        return S_OK;
    }
    HRESULT SetNPatchMode(float) override { return S_OK; }
    HRESULT SetFVF(DWORD) override { return S_OK; }
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override
    {
        vertexShaders.push_back(shader);
        return S_OK;
    }
    // count is in four-float registers, so count * 4 floats are copied.
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override
    {
        vsConstants.push_back({ start, std::vector<float>(data, data + count * 4) });
        return S_OK;
    }
    HRESULT SetVertexShaderConstantI(UINT, const int*, UINT) override { return S_OK; }
    HRESULT SetVertexShaderConstantB(UINT, const BOOL*, UINT) override { return S_OK; }
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override
    {
        pixelShaders.push_back(shader);
        return S_OK;
    }
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override
    {
        psConstants.push_back({ start, std::vector<float>(data, data + count * 4) });
        return S_OK;
    }
    HRESULT SetPixelShaderConstantI(UINT, const int*, UINT) override { return S_OK; }
    HRESULT SetPixelShaderConstantB(UINT, const BOOL*, UINT) override { return S_OK; }

    // Empties the records so the next phase sees only its own calls; refs is kept.
    void clear()
    {
        renderStates.clear();
        textures.clear();
        samplerStates.clear();
        vertexShaders.clear();
        pixelShaders.clear();
        vsConstants.clear();
        psConstants.clear();
    }

    struct Constants {
        UINT start;
        std::vector<float> values;
    };
    struct Sampler {
        DWORD sampler;
        DWORD type;
        DWORD value;
    };
    ULONG refs = 1;
    std::vector<std::pair<DWORD, DWORD>> renderStates;
    std::vector<std::pair<DWORD, IDirect3DBaseTexture9*>> textures;
    std::vector<Sampler> samplerStates;
    std::vector<IDirect3DVertexShader9*> vertexShaders;
    std::vector<IDirect3DPixelShader9*> pixelShaders;
    std::vector<Constants> vsConstants;
    std::vector<Constants> psConstants;
};

// Serves includes from a map of names to texts.
class MapInclude final : public ID3DXInclude {
public:
    // Looks the name up in files; a missing name fails, which the compiler reports as an include
    // it cannot open. The returned pointer points into the stored string and stays valid while
    // files is left unchanged.
    HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID* data, UINT* bytes) override
    {
        auto it = files.find(name);
        if (it == files.end()) {
            return E_FAIL;
        }
        *data = it->second.data();
        *bytes = static_cast<UINT>(it->second.size());
        return S_OK;
    }
    // Open allocated nothing, so there is nothing to free.
    HRESULT Close(LPCVOID) override { return S_OK; }
    std::map<std::string, std::string> files;
};

class D3DXEffectTest : public ::testing::Test {
protected:
    // Compiles with preshaders off and matrices packed row-major, and returns null on failure with
    // the error text left in lastErrors. Each effect created is kept so TearDown can release it.
    ID3DXEffect* compile(const std::string& text, const D3DXMACRO* macros = nullptr,
        ID3DXInclude* include = nullptr, ID3DXEffectPool* pool = nullptr)
    {
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* errors = nullptr;
        HRESULT hr = D3DXCreateEffect(null.device, text.data(), static_cast<UINT>(text.size()), macros,
            include, D3DXSHADER_NO_PRESHADER | D3DXSHADER_PACKMATRIX_ROWMAJOR, pool, &effect, &errors);
        // Cleared on every call, before the new buffer is read, so a failing case never sees an
        // earlier compile's message.
        lastErrors.clear();
        if (errors != nullptr) {
            lastErrors = static_cast<const char*>(errors->GetBufferPointer());
            errors->Release();
        }
        if (FAILED(hr)) {
            return nullptr;
        }
        effects.push_back(effect);
        return effect;
    }
    void TearDown() override
    {
        for (ID3DXEffect* effect : effects) {
            effect->Release();
        }
    }
    // at() throws on an index beyond the recorded floats, which gtest reports as a failure instead
    // of reading past the vector.
    static float registerValue(const RecordingManager::Constants& c, size_t i) { return c.values.at(i); }

    testing_support::NullRenderDevice null;
    std::vector<ID3DXEffect*> effects;
    std::string lastErrors;
};

} // namespace

TEST_F(D3DXEffectTest, ParametersAreFoundByNameAndSemanticWithTheirDescriptions)
{
    ID3DXEffect* effect = compile(kLitEffect);
    ASSERT_NE(effect, nullptr) << lastErrors;
    // Semantics match regardless of case: WORLD finds the parameter declared with World.
    D3DXHANDLE world = effect->GetParameterBySemantic(nullptr, "WORLD");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world, effect->GetParameterByName(nullptr, "mWorld"));
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "NOSUCH"), nullptr);

    struct Case {
        const char* name;
        D3DXPARAMETER_CLASS klass;
        D3DXPARAMETER_TYPE type;
        UINT rows, columns, elements, bytes;
        DWORD flags;
    };
    // Bytes follow from shape: a 4x4 float matrix is 64, four of them 256, a float4 16, a float 4,
    // and a texture or sampler the size of a pointer. Elements is 0 for a non-array, and only
    // mViewProj, declared shared, carries D3DX_PARAMETER_SHARED.
    const Case cases[] = {
        { "mWorld", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 0, 64, 0 },
        { "mViewProj", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 0, 64, D3DX_PARAMETER_SHARED },
        { "vLightDir", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 0, 16, 0 },
        { "fUnused", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0, 4, 0 },
        { "mBones", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 4, 256, 0 },
        { "tAlbedo", D3DXPC_OBJECT, D3DXPT_TEXTURE, 1, 1, 0, sizeof(void*), 0 },
        { "sAlbedo", D3DXPC_OBJECT, D3DXPT_SAMPLER2D, 1, 1, 0, sizeof(void*), 0 },
    };
    for (const Case& c : cases) {
        D3DXPARAMETER_DESC desc {};
        ASSERT_EQ(effect->GetParameterDesc(c.name, &desc), D3D_OK) << c.name;
        EXPECT_STREQ(desc.Name, c.name);
        EXPECT_EQ(desc.Class, c.klass) << c.name;
        EXPECT_EQ(desc.Type, c.type) << c.name;
        EXPECT_EQ(desc.Rows, c.rows) << c.name;
        EXPECT_EQ(desc.Columns, c.columns) << c.name;
        EXPECT_EQ(desc.Elements, c.elements) << c.name;
        EXPECT_EQ(desc.Bytes, c.bytes) << c.name;
        EXPECT_EQ(desc.Flags, c.flags) << c.name;
    }

    D3DXVECTOR4 light {};
    // The initializer {0, -1, 0, 0} is the value read back.
    ASSERT_EQ(effect->GetVector("vLightDir", &light), D3D_OK);
    EXPECT_FLOAT_EQ(light.y, -1.0f);

    // Annotations of a parameter and of a technique.
    BOOL flag = FALSE;
    EXPECT_EQ(effect->GetBool(effect->GetAnnotationByName(world, "perObject"), &flag), D3D_OK);
    EXPECT_TRUE(flag);
    D3DXHANDLE opaque = effect->GetTechniqueByName("Opaque");
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(effect->GetBool(effect->GetAnnotationByName(opaque, "instanced"), &flag), D3D_OK);
    EXPECT_TRUE(flag);
    LPCSTR note = nullptr;
    EXPECT_EQ(effect->GetString(effect->GetAnnotationByName(opaque, "note"), &note), D3D_OK);
    EXPECT_STREQ(note, "lit");
    // A missing annotation or technique yields a null handle rather than an error code.
    EXPECT_EQ(effect->GetAnnotationByName(effect->GetTechniqueByName("Shadowcast"), "instanced"), nullptr);
    EXPECT_EQ(effect->GetTechniqueByName("Transparent"), nullptr);
}

TEST_F(D3DXEffectTest, UsageAndConstantTablesFollowEachTechniquesShaders)
{
    ID3DXEffect* effect = compile(kLitEffect);
    ASSERT_NE(effect, nullptr) << lastErrors;
    D3DXHANDLE opaque = effect->GetTechniqueByName("Opaque");
    D3DXHANDLE shadow = effect->GetTechniqueByName("Shadowcast");
    struct Use {
        const char* name;
        BOOL opaque;
        BOOL shadow;
    };
    // Used means read by a shader of some pass of the technique. mViewProj is read by both vertex
    // shaders, mBones only by vsSkinned, vLightDir only through lit() in psMain, and fUnused by
    // none.
    const Use uses[] = { { "mWorld", TRUE, FALSE }, { "mViewProj", TRUE, TRUE }, { "mBones", FALSE, TRUE },
        { "vLightDir", TRUE, FALSE }, { "tAlbedo", TRUE, FALSE }, { "fUnused", FALSE, FALSE } };
    for (const Use& u : uses) {
        D3DXHANDLE h = effect->GetParameterByName(nullptr, u.name);
        EXPECT_EQ(effect->IsParameterUsed(h, opaque), u.opaque) << u.name;
        EXPECT_EQ(effect->IsParameterUsed(h, shadow), u.shadow) << u.name;
    }

    D3DXPASS_DESC pass {};
    ASSERT_EQ(effect->GetPassDesc(effect->GetPass(opaque, 0), &pass), D3D_OK);
    EXPECT_STREQ(pass.Name, "P0");
    ID3DXConstantTable* vs = nullptr;
    ID3DXConstantTable* ps = nullptr;
    ASSERT_EQ(D3DXGetShaderConstantTable(pass.pVertexShaderFunction, &vs), D3D_OK);
    ASSERT_EQ(D3DXGetShaderConstantTable(pass.pPixelShaderFunction, &ps), D3D_OK);
    D3DXCONSTANTTABLE_DESC tableDesc {};
    vs->GetDesc(&tableDesc);
    // P0's vertex shader names vs_3_0, and the table reports that version.
    EXPECT_EQ(tableDesc.Version, D3DVS_VERSION(3, 0));

    // Registers in declaration order; vLightDir reaches only the pixel shader, through lit().
    struct Register {
        ID3DXConstantTable* table;
        const char* name;
        D3DXREGISTER_SET set;
        UINT index;
        UINT count;
    };
    // A 4x4 matrix takes four float4 registers, so mWorld fills c0 to c3 and mViewProj starts at
    // c4. The pixel shader numbers from c0 again, with vLightDir then vColor, and sAlbedo takes
    // sampler 0.
    const Register registers[] = { { vs, "mWorld", D3DXRS_FLOAT4, 0, 4 },
        { vs, "mViewProj", D3DXRS_FLOAT4, 4, 4 }, { ps, "vLightDir", D3DXRS_FLOAT4, 0, 1 },
        { ps, "vColor", D3DXRS_FLOAT4, 1, 1 }, { ps, "sAlbedo", D3DXRS_SAMPLER, 0, 1 } };
    for (const Register& r : registers) {
        D3DXHANDLE h = r.table->GetConstantByName(nullptr, r.name);
        ASSERT_NE(h, nullptr) << r.name;
        D3DXCONSTANT_DESC desc {};
        UINT count = 0;
        ASSERT_EQ(r.table->GetConstantDesc(h, &desc, &count), D3D_OK);
        EXPECT_EQ(desc.RegisterSet, r.set) << r.name;
        EXPECT_EQ(desc.RegisterIndex, r.index) << r.name;
        EXPECT_EQ(desc.RegisterCount, r.count) << r.name;
    }
    // A table lists only the constants its own shader reads.
    EXPECT_EQ(vs->GetConstantByName(nullptr, "vColor"), nullptr);
    EXPECT_EQ(vs->GetConstantByName(nullptr, "mBones"), nullptr);
    EXPECT_EQ(vs->GetConstantByName(nullptr, "vLightDir"), nullptr);

    // A constant table writes the device's registers: 48 floats are 12 registers in one call.
    d3d9::DeviceControl* control = d3d9::control(null.device);
    control->resetCallCounts();
    float values[48] = {};
    EXPECT_EQ(vs->SetFloatArray(null.device, vs->GetConstantByName(nullptr, "mWorld"), values, 48), D3D_OK);
    EXPECT_EQ(control->callCount(d3d9::Call::SetVertexShaderConstantF), 1u);
    // An integer set on a float constant is converted and sent in one float upload. A float array
    // set on a sampler is refused.
    EXPECT_EQ(ps->SetInt(null.device, "vLightDir", 3), D3D_OK);
    EXPECT_EQ(control->callCount(d3d9::Call::SetPixelShaderConstantF), 1u);
    EXPECT_EQ(ps->SetFloatArray(null.device, "sAlbedo", values, 1), D3DERR_INVALIDCALL);
    vs->Release();
    ps->Release();
}

TEST_F(D3DXEffectTest, PassesSendEverythingAndCommitOnlyWhatChanged)
{
    ID3DXEffect* effect = compile(kLitEffect);
    ASSERT_NE(effect, nullptr) << lastErrors;
    RecordingManager manager;
    effect->SetStateManager(&manager);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(
        null.device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Parameter values are set before Begin and reach the manager only when a pass starts.
    effect->SetTexture("tAlbedo", texture);
    D3DXMATRIX world {};
    // Row 3, column 0 lies at float 3 * 4 + 0 = 12 of the matrix in memory, where the first vertex
    // upload must show 7.
    world.m[3][0] = 7.0f;
    effect->SetMatrix("mWorld", &world);

    ASSERT_EQ(effect->SetTechnique("Opaque"), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
    EXPECT_EQ(passes, 2u);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    // Only the states P0 names are sent, in source order: CCW culling, then z writes on.
    EXPECT_EQ(manager.renderStates,
        (std::vector<std::pair<DWORD, DWORD>> {
            { D3DRS_CULLMODE, D3DCULL_CCW }, { D3DRS_ZWRITEENABLE, 1 } }));
    ASSERT_EQ(manager.vertexShaders.size(), 1u);
    EXPECT_NE(manager.vertexShaders[0], nullptr);
    // mWorld and mViewProj to the vertex shader; the matrix in memory order.
    ASSERT_EQ(manager.vsConstants.size(), 2u);
    EXPECT_EQ(manager.vsConstants[0].start, 0u);
    EXPECT_FLOAT_EQ(registerValue(manager.vsConstants[0], 12), 7.0f);
    // There are two pixel uploads, vLightDir then vColor, and float 1 of vColor is its 0.5 green.
    ASSERT_EQ(manager.psConstants.size(), 2u);
    EXPECT_FLOAT_EQ(registerValue(manager.psConstants[1], 1), 0.5f);
    ASSERT_EQ(manager.textures.size(), 1u);
    EXPECT_EQ(manager.textures[0].first, 0u);
    EXPECT_EQ(manager.textures[0].second, texture);
    // Two sampler states, matching minfilter and addressu in the sampler block.
    EXPECT_EQ(manager.samplerStates.size(), 2u);

    manager.clear();
    // With nothing changed since BeginPass, CommitChanges sends no constants.
    EXPECT_EQ(effect->CommitChanges(), D3D_OK);
    EXPECT_TRUE(manager.vsConstants.empty());
    EXPECT_TRUE(manager.psConstants.empty());
    D3DXVECTOR4 colour { 0.0f, 1.0f, 0.0f, 1.0f };
    effect->SetVector("vColor", &colour);
    EXPECT_TRUE(manager.psConstants.empty()); // not before CommitChanges
    EXPECT_EQ(effect->CommitChanges(), D3D_OK);
    // Only the changed vColor goes out, at its own register c1 with green now 1.0, and no vertex
    // constants are resent.
    ASSERT_EQ(manager.psConstants.size(), 1u);
    EXPECT_EQ(manager.psConstants[0].start, 1u);
    EXPECT_FLOAT_EQ(registerValue(manager.psConstants[0], 1), 1.0f);
    EXPECT_TRUE(manager.vsConstants.empty());

    EXPECT_EQ(effect->BeginPass(1), D3DERR_INVALIDCALL); // still inside pass 0
    EXPECT_EQ(effect->EndPass(), D3D_OK);
    manager.clear();
    ASSERT_EQ(effect->BeginPass(1), D3D_OK);
    // P1 names alphablendenable, srcblend, destblend and depthbias, so the bias is the fourth
    // state sent.
    ASSERT_EQ(manager.renderStates.size(), 4u);
    EXPECT_EQ(manager.renderStates[3].first, static_cast<DWORD>(D3DRS_DEPTHBIAS));
    float bias = 0.0f;
    // A float render state travels as the float's bit pattern in a DWORD, and memcpy reads those
    // bits back without breaking aliasing rules.
    std::memcpy(&bias, &manager.renderStates[3].second, 4);
    EXPECT_FLOAT_EQ(bias, -0.5f);
    EXPECT_EQ(effect->EndPass(), D3D_OK);
    EXPECT_EQ(effect->End(), D3D_OK);
    // Once End has run there is no pass to commit to.
    EXPECT_EQ(effect->CommitChanges(), D3DERR_INVALIDCALL);
    effect->SetStateManager(nullptr);
    // Detaching the manager releases the reference the effect took, which brings the count back to
    // the 1 it started with.
    EXPECT_EQ(manager.refs, 1u);
    texture->Release();
}

TEST_F(D3DXEffectTest, BeginSavesTheStatesItChangesUnlessTold)
{
    ID3DXEffect* effect = compile(kLitEffect);
    ASSERT_NE(effect, nullptr) << lastErrors;
    struct Case {
        DWORD flags;
        DWORD cullAfterEnd;
    };
    // Without D3DXFX_DONOTSAVESTATE, End must put the cull mode back to CW. With the flag, P0's
    // CCW remains after End.
    const Case cases[] = { { 0, D3DCULL_CW }, { D3DXFX_DONOTSAVESTATE, D3DCULL_CCW } };
    for (const Case& c : cases) {
        null.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, c.flags), D3D_OK);
        effect->BeginPass(0);
        DWORD cull = 0;
        null.device->GetRenderState(D3DRS_CULLMODE, &cull);
        EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
        effect->EndPass();
        effect->End();
        null.device->GetRenderState(D3DRS_CULLMODE, &cull);
        EXPECT_EQ(cull, c.cullAfterEnd) << "flags " << c.flags;
    }
}

TEST_F(D3DXEffectTest, PoolsShareParametersDeclaredShared)
{
    ID3DXEffectPool* pool = nullptr;
    ASSERT_EQ(D3DXCreateEffectPool(&pool), D3D_OK);
    // Both of these effects join the pool, while alone is compiled without one.
    ID3DXEffect* first = compile(kLitEffect, nullptr, nullptr, pool);
    ID3DXEffect* second = compile(kLitEffect, nullptr, nullptr, pool);
    ID3DXEffect* alone = compile(kLitEffect);
    ASSERT_TRUE(first != nullptr && second != nullptr && alone != nullptr) << lastErrors;
    D3DXMATRIX m {};
    m.m[2][2] = 3.0f;
    first->SetMatrix("mViewProj", &m);
    first->SetMatrix("mWorld", &m);
    D3DXMATRIX read {};
    second->GetMatrix("mViewProj", &read);
    EXPECT_FLOAT_EQ(read.m[2][2], 3.0f);
    second->GetMatrix("mWorld", &read);
    EXPECT_FLOAT_EQ(read.m[2][2], 0.0f); // not shared
    alone->GetMatrix("mViewProj", &read);
    EXPECT_FLOAT_EQ(read.m[2][2], 0.0f); // another pool (none)

    ID3DXEffectPool* got = nullptr;
    // GetPool hands out a reference, which is released right after the comparison.
    EXPECT_EQ(first->GetPool(&got), D3D_OK);
    EXPECT_EQ(got, pool);
    got->Release();

    // A shared name of another type does not join the pool.
    EXPECT_EQ(compile("shared float4 mViewProj;", nullptr, nullptr, pool), nullptr);
    // The error names the clashing parameter.
    EXPECT_NE(lastErrors.find("mViewProj"), std::string::npos);
    pool->Release();
}

TEST_F(D3DXEffectTest, ValidationFollowsTheProfilesTheDeviceRuns)
{
    const std::string source = R"(
vertexshader vs { void main() { gl_Position = vec4(0.0); } }
pixelshader ps { out vec4 o; void main() { o = vec4(1.0); } }
technique Future { pass P { vertexshader = vs_4_0 vs; pixelshader = ps; } }
technique Today { pass P { vertexshader = vs_3_0 vs; pixelshader = ps_3_0 ps; } }
technique Fixed { pass P { cullmode = none; } }
)";
    ID3DXEffect* effect = compile(source);
    ASSERT_NE(effect, nullptr) << lastErrors;
    // Future asks for vs_4_0, a profile the device does not run, so it fails validation. Fixed has
    // no shaders, only a render state, and is still valid.
    EXPECT_EQ(effect->ValidateTechnique("Future"), E_FAIL);
    EXPECT_EQ(effect->ValidateTechnique("Today"), D3D_OK);
    D3DXHANDLE next = nullptr;
    // Starting from null gives the first valid technique, and later calls step in declaration
    // order, skipping invalid ones. After the last one the call gives E_FAIL and a null handle.
    EXPECT_EQ(effect->FindNextValidTechnique(nullptr, &next), D3D_OK);
    EXPECT_EQ(next, effect->GetTechniqueByName("Today"));
    EXPECT_EQ(effect->FindNextValidTechnique(next, &next), D3D_OK);
    EXPECT_EQ(next, effect->GetTechniqueByName("Fixed"));
    EXPECT_EQ(effect->FindNextValidTechnique(next, &next), E_FAIL);
    EXPECT_EQ(next, nullptr);
}

TEST_F(D3DXEffectTest, BeginIsRefusedBetweenLossAndReset)
{
    ID3DXEffect* effect = compile(kLitEffect);
    ASSERT_NE(effect, nullptr) << lastErrors;
    UINT passes = 0;
    effect->OnLostDevice();
    effect->OnLostDevice(); // once per owner: a second call changes nothing
    // After OnLostDevice, Begin is refused until OnResetDevice.
    EXPECT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3DERR_INVALIDCALL);
    effect->OnResetDevice();
    EXPECT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
    // Between Begin and End the technique cannot be switched.
    EXPECT_EQ(effect->SetTechnique("Shadowcast"), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->End(), D3D_OK);
}

TEST_F(D3DXEffectTest, MacrosAndIncludesShapeTheSource)
{
    MapInclude include;
    // The include declares vTint and defines INSTANCES, which sizes mWorld when INSTANCING is set.
    include.files["Common.qfxh"] = "#define INSTANCES 8\nfloat4 vTint;\n";
    const std::string source = R"(#include "Common.qfxh"
#ifdef INSTANCING
float4x4 mWorld[INSTANCES];
#else
float4x4 mWorld;
#endif
#if QUALITY == 2 && defined(INSTANCING)
float fHigh;
#elif (QUALITY + 1) * 2 == 4
float fMedium;
#else
float fLow;
#endif
vertexshader vs {
    void main() {
#ifdef INSTANCING
        gl_Position = mWorld(0) * vTint;
#else
        gl_Position = mWorld * vTint;
#endif
    }
}
technique Opaque { pass P { vertexshader = vs; } }
)";
    // With INSTANCING and QUALITY 2, mWorld gets 8 elements and fHigh is declared. With QUALITY 1
    // alone, (1 + 1) * 2 == 4 selects fMedium and mWorld stays a single matrix. Each macro list
    // ends with a pair of nulls.
    const D3DXMACRO instancing[] = { { "INSTANCING", "true" }, { "QUALITY", "2" }, { nullptr, nullptr } };
    const D3DXMACRO medium[] = { { "QUALITY", "1" }, { nullptr, nullptr } };
    ID3DXEffect* a = compile(source, instancing, &include);
    ASSERT_NE(a, nullptr) << lastErrors;
    ID3DXEffect* b = compile(source, medium, &include);
    ASSERT_NE(b, nullptr) << lastErrors;
    D3DXPARAMETER_DESC desc {};
    a->GetParameterDesc("mWorld", &desc);
    EXPECT_EQ(desc.Elements, 8u);
    b->GetParameterDesc("mWorld", &desc);
    EXPECT_EQ(desc.Elements, 0u);
    EXPECT_NE(a->GetParameterByName(nullptr, "fHigh"), nullptr);
    EXPECT_NE(b->GetParameterByName(nullptr, "fMedium"), nullptr);
    EXPECT_NE(a->GetParameterByName(nullptr, "vTint"), nullptr);

    // The shader text carries the macros as #define lines and reads the array by index.
    D3DXPASS_DESC pass {};
    a->GetPassDesc(a->GetPass(a->GetTechniqueByName("Opaque"), 0), &pass);
    std::string text = reinterpret_cast<const char*>(pass.pVertexShaderFunction);
    // rfind from position 0 is a starts-with test, so the shader text must begin with the version
    // line.
    EXPECT_EQ(text.rfind("#version 330 core\n", 0), 0u);
    EXPECT_NE(text.find("#define INSTANCING true\n"), std::string::npos);
    // mWorld(i) becomes a matrix read from the vsC register array at 1 + 4 * (i), four registers
    // per element.
    EXPECT_NE(text.find("#define mWorld(i) mat4(vsC[1 + 4 * (i)]"), std::string::npos);
    // z * 2 - w maps the depth range: z = 0 becomes -w and z = w stays w.
    EXPECT_NE(text.find("gl_Position.z * 2.0 - gl_Position.w"), std::string::npos);
}

TEST_F(D3DXEffectTest, BadSourcesFailWithALineAndAReason)
{
    MapInclude include;
    include.files["broken.qfxh"] = "float4 y;\nfloat5 x;\n";
    // Eight includes of itself per level would run 8^16 times over.
    for (int i = 0; i < 8; ++i) {
        include.files["bomb.qfxh"] += "#include \"bomb.qfxh\"\n";
    }
    // 5000 nested ?: operators in one #if must be refused with a nesting error.
    std::string deepTernary = "#if ";
    for (int i = 0; i < 5000; ++i) {
        deepTernary += "1 ? ";
    }
    deepTernary += "1";
    for (int i = 0; i < 5000; ++i) {
        deepTernary += " : 0";
    }
    deepTernary += "\n#endif\n";
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        { "", "source(1): error: the effect text is empty" },
        { "float5 x;", "source(1): error: unknown type \"float5\"" },
        { "float4 x", "\";\" expected, found \"end of text\"" },
        { "float4 x;\nfloat x;", "source(2): error: \"x\" is declared twice" },
        { "float4 x = { 1, 2, 3, 4, 5 };", "too many values" },
        { "vertexshader vs { void main() { }", "has no closing brace" },
        { "technique T { pass P { vertexshader = nosuch; } }", "unknown vertex shader \"nosuch\"" },
        { "technique T { pass P { cullmode = sideways; } }", "\"sideways\" is not a value of cullmode" },
        { "technique T { pass P { wobble = 1; } }", "unknown render state \"wobble\"" },
        { "#include \"missing.qfxh\"\n", "cannot open include file \"missing.qfxh\"" },
        { "\n#include \"broken.qfxh\"\n", "broken.qfxh(2): error: unknown type \"float5\"" },
        { "#error stop here\n", "#error stop here" },
        { "#define F(x) x\n", "function-like macro \"F\" is not supported" },
        { "#if 1 / 0\n#endif\n", "division by zero" },
        { "#ifdef A\n", "#if without #endif" },
        { "#endif\n", "#endif without a matching #if" },
        { "#frobnicate\n", "unknown directive #frobnicate" },
        { "vertexshader vs { void start() { } }\ntechnique T { pass P { vertexshader = vs; } }",
            "has no main function" },
        { "texture t; sampler2D s { texture = t; }\nvertexshader vs { void main() { s; } }\n"
          "technique T { pass P { vertexshader = vs; } }",
            "vertex shader \"vs\" cannot sample \"s\"" },
        { "texture t;\npixelshader ps { void main() { t; } }\ntechnique T { pass P { pixelshader = ps; } }",
            "read it through a sampler" },
        { "float4 many[300];\nvertexshader vs { void main() { many(0); } }\n"
          "technique T { pass P { vertexshader = vs; } }",
            "needs more than 256 constant registers" },
        { "float x = 1e999;", "\"1e999\" is not a number" },
        { "float x = 1.5e;", "\"1.5e\" is not a number" },
        { "float4 vsC;", "\"vsC\" is a reserved name" },
        { "sampler2D s { texture = nothing; }", "\"nothing\" is not a texture parameter" },
        { "technique T { pass P { vertexshader = ps_3_0 vs; } }", "does not fit a vertex shader" },
        { "#define A B B B B B B B B\n#define B C C C C C C C C\n#define C D D D D D D D D\n"
          "#define D E E E E E E E E\n#define E F F F F F F F F\n#define F G G G G G G G G\n"
          "#define G H H H H H H H H\nA\n",
            "source(8): error: macros expand this line beyond" },
        { "#if ((((1\n#endif\n", "\")\" expected in #if" },
        { deepTernary.c_str(), "#if expression nested too deeply" },
        { "#include \"bomb.qfxh\"\n", "more than 256 includes" },
    };
    for (const Case& c : cases) {
        // Every case shares the include map, so the include cases can find broken.qfxh and
        // bomb.qfxh.
        EXPECT_EQ(compile(c.source, nullptr, &include), nullptr) << c.source;
        EXPECT_NE(lastErrors.find(c.error), std::string::npos) << c.source << "\n-> " << lastErrors;
    }
    // Bad macro definitions are refused too.
    const D3DXMACRO badMacro[] = { { "TWO WORDS", "1" }, { nullptr, nullptr } };
    // A macro name containing a space is refused with its own error.
    EXPECT_EQ(compile("float4 x;", badMacro), nullptr);
    EXPECT_NE(lastErrors.find("not a valid definition"), std::string::npos);
}

TEST_F(D3DXEffectTest, ParameterSettersConvertAndCheckTypes)
{
    ID3DXEffect* effect = compile("int iCount = 3; bool bOn; float4 v; float4x4 m; texture t;");
    ASSERT_NE(effect, nullptr) << lastErrors;
    INT count = 0;
    EXPECT_EQ(effect->GetInt("iCount", &count), D3D_OK);
    EXPECT_EQ(count, 3);
    // 5.7 set on an int parameter reads back as 5, truncated toward zero.
    EXPECT_EQ(effect->SetFloat("iCount", 5.7f), D3D_OK);
    effect->GetInt("iCount", &count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(effect->SetBool("bOn", TRUE), D3D_OK);
    BOOL on = FALSE;
    effect->GetBool("bOn", &on);
    EXPECT_TRUE(on);
    float big[64] = {};
    // A float4 holds 16 bytes: a size of 16 is accepted, 20 is refused, and D3DX_DEFAULT takes the
    // parameter's own size.
    EXPECT_EQ(effect->SetValue("v", big, 16), D3D_OK);
    EXPECT_EQ(effect->SetValue("v", big, 20), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetValue("v", big, D3DX_DEFAULT), D3D_OK);
    // Setters check the parameter's type: a matrix or texture set on a float4, or a float set on a
    // texture, is refused, and so is an unknown name.
    EXPECT_EQ(effect->SetMatrix("v", nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTexture("v", nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat("t", 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat("nosuch", 1.0f), D3DERR_INVALIDCALL);
    // A handle of another kind resolves to nothing.
    EXPECT_EQ(effect->SetFloat(reinterpret_cast<D3DXHANDLE>(uintptr_t { 0x2001 }), 1.0f), D3DERR_INVALIDCALL);
    // The source declares no technique, so index 0 yields nothing and Begin has nothing to run.
    EXPECT_EQ(effect->GetTechnique(0), nullptr);
    UINT passes = 0;
    EXPECT_EQ(effect->Begin(&passes, 0), D3DERR_INVALIDCALL); // no technique
}

TEST_F(D3DXEffectTest, TruncatedAndScrambledSourcesFailCleanly)
{
    // Reads a real effect and its common include from the data directory; the effect source is
    // taken from its first #include onward.
    std::string game = testing_support::readFileBytes(KELMO_DATA_DIR "/Shader/model.qfx");
    ASSERT_FALSE(game.empty());
    std::string source = game.substr(game.find("#include")); // the effect source after the header
    MapInclude include;
    include.files["common.qfxh"] = testing_support::readFileBytes(KELMO_DATA_DIR "/Shader/common.qfxh");
    const D3DXMACRO macros[] = { { "INSTANCING", "true" }, { "USE_VC", "true" }, { nullptr, nullptr } };
    // The intact source must compile first, so later failures can only come from the cuts and
    // flips.
    ASSERT_NE(compile(source, macros, &include), nullptr) << lastErrors;
    // Every fifth prefix, including the empty one, must either compile or leave an error message,
    // and the length is printed to reproduce a failure.
    for (size_t length = 0; length < source.size(); length += 5) {
        ID3DXEffect* effect = compile(source.substr(0, length), macros, &include);
        EXPECT_TRUE(effect != nullptr || !lastErrors.empty()) << length;
    }
    uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        std::string scrambled = source;
        for (int flips = 0; flips < 4; ++flips) {
            // A fixed linear congruential step seeded with 12345, so every run flips the same
            // bytes. Bits from 8 upward pick the position, and the top 8 bits give the new
            // character.
            seed = seed * 1103515245u + 12345u;
            size_t at = (seed >> 8) % scrambled.size();
            scrambled[at] = static_cast<char>(seed >> 24);
        }
        ID3DXEffect* effect = compile(scrambled, macros, &include);
        // Each of the 300 rounds flips four bytes, and the round number identifies a failing
        // scramble.
        EXPECT_TRUE(effect != nullptr || !lastErrors.empty()) << round;
    }
}
