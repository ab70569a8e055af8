// Engine parameters, materials and material references: the parameter
// table, bindings per technique, and what the setters send.
#include "render/effects/EffectMaterial.h"

#include "foundation/vfs/VFSManager.h"
#include "render/drawqueue/DrawQueue.h"
#include "render/effects/EffectCollection.h"
#include "render/texture/CTexture.h"

#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testing_support::writeFileBytes;

namespace {

// mWorld is a four-element array with an int mWorldSize under INSTANCING, and a single matrix
// otherwise. Opaque carries the annotation instanced = true. Shadowcast's pixel shader reads no
// parameters.
const char* const kSource = R"(FxHeader
{
    Params { mWorld tAlbedo vMatProp tShadowMap vLightDir mViewProj }
    Techs { QUALITY low, high { NUM_LIGHTS 0, 1 { compile lit ( QUALITY ); } } }
}
#ifdef INSTANCING
float4x4 mWorld[4];
int mWorldSize;
#else
float4x4 mWorld;
#endif
shared float4x4 mViewProj;
float4 vLightDir;
float4 vMatProp;
texture tAlbedo;
texture tShadowMap;
sampler2D sAlbedo { texture = tAlbedo; }
sampler2D sShadow { texture = tShadowMap; }
vertexshader vs {
    layout(location = POSITION) in vec3 p;
    void main() {
#ifdef INSTANCING
        gl_Position = mViewProj * (mWorld(0) * vec4(p, float(mWorldSize)));
#else
        gl_Position = mViewProj * (mWorld * vec4(p, 1.0));
#endif
    }
}
pixelshader ps { out vec4 o; void main() { o = texture(sAlbedo, vec2(0.5)) * texture(sShadow, vec2(0.5)) * vMatProp * vLightDir; } }
pixelshader psShadow { out vec4 o; void main() { o = vec4(1.0); } }
technique Opaque < bool instanced = true; > { pass P0 { vertexshader = vs; pixelshader = ps; } }
technique Shadowcast { pass P0 { vertexshader = vs; pixelshader = psShadow; } }
)";

// Stands in for a pass's constant table to see what the object setters send.
class RecordingTable final : public ID3DXConstantTable {
public:
    // One recorded setter call: the constant handle, the values as floats, and whether it came
    // through SetInt.
    struct Call {
        D3DXHANDLE constant;
        std::vector<float> values;
        bool isInt;
    };
    // Only SetInt and SetFloatArray record and succeed; the other setters return E_FAIL. This
    // shows which two paths the object setters take.
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Reference counts are only tracked, never used to delete, because the table lives on the
    // test's stack.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    void* GetBufferPointer() override { return nullptr; }
    DWORD GetBufferSize() override { return 0; }
    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC*) override { return E_FAIL; }
    HRESULT GetConstantDesc(D3DXHANDLE, D3DXCONSTANT_DESC*, UINT*) override { return E_FAIL; }
    D3DXHANDLE GetConstant(D3DXHANDLE, UINT) override { return nullptr; }
    D3DXHANDLE GetConstantByName(D3DXHANDLE, LPCSTR) override { return nullptr; }
    HRESULT SetValue(IDirect3DDevice9*, D3DXHANDLE, LPCVOID, UINT) override { return E_FAIL; }
    HRESULT SetBool(IDirect3DDevice9*, D3DXHANDLE, BOOL) override { return E_FAIL; }
    HRESULT SetInt(IDirect3DDevice9*, D3DXHANDLE constant, INT value) override
    {
        calls.push_back({ constant, { static_cast<float>(value) }, true });
        return S_OK;
    }
    HRESULT SetFloat(IDirect3DDevice9*, D3DXHANDLE, FLOAT) override { return E_FAIL; }
    HRESULT SetFloatArray(IDirect3DDevice9*, D3DXHANDLE constant, const FLOAT* values, UINT count) override
    {
        calls.push_back({ constant, std::vector<float>(values, values + count), false });
        return S_OK;
    }
    HRESULT SetVector(IDirect3DDevice9*, D3DXHANDLE, const D3DXVECTOR4*) override { return E_FAIL; }
    HRESULT SetMatrix(IDirect3DDevice9*, D3DXHANDLE, const D3DXMATRIX*) override { return E_FAIL; }
    ULONG refs = 1;
    std::vector<Call> calls;
};

