/*
 * Checks the effect manager that a scene built on the test device creates: effects load by name
 * from Data\Shader\<name>.fx, are cached per name, and fall back to the default effect when
 * loading fails. SetUp writes three shader files before the scene exists, so the manager can find
 * them. TearDown clears the debugShaders cvar and destroys the scene while the device and folder
 * it used still exist. The tests cover semantic lookup, parameter setters, the WORLDVIEWPROJ
 * product, device loss, and a scene whose folder has no Default.fx.
 */
#include "render/fx/EffectManager.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"

#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// It declares WORLD, VIEWPROJ, WORLDVIEWPROJ, SMAPINVWIDTH (initially 7) and MODELTEXTURE, plus
// gTint, which has no semantic; it has no LIGHTDIR, specular texture or shadow-map height, and the
// tests use these as the absent cases. The two techniques show which one the manager keeps.
const char* const kPlain = R"(
float4x4 gWorld : WORLD;
shared float4x4 gViewProj : VIEWPROJ;
float4x4 gWorldViewProj : WORLDVIEWPROJ;
float gInvWidth : SMAPINVWIDTH = 7;
texture gTexture : MODELTEXTURE;
float4 gTint = { 1, 1, 1, 1 };
vertexshader vs { layout(location = POSITION) in vec3 p; void main() { gl_Position = gWorldViewProj * vec4(p, 1.0); } }
pixelshader ps { out vec4 o; void main() { o = gTint * gInvWidth; } }
technique First { pass P0 { vertexshader = vs; pixelshader = ps; } }
technique Second { pass P0 { vertexshader = vs; pixelshader = ps; } }
)";

// WORLD without WORLDVIEWPROJ.
const char* const kLacking = R"(
float4x4 gWorld : WORLD;
vertexshader vs { layout(location = POSITION) in vec3 p; void main() { gl_Position = gWorld * vec4(p, 1.0); } }
pixelshader ps { out vec4 o; void main() { o = vec4(1.0); } }
technique Only { pass P0 { vertexshader = vs; pixelshader = ps; } }
)";

class EffectManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(device.device(), nullptr);
        folder.write("Data/Shader/Plain.fx", kPlain);
        folder.write("Data/Shader/Lacking.fx", kLacking);
        // The pass names a shader that is never declared, so compiling fails, and the error text
        // contains "nowhere".
        folder.write("Data/Shader/Broken.fx", "technique T { pass P0 { vertexshader = nowhere; } }\n");
        // The scene is created after the files exist, because the manager it creates reads the
        // shader folder.
        scene = std::make_unique<CSceneManager>(device.device());
        manager = scene->getEffectManager();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        // An empty name stops the next test's getEffect from recompiling anything.
        cv_debugShaders->setString("", 0);
        scene.reset();
    }

    testing_support::GameFolder folder;
    testing_support::SceneDevice device;
    std::unique_ptr<CSceneManager> scene;
    // This pointer is not owned; it stays valid only while the scene lives.
    EffectManager* manager = nullptr;
};

} // namespace

TEST_F(EffectManagerTest, CachesByNameAndFindsTheSemantics)
{
    Effect* plain = manager->getEffect("Plain");
    // A result other than the default effect proves that Plain.fx compiled.
    ASSERT_NE(plain, manager->getDefaultEffect());
    EXPECT_EQ(plain->getName(), "Plain");
    ID3DXEffect* compiled = plain->getD3DEffect();
    // A changed file is not read again: the name is cached.
    folder.write("Data/Shader/Plain.fx", "garbage");
    EXPECT_EQ(manager->getEffect("Plain"), plain);
    // The record still holds the same compiled effect, so the "garbage" file was never compiled.
    EXPECT_EQ(plain->getD3DEffect(), compiled);

    EXPECT_NE(plain->handle(SemanticWorld), nullptr);
    EXPECT_NE(plain->handle(SemanticSmapInvWidth), nullptr);
    // Plain.fx declares no LIGHTDIR parameter, so its handle stays null.
    EXPECT_EQ(plain->handle(SemanticLightDir), nullptr);
    EXPECT_STREQ(effectSemanticName(SemanticFogParams), "FOGPARAMS");
    // The count is one past the last semantic and has no name.
    EXPECT_EQ(effectSemanticName(kEffectSemanticCount), nullptr);
    // The first technique validates and is kept as it is.
    EXPECT_EQ(plain->getTechnique(), compiled->GetTechniqueByName("First"));
}

