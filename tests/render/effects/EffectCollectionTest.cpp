// Effect collections on the null back end: headers, variants, lazy
// compilation and sharing, macros, bad files, reloading and device loss.
#include "render/effects/EffectCollection.h"

#include "foundation/log/Log.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/vfs/VFSManager.h"
#include "render/effects/EffectMaterial.h"

#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testing_support::writeFileBytes;

namespace {

// A small effect whose parameters show which macros a variant got.
const char* const kProbeSource = R"(
float4x4 mWorld;
shared float4x4 mViewProj;
#ifdef QUALITY
float fQuality;
#endif
#ifdef USE_NORMALMAP
float fNormalmap;
#endif
#ifdef NUM_LIGHTS
float fLights;
#endif
#ifdef INSTANCING
float fInstancing;
#endif
#ifdef USE_DEPTH_TEXTURE
float fDepth;
#endif
vertexshader vs { layout(location = POSITION) in vec3 p; void main() { gl_Position = mViewProj * (mWorld * vec4(p, 1.0)); } }
pixelshader ps { out vec4 o; void main() { o = vec4(1.0); } }
technique Opaque { pass P0 { vertexshader = vs; pixelshader = ps; } }
technique Shadowcast { pass P0 { vertexshader = vs; pixelshader = null; } }
)";

// Builds the FxHeader block that opens every collection file, with the given Params and Techs
// bodies. Tests append effect source after it, so the header and the effect text share one file.
// For example, header("mWorld", "compile x ( );") gives "FxHeader { Params { mWorld } Techs {
// compile x ( ); } }" and a newline.
std::string header(const std::string& params, const std::string& techs)
{
    return "FxHeader { Params { " + params + " } Techs { " + techs + " } }\n";
}

// Each test runs in its own temporary directory, made current, with a "Shader" folder mounted as a
// filesystem archive over a null render device. Global effect options are cleared both before and
// after each test, so options one test sets cannot reach the next.
class EffectCollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Relative paths such as "Shader" and the loose files at the root resolve under the
        // temporary directory for as long as this object lives.
        cwd = std::make_unique<testing_support::ScopedCurrentDirectory>(dir.path());
        // An empty file is written first so that the Shader directory exists before it is mounted,
        // and the mount is asserted to succeed.
        writeFileBytes(dir.path() / "Shader" / "keep.txt", "");
        ASSERT_TRUE(vfs.mount("Shader", "filesystem"));
        clearGlobalEffectOptions();
    }
    void TearDown() override { clearGlobalEffectOptions(); }

    // Writes a file and registers it with the virtual file system.
    void write(const std::string& name, const std::string& text)
    {
        writeFileBytes(dir.path() / "Shader" / name, text);
        // The archive is rescanned after each write so that lookups through the virtual file
        // system see the new or changed file.
        vfs.rescanArchive("Shader");
    }
    // Looks up a named parameter in the Opaque effect of the instance at the given index, and
    // gives false when that instance has no Opaque effect. The probe source declares parameters
    // such as fQuality only under their macro, so this shows which macros a variant was compiled
    // with.
    bool hasParameter(EffectCollection* collection, int32_t instance, const char* name)
    {
        ID3DXEffect* effect = collection->instanceAt(instance)->effect(TechniqueOpaque);
        return effect != nullptr && effect->GetParameterByName(nullptr, name) != nullptr;
    }

    // Members are destroyed in reverse order. The resources scope and null device go first, then
    // the file system, then the previous working directory is restored, and the temporary
    // directory is removed last.
    testing_support::TempDir dir;
    std::unique_ptr<testing_support::ScopedCurrentDirectory> cwd;
    VFS::VFSManager vfs;
    testing_support::NullRenderDevice null;
    testing_support::RenderResourcesScope resources { null.direct3D, null.device, null.window };
};

} // namespace

