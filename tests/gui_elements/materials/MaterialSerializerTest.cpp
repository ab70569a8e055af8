/*
 * Tests the material script parser and the material manager. The fixture parses text through the
 * manager's serializer and fetches results by name; helpers wrap given lines in a material M with
 * one technique, one pass and, where needed, one texture unit. The tests cover defaults, brace
 * checking and logging, pass and unit keywords with their bad forms, animated textures, colour and
 * alpha operations, replacement of earlier definitions, overlong lines, and the manager's base
 * materials, cloning and naming.
 */
#include "gui_elements/materials/MaterialSerializer.h"

#include "foundation/log/Log.h"
#include "gui_elements/materials/Material.h"
#include "gui_elements/materials/MaterialManager.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace gui_elements;
using testing_support::GuiToolkitScope;

namespace {

class MaterialScriptTest : public ::testing::Test {
protected:
    bool parse(const std::string& text, const std::string& file = "test.mat")
    {
        // The file name only labels log messages, which read "file, line N".
        return GuiToolkitScope::materials()->getSerializer().parseScript(text.data(), text.size(), file);
    }
    Material* material(const std::string& name) { return GuiToolkitScope::materials()->getMaterial(name); }
    // A material M with one unit whose lines are given.
    const TextureUnit* unitWith(const std::string& lines, const std::string& passLines = "")
    {
        parse("material M\n{\ntechnique\n{\npass\n{\n" + passLines + "texture_unit\n{\n" + lines
            + "\n}\n}\n}\n}\n");
        Material* m = material("M");
        return m != nullptr ? m->getFirstTextureUnit() : nullptr;
    }
    const Pass* passWith(const std::string& lines)
    {
        parse("material M\n{\ntechnique\n{\npass\n{\n" + lines + "\n}\n}\n}\n");
        Material* m = material("M");
        return m != nullptr ? m->getFirstPass() : nullptr;
    }

    GuiToolkitScope gui;
};

} // namespace

TEST_F(MaterialScriptTest, AMinimalScriptMakesOneMaterialWithDefaults)
{
    ASSERT_TRUE(parse("material M\n{\n  technique\n  {\n    pass\n    {\n      texture_unit\n      {\n"
                      "        texture a.dds\n      }\n    }\n  }\n}\n"));
    // Asked for in lower case: material names are matched without regard to case.
    Material* m = material("m");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->getTechniques().size(), 1u);
    ASSERT_EQ(m->getTechniques()[0]->getPasses().size(), 1u);
    const Pass* pass = m->getFirstPass();
    ASSERT_EQ(pass->getTextureUnits().size(), 1u);
    const TextureUnit* unit = pass->getFirstTextureUnit();
    EXPECT_EQ(unit->getFrameNames(), std::vector<std::string> { "a.dds" });
    EXPECT_EQ(unit->getFrameCount(), 1);
    // These numbers are the defaults for a pass and a unit that set only a texture; later tests
    // compare against them to show that a bad line changed nothing.
    EXPECT_EQ(pass->getSourceBlendFactor(), 2);
    EXPECT_EQ(pass->getDestBlendFactor(), 1);
    EXPECT_TRUE(pass->getDepthCheck());
    EXPECT_EQ(pass->getDepthFunction(), 4);
    EXPECT_EQ(pass->getCullMode(), 2);
    EXPECT_EQ(pass->getSpecular().a, 1.0f);
    EXPECT_EQ(pass->getSpecular().r, 0.0f);
    EXPECT_EQ(unit->getColourBlend().operation, 4);
    EXPECT_EQ(unit->getColourBlend().source1, 2);
    EXPECT_EQ(unit->getColourBlend().source2, 1);
    EXPECT_EQ(unit->getColourFallbackSource(), 9);
    EXPECT_EQ(unit->getAlphaRejectFunction(), 8);
    EXPECT_EQ(unit->getTextureAddressingMode(), 1);
    EXPECT_EQ(unit->getTextureRect().right, 1.0f);
    EXPECT_TRUE(unit->getAlphaEnable());
}