TEST_F(EffectManagerTest, FailuresFallBackAndAreLoggedOnce)
{
    QCC::LogCapture log;
    Effect* fallback = manager->getDefaultEffect();
    EXPECT_EQ(manager->getEffect("Broken"), fallback);
    // The error names the path with backslashes, built from the shader folder and the .fx suffix.
    EXPECT_TRUE(log.contains("Data\\Shader\\Broken.fx", "ERROR"));
    EXPECT_TRUE(log.contains("nowhere", "ERROR")) << (log.count() ? log.records()[0].text : "");
    log.clear();
    // A failed name is remembered: asking again returns the fallback without logging.
    EXPECT_EQ(manager->getEffect("Broken"), fallback);
    EXPECT_EQ(log.count(), 0u);

    EXPECT_EQ(manager->getEffect("Missing"), fallback);
    EXPECT_TRUE(log.contains("Data\\Shader\\Missing.fx", "ERROR"));
    // Nothing was stored: once the file is there, it is compiled.
    folder.write("Data/Shader/Missing.fx", kPlain);
    Effect* found = manager->getEffect("Missing");
    EXPECT_NE(found, fallback);
    EXPECT_EQ(found->getName(), "Missing");
}

TEST_F(EffectManagerTest, DebugShadersRecompilesIntoTheSameRecord)
{
    Effect* plain = manager->getEffect("Plain");
    const size_t cached = manager->cachedCount();
    ID3DXEffect* before = plain->getD3DEffect();
    // An AddRef result of 2 means the record held exactly one reference before ours.
    EXPECT_EQ(before->AddRef(), 2u);
    // With the cvar naming "Plain", each request for that name compiles the file again, into the
    // existing record.
    cv_debugShaders->setString("Plain", 5);
    Effect* again = manager->getEffect("Plain");
    EXPECT_EQ(again, plain);
    EXPECT_NE(plain->getD3DEffect(), before);
    EXPECT_EQ(manager->cachedCount(), cached);
    // The manager let its reference go: ours is the last.
    EXPECT_EQ(before->Release(), 0u);
    // The setter works on the new effect, so its parameter handles were looked up again.
    EXPECT_EQ(plain->setShadowMapWidth(512.0f), S_OK);

    // A reload that does not compile keeps the record and its effect.
    folder.write("Data/Shader/Plain.fx", "float broken");
    ID3DXEffect* current = plain->getD3DEffect();
    // The cvar still names Plain, so this request recompiles, fails, and returns the fallback.
    EXPECT_EQ(manager->getEffect("Plain"), manager->getDefaultEffect());
    EXPECT_EQ(plain->getD3DEffect(), current);
}