TEST_F(EffectCollectionTest, HeaderGivesSlotsAndTheVariantSpace)
{
    // The Params list names tAlbedo twice and adds the unknown name "nonsense". The unknown name
    // is only logged, and the load still succeeds.
    write("rock.qfx",
        header("mWorld tAlbedo vMatProp mViewProj tAlbedo nonsense",
            "QUALITY low, medium, high { NUM_LIGHTS 0, 1 { compile rock ( QUALITY, NUM_LIGHTS ); } }")
            + kProbeSource);
    QCC::LogCapture log;
    EffectCollection* rock = findOrLoadEffectCollection("rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_TRUE(log.contains("unknown parameter \"nonsense\""));
    // The first collection loaded in a test gets index 0.
    EXPECT_EQ(rock->index, 0);
    // The variant count is the product of the level counts of the nested options: QUALITY has 3
    // levels and NUM_LIGHTS has 2, so there are 3 * 2 = 6 variants.
    EXPECT_EQ(rock->variantCount, 6);
    // Slots are numbered per scope in the order the parameters are listed. mWorld is the first
    // object slot and mViewProj the first global slot. In the material scope, tAlbedo takes 0,
    // vMatProp takes 1 and the repeated tAlbedo takes 2.
    EXPECT_EQ(rock->slotMap[EffectScopeObject][ParamWorld], 0);
    EXPECT_EQ(rock->slotMap[EffectScopeGlobal][ParamViewProj], 0);
    EXPECT_EQ(rock->slotMap[EffectScopeMaterial][ParamMatProp], 1);
    EXPECT_EQ(rock->slotMap[EffectScopeMaterial][ParamAlbedo], 2); // listed twice: the second slot
    EXPECT_EQ(rock->slotCount[EffectScopeMaterial], 3);
    // A parameter the header does not list maps to -1.
    EXPECT_EQ(rock->slotMap[EffectScopeMaterial][ParamNormalmap], -1);
    // There is one option entry for each option nested in Techs, here QUALITY and NUM_LIGHTS.
    EXPECT_EQ(rock->optionEntryCount, 2);

    // high (digit 2) and 1 (digit 1): 2 * 2 + 1.
    const int32_t digits[] = { 2, 1 };
    // Codes are mixed-radix with the outer option most significant: the QUALITY digit times the
    // NUM_LIGHTS level count, plus the NUM_LIGHTS digit.
    EXPECT_EQ(rock->variantCode(digits), 5);
    int32_t back[kEffectOptionCount] = {};
    // digitsFromCode reverses the encoding: 5 divided by 2 is 2 with remainder 1, which gives the
    // digits {2, 1}.
    rock->digitsFromCode(5, back);
    EXPECT_EQ(back[0], 2);
    EXPECT_EQ(back[1], 1);
    // Loading a name that is already loaded returns the existing collection and adds none.
    EXPECT_EQ(findOrLoadEffectCollection("rock"), rock);
    EXPECT_EQ(effectCollectionCount(), 1);
}

// Collections and the files they include are looked up as every loader
// looks: the virtual file system first, then the disk.
TEST_F(EffectCollectionTest, CollectionsAndIncludesOutsideTheFileSystemComeFromDisk)
{
    // The same name exists both in the mounted archive and at the disk root, and Open must return
    // the archive copy.
    writeFileBytes(dir.path() / "Shader" / "shared.qfxh", "from the file system");
    writeFileBytes(dir.path() / "shared.qfxh", "from the disk");
    // This file exists only on disk, outside the archive, so Open falls back to reading it from
    // the disk.
    writeFileBytes(dir.path() / "loose.qfxh", "loose");
    vfs.rescanArchive("Shader");
    EffectInclude include;
    LPCVOID data = nullptr;
    UINT bytes = 0;
    ASSERT_EQ(include.Open(D3DXINC_LOCAL, "shared.qfxh", nullptr, &data, &bytes), S_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(data), bytes), "from the file system");
    ASSERT_EQ(include.Open(D3DXINC_LOCAL, "loose.qfxh", nullptr, &data, &bytes), S_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(data), bytes), "loose");
    // A name found in neither place makes Open fail with E_FAIL and leaves no buffer.
    EXPECT_EQ(include.Open(D3DXINC_LOCAL, "missing.qfxh", nullptr, &data, &bytes), E_FAIL);
    // Close frees the buffer that the last successful Open returned.
    include.Close(data);

    // The collection file is written at the root without any rescan, so it can only be found on
    // disk.
    writeFileBytes(dir.path() / "stone.qfx", header("mWorld mViewProj", "compile stone ( );") + kProbeSource);
    EXPECT_NE(findOrLoadEffectCollection("stone"), nullptr);
}