TEST_F(MaterialScriptTest, CommentsIndentsAndCarriageReturnsParseAsIfClean)
{
    ASSERT_TRUE(
        parse("// a material\r\n\tmaterial  Clean \r\n{\r\n// technique\r\ntechnique\r\n{\r\npass\r\n{\r\n"
              "   diffuse 0.5 0.25 1 //not a comment\r\n}\r\n}\r\n}\r\n"));
    ASSERT_NE(material("Clean"), nullptr);
    const Color& diffuse = material("Clean")->getFirstPass()->getDiffuse();
    // "//not" and "a" and "comment" make six values: the line is ignored.
    EXPECT_EQ(diffuse.r, 1.0f);
    // Without the trailing comment the line is taken: three values give r, g and b and leave alpha
    // at 1.
    ASSERT_NE(passWith("diffuse 0.5 0.25 1"), nullptr);
    EXPECT_EQ(material("M")->getFirstPass()->getDiffuse().g, 0.25f);
    EXPECT_EQ(material("M")->getFirstPass()->getDiffuse().a, 1.0f);
}

TEST_F(MaterialScriptTest, BracesAreCheckedAndStrayOnesLogged)
{
    QCC::LogCapture log;
    EXPECT_FALSE(parse("material A\ntechnique\n{\n}\n}\nmaterial B\n{\n}\n", "broken.mat"));
    EXPECT_TRUE(log.contains("broken.mat, line 2", "ERROR"));
    // The section was taken as opened, so the rest of the file loaded.
    ASSERT_NE(material("A"), nullptr);
    EXPECT_EQ(material("A")->getTechniques().size(), 1u);
    EXPECT_NE(material("B"), nullptr);

    log.clear();
    // Ending inside open sections fails but keeps what was read.
    EXPECT_FALSE(parse("material C\n{\ntechnique\n{\n", "open.mat"));
    EXPECT_TRUE(log.contains("open.mat: a section is still open", "ERROR"));
    EXPECT_NE(material("C"), nullptr);

    log.clear();
    EXPECT_TRUE(parse("}\nmaterial D\n{\n}\n", "extra.mat"));
    EXPECT_TRUE(log.contains("extra.mat, line 1"));
    EXPECT_NE(material("D"), nullptr);

    log.clear();
    // A material header with no body at all is an error.
    EXPECT_FALSE(parse("material E\n", "end.mat"));
    EXPECT_TRUE(log.contains("end.mat", "ERROR"));
}

TEST_F(MaterialScriptTest, UnknownKeywordsAndBadValuesAreSkippedWithTheirLine)
{
    QCC::LogCapture log;
    const Pass* pass = passWith("Scene_Blend add\nfrobnicate 1\nambient 1 2\nscene_blend add bogus\n"
                                "depth_check maybe\ncull_hardware sideways\ndepth_func never");
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->getSourceBlendFactor(), 2);
    EXPECT_EQ(pass->getDestBlendFactor(), 1);
    EXPECT_TRUE(pass->getDepthCheck());
    EXPECT_EQ(pass->getCullMode(), 2);
    for (int line = 7; line <= 13; ++line) {
        EXPECT_TRUE(log.contains("test.mat, line " + std::to_string(line), "WARNING")) << line;
    }
}