TEST_F(EffectManagerTest, SettersAndCommit)
{
    Effect* plain = manager->getEffect("Plain");
    ID3DXEffect* fx = plain->getD3DEffect();
    float value = 0;
    // A width of 0 is refused, and the parameter keeps its initial 7.
    EXPECT_EQ(plain->setShadowMapWidth(0.0f), E_FAIL);
    fx->GetFloat(plain->handle(SemanticSmapInvWidth), &value);
    EXPECT_FLOAT_EQ(value, 7.0f);
    EXPECT_EQ(plain->setShadowMapWidth(512.0f), S_OK);
    fx->GetFloat(plain->handle(SemanticSmapInvWidth), &value);
    // The setter stores the reciprocal: 512 becomes 1/512.
    EXPECT_FLOAT_EQ(value, 1.0f / 512);
    EXPECT_EQ(plain->setShadowMapHeight(512.0f), E_FAIL); // no such parameter
    EXPECT_EQ(plain->setLightDir(D3DXVECTOR4 { 0, -1, 0, 0 }), E_FAIL);
    // The by-name setters reach parameters that have no semantic; an unknown name gives E_FAIL.
    EXPECT_EQ(plain->setVectorByName("gTint", D3DXVECTOR4 { 1, 0, 0, 1 }), S_OK);
    EXPECT_EQ(plain->setFloatByName("gNothing", 1.0f), E_FAIL);

    CTexture texture("white", 1, 1, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    texture.load(nullptr, 0);
    SharedPtr<CTexture> held(new CTexture("albedo", 2, 2, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED));
    held->load(nullptr, 0);
    EXPECT_EQ(plain->setModelTexture(held), S_OK);
    IDirect3DBaseTexture9* bound = nullptr;
    fx->GetTexture(plain->handle(SemanticModelTexture), &bound);
    EXPECT_EQ(bound, held->getTexture());
    // GetTexture added a reference to the texture it returned.
    bound->Release();
    // An empty pointer unbinds the slot, leaving null.
    EXPECT_EQ(plain->setModelTexture(SharedPtr<CTexture>()), S_OK);
    fx->GetTexture(plain->handle(SemanticModelTexture), &bound);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(plain->setSpecularTexture(held), E_FAIL);

    // WORLDVIEWPROJ = WORLD * VIEWPROJ, only when the world changed.
    D3DXMATRIX world;
    D3DXMATRIX viewProj;
    D3DXMatrixTranslation(&world, 1, 2, 3);
    D3DXMatrixScaling(&viewProj, 2, 2, 2);
    plain->setMatrix(SemanticViewProj, viewProj);
    // This sets WORLD directly on the effect, so worldChanged stays false.
    fx->SetMatrix(plain->handle(SemanticWorld), &world);
    D3DXMATRIX product;
    UINT passes = 0;
    // commitChanges runs inside an active pass.
    ASSERT_EQ(fx->Begin(&passes, 0), S_OK);
    ASSERT_EQ(fx->BeginPass(0), S_OK);
    EXPECT_EQ(plain->commitChanges(), S_OK);
    fx->GetMatrix(plain->handle(SemanticWorldViewProj), &product);
    // The world was not flagged as changed, so WORLDVIEWPROJ was not recomputed and _41 is still
    // 0.
    EXPECT_FLOAT_EQ(product._41, 0.0f);
    plain->worldChanged = true;
    plain->commitChanges();
    EXPECT_FALSE(plain->worldChanged);
    fx->GetMatrix(plain->handle(SemanticWorldViewProj), &product);
    // Translation (1,2,3) times scaling by 2 puts (2,4,6) in the last row, and _11 becomes 2.
    EXPECT_FLOAT_EQ(product._41, 2.0f);
    EXPECT_FLOAT_EQ(product._43, 6.0f);
    EXPECT_FLOAT_EQ(product._11, 2.0f);
    fx->EndPass();
    fx->End();

    // Lacking has WORLD but no WORLDVIEWPROJ.
    Effect* lacking = manager->getEffect("Lacking");
    ASSERT_NE(lacking, manager->getDefaultEffect());
    EXPECT_EQ(lacking->setWorld(world), S_OK);
    EXPECT_TRUE(lacking->worldChanged);
    lacking->commitChanges();
    // The flag is cleared even though there is no product to write.
    EXPECT_FALSE(lacking->worldChanged);
}

TEST_F(EffectManagerTest, DeviceLossReachesEveryEffect)
{
    manager->getEffect("Plain");
    manager->getEffect("Lacking");
    EXPECT_EQ(manager->onLostDevice(), S_OK);
    EXPECT_EQ(manager->onResetDevice(), S_OK);
    EXPECT_EQ(manager->getShaderFolder(), "Data\\Shader\\");
    // Only the terminating pair without depth textures.
    EXPECT_GE(manager->getMacros().size(), 1u);
    // The macro list ends with a pair whose name is null.
    EXPECT_EQ(manager->getMacros().back().Name, nullptr);
}

TEST(EffectManagerWithoutDefault, TheSceneStillStands)
{
    // With an empty directory as the current one, no Default.fx can be found.
    testing_support::TempDir empty;
    testing_support::ScopedCurrentDirectory current(empty.path());
    testing_support::SceneDevice device;
    QCC::LogCapture log;
    CSceneManager scene(device.device());
    EXPECT_EQ(scene.getCommonEffect(), nullptr);
    EXPECT_TRUE(log.contains("Default.fx", "ERROR"));
    ASSERT_NE(scene.getEffectManager(), nullptr);
    // findEffect only looks in the cache; it never loads.
    EXPECT_EQ(scene.getEffectManager()->findEffect("Anything"), nullptr);
    // With no default to fall back on, a failed load throws.
    EXPECT_THROW(scene.getEffectManager()->getEffect("Anything"), EffectException);
}
