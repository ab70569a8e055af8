/*
 * Checks how OverlayManager parses overlay scripts into overlays, element instances and templates,
 * resolving includes and template bases on the way. Each problem is logged as a warning with its
 * file and line, and parsing then resumes so the rest of the file can still load. Instances are
 * registered under slash-joined paths of their parents. Templates live in their own map, where
 * only their top-level elements are named. The helpers wrap the element-map lookups and feed
 * inline text to parseScript under a chosen file name.
 */
#include "gui_elements/overlays/OverlayManager.h"

#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "gui_elements/GuiTypes.h"
#include "gui_elements/overlays/Overlay.h"

#include "support/GuiTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace gui_elements;
using testing_support::GuiToolkitScope;
using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

// Translates only the key IDS_Title, to TITLE, and returns any other key unchanged. The narrow
// overload widens its key and delegates.
class UpperCaseTranslator : public gui_types::StringInterface {
public:
    WString getTextW(const WString& key) override { return key == u"IDS_Title" ? u"TITLE" : key; }
    WString getText(const std::string& key) override { return getTextW(stringToWide(key)); }
};

GuiElement* find(const std::string& name)
{
    return GuiToolkitScope::elements()->findElement(name);
}

GuiElement* findTemplate(const std::string& name)
{
    return GuiToolkitScope::elements()->findElement(ElementMap::Templates, name);
}

void parse(const std::string& text, const std::string& file = "inline.overlay")
{
    GuiToolkitScope::overlays()->parseScript(text.data(), text.size(), file);
}

} // namespace

TEST(OverlayScripts, FixtureScreensLoadWithTemplatesAndIncludes)
{
    // The viewport is 1000 by 500, and scripts are read from the fixture gui directory.
    GuiToolkitScope gui(1000, 500, KELMO_FIXTURES_DIR "/gui");
    UpperCaseTranslator translator;
    OverlayManager* overlays = GuiToolkitScope::overlays();
    overlays->setTextTranslator(&translator);
    GuiToolkitScope::materials()->initialise();
    QCC::LogCapture log;
    // Loads every script with the .overlay extension, and no warning may be logged.
    overlays->loadScripts(".overlay");
    EXPECT_EQ(log.count(), 0u) << (log.count() != 0 ? log.records()[0].text : "");
    // An included file is listed before the file that includes it, as the include test also shows.
    // So the templates come before the screens that use them.
    EXPECT_EQ(
        overlays->getParsedScripts(), (std::vector<std::string> { "templates.overlay", "screens.overlay" }));

    Overlay* main = overlays->getOverlay("mainscreen");
    ASSERT_NE(main, nullptr);
    // The main screen's overlay has z-order 200 and is not shown after loading.
    EXPECT_EQ(main->getZOrder(), 200);
    EXPECT_FALSE(main->isShown());
    ASSERT_EQ(main->getRootElements().size(), 2u);
    GuiElement* panel = find("Main");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPixelLeft(), 100.0f);
    // Blanks inside the value are kept in the caption.
    EXPECT_EQ(panel->getCaption(), u"Hello there, player") << "inner blanks reach the parameter";
    EXPECT_NE(panel->getMaterial(), nullptr);
    // A child is registered under its parent's name and its own, joined by a slash, and belongs to
    // the same overlay.
    GuiElement* inner = find("Main/Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getParent(), panel);
    EXPECT_EQ(inner->getOverlay(), main);

    // The dialog instantiates the included template.
    GuiElement* dialog = find("Dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getPixelWidth(), 200.0f);
    // The template gives the width, while the instance's own attribute line moves its left edge to
    // 600.
    EXPECT_EQ(dialog->getPixelLeft(), 600.0f) << "attribute lines override the template";
    ASSERT_NE(find("Dialog/BackPanel"), nullptr);
    EXPECT_EQ(find("Dialog/BackPanel")->getPixelLeft(), 10.0f);
    // Translation reaches the instance but not the template copy, which keeps the raw key.
    EXPECT_EQ(find("Dialog/Title")->getCaption(), u"TITLE") << "translated when its overlay closed";
    EXPECT_FALSE(dialog->isTemplate());

    GuiElement* msgBox = findTemplate("MsgBox");
    ASSERT_NE(msgBox, nullptr);
    EXPECT_TRUE(msgBox->isTemplate());
    // Only the template's top-level element is registered. Its children are reached through the
    // container.
    EXPECT_EQ(findTemplate("BackPanel"), nullptr) << "template children are in no map";
    EXPECT_EQ(find("BackPanel"), nullptr);
    EXPECT_EQ(find("MsgBox/BackPanel"), nullptr);
    EXPECT_EQ(static_cast<GuiContainer*>(msgBox)->getChild("Title")->getCaption(), u"IDS_Title");

    Overlay* background = overlays->getOverlay("Background");
    ASSERT_NE(background, nullptr);
    // The script's key differs in case from "zorder" but still sets 50.
    EXPECT_EQ(background->getZOrder(), 50) << "overlay keys are compared lower-cased";
    // Only recognised true values set event transparency; "yes" leaves it false.
    EXPECT_FALSE(background->isEventTransparent()) << "\"yes\" is not true";
    EXPECT_EQ(overlays->getZOrderIndex().size(), 2u);
    // The index is ordered by z-order, so the background at 50 comes before the main screen at
    // 200. The entry stores the lower-cased name.
    EXPECT_EQ(overlays->getZOrderIndex().begin()->second, "background");
    // With a translator set, isTranslateOnCreate reports true. The translator is cleared before
    // the local goes out of scope.
    EXPECT_TRUE(overlays->isTranslateOnCreate());
    overlays->setTextTranslator(nullptr);

    // A file already parsed is refused, even when it is asked for in another case.
    EXPECT_FALSE(overlays->loadScriptFile("SCREENS.overlay")) << "parsed once";
}

TEST(OverlayScripts, OverlayKeysAndElementAttributes)
{
    GuiToolkitScope gui;
    // Overlay keys and element attribute names are matched after lower-casing.
    parse("Keys\n{\nZORDER 7\nevent_transparent 1\ncontainer Panel(K)\n{\nzorder 3\nLEFT 0.5\n}\n}\n");
    Overlay* keys = GuiToolkitScope::overlays()->getOverlay("keys");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->getZOrder(), 7);
    EXPECT_TRUE(keys->isEventTransparent());
    EXPECT_EQ(find("K")->getRelativeLeft(), 0.5f) << "attribute names are lower-cased";
    // The index key is the overlay's z-order, 7.
    EXPECT_EQ(GuiToolkitScope::overlays()->getZOrderIndex().begin()->first, 7);
    parse("Wrap\n{\nzorder 70000\n}\n");
    // The z-order keeps its low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(GuiToolkitScope::overlays()->getOverlay("Wrap")->getZOrder(), 70000 & 0xFFFF);
}