class EffectMaterialTest : public ::testing::Test {
protected:
    // "lit" is written and loaded before each test, and every test can use the loaded collection.
    void SetUp() override
    {
        cwd = std::make_unique<testing_support::ScopedCurrentDirectory>(dir.path());
        writeFileBytes(dir.path() / "Shader" / "lit.qfx", kSource);
        ASSERT_TRUE(vfs.mount("Shader", "filesystem"));
        collection = findOrLoadEffectCollection("lit");
        ASSERT_NE(collection, nullptr);
    }
    // Resolves and compiles the variant with the given code and returns its instance. A failure is
    // recorded without stopping the test.
    EffectInstance* compiled(EffectCollection* c, int32_t code)
    {
        int32_t reference = ~code;
        EXPECT_TRUE(c->getInstance(reference, true));
        return c->instanceAt(reference);
    }

    testing_support::TempDir dir;
    std::unique_ptr<testing_support::ScopedCurrentDirectory> cwd;
    VFS::VFSManager vfs;
    testing_support::NullRenderDevice null;
    testing_support::RenderResourcesScope resources { null.direct3D, null.device, null.window };
    EffectCollection* collection = nullptr;
};

} // namespace

TEST(EffectParams, TableNamesScopesAndTypes)
{
    struct Case {
        const char* name;
        int32_t id;
        int32_t scope;
        int32_t type;
    };
    const Case cases[] = { { "mWorld", 0, EffectScopeObject, EffectParamMatrix },
        { "fTime", 12, EffectScopeGlobal, EffectParamFloat },
        { "tAlbedo", 13, EffectScopeMaterial, EffectParamTexture },
        { "tShadowMap", 19, EffectScopeGlobal, EffectParamTexture },
        { "vInstData", 27, EffectScopeObject, EffectParamVector },
        { "fSaturation", 51, EffectScopeObject, EffectParamFloat },
        { "vLandTexScale", 55, EffectScopeGlobal, EffectParamVector } };
    for (const Case& c : cases) {
        EXPECT_EQ(findEffectParam(c.name), c.id) << c.name;
        EXPECT_EQ(effectParamInfo(c.id)->scope, c.scope) << c.name;
        EXPECT_EQ(effectParamInfo(c.id)->type, c.type) << c.name;
    }
    // Lookup is case-sensitive. A wrong-case, unknown or null name returns kEffectParamCount.
    EXPECT_EQ(findEffectParam("mworld"), kEffectParamCount);
    EXPECT_EQ(findEffectParam("nothing"), kEffectParamCount);
    EXPECT_EQ(findEffectParam(nullptr), kEffectParamCount);
    // A matrix takes 16 floats, and a texture takes none.
    EXPECT_EQ(effectParamFloats(EffectParamMatrix), 16);
    EXPECT_EQ(effectParamFloats(EffectParamTexture), 0);
    EXPECT_EQ(effectParamInfo(56), nullptr);
}

TEST_F(EffectMaterialTest, BindingsFollowWhatEachTechniqueUses)
{
    EffectInstance* instance = compiled(collection, 0);
    ASSERT_TRUE(instance->hasTechnique(TechniqueOpaque) && instance->hasTechnique(TechniqueShadowcast));
    // Lists the parameter names bound for one technique slot and scope. It maps each record's
    // usedIndex through the instance's usedParams list for that scope.
    auto namesOf = [&](int32_t slot, int32_t scope) {
        std::vector<std::string> names;
        for (const EffectBindingRecord& r :
            instance->blocks[static_cast<size_t>(instance->localTechnique[slot])].scopes[scope]) {
            names.push_back(effectParamInfo(instance->usedParams[scope][r.usedIndex])->name);
        }
        return names;
    };
    // Only parameters the technique's shaders read are bound. Opaque's pixel shader samples
    // tAlbedo and reads vMatProp; Shadowcast's psShadow reads nothing, so it binds no material
    // parameters.
    EXPECT_EQ(
        namesOf(TechniqueOpaque, EffectScopeMaterial), (std::vector<std::string> { "tAlbedo", "vMatProp" }));
    EXPECT_EQ(namesOf(TechniqueOpaque, EffectScopeGlobal),
        (std::vector<std::string> { "mViewProj", "vLightDir", "tShadowMap" }));
    EXPECT_EQ(namesOf(TechniqueShadowcast, EffectScopeMaterial), std::vector<std::string> {});
    EXPECT_EQ(namesOf(TechniqueShadowcast, EffectScopeGlobal), (std::vector<std::string> { "mViewProj" }));
    EXPECT_EQ(namesOf(TechniqueShadowcast, EffectScopeObject), (std::vector<std::string> { "mWorld" }));
    // The object parameter knows its register in the pass's vertex constant table.
    const EffectBindingRecord& world
        = instance->blocks[static_cast<size_t>(instance->localTechnique[TechniqueOpaque])]
              .scopes[EffectScopeObject][0];
    // mWorld is read only by the vertex shader, so the pass has a vertex constant at register 0
    // and no pixel constant. The element count is 0 because mWorld is not an array here.
    EXPECT_NE(world.passes[0].vertexConstant, nullptr);
    EXPECT_EQ(world.passes[0].vertexRegister, 0);
    EXPECT_EQ(world.passes[0].pixelConstant, nullptr);
    EXPECT_EQ(world.elementCount, 0);
    EXPECT_FALSE(instance->isInstancedTechnique(TechniqueShadowcast));
    // Opaque counts as instanced because of its annotation, and Shadowcast has none.
    EXPECT_TRUE(instance->isInstancedTechnique(TechniqueOpaque));
}

