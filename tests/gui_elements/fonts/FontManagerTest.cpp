/*
 * Checks how FontManager reads font scripts, where each font is a name line followed by a braced
 * block of key and value lines. Font names are matched without regard to case. Duplicate fonts,
 * unknown keys, missing values and out-of-range sizes are logged as warnings carrying the script
 * name and line. Malformed input never crashes the parser. The last test mounts the game's data
 * folder, loads every .font script, and measures mixed Latin and Cyrillic text with each named
 * font.
 */
#include "gui_elements/fonts/FontManager.h"

#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"

#include "support/FontTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using gui_elements::Font;
using gui_elements::FontManager;

namespace {

class FontManagerTest : public ::testing::Test {
protected:
    // Each fixture test starts from a fresh, empty manager.
    FontManager manager;
};

} // namespace

TEST_F(FontManagerTest, ScriptsSetEveryKey)
{
    // Keys match without regard to case, tabs separate words as blanks do, words after a value are
    // dropped, and comment lines are skipped. The "stikeout yes" line leaves strikeout off.
    manager.parseScript("// the game's fonts\n"
                        "Verdana10\n"
                        "{\n"
                        "    name        Verdana  ignored words\n"
                        "\tSIZE\t10\n"
                        "    weight      700\n"
                        "    texturesize 512\n"
                        "    italic      true\n"
                        "    underline   1\n"
                        "    stikeout    yes\n"
                        "    filtered    1\n"
                        "}\n"
                        "\n"
                        "Plain\n"
                        "{\n"
                        "}\n");
    Font* font = manager.getFont("verdana10");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getName(), "Verdana10");
    EXPECT_EQ(font->getFaceName(), "Verdana");
    EXPECT_EQ(font->getSize(), 10);
    EXPECT_EQ(font->getWeight(), 700);
    EXPECT_EQ(font->getTextureSize(), 512);
    EXPECT_TRUE(font->isItalic());
    EXPECT_TRUE(font->isUnderline());
    EXPECT_FALSE(font->isStrikeout());
    EXPECT_TRUE(font->isFiltered());

    // An empty block keeps the defaults: no face name, size zero, and the default texture size.
    Font* plain = manager.getFont("PLAIN");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getFaceName(), "");
    EXPECT_EQ(plain->getSize(), 0);
    EXPECT_EQ(plain->getTextureSize(), Font::kDefaultTextureSize);
    EXPECT_EQ(manager.getFont("nosuch"), nullptr);
}

TEST_F(FontManagerTest, TheBraceMayStandAnywhereAfterTheName)
{
    // Neither the comment line nor the stray words before the brace make a font, so only A and B
    // exist.
    manager.parseScript("A\n// between\nstray words { size 9\n}\nB\n{\nsize 11\n}\n");
    ASSERT_NE(manager.getFont("A"), nullptr);
    // The rest of the brace's line is read as a line of the block.
    EXPECT_EQ(manager.getFont("A")->getSize(), 9);
    EXPECT_EQ(manager.getFont("B")->getSize(), 11);
    EXPECT_EQ(manager.getCount(), 2u);
}

TEST_F(FontManagerTest, CreateRefusesATakenName)
{
    EXPECT_TRUE(manager.create("Name"));
    // The two names differ only in case, so the second create is refused and the count stays at
    // one.
    EXPECT_FALSE(manager.create("NAME"));
    EXPECT_EQ(manager.getCount(), 1u);
}

TEST_F(FontManagerTest, ADuplicateFontKeepsItsFirstDefinition)
{
    QCC::LogCapture log;
    manager.parseScript("F\n{\nsize 8\n}\nf\n{\nsize 20\nname Arial\n}\nG\n{\nsize 12\n}\n", "dup.font");
    EXPECT_EQ(manager.getCount(), 2u) << "no font is named after the duplicate's keys";
    EXPECT_EQ(manager.getFont("F")->getSize(), 8);
    EXPECT_EQ(manager.getFont("F")->getFaceName(), "");
    EXPECT_EQ(manager.getFont("G")->getSize(), 12);
    EXPECT_TRUE(
        log.contains("font script dup.font:5: font \"f\" exists already; its block is skipped", "WARNING"));
}