TEST_F(EffectCollectionTest, InstancesAreMadeLazilyAndCompiledOnRequest)
{
    write("debugish.qfx", header("mWorld mViewProj", "compile debugish ( );") + kProbeSource);
    EffectCollection* c = findOrLoadEffectCollection("debugish");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->variantCount, 1);

    // A negative reference is the bitwise complement of a variant code that has no instance yet.
    // Here ~0 stands for code 0, and getInstance replaces it with an instance index.
    int32_t reference = ~0;
    // With false as the second argument, the instance is created but not compiled, so it has no
    // techniques yet.
    ASSERT_TRUE(c->getInstance(reference, false));
    EXPECT_EQ(reference, 0);
    EffectInstance* instance = c->instanceAt(0);
    EXPECT_FALSE(instance->compiled);
    EXPECT_FALSE(instance->hasTechnique(TechniqueOpaque));
    // Every instance gets an entry in the effect table, and the entry points back to the instance
    // as its owner.
    ASSERT_NE(effectTableEntry(instance->effectTableIndex), nullptr);
    EXPECT_EQ(effectTableEntry(instance->effectTableIndex)->owner, instance);

    ASSERT_TRUE(c->compileInstance(0));
    EXPECT_TRUE(instance->compiled);
    // localTechnique maps engine technique slots to the effect's technique indices, which follow
    // file order. Opaque is 0 and Shadowcast is 1; Transparent is not in the source, so it is -1.
    EXPECT_EQ(instance->localTechnique[TechniqueOpaque], 0);
    EXPECT_EQ(instance->localTechnique[TechniqueTransparent], -1);
    EXPECT_EQ(instance->localTechnique[TechniqueShadowcast], 1);
    EXPECT_EQ(instance->passCount[TechniqueOpaque], 1);
    EXPECT_EQ(instance->name, "debugish");

    // Asking again for code 0 returns the existing instance 0 instead of making a second one.
    int32_t again = ~0;
    ASSERT_TRUE(c->getInstance(again, true));
    EXPECT_EQ(again, 0);
    EXPECT_EQ(c->instanceCount, 1);
    // ~1 stands for code 1, which lies outside the single variant, so the request fails.
    int32_t outside = ~1;
    EXPECT_FALSE(c->getInstance(outside, true));
}

TEST_F(EffectCollectionTest, EqualMacroListsShareOneCompiledEffect)
{
    // NUM_LIGHTS is varied but not passed to the source: its variants compile alike.
    write("share.qfx",
        header("mWorld mViewProj", "QUALITY low, high { NUM_LIGHTS 0, 1 { compile share ( QUALITY ); } }")
            + kProbeSource);
    EffectCollection* c = findOrLoadEffectCollection("share");
    ASSERT_NE(c, nullptr);
    // Codes are quality * 2 + lights, so low with 0 lights is 0, low with 1 light is 1, and high
    // with 0 lights is 2.
    int32_t a = ~0; // low, 0
    int32_t b = ~1; // low, 1
    int32_t d = ~2; // high, 0
    ASSERT_TRUE(c->getInstance(a, true));
    ASSERT_TRUE(c->getInstance(b, true));
    ASSERT_TRUE(c->getInstance(d, true));
    // There is one combination per distinct macro list. Codes 0 and 1 both define only QUALITY=low
    // and share one; code 2 gets its own.
    EXPECT_EQ(c->combinations.size(), 2u);
    ID3DXEffect* first = c->instanceAt(a)->effect(TechniqueOpaque);
    ID3DXEffect* second = c->instanceAt(b)->effect(TechniqueOpaque);
    ID3DXEffect* third = c->instanceAt(d)->effect(TechniqueOpaque);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, third);
    // One reference per slot of each entry holding it: 2 entries x 2 slots.
    first->AddRef();
    // AddRef followed by Release returns the current count without changing it. The two instances'
    // table entries each hold the effect in both the Opaque and the Shadowcast slot.
    EXPECT_EQ(first->Release(), 4u);
    EXPECT_TRUE(c->instanceAt(b)->hasTechnique(TechniqueShadowcast));
}