TEST_F(EffectMaterialTest, MaterialValuesReachTheEffectThroughTheirSlots)
{
    EffectInstance* instance = compiled(collection, 0);
    CTexture albedo("albedo", 4, 4, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    // Loading with no data still creates the device texture, as the next assertion checks.
    albedo.load(nullptr, 0);
    ASSERT_NE(albedo.getTexture(), nullptr);
    EffectMaterial material;
    material.init("stone", collection);
    material.setAlbedo(&albedo);
    material.setNormalmap(&albedo); // no slot: ignored
    material.setMatProp(0.25f, 0.5f, 0.75f, 1.0f);
    // lit.qfx gives Normalmap no slot, so the setter stored nothing for it.
    EXPECT_EQ(material.value(ParamNormalmap), nullptr);
    ASSERT_NE(material.value(ParamAlbedo), nullptr);

    ID3DXEffect* effect = instance->effect(TechniqueOpaque);
    instance->setMaterialParams(TechniqueOpaque, &material);
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(effect->GetTexture("tAlbedo", &bound), D3D_OK);
    EXPECT_EQ(bound, albedo.getTexture());
    // GetTexture adds a reference to the texture it returns, so it is released here.
    bound->Release();
    D3DXVECTOR4 prop {};
    effect->GetVector("vMatProp", &prop);
    EXPECT_FLOAT_EQ(prop.z, 0.75f);

    // A global texture record without a texture unbinds the effect's one.
    effect->SetTexture("tShadowMap", albedo.getTexture());
    // Id 19 is tShadowMap, as the parameter table test shows.
    ASSERT_NE(globalEffectParam(19), nullptr);
    globalEffectParam(19)->setTexture(nullptr);
    const float light[4] = { 0.0f, -1.0f, 0.5f, 0.0f };
    globalEffectParam(ParamLightDir)->setFloats(light, 4);
    instance->setGlobalParams(TechniqueOpaque);
    effect->GetTexture("tShadowMap", &bound);
    EXPECT_EQ(bound, nullptr);
    effect->GetVector("vLightDir", &prop);
    EXPECT_FLOAT_EQ(prop.z, 0.5f);

    // Array mode sends the caller's floats.
    const float matrices[32] = { 1.0f, 2.0f, 3.0f };
    // In array mode with count 1, the first 16 caller floats form the matrix, so m[0][2] is the
    // third float, 3.
    globalEffectParam(ParamViewProj)->setArray(matrices, 1);
    instance->setGlobalParams(TechniqueOpaque);
    D3DXMATRIX viewProj {};
    effect->GetMatrix("mViewProj", &viewProj);
    EXPECT_FLOAT_EQ(viewProj.m[0][2], 3.0f);
    globalEffectParam(ParamViewProj)->clear();
}

TEST_F(EffectMaterialTest, ReferencesTurnOptionsIntoVariantsAndSortKeys)
{
    EffectMaterial material;
    material.init("m", collection);
    // setOption returns 0 when the collection varies the option, even if the value is unchanged.
    // It returns 1 for an option the collection does not vary, and -1 for an unknown id.
    EXPECT_EQ(material.setOption(18, 2), 0); // QUALITY high
    EXPECT_EQ(material.setOption(22, 1), 1); // VERTEX_PACKED: not varied here, ignored
    EXPECT_EQ(material.setOption(18, 2), 0);
    EXPECT_EQ(material.setOption(99, 1), -1);

    EffectMaterialRef ref;
    ref.init(&material);
    // The code is quality * 2 + lights, so high with 0 lights is 1 * 2 + 0 = 2. There is no
    // instance yet, so the reference stays ~2.
    EXPECT_EQ(ref.instance, ~2); // high, 0 lights: code 2, no instance yet
    // The collection index fills the top byte, and the low byte of the reference goes into bits 16
    // to 23. ~2 is -3, which masks to 0xFD.
    EXPECT_EQ(ref.sortKey,
        (static_cast<uint32_t>(collection->index) << 24) | ((static_cast<uint32_t>(~2) & 0xFF) << 16));

    // Compiling code 3 first makes it instance 0. Setting NUM_LIGHTS to 1 turns code 2 into 1 * 2
    // + 1 = 3, so the reference becomes 0 and so does its sort-key byte.
    compiled(collection, 3);
    ASSERT_TRUE(ref.setOptionValue(1, collection, 1)); // NUM_LIGHTS 1: code 3, instance 0
    EXPECT_EQ(ref.instance, 0);
    EXPECT_EQ(ref.sortKey & 0x00FF0000u, 0u);
    ref.setOptionValue(7, collection, 1); // not a value of the entry: nothing changes
    EXPECT_EQ(ref.instance, 0);
    // QUALITY low gives 0 * 2 + 1 = 1, which has no instance, so the reference becomes ~1.
    ref.setOptionValue(0, collection, 0); // QUALITY low: code 1
    EXPECT_EQ(ref.instance, ~1);

    // Object values go to the collection's object slots.
    const float world[16] = {};
    ref.setObjectValue(ParamWorld, world, 1);
    // The slot stores the caller's pointer itself rather than a copy.
    EXPECT_EQ(ref.objectValues[0].values, world);
    ref.setObjectValue(ParamInstData, world, 1); // no slot for it
    EXPECT_EQ(ref.objectValues[1].values, nullptr);
}

TEST_F(EffectMaterialTest, ObjectValuesGoStraightToThePassConstants)
{
    EffectCollection* twin = findOrLoadEffectCollection("lit+INSTANCING");
    ASSERT_NE(twin, nullptr);
    EffectInstance* single = compiled(collection, 0);
    EffectInstance* instanced = compiled(twin, 0);
    EffectMaterial material;
    material.init("m", collection);
    float worlds[3][16] = {};
    EffectMaterialRef refs[3];
    // Each entry pairs no draw item with one reference, so the array setter can read all three
    // references.
    DrawQueueEntry entries[3];
    for (int i = 0; i < 3; ++i) {
        worlds[i][0] = static_cast<float>(i + 1);
        refs[i].init(&material);
        refs[i].setObjectValue(ParamWorld, worlds[i], 1);
        entries[i] = { nullptr, &refs[i] };
    }
    // A single-matrix mWorld is one element of 16 floats.
    EXPECT_EQ(single->objectElementCount(TechniqueOpaque, refs[0]), 1);
    EXPECT_EQ(single->objectFloatCount(TechniqueOpaque, refs[0]), 16);

    RecordingTable table;
    for (EffectInstance* instance : { single, instanced }) {
        EffectTableEntry* entry = effectTableEntry(instance->effectTableIndex);
        // The Opaque pass 0 constant table is swapped for the recorder and put back once the
        // technique ends.
        ID3DXConstantTable* real = entry->constants[TechniqueOpaque][0][0];
        entry->constants[TechniqueOpaque][0][0] = &table;
        ASSERT_TRUE(instance->beginTechnique(TechniqueOpaque));
        instance->beginPass(0);
        // Calls made while beginning the technique and pass are dropped, so only the setter's
        // calls are counted.
        table.calls.clear();
        if (instance == single) {
            instance->setObjectParams(TechniqueOpaque, refs[1]);
            ASSERT_EQ(table.calls.size(), 1u);
            EXPECT_EQ(table.calls[0].values.size(), 16u);
            EXPECT_FLOAT_EQ(table.calls[0].values[0], 2.0f);
        } else {
            // Three objects of one matrix: 48 floats at once, then the "Size" constant 1.
            instance->setObjectParamsArray(TechniqueOpaque, entries, 3);
            ASSERT_EQ(table.calls.size(), 2u);
            ASSERT_EQ(table.calls[0].values.size(), 48u);
            EXPECT_FLOAT_EQ(table.calls[0].values[0], 1.0f);
            EXPECT_FLOAT_EQ(table.calls[0].values[16], 2.0f);
            EXPECT_FLOAT_EQ(table.calls[0].values[32], 3.0f);
            EXPECT_TRUE(table.calls[1].isInt);
            EXPECT_FLOAT_EQ(table.calls[1].values[0], 1.0f);
        }
        instance->endTechnique();
        entry->constants[TechniqueOpaque][0][0] = real;
    }
    // Outside a pass nothing is written.
    table.calls.clear();
    // After endTechnique no pass is active, so the setter writes nothing.
    single->setObjectParams(TechniqueOpaque, refs[0]);
    EXPECT_TRUE(table.calls.empty());
    // The effect has no Transparent technique, so there are no elements to count.
    EXPECT_EQ(single->objectElementCount(TechniqueTransparent, refs[0]), 0);
}