TEST_F(MaterialScriptTest, PassKeywords)
{
    const Pass* pass
        = passWith("ambient 0.1 0.2 0.3\ndiffuse 0 0 0 0.5\nspecular 1 1 1 0.5 12\nemissive 1 0 0 0.25\n"
                   "scene_blend ALPHA_BLEND\ndepth_check off\ndepth_write OFF\ndepth_func Greater\n"
                   "colour_write off\ncull_hardware anticlockwise\ndepth_bias -3.9");
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->getAmbient().b, 0.3f);
    EXPECT_EQ(pass->getAmbient().a, 1.0f);
    EXPECT_EQ(pass->getDiffuse().a, 0.5f);
    EXPECT_EQ(pass->getSpecular().r, 1.0f);
    EXPECT_EQ(pass->getSpecular().a, 1.0f) << "the specular alpha keeps its value";
    EXPECT_EQ(pass->getShininess(), 12.0f);
    EXPECT_EQ(pass->getEmissive().a, 0.25f);
    EXPECT_EQ(pass->getSourceBlendFactor(), 5);
    EXPECT_EQ(pass->getDestBlendFactor(), 6);
    EXPECT_FALSE(pass->getDepthCheck());
    EXPECT_FALSE(pass->getDepthWrite());
    EXPECT_EQ(pass->getDepthFunction(), 5);
    EXPECT_FALSE(pass->getColourWrite());
    EXPECT_EQ(pass->getCullMode(), 3);
    // depth_bias -3.9 is stored as -3, the fraction cut toward zero.
    EXPECT_EQ(pass->getDepthBias(), -3);

    // With four numbers the last is the shininess, as the fifth is in the five-number form; two
    // words set the source and destination factors in turn.
    const Pass* factors = passWith("scene_blend one_minus_dest_colour src_colour\nspecular 0.5 0.5 0.5 7");
    EXPECT_EQ(factors->getSourceBlendFactor(), 10);
    EXPECT_EQ(factors->getDestBlendFactor(), 3);
    EXPECT_EQ(factors->getShininess(), 7.0f);
    EXPECT_EQ(passWith("scene_blend modulate")->getSourceBlendFactor(), 3);
    // 70000 comes back as 4464, which is 70000 minus 65536.
    EXPECT_EQ(passWith("depth_bias 70000")->getDepthBias(), 4464);
}

TEST_F(MaterialScriptTest, AnimatedTextures)
{
    // A name, a count and a time: frame names put _0, _1 and so on before the extension.
    const TextureUnit* unit = unitWith("anim_texture fire.dds 3 100");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->getFrameNames(), (std::vector<std::string> { "fire_0.dds", "fire_1.dds", "fire_2.dds" }));
    EXPECT_EQ(unit->getFrameTime(), 100.0f);
    // Several names followed by a time list the frames as given.
    unit = unitWith("anim_texture a.dds b.dds 50");
    EXPECT_EQ(unit->getFrameNames(), (std::vector<std::string> { "a.dds", "b.dds" }));
    EXPECT_EQ(unit->getFrameCount(), 2);
    EXPECT_EQ(unit->getFrameTime(), 50.0f);
    // A count of 60 comes back as 50 frames.
    EXPECT_EQ(unitWith("anim_texture smoke.tga 60 10")->getFrameCount(), 50);
    // Without an extension the names are just the base and the index.
    EXPECT_EQ(unitWith("anim_texture smoke 2 10")->getFrameNames(),
        (std::vector<std::string> { "smoke_0", "smoke_1" }));
    EXPECT_EQ(unitWith("anim_texture a.dds 3")->getFrameCount(), 0)
        << "fewer than three values change nothing";
}

TEST_F(MaterialScriptTest, SimpleColourOperationsFollowThePassDiffuse)
{
    // Each row can set a pass diffuse before the unit; add gives 4 with no diffuse line but 7 with
    // a grey one, so the same word maps differently depending on the pass colour.
    const struct {
        const char* passLines;
        const char* op;
        int32_t operation;
        int32_t fallbackSource;
    } cases[] = {
        { "", "add", 4, 2 },
        { "diffuse 0 0 0\n", "modulate", 7, 9 },
        { "diffuse 0.5 0.5 0.5\n", "add", 7, 2 },
        { "", "replace", 2, 2 },
        { "", "ALPHA_BLEND", 13, 5 },
    };
    for (const auto& c : cases) {
        const TextureUnit* unit = unitWith(std::string("colour_op ") + c.op, c.passLines);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->getColourBlend().operation, c.operation) << c.op;
        EXPECT_EQ(unit->getColourFallbackSource(), c.fallbackSource) << c.op;
    }
}