TEST_F(EffectCollectionTest, MacrosFollowValuesNotUsedDependenciesAndNameWords)
{
    // USE_NORMALMAP has no level: it is defined only where "high" needs it.
    write("probe.qfx",
        header("mWorld mViewProj",
            "QUALITY not_used, low, high(USE_NORMALMAP) { compile probe ( QUALITY, USE_NORMALMAP ); }")
            + kProbeSource);
    // The global option is set before the load, so its macro reaches the collections loaded
    // afterwards. This is why fDepth appears in every case below.
    setGlobalEffectOption(12, 1); // USE_DEPTH_TEXTURE
    setGlobalEffectOption(17, -1); // GLOBAL_ATTENUATION: not defined
    EffectCollection* c = findOrLoadEffectCollection("probe");
    // The "+INSTANCING" suffix loads the same file as a separate collection that also defines
    // INSTANCING.
    EffectCollection* twin = findOrLoadEffectCollection("probe+INSTANCING");
    ASSERT_TRUE(c != nullptr && twin != nullptr);
    EXPECT_NE(c, twin);
    struct Case {
        EffectCollection* collection;
        int32_t code;
        bool quality;
        bool normalmap;
        bool instancing;
    };
    // Code 0 (not_used) defines no QUALITY, code 1 (low) defines QUALITY, and code 2 (high) also
    // pulls in USE_NORMALMAP. fLights never appears because NUM_LIGHTS is never defined.
    const Case cases[] = { { c, 0, false, false, false }, { c, 1, true, false, false },
        { c, 2, true, true, false }, { twin, 2, true, true, true } };
    for (const Case& k : cases) {
        int32_t reference = ~k.code;
        ASSERT_TRUE(k.collection->getInstance(reference, true)) << k.code;
        EXPECT_EQ(hasParameter(k.collection, reference, "fQuality"), k.quality) << k.code;
        EXPECT_EQ(hasParameter(k.collection, reference, "fNormalmap"), k.normalmap) << k.code;
        EXPECT_EQ(hasParameter(k.collection, reference, "fInstancing"), k.instancing) << k.code;
        EXPECT_TRUE(hasParameter(k.collection, reference, "fDepth")) << k.code;
        EXPECT_FALSE(hasParameter(k.collection, reference, "fLights")) << k.code;
    }
}