TEST(OverlayScripts, AnElementHeaderCannotStandInAnOverlay)
{
    GuiToolkitScope gui;
    QCC::LogCapture log;
    // An element header placed directly in an overlay is rejected, yet its braces are still read
    // as lines of the overlay.
    parse("Flat\n{\nelement Panel(Leaf)\n{\nzorder 9\n}\ncontainer Panel(After)\n{\n}\n}\n");
    EXPECT_EQ(find("Leaf"), nullptr);
    EXPECT_EQ(GuiToolkitScope::overlays()->getOverlay("Flat")->getZOrder(), 9)
        << "its body is read as the overlay's";
    // The warning quotes the header's line, 3.
    EXPECT_TRUE(log.contains("inline.overlay, line 3"));
    // Its "}" closed the overlay: the next header opens an overlay named after it.
    EXPECT_NE(GuiToolkitScope::overlays()->getOverlay("container Panel(After)"), nullptr);
}

TEST(OverlayScripts, LongLinesAreReadInTwoParts)
{
    GuiToolkitScope gui;
    QCC::LogCapture log;
    // "caption " (8 characters) plus 592 c's makes a 600-character line, past the 511-character
    // limit.
    const std::string caption(600 - 8, 'c');
    parse("Long\n{\ncontainer Panel(L)\n{\ncaption " + caption + "\n}\n}\n", "long.overlay");
    ASSERT_NE(find("L"), nullptr);
    // The first part keeps 511 characters. After the 8-character attribute name, that leaves 503
    // for the caption.
    EXPECT_EQ(find("L")->getCaption().size(), 511u - 8u);
    EXPECT_TRUE(log.contains("long.overlay, line 5: the line is longer than 511"));
    // The remaining 88 characters were read as a line of their own.
    EXPECT_TRUE(
        log.contains("long.overlay, line 5: attribute \"" + std::string(88, 'c') + "\" of L has no value"));
}