TEST_F(FontManagerTest, BadLinesAreLoggedWithTheirPlace)
{
    struct Case {
        const char* script;
        const char* logged;
    };
    // Each script runs through its own manager. Every case must still produce font A, and a stray
    // "}" never becomes a font name. The logged limits are a size cut to 144 points and a texture
    // size kept between 32 and 2048.
    const Case cases[] = {
        { "}\nA\n{\n}\n", "font script bad.font:1: \"}\" without a font; skipped" },
        { "A\n{\ncolour red\n}\n", "bad.font:3: unknown key \"colour\" of font \"A\"; ignored" },
        { "A\n{\nsize\n}\n", "bad.font:3: \"size\" of font \"A\" has no value; ignored" },
        { "A\n{\nsize 100000\n}\n", "bad.font:3: size 100000 of font \"A\" is cut to 144 points" },
        { "A\n{\ntexturesize 99999999\n}\n",
            "bad.font:3: texture size 99999999 of font \"A\" is kept at 2048" },
        { "A\n{\ntexturesize -4\n}\n", "texture size -4 of font \"A\" is kept at 32" },
        { "A\n{\nsize 10\n", "the block of font \"A\" is not closed by \"}\"" },
        { "A\nsize 10\n", "bad.font:1: no \"{\" follows font \"A\"; it keeps the defaults" },
    };
    for (const Case& c : cases) {
        FontManager fonts;
        QCC::LogCapture log;
        fonts.parseScript(c.script, "bad.font");
        EXPECT_TRUE(log.contains(c.logged, "WARNING")) << c.script;
        EXPECT_NE(fonts.getFont("A"), nullptr) << c.script;
        EXPECT_EQ(fonts.getFont("}"), nullptr);
    }
}

TEST_F(FontManagerTest, GarbageNeverCrashes)
{
    // The inputs are an empty script, unmatched braces, NULs and high bytes (the explicit length
    // keeps the NULs), a long run of braces, and very long name and indent lines ending in an
    // unclosed block. The test passes when parsing returns.
    const std::string inputs[] = {
        std::string(),
        std::string("{{{{\n}}}}\n{\n}\n"),
        std::string("\0\0\0\n\xff\xfe{", 7),
        std::string(5000, '{'),
        std::string(3000, 'x') + "\n{\n" + std::string(3000, ' ') + "size 3\n",
    };
    for (const std::string& input : inputs) {
        FontManager fonts;
        fonts.parseScript(input, "garbage");
    }
}

TEST(FontManagerScripts, TheGameFontsLoadAndDrawLatinAndCyrillic)
{
    testing_support::GlyphPagesScope pages;
    ASSERT_TRUE(pages.ready());
    VFS::VFSManager vfs;
    ASSERT_GT(VFS::mountFolderTree(KELMO_DATA_DIR, ".svn"), 1u);
    FontManager fonts;
    QCC::LogCapture log;
    EXPECT_GE(fonts.loadScripts(".font"), 1u);
    // Loading the game's scripts must log nothing; on failure the first record is printed to show
    // why.
    EXPECT_EQ(log.count(), 0u) << (log.count() > 0 ? log.records()[0].text : "");
    for (const char* name : { "Verdana7", "Verdana8", "Verdana8Thin", "Verdana10", "ArialUnicodeMS10" }) {
        Font* font = fonts.getFont(name);
        ASSERT_NE(font, nullptr) << name;
        int32_t width = 0;
        int32_t height = 0;
        // measureText rasterises glyphs on demand, so this needs the device and glyph pages
        // provided by the scope above.
        EXPECT_TRUE(font->measureText(u"Hello, world! Привет, мир!", width, height)) << name;
        EXPECT_GT(width, 100) << name;
        EXPECT_GT(height, 8) << name;
    }
}