TEST_F(MaterialScriptTest, ExtendedColourAndAlphaOperations)
{
    // blend_manual takes its factor as the trailing number.
    const TextureUnit* unit = unitWith("colour_op_ex blend_manual src_texture src_current 0.5");
    EXPECT_EQ(unit->getColourBlend().operation, 14);
    EXPECT_EQ(unit->getColourBlend().factor, 0.5f);

    // A src_manual source takes three numbers as a colour whose alpha stays 1; the second argument
    // keeps its default, whose green is 1.
    unit = unitWith("colour_op_ex modulate src_manual src_current 1 0 0");
    EXPECT_EQ(unit->getColourBlend().source1, 3);
    EXPECT_EQ(unit->getColourBlend().colourArg1.r, 1.0f);
    EXPECT_EQ(unit->getColourBlend().colourArg1.g, 0.0f);
    EXPECT_EQ(unit->getColourBlend().colourArg1.a, 1.0f);
    EXPECT_EQ(unit->getColourBlend().colourArg2.g, 1.0f);

    unit = unitWith("colour_op_ex add src_diffuse src_manual 0 0 1");
    EXPECT_EQ(unit->getColourBlend().colourArg2.r, 0.0f) << "only a manual source takes values";
    EXPECT_EQ(unit->getColourBlend().colourArg2.b, 1.0f);
    EXPECT_EQ(unit->getColourBlend().operation, 4) << "white diffuse turns add into modulate";

    // An unknown operation word with valid sources gives operation 1.
    EXPECT_EQ(unitWith("colour_op_ex whatever src_texture src_current")->getColourBlend().operation, 1);
    EXPECT_EQ(unitWith("colour_op_ex modulate src_manual src_current 1 0")->getColourBlend().source1, 2)
        << "a missing value drops the line";
    // An unknown source word leaves source2 at its default of 1.
    EXPECT_EQ(unitWith("colour_op_ex modulate src_bogus src_current")->getColourBlend().source2, 1);

    unit = unitWith("alpha_op_ex blend_manual src_texture src_current 0.25");
    EXPECT_EQ(unit->getAlphaBlend().operation, 14);
    EXPECT_EQ(unit->getAlphaBlend().factor, 0.25f);
    // With two manual sources, alpha_op_ex reads one number for each.
    unit = unitWith("alpha_op_ex subtract src_manual src_manual 0.5 0.75");
    EXPECT_EQ(unit->getAlphaBlend().operation, 10);
    EXPECT_EQ(unit->getAlphaBlend().alphaArg1, 0.5f);
    EXPECT_EQ(unit->getAlphaBlend().alphaArg2, 0.75f);
    unit = unitWith("alpha_op_ex nothing src_nothing src_current");
    EXPECT_EQ(unit->getAlphaBlend().operation, 1) << "unknown words together disable the alpha stage";
    EXPECT_EQ(unit->getAlphaBlend().source1, 2);
    // An unknown source with a known operation keeps the operation.
    unit = unitWith("alpha_op_ex add src_nothing src_current");
    EXPECT_EQ(unit->getAlphaBlend().operation, 4);
    // One number too many after the manual factor leaves the operation at 4 rather than
    // blend_manual's 14.
    EXPECT_EQ(
        unitWith("alpha_op_ex blend_manual src_texture src_current 0.25 1")->getAlphaBlend().operation, 4);
}

TEST_F(MaterialScriptTest, OtherUnitKeywords)
{
    // Extra words after a texture name are ignored, and the nested texture_source section adds no
    // frame; video_file reads a file name, a flag and a number.
    const TextureUnit* unit
        = unitWith("texture base.tga extra words\ntex_coord_set 2\ntex_address_mode MIRROR\n"
                   "colour_op_multipass_fallback one src_alpha\nalpha_rejection greater_equal 128\n"
                   "alpha_enable off\ntex_val_size 0 0.5 0.25 1\nvideo_file intro.ogg 1 3\n"
                   "texture_source\n{\ntexture ignored.tga\n}");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->getFrameNames(), std::vector<std::string> { "base.tga" });
    EXPECT_EQ(unit->getTexCoordSet(), 2);
    EXPECT_EQ(unit->getTextureAddressingMode(), 2);
    EXPECT_EQ(unit->getColourFallbackSource(), 2);
    EXPECT_EQ(unit->getColourFallbackDest(), 5);
    EXPECT_EQ(unit->getAlphaRejectFunction(), 7);
    EXPECT_EQ(unit->getAlphaRejectValue(), 128);
    EXPECT_FALSE(unit->getAlphaEnable());
    EXPECT_EQ(unit->getTextureRect().top, 0.5f);
    EXPECT_EQ(unit->getTextureRect().right, 0.25f);
    EXPECT_EQ(unit->getVideoFile(), "intro.ogg");
    EXPECT_TRUE(unit->getVideoFlag());
    EXPECT_EQ(unit->getVideoNumber(), 3);

    EXPECT_TRUE(unitWith("alpha_enable 1")->getAlphaEnable());
    // Three numbers leave the rectangle at its defaults, with right staying 1.
    EXPECT_EQ(unitWith("tex_val_size 0 0 1")->getTextureRect().right, 1.0f);
    // An unknown rejection function keeps the default of 8.
    EXPECT_EQ(unitWith("alpha_rejection sometimes 3")->getAlphaRejectFunction(), 8);
}