TEST_F(EffectCollectionTest, BadFilesFailWithALogLineAndFreeTheSlot)
{
    const std::string probe = kProbeSource;
    struct Case {
        const char* name;
        std::string text;
        const char* logged;
    };
    // Seventeen options are nested, each with a single level, and closing adds the matching
    // braces. Only the depth is wrong, and it is over the limit of 16 named in the expected
    // message.
    std::string manyLevels;
    std::string closing;
    for (const char* option :
        { "LOD_NUM", "NUM_LIGHTS", "USE_INSTANCING", "TEXTURE_FILTER", "WITH_SHADOWMAP", "USE_NORMALMAP",
            "USE_SPECULAR", "USE_GLOSS", "USE_VC", "USE_PARALLAX", "NO_ALPHA", "USE_DEPTH_TEXTURE",
            "ANIMATION_TYPE", "PLANT_TYPE", "AS_PLANT", "TEXTURE_ANIMATION", "GLOBAL_ATTENUATION" }) {
        manyLevels += std::string(option) + " not_used { ";
        closing += "} ";
    }
    // Each case pairs a file name and its text with a log fragment its failure must produce. The
    // "statements" case has five compile statements, and the "slots" case lists seventeen
    // parameters.
    const Case cases[] = {
        { "nofile", "", "\"nofile.qfx\" not found" },
        { "braces", "FxHeader { Params { mWorld } Techs { compile braces ( ); }", "braces do not balance" },
        { "noheader", "Header { }" + probe, "\"FxHeader {\" expected" },
        { "option", header("mWorld", "SHININESS low { compile option ( ); }"),
            "unknown option \"SHININESS\"" },
        { "value", header("mWorld", "QUALITY ultra { compile value ( ); }"), "\"ultra\" is not a value" },
        { "twice", header("mWorld", "QUALITY low, low { compile twice ( ); }"), "listed twice" },
        { "dependency", header("mWorld", "QUALITY low(NUM_LIGHTS) { compile dependency ( ); }"),
            "\"NUM_LIGHTS\" is not a boolean option" },
        { "version", header("mWorld", "SHADER_VERSION 20 { compile version ( ); }"),
            "too large to be a level" },
        { "source", header("mWorld", "compile elsewhere ( );"), "\"elsewhere.qfx\" not found" },
        { "levels", header("mWorld", manyLevels + "compile levels ( ); " + closing),
            "more than 16 option levels" },
        { "statements",
            header("mWorld",
                "compile statements ( ); compile statements ( ); compile statements ( ); "
                "compile statements ( ); compile statements ( );"),
            "more than 4 compile statements" },
        { "slots",
            header(
                "tAlbedo tCubemap tNormalmap tDetail tLightmap tHeightmap vShakeParams vMatProp tDiffLayer0 "
                "tDiffLayer1 tDiffLayer2 tDiffLayer3 tReflection tGradient vDeepColor vShallowColor "
                "vReflectionColor",
                "compile slots ( );"),
            "too many parameters of one scope" },
        { "options", header("mWorld", "compile options ( QUALITY, WOBBLE );"), "unknown option \"WOBBLE\"" },
        { "truncated", "FxHeader { Params { mWorld } Techs { QUALITY low", "braces do not balance" },
    };
    for (const Case& k : cases) {
        // Empty text means no file is written, which is the not-found case.
        if (!k.text.empty()) {
            write(std::string(k.name) + ".qfx", k.text);
        }
        QCC::LogCapture log;
        EXPECT_EQ(findOrLoadEffectCollection(k.name), nullptr) << k.name;
        // When the expected text is missing, the first log record is printed to show what went
        // wrong instead.
        EXPECT_TRUE(log.contains(k.logged)) << k.name << ": " << (log.count() ? log.records()[0].text : "");
        // A failed load must leave no collection behind, so the count stays 0 across all cases.
        EXPECT_EQ(effectCollectionCount(), 0) << k.name;
    }
}

TEST_F(EffectCollectionTest, VariantsThatDoNotCompileAreLoggedOnceAndDrawNothing)
{
    // The syntax error sits under QUALITY, which both the low and high levels define, so variant 0
    // already fails to compile.
    write("broken.qfx",
        header("mWorld", "QUALITY low, high { compile broken ( QUALITY ); }")
            + "#ifdef QUALITY\nfloat4 x = { 1, 2 } oops;\n#endif\n");
    write("empty.qfx", header("mWorld", "compile empty ( );"));
    write("include.qfx", header("mWorld", "compile include ( );") + "#include \"nothere.qfxh\"\n");
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = { { "broken", "\";\" expected, found \"oops\"" },
        { "empty", "the effect text is empty" }, { "include", "cannot open include file \"nothere.qfxh\"" } };
    for (const Case& k : cases) {
        EffectCollection* c = findOrLoadEffectCollection(k.name);
        ASSERT_NE(c, nullptr) << k.name;
        QCC::LogCapture log;
        int32_t reference = ~0;
        EXPECT_FALSE(c->getInstance(reference, true)) << k.name;
        // On failure, getInstance leaves the caller's reference unchanged.
        EXPECT_EQ(reference, ~0) << k.name;
        // The error line is logged at ERROR level and names the file in quotes.
        EXPECT_TRUE(log.contains(std::string("\"") + k.name + ".qfx\"", "ERROR")) << k.name;
        EXPECT_TRUE(log.contains("variant 0")) << k.name;
        EXPECT_TRUE(log.contains(k.message)) << k.name;
        // Not compiled again: the instance is there, without techniques, and nothing more is logged.
        log.clear();
        // The second request succeeds with instance 0 but no techniques, because the compile
        // failure is remembered and not retried.
        EXPECT_TRUE(c->getInstance(reference, true));
        EXPECT_EQ(reference, 0);
        EXPECT_FALSE(c->instanceAt(0)->hasTechnique(TechniqueOpaque));
        EXPECT_EQ(log.count(), 0u);
    }
}