TEST(OverlayScripts, BadInputIsLoggedWithFileAndLineAndTheRestLoads)
{
    // Each case gives the problem, the script, the line its warning must quote, and an element
    // that must still load after it.
    const struct {
        const char* what;
        const char* text;
        int line;
        const char* survivor;
    } cases[] = {
        { "unknown type",
            "O\n{\ncontainer Nothing(A)\n{\ncontainer Panel(A/B)\n{\n}\n}\ncontainer Panel(Ok)\n{\n}\n}\n", 3,
            "Ok" },
        { "taken name", "O\n{\ncontainer Panel(Ok)\n{\n}\ncontainer Panel(Ok)\n{\nleft 0.5\n}\n}\n", 6,
            "Ok" },
        { "missing base", "O\n{\ncontainer Panel(A) : Nowhere\n{\n}\ncontainer Panel(Ok)\n{\n}\n}\n", 3,
            "Ok" },
        { "short header", "O\n{\ncontainer Panel\n{\n}\ncontainer Panel(Ok)\n{\n}\n}\n", 3, "Ok" },
        { "bad colon", "O\n{\ncontainer Panel(A) ; Base\n{\n}\ncontainer Panel(Ok)\n{\n}\n}\n", 3, "Ok" },
        { "unknown attribute", "O\n{\ncontainer Panel(Ok)\n{\nshininess 3\n}\n}\n", 5, "Ok" },
        { "parentheses only", "O\n{\n()\ncontainer Panel(Ok)\n{\n( )\n}\n}\n", 3, "Ok" },
        { "attribute without value", "O\n{\ncontainer Panel(Ok)\n{\nleft\n}\n}\n", 5, "Ok" },
        { "overlay key without value", "O\n{\nzorder\ncontainer Panel(Ok)\n{\n}\n}\n", 3, "Ok" },
        { "unknown overlay key", "O\n{\ncolour red\ncontainer Panel(Ok)\n{\n}\n}\n", 3, "Ok" },
        { "stray closing brace", "}\nO\n{\ncontainer Panel(Ok)\n{\n}\n}\n", 1, "Ok" },
        { "stray opening brace", "{\nO\n{\ncontainer Panel(Ok)\n{\n}\n}\n", 1, "Ok" },
        { "include without name", "#include\nO\n{\ncontainer Panel(Ok)\n{\n}\n}\n", 1, "Ok" },
        { "unclosed element", "O\n{\ncontainer Panel(Ok)\n{\ntop 0.1\n", 5, "Ok" },
        { "no template header", "template foo\nO\n{\ncontainer Panel(Ok)\n{\n}\n}\n", 1, "Ok" },
        { "template parts of one name",
            "template container Panel(T)\n{\nelement Panel(X)\n{\n}\nelement "
            "Panel(X)\n{\n}\n}\nO\n{\ncontainer "
            "Panel(Ok)\n{\n}\n}\n",
            6, "Ok" },
        { "duplicate overlay",
            "O\n{\n}\nO\n{\ncontainer Panel(Lost)\n{\n}\n}\nP\n{\ncontainer Panel(Ok)\n{\n}\n}\n", 4, "Ok" },
    };
    // Each case gets a fresh toolkit and log, so no state carries from one case to the next.
    for (const auto& c : cases) {
        GuiToolkitScope gui;
        QCC::LogCapture log;
        parse(c.text, "bad.overlay");
        EXPECT_NE(find(c.survivor), nullptr) << c.what;
        // The warning must carry both the file name and the line.
        EXPECT_TRUE(log.contains("bad.overlay, line " + std::to_string(c.line), "WARNING")) << c.what;
        // "Lost" appears only in the duplicate-overlay case, whose second O block must be skipped
        // whole.
        EXPECT_EQ(find("Lost"), nullptr) << c.what;
        // Braces are never taken as overlay names.
        EXPECT_EQ(GuiToolkitScope::overlays()->getOverlay("}"), nullptr) << c.what;
        EXPECT_EQ(GuiToolkitScope::overlays()->getOverlay("{"), nullptr) << c.what;
        // Where Ok loaded into an overlay, its left edge is still 0. So a skipped block, such as
        // the second Ok's left 0.5 in the taken-name case, set nothing on it.
        if (find("Ok") != nullptr && find("Ok")->getOverlay() != nullptr) {
            EXPECT_EQ(find("Ok")->getRelativeLeft(), 0.0f) << c.what << ": the skipped block set nothing";
        }
    }
}

TEST(OverlayScripts, AnUnclosedOverlayIsStillDrawn)
{
    GuiToolkitScope gui;
    QCC::LogCapture log;
    parse("Open\n{\ncontainer Panel(Inside)\n{\n}\n", "open.overlay");
    EXPECT_TRUE(log.contains("open.overlay, line 5: overlay \"Open\" is not closed"));
    // The unclosed overlay is still entered in the z-order index, and the element inside belongs
    // to it.
    EXPECT_EQ(GuiToolkitScope::overlays()->getZOrderIndex().size(), 1u);
    EXPECT_EQ(find("Inside")->getOverlay(), GuiToolkitScope::overlays()->getOverlay("Open"));
}