TEST_F(MaterialScriptTest, LaterDefinitionsReplaceEarlierOnes)
{
    // The first file gives two techniques; a second file's definition, under another case of the
    // name, replaces the whole material and leaves one.
    parse("material Twice\n{\ntechnique\n{\npass\n{\n}\n}\ntechnique\n{\n}\n}\n", "first.mat");
    ASSERT_EQ(material("Twice")->getTechniques().size(), 2u);
    parse("material twice\n{\ntechnique\n{\n}\n}\n", "second.mat");
    EXPECT_EQ(material("TWICE")->getTechniques().size(), 1u);
}

TEST_F(MaterialScriptTest, LongLinesAreCutAndReported)
{
    QCC::LogCapture log;
    // 600 characters exceed the limit: the line is cut to 511, and "material " takes 9 of them,
    // leaving a 502-character name that is still made.
    const std::string name(600, 'n');
    parse("material " + name + "\n{\n}\n", "long.mat");
    EXPECT_TRUE(log.contains("long.mat, line 1: the line is longer than 511"));
    EXPECT_NE(material(name.substr(0, 511 - 9)), nullptr);
}

TEST_F(MaterialScriptTest, ManagerMakesTheBaseMaterialsAndClones)
{
    MaterialManager* manager = GuiToolkitScope::materials();
    // initialise builds the base materials: BaseWhite and basewhitenolighting, in any case, are
    // found but DefaultSettings is not, and BaseWhite has one technique with no texture unit.
    manager->initialise();
    ASSERT_NE(manager->getMaterial("BaseWhite"), nullptr);
    EXPECT_NE(manager->getMaterial("basewhitenolighting"), nullptr);
    EXPECT_EQ(manager->getMaterial("DefaultSettings"), nullptr);
    EXPECT_EQ(manager->getMaterial("BaseWhite")->getTechniques().size(), 1u);
    EXPECT_EQ(manager->getMaterial("BaseWhite")->getFirstTextureUnit(), nullptr);

    Material* source = manager->create("Source");
    // create gives a material that already has a pass to add a unit to; load marks it loaded.
    source->getFirstPass()->createTextureUnit()->setTextureName("x.tga");
    source->load(nullptr, 0);
    // The clone is deep: it keeps the loaded state and the texture name, but has its own unit,
    // parented to the copy's pass.
    Material* copy = source->clone("Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "Copy");
    EXPECT_TRUE(copy->isLoaded());
    ASSERT_NE(copy->getFirstTextureUnit(), nullptr);
    EXPECT_NE(copy->getFirstTextureUnit(), source->getFirstTextureUnit());
    EXPECT_EQ(copy->getFirstTextureUnit()->getParent(), copy->getFirstPass());
    EXPECT_EQ(copy->getFirstTextureUnit()->getFrameName(0), "x.tga");

    Material* unnamed = manager->create("");
    // An empty name gets a generated one starting with Undefined, and the material is registered
    // under it.
    EXPECT_EQ(unnamed->getName().rfind("Undefined", 0), 0u);
    EXPECT_EQ(manager->getMaterial(unnamed->getName()), unnamed);
}