TEST_F(EffectCollectionTest, TablesRefuseWhatDoesNotFit)
{
    write("wide.qfx",
        header("mWorld mViewProj",
            "QUALITY low, medium, high { NUM_LIGHTS 0, 1, 2, 3 { LOD_NUM 0, 1, 2, 3 { compile wide ( ); } } "
            "}")
            + kProbeSource);
    EffectCollection* c = findOrLoadEffectCollection("wide");
    ASSERT_NE(c, nullptr);
    // Three QUALITY levels times four NUM_LIGHTS levels times four LOD_NUM levels gives 48
    // variants.
    EXPECT_EQ(c->variantCount, 48);
    // Codes 0 through kMaxEffectInstances - 1 fill the instance table. The later request for code
    // 40 then finds no room and fails with a log line.
    for (int32_t code = 0; code < kMaxEffectInstances; ++code) {
        int32_t reference = ~code;
        ASSERT_TRUE(c->getInstance(reference, false));
    }
    QCC::LogCapture log;
    int32_t reference = ~40;
    EXPECT_FALSE(c->getInstance(reference, false));
    EXPECT_TRUE(log.contains("no room for variant 40"));
    EXPECT_EQ(c->instanceCount, kMaxEffectInstances);

    // 32 collections at most.
    for (int32_t i = 1; i < kMaxEffectCollections; ++i) {
        // Each distinct suffix loads the same file as a new collection, so "wide" and these
        // together reach kMaxEffectCollections.
        std::string name = "wide+W" + std::to_string(i);
        ASSERT_NE(findOrLoadEffectCollection(name), nullptr) << name;
    }
    EXPECT_EQ(findOrLoadEffectCollection("wide+ONEMORE"), nullptr);
    EXPECT_TRUE(log.contains("no room for the collection \"wide+ONEMORE\""));
    EXPECT_EQ(effectCollectionCount(), kMaxEffectCollections);
}