TEST(OverlayScripts, IncludeCyclesAndMissingFilesAreRefused)
{
    TempDir dir;
    // a includes b; b includes a again under another case, plus a file that does not exist; self
    // includes itself.
    writeFileBytes(dir.path() / "a.overlay", "#include <b.overlay>\nFromA\n{\n}\n");
    writeFileBytes(
        dir.path() / "b.overlay", "#include <A.overlay>\n#include <missing.overlay>\nFromB\n{\n}\n");
    writeFileBytes(dir.path() / "self.overlay", "#include <self.overlay>\nFromSelf\n{\n}\n");
    writeFileBytes(dir.path() / "empty.overlay", "");
    GuiToolkitScope gui(1000, 500, dir.path().string());
    QCC::LogCapture log;
    OverlayManager* overlays = GuiToolkitScope::overlays();
    EXPECT_TRUE(overlays->loadScriptFile("a.overlay"));
    // The cycle is found even though the include spells the name A.overlay.
    EXPECT_TRUE(log.contains("A.overlay includes itself"));
    EXPECT_TRUE(log.contains("missing.overlay is missing or empty"));
    EXPECT_NE(overlays->getOverlay("FromA"), nullptr);
    EXPECT_NE(overlays->getOverlay("FromB"), nullptr);
    // After the refused include, a file that includes itself still loads its own overlay.
    EXPECT_TRUE(overlays->loadScriptFile("self.overlay"));
    EXPECT_NE(overlays->getOverlay("FromSelf"), nullptr);
    // An empty file loads nothing and returns false.
    EXPECT_FALSE(overlays->loadScriptFile("empty.overlay"));
    // b finished parsing before a, which included it. The empty file is not listed.
    EXPECT_EQ(overlays->getParsedScripts(),
        (std::vector<std::string> { "b.overlay", "a.overlay", "self.overlay" }));
}

TEST(OverlayScripts, TemplatesNestAndCopyTheirBases)
{
    GuiToolkitScope gui;
    // Base has width 0.3 and a child Part. Derived extends Base with height 0.2 and a child Extra
    // that is itself a copy of Base. O instantiates Derived as Made.
    parse("template container Panel(Base)\n{\nwidth 0.3\nelement Panel(Part)\n{\nheight 0.1\n}\n}\n"
          "template container Panel(Derived) : Base\n{\nheight 0.2\nelement Panel(Extra) : Base\n{\n}\n}\n"
          "O\n{\ncontainer Panel(Made) : Derived\n{\n}\n}\n");
    GuiElement* derived = findTemplate("Derived");
    ASSERT_NE(derived, nullptr);
    // Derived takes Base's width.
    EXPECT_FLOAT_EQ(derived->getRelativeWidth(), 0.3f);
    auto* container = static_cast<GuiContainer*>(derived);
    ASSERT_NE(container->getChild("Part"), nullptr);
    ASSERT_NE(container->getChild("Extra"), nullptr);
    // Extra carries its own copy of Base's child Part.
    EXPECT_NE(static_cast<GuiContainer*>(container->getChild("Extra"))->getChild("Part"), nullptr);
    // Elements under a template are templates too.
    EXPECT_TRUE(container->getChild("Extra")->isTemplate());
    ASSERT_NE(find("Made"), nullptr);
    // The instance takes Derived's height of 0.2. Each templated child is registered under a
    // slash-joined name, down to Made/Extra/Part.
    EXPECT_FLOAT_EQ(find("Made")->getRelativeHeight(), 0.2f);
    EXPECT_NE(find("Made/Part"), nullptr);
    EXPECT_NE(find("Made/Extra/Part"), nullptr);
    EXPECT_EQ(find("Made/Extra")->getOverlay(), GuiToolkitScope::overlays()->getOverlay("O"));
}

TEST(OverlayScripts, DeepNestingIsCut)
{
    GuiToolkitScope gui;
    QCC::LogCapture log;
    std::string text = "Deep\n{\n";
    // Opens 200 nested containers, N0 to N199, and closes all of them afterwards.
    for (int i = 0; i < 200; ++i) {
        text += "container Panel(N" + std::to_string(i) + ")\n{\n";
    }
    for (int i = 0; i < 200; ++i) {
        text += "}\n";
    }
    text += "}\nAfter\n{\n}\n";
    parse(text, "deep.overlay");
    // Nesting is cut at 64 levels, so N0 to N63 are created and N64 is not.
    EXPECT_NE(find("N63"), nullptr);
    EXPECT_EQ(find("N64"), nullptr);
    EXPECT_TRUE(log.contains("nest deeper than 64"));
    // The overlay after the deep one still parses, so the closing braces are matched past the cut.
    EXPECT_NE(GuiToolkitScope::overlays()->getOverlay("After"), nullptr);
}