TEST_F(EffectCollectionTest, ReloadKeepsInstanceNumbersAndReportsFailure)
{
    const std::string head
        = header("mWorld mViewProj", "QUALITY low, medium, high { compile again ( QUALITY ); }");
    write("again.qfx", head + kProbeSource);
    EffectCollection* c = findOrLoadEffectCollection("again");
    ASSERT_NE(c, nullptr);
    // Instances are created for codes 2, 0 and 1 in that order, becoming instances 0, 1 and 2.
    // Code 1 (instance 2) is left uncompiled.
    for (int32_t code : { 2, 0, 1 }) {
        int32_t reference = ~code;
        ASSERT_TRUE(c->getInstance(reference, code != 1));
    }
    EffectMaterial material;
    material.init("m", c);
    // Level 0 of QUALITY is code 0, which is instance 1, so the reference resolves to 1.
    material.setOption(18, 0); // QUALITY low
    EffectMaterialRef ref;
    ref.init(&material);
    EXPECT_EQ(ref.instance, 1);

    write("again.qfx", head + "float fAfterReload;\n" + kProbeSource);
    // The return value counts the collections that reloaded successfully, here 1.
    EXPECT_EQ(reloadEffectCollections(), 1);
    EXPECT_EQ(findOrLoadEffectCollection("again"), c);
    // Instance numbers and their codes survive the reload, and only instances that were compiled
    // before are compiled again.
    ASSERT_EQ(c->instanceCount, 3);
    EXPECT_EQ(c->descriptors[0].code, 2);
    EXPECT_EQ(c->descriptors[1].code, 0);
    EXPECT_EQ(c->descriptors[2].code, 1);
    EXPECT_TRUE(c->instanceAt(1)->compiled);
    EXPECT_FALSE(c->instanceAt(2)->compiled);
    // The reference kept from before the reload still reaches a recompiled effect, which now has
    // the parameter added to the file.
    EXPECT_TRUE(hasParameter(c, ref.instance, "fAfterReload"));

    // A broken file makes the reload report 0. The collection keeps its index but loses all
    // instances and can no longer serve any.
    write("again.qfx", "FxHeader { broken");
    QCC::LogCapture log;
    EXPECT_EQ(reloadEffectCollections(), 0);
    EXPECT_EQ(c->instanceCount, 0);
    EXPECT_EQ(c->index, 0);
    int32_t reference = ~0;
    EXPECT_FALSE(c->getInstance(reference, true));
}

TEST_F(EffectCollectionTest, ReleasingKeepsTheEffectTableDense)
{
    write("one.qfx",
        header("mWorld mViewProj", "QUALITY low, high { compile one ( QUALITY ); }") + kProbeSource);
    EffectCollection* one = findOrLoadEffectCollection("one");
    // The suffixed name is a separate collection built from the same file.
    EffectCollection* two = findOrLoadEffectCollection("one+TWO");
    ASSERT_TRUE(one != nullptr && two != nullptr);
    for (EffectCollection* c : { one, two }) {
        for (int32_t code : { 0, 1 }) {
            int32_t reference = ~code;
            ASSERT_TRUE(c->getInstance(reference, true));
        }
    }
    // Four instances give one table entry each.
    ASSERT_EQ(effectTableCount(), 4);
    // Releasing "one" removes its two entries. The remaining entries move down, and each owner's
    // effectTableIndex is updated to its new position.
    one->release();
    ASSERT_EQ(effectTableCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        EffectInstance* owner = effectTableEntry(i)->owner;
        EXPECT_EQ(owner->effectTableIndex, i);
        EXPECT_EQ(owner->collection, two);
        EXPECT_EQ(effectTableEntry(i)->effect[TechniqueOpaque], owner->effect(TechniqueOpaque));
    }
    releaseAllEffectCollections();
    EXPECT_EQ(effectTableCount(), 0);
    EXPECT_EQ(effectCollectionCount(), 0);
}

TEST_F(EffectCollectionTest, DeviceLossReachesEveryCompiledEffect)
{
    write("lossy.qfx", header("mWorld mViewProj", "compile lossy ( );") + kProbeSource);
    EffectCollection* c = findOrLoadEffectCollection("lossy");
    int32_t reference = ~0;
    ASSERT_TRUE(c != nullptr && c->getInstance(reference, true));
    EffectInstance* instance = c->instanceAt(0);
    // While the device is lost, beginning a technique logs a complaint from the effect.
    onLostDeviceEffects();
    {
        QCC::LogCapture log;
        instance->beginTechnique(TechniqueOpaque);
        EXPECT_TRUE(log.contains("Begin between OnLostDevice and OnResetDevice"));
    }
    onResetDeviceEffects();
    EXPECT_TRUE(instance->beginTechnique(TechniqueOpaque));
    instance->beginPass(0);
    EXPECT_EQ(instance->currentPass, 0);
    // Ending a technique resets the current slot to TechniqueNone and the current pass to -1.
    instance->endTechnique();
    EXPECT_EQ(instance->currentSlot, TechniqueNone);
    EXPECT_EQ(instance->currentPass, -1);
}

TEST_F(EffectCollectionTest, ReloadShadersIsAScriptFunction)
{
    write("scripted.qfx", header("mWorld mViewProj", "compile scripted ( );") + kProbeSource);
    ASSERT_NE(findOrLoadEffectCollection("scripted"), nullptr);
    ScriptMgr::ScriptManager manager;
    ASSERT_NE(manager.getState(), nullptr);
    ScriptMgr::ScriptFunctionSet functions;
    // Registers reloadShaders among the script functions so that scripts can call it.
    registerEffectScriptFunctions(functions);
    // doString returns 0 on success, and the global gets the reload count, which is 1 for the
    // single loaded collection.
    EXPECT_EQ(manager.doString("reloaded = reloadShaders()"), 0);
    EXPECT_EQ(manager.getGlobal("reloaded").getNumber(), 1.0);
}

// Mounts the game's shader directory and loads every .qfx file and its "+INSTANCING" twin. Every
// variant must compile with an Opaque technique, and nothing at all may be logged.
TEST(GameEffectCollections, EveryVariantOfTheGamesCollectionsCompiles)
{
    testing_support::NullRenderDevice null;
    testing_support::RenderResourcesScope resources { null.direct3D, null.device, null.window };
    VFS::VFSManager vfs;
    ASSERT_TRUE(vfs.mount(KELMO_DATA_DIR "/Shader", "filesystem"));
    std::vector<SharedPtr<VFS::File>> files;
    ASSERT_GT(vfs.findFilesByExtension(files, ".qfx"), 0u);
    QCC::LogCapture log;
    for (const SharedPtr<VFS::File>& file : files) {
        // Strips the four-character ".qfx" extension to get the collection name.
        std::string base = file->getName().substr(0, file->getName().size() - 4);
        for (const std::string& name : { base, base + "+INSTANCING" }) {
            EffectCollection* c = findOrLoadEffectCollection(name);
            ASSERT_NE(c, nullptr) << name;
            for (int32_t code = 0; code < c->variantCount; ++code) {
                int32_t reference = ~code;
                EXPECT_TRUE(c->getInstance(reference, true)) << name << " variant " << code;
                EXPECT_TRUE(c->instanceAt(reference)->hasTechnique(TechniqueOpaque))
                    << name << " variant " << code;
            }
        }
    }
    EXPECT_EQ(log.count(), 0u) << (log.count() > 0 ? log.records()[0].text : "");
}

TEST_F(EffectCollectionTest, TruncatedHeadersFailCleanly)
{
    std::string game = testing_support::readFileBytes(KELMO_DATA_DIR "/Shader/model.qfx");
    write("common.qfxh", testing_support::readFileBytes(KELMO_DATA_DIR "/Shader/common.qfxh"));
    write("model.qfx", game); // the source the cut headers' compile statements name
    // The header ends at the first #include, and cuts are taken every 3 bytes from 0 up to that
    // point.
    size_t headerEnd = game.find("#include");
    ASSERT_NE(headerEnd, std::string::npos);
    for (size_t length = 0; length <= headerEnd; length += 3) {
        std::string name = "cut" + std::to_string(length);
        write(name + ".qfx", game.substr(0, length));
        EffectCollection* c = findOrLoadEffectCollection(name);
        // A cut may load or fail. When it loads, variant 0 is attempted and the collection
        // released, and either outcome is acceptable as long as nothing crashes.
        if (c != nullptr) {
            int32_t reference = ~0;
            c->getInstance(reference, true);
            c->release(); // keep the table from filling up
        }
        // Every collection is released between cuts, so each cut starts from an empty state.
        releaseAllEffectCollections();
    }
    // The whole file must still load afterwards and compile variant 3.
    EffectCollection* whole = findOrLoadEffectCollection("model");
    ASSERT_NE(whole, nullptr);
    int32_t reference = ~3;
    EXPECT_TRUE(whole->getInstance(reference, true));
}
