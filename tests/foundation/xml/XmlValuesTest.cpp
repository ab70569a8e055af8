/*
 * Tests the XML helpers built over TinyXML. Typed values are read from a value or number attribute
 * whose name matches in any letter case. Named child elements are written with or without
 * replacing, and whole documents are loaded and saved with failures logged. The parse-side checks
 * cover nesting depth and byte-for-byte text. The XmlSnippet fixture keeps one document and
 * reparses it for each snippet, so an element it returns is valid only until the next element
 * call.
 */
#include "foundation/xml/XmlValues.h"
#include "foundation/log/Log.h"
#include "foundation/xml/XmlParse.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <tinyxml.h>

using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

// The first element of a parsed snippet; the document lives in the fixture.
class XmlSnippet : public ::testing::Test {
protected:
    const TiXmlElement* element(const std::string& text)
    {
        document.Clear();
        document.Parse(text.c_str());
        return document.FirstChildElement();
    }

    TiXmlDocument document;
};

// Attribute names in document order, used to check the order in which the writers emit them.
std::vector<std::string> attributeNames(const TiXmlElement* element)
{
    std::vector<std::string> names;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        names.push_back(a->Name());
    }
    return names;
}

} // namespace

TEST(XmlValues, TextToBool)
{
    // Only "1" or "true" in any letter case counts as true; empty text, trailing space, other
    // digits and "yes" all read false.
    const std::pair<const char*, bool> cases[] = {
        { "", false },
        { "1", true },
        { "true", true },
        { "TRUE", true },
        { "tRuE", true },
        { "yes", false },
        { "2", false },
        { "0", false },
        { "true ", false },
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(xmlTextToBool(text), expected) << text;
    }
    // Empty text gives the fallback and a comma is read as the decimal point. Unparseable text
    // gives 0 rather than the fallback, and out-of-range values saturate to infinity.
    EXPECT_EQ(xmlTextToDouble("", 7.0), 7.0);
    EXPECT_EQ(xmlTextToDouble("2,5", 7.0), 2.5);
    EXPECT_EQ(xmlTextToDouble("x", 7.0), 0.0);
    EXPECT_EQ(xmlTextToDouble("1e999", 7.0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(xmlTextToDouble("-1,8e308", 7.0), -std::numeric_limits<double>::infinity());
}

TEST_F(XmlSnippet, ValueFallsBackToNumber)
{
    // The empty value attribute is passed over in favour of number, and xmlReadInt truncates 2,5
    // to 2.
    const TiXmlElement* e = element("<v value=\"\" number=\"2,5\"/>");
    EXPECT_EQ(xmlReadFloat(e, -1.0), 2.5);
    EXPECT_EQ(xmlReadInt(e, -1), 2);
    // Attribute names match in any case, value is preferred to number whatever their order in the
    // element, and a value too large for int clamps to its maximum.
    EXPECT_EQ(xmlReadInt(element("<v NUMBER=\"12\" Value=\"13\"/>"), -1), 13);
    EXPECT_EQ(xmlReadInt(element("<v other=\"1\"/>"), -1), -1);
    EXPECT_EQ(xmlReadInt(element("<v value=\"99999999999\"/>"), -1), 2147483647);
    EXPECT_TRUE(xmlReadBool(element("<v value=\"True\"/>"), false));
    EXPECT_FALSE(xmlReadBool(element("<v value=\"yes\"/>"), true));
    EXPECT_TRUE(xmlReadBool(element("<v/>"), true));
    EXPECT_EQ(xmlReadFloat(nullptr, 4.0), 4.0);
    // When two attributes match in different case, the first in document order wins.
    EXPECT_EQ(xmlGetAttribute(element("<v A=\"1\" a=\"2\"/>"), "a", "d"), "1");
    EXPECT_EQ(xmlGetAttribute(nullptr, "a", "d"), "d");
}

TEST_F(XmlSnippet, VectorAndColourComponents)
{
    const Vector3 fallback(7.0f, 8.0f, 9.0f);
    // Unlike xmlReadFloat, a vector component stops at the comma, so 1,5 reads as 1; missing or
    // empty components give 0, and the fallback is used only for a null element.
    EXPECT_EQ(xmlReadVector3(fallback, element("<p x=\"1,5\" y=\"2\"/>")), Vector3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(
        xmlReadVector3(fallback, element("<p X=\"1.5\" Y=\"\" Z=\"-3\"/>")), Vector3(1.5f, 0.0f, -3.0f));
    EXPECT_EQ(xmlReadVector3(fallback, nullptr), fallback);

    // Missing colour components read 0, except alpha, which comes out as 255 when absent.
    Color colour = xmlReadColor(Color(1, 1, 1, 1), element("<c r=\"0.5\" G=\"1\"/>"));
    EXPECT_EQ(colour.r, 0.5f);
    EXPECT_EQ(colour.g, 1.0f);
    EXPECT_EQ(colour.b, 0.0f);
    EXPECT_EQ(colour.a, 255.0f);
    Color fallbackColour(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(xmlReadColor(fallbackColour, nullptr).b, 0.3f);
}

TEST_F(XmlSnippet, NamedChildren)
{
    const TiXmlElement* parent
        = element("<p><a value=\"1\"/><b value=\"x\"/><a value=\"\"/><a/><A value=\"no\"/>"
                  "<a value=\"3\"/><c x=\"1\" y=\"2\" z=\"3\"/><d r=\"1\"/></p>");
    EXPECT_EQ(xmlFindChild(parent, "a")->Attribute("value"), std::string("1"));
    EXPECT_EQ(xmlFindChild(parent, ""), nullptr);
    EXPECT_EQ(xmlFindChild(nullptr, "a"), nullptr);
    EXPECT_EQ(xmlReadChildFloat(parent, "a", 5.0), 1.0);
    EXPECT_EQ(xmlReadChildFloat(parent, "zz", 5.0), 5.0);
    EXPECT_TRUE(xmlReadChildBool(parent, "a", false));
    EXPECT_EQ(xmlReadChildString(parent, "b", "d"), "x");
    // c has no value attribute, so the default is returned even though the child exists.
    EXPECT_EQ(xmlReadChildString(parent, "c", "d"), "d");
    EXPECT_EQ(xmlReadChildString(parent, "zz", "d"), "d");
    EXPECT_EQ(xmlReadChildVector3(parent, "c", Vector3()), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(xmlReadChildColor(parent, "d", Color()).r, 1.0f);
    EXPECT_EQ(xmlReadChildColor(parent, "zz", Color(0, 0, 0, 0.5f)).a, 0.5f);

    // The stale entry is cleared first. Only a children with a non-empty value are collected, so
    // the empty one, the bare one and the capital A are left out. A null parent leaves the list
    // empty.
    std::vector<std::string> values { "stale" };
    xmlReadChildValues(parent, "a", values);
    EXPECT_EQ(values, (std::vector<std::string> { "1", "3" }));
    xmlReadChildValues(nullptr, "a", values);
    EXPECT_TRUE(values.empty());
}

TEST(XmlValues, WritersFormatTenDigitsAndRespectReplace)
{
    TiXmlDocument document;
    TiXmlElement* root = xmlNewDocumentRoot(document);
    ASSERT_NE(root, nullptr);
    // Reals are written with up to ten significant digits, trailing zeros cut but the point kept.
    // Small values take a three-digit exponent, and a float widened to double shows its binary
    // error.
    const std::pair<double, const char*> reals[] = {
        { 0.1, "0.1" },
        { 100.0, "100." },
        { 0.05, "5.e-002" },
        { double { 0.1f }, "0.1000000015" },
    };
    int index = 0;
    for (const auto& [value, text] : reals) {
        std::string name = "r" + std::to_string(index++);
        ASSERT_TRUE(xmlWriteFloat(root, name, value, false));
        EXPECT_STREQ(xmlFindChild(root, name)->Attribute("value"), text);
    }

    // Without replace, an existing child is kept and the write reports false; with replace, the
    // value changes in place and no second child is added.
    EXPECT_TRUE(xmlWriteInt(root, "i", 5, false));
    EXPECT_FALSE(xmlWriteInt(root, "i", 6, false));
    EXPECT_STREQ(xmlFindChild(root, "i")->Attribute("value"), "5");
    EXPECT_TRUE(xmlWriteInt(root, "i", -6, true));
    EXPECT_STREQ(xmlFindChild(root, "i")->Attribute("value"), "-6");
    EXPECT_EQ(root->FirstChildElement("i")->NextSiblingElement("i"), nullptr);

    // An empty name or a null parent is refused; a true bool is stored as 1, and a bool already
    // present is not overwritten.
    EXPECT_FALSE(xmlWriteString(root, "", "x", true));
    EXPECT_FALSE(xmlWriteString(nullptr, "s", "x", true));
    EXPECT_TRUE(xmlWriteString(root, "s", "a&b", false));
    EXPECT_TRUE(xmlWriteBool(root, "b", true));
    EXPECT_FALSE(xmlWriteBool(root, "b", false));
    EXPECT_STREQ(xmlFindChild(root, "b")->Attribute("value"), "1");

    // Vectors go into capital X, Y and Z attributes, which xmlReadVector3 reads back since names
    // match in any case.
    EXPECT_TRUE(xmlWriteVector3(root, "v", Vector3(1.0f, 0.5f, -2.0f), false));
    const TiXmlElement* v = xmlFindChild(root, "v");
    EXPECT_EQ(attributeNames(v), (std::vector<std::string> { "X", "Y", "Z" }));
    EXPECT_STREQ(v->Attribute("X"), "1.");
    EXPECT_EQ(xmlReadVector3(Vector3(), v), Vector3(1.0f, 0.5f, -2.0f));

    // Colours are written as a, r, g, b in that order and, like bools, are not replaced once
    // present.
    EXPECT_TRUE(xmlWriteColor(root, "c", Color(0.25f, 0.5f, 0.75f, 1.0f)));
    EXPECT_FALSE(xmlWriteColor(root, "c", Color()));
    EXPECT_EQ(attributeNames(xmlFindChild(root, "c")), (std::vector<std::string> { "a", "r", "g", "b" }));
    Color read = xmlReadColor(Color(), xmlFindChild(root, "c"));
    EXPECT_EQ(read.g, 0.5f);
    EXPECT_EQ(read.a, 1.0f);

    // xmlAddElement appends after all existing children.
    TiXmlElement* added = xmlAddElement(root, "last");
    EXPECT_EQ(root->LastChild(), added);
    EXPECT_EQ(xmlAddElement(nullptr, "x"), nullptr);
}

TEST(XmlValues, DocumentsRoundTripThroughFiles)
{
    TempDir dir;
    std::string path = dir.file("desc.xml");
    {
        // The document is saved and dropped before reloading. Code page bytes in a string value
        // must come back unchanged, and the loaded file starts with a 1.0 declaration.
        TiXmlDocument document;
        TiXmlElement* root = xmlNewDocumentRoot(document);
        xmlWriteFloat(root, "Speed", 12.5, false);
        xmlWriteString(root, "Name", "Road \xc4\xee\xf0\xee\xe3\xe0", false);
        ASSERT_TRUE(document.SaveFile(path.c_str()));
    }
    TiXmlDocument loaded;
    const TiXmlElement* root = xmlLoadDocumentRoot(path, loaded);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(xmlReadChildFloat(root, "Speed", 0.0), 12.5);
    EXPECT_EQ(xmlReadChildString(root, "Name", ""), "Road \xc4\xee\xf0\xee\xe3\xe0");
    EXPECT_EQ(loaded.FirstChild()->ToDeclaration()->Version(), std::string("1.0"));

    // CRLF line ends must not disturb reading.
    writeFileBytes(dir.file("crlf.xml"), "<All>\r\n<a value=\"1\"/>\r\n</All>\r\n");
    TiXmlDocument crlf;
    EXPECT_EQ(xmlReadChildFloat(xmlLoadDocumentRoot(dir.file("crlf.xml"), crlf), "a", 0.0), 1.0);
}

TEST(XmlValues, UnreadableDocumentsGiveNullWithALogLine)
{
    TempDir dir;
    std::string deep;
    // Twenty thousand unclosed elements go past the nesting limit.
    for (int i = 0; i < 20000; ++i) {
        deep += "<All>";
    }
    // A root not named All, ill-formed XML, an empty file and excess nesting each give null and an
    // ERROR line naming the path.
    const std::pair<const char*, std::string> cases[] = {
        { "other root", "<Root/>" },
        { "ill-formed", "<All><a></All>" },
        { "empty", "" },
        { "deep", deep },
    };
    int index = 0;
    for (const auto& [what, text] : cases) {
        std::string path = dir.file("d" + std::to_string(index++) + ".xml");
        writeFileBytes(path, text);
        TiXmlDocument document;
        QCC::LogCapture capture;
        EXPECT_EQ(xmlLoadDocumentRoot(path, document), nullptr) << what;
        EXPECT_TRUE(capture.contains(path, "ERROR")) << what;
    }
    TiXmlDocument document;
    // An empty path gives null, and a missing file logs that it cannot be opened.
    EXPECT_EQ(xmlLoadDocumentRoot("", document), nullptr);
    QCC::LogCapture capture;
    EXPECT_EQ(xmlLoadDocumentRoot(dir.file("missing.xml"), document), nullptr);
    EXPECT_TRUE(capture.contains("missing.xml cannot be opened"));
}

TEST(XmlParse, NestingDepthCountsOnlyElements)
{
    // Each level carries a quoted '>' in an attribute, so a counter that ended a tag at any '>'
    // would misjudge the depth.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) {
            text += "<a x='>'>";
        }
        for (int i = 0; i < depth; ++i) {
            text += "</a>";
        }
        return text;
    };
    // With a limit of 3, siblings, comment and CDATA text, declarations and DOCTYPE add no depth.
    // An unfinished tag still counts, and a '/>' inside a quoted value does not close its element.
    const std::pair<std::string, bool> cases[] = {
        { nested(3), true },
        { nested(4), false },
        { "<a><b/><b/><b/><b/></a>", true },
        { "<a><!-- <b><b><b><b> --></a>", true },
        { "<a><![CDATA[<b><b><b><b>]]></a>", true },
        { "<?xml version='1.0'?><!DOCTYPE x><a><b><c></c></b></a>", true },
        { "<a><b><c><d", false },
        { "<a><b><c x=\"/>\"><d>", false },
        { "<a></a><a></a><a></a><a></a><a></a>", true },
        { "", true },
    };
    for (const auto& [text, within] : cases) {
        EXPECT_EQ(xmlNestingWithin(text.c_str(), text.size(), 3), within) << text;
    }
    // Stops at the first NUL.
    std::string withNul = std::string("<a>") + '\0' + "<b><c><d>";
    // With a limit of 1, only the a element before the NUL is seen.
    EXPECT_TRUE(xmlNestingWithin(withNul.data(), withNul.size(), 1));
}

TEST(XmlParse, TextIsReadByteForByte)
{
    // Each value is followed by its closing quote and another attribute, which
    // a UTF-8 reading of a code page 1251 letter would swallow.
    const std::pair<std::string, std::string> cases[] = {
        { "<?xml version=\"1.0\" standalone=\"yes\" ?><a v=\"\xcc\xee\xf1\xea\xe2\xe0\" w=\"1\"/>",
            "\xcc\xee\xf1\xea\xe2\xe0" },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><a v=\"\xd0\x90\xe0\" w=\"1\"/>", "\xd0\x90\xe0" },
        { "\xef\xbb\xbf<a v=\"\xf0\" w=\"1\"/>", "\xf0" },
        { "<a v=\"&#xE0;\xff\" w=\"1\"/>", "\xe0\xff" },
    };
    for (const auto& [text, value] : cases) {
        TiXmlDocument document;
        // Whatever the declaration or a UTF-8 byte mark says, bytes are kept as they are, and a
        // character reference below 256 becomes that single byte.
        ASSERT_TRUE(xmlParseText(document, text.c_str(), text.size(), "case")) << text;
        EXPECT_EQ(xmlGetAttribute(document.FirstChildElement(), "v", ""), value) << text;
        EXPECT_EQ(xmlGetAttribute(document.FirstChildElement(), "w", ""), "1") << text;
    }
}

TEST_F(XmlSnippet, FindAttributeTellsMissingFromEmpty)
{
    const TiXmlElement* e = element("<a Empty=\"\" name=\"x\"/>");
    std::string value = "kept";
    // Name matching ignores case. A present empty attribute gives true and empty text, while a
    // missing one or a null element gives false and leaves the value untouched.
    EXPECT_TRUE(xmlFindAttribute(e, "empty", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(xmlFindAttribute(e, "NAME", value));
    EXPECT_EQ(value, "x");
    value = "kept";
    EXPECT_FALSE(xmlFindAttribute(e, "other", value));
    EXPECT_FALSE(xmlFindAttribute(nullptr, "name", value));
    EXPECT_EQ(value, "kept");
}

TEST(XmlParse, RootChildrenAreVisitedInOrder)
{
    const std::string text = "<r>\n<a/>\n<!-- note -->text<b k=\"1\"><c/></b>\n</r>";
    std::vector<std::string> seen;
    // The callback gets each direct child element of the root with its name and 1-based source
    // line; comments and text are skipped.
    ASSERT_TRUE(xmlVisitRootChildren(
        text.data(), text.size(), "r.xml", [&](const TiXmlElement& child, const std::string& name, int line) {
            seen.push_back(name + "@" + std::to_string(line) + ":" + xmlGetAttribute(&child, "k", "-"));
        }));
    EXPECT_EQ(seen, (std::vector<std::string> { "a@2:-", "b@3:1" })) << "children only, not grandchildren";

    const struct {
        const char* what;
        std::string text;
    } refused[] = {
        { "empty", "" },
        { "broken", "<r><a></r>" },
        { "too deep", std::string(kMaxXmlDepth + 1, '<') },
    };
    for (const auto& c : refused) {
        QCC::LogCapture log;
        EXPECT_FALSE(xmlVisitRootChildren(
            c.text.data(), c.text.size(), "bad.xml", [](const TiXmlElement&, const std::string&, int) {}))
            << c.what;
        EXPECT_TRUE(log.contains("bad.xml")) << c.what;
    }
}

TEST(XmlValues, DescriptionsSaveWholeAndReload)
{
    TempDir dir;
    const std::string file = dir.file("map.xml");
    {
        XmlDescription description;
        TiXmlElement* root = description.newRoot();
        TiXmlElement* road = xmlFindOrAddChild(root, "Spline0");
        // A second call returns the existing child, and an empty name or null parent gives null.
        EXPECT_EQ(xmlFindOrAddChild(root, "Spline0"), road);
        EXPECT_EQ(xmlFindOrAddChild(root, ""), nullptr);
        EXPECT_EQ(xmlFindOrAddChild(nullptr, "Spline0"), nullptr);
        xmlWriteInt(road, "Width", 7, true);
        ASSERT_TRUE(description.save(file));
        // A folder in the way: the save fails and the older file stays.
        std::filesystem::create_directory(file + ".tmp");
        xmlWriteInt(road, "Width", 9, true);
        QCC::LogCapture log;
        EXPECT_FALSE(description.save(file));
        EXPECT_TRUE(log.contains("cannot write"));
    }
    XmlDescription loaded;
    const TiXmlElement* root = loaded.load(file);
    ASSERT_NE(root, nullptr);
    // The reload sees Width 7, showing that the failed save left the earlier file whole.
    EXPECT_EQ(xmlReadInt(xmlFindChild(xmlFindChild(root, "Spline0"), "Width"), 0), 7);
    QCC::LogCapture log;
    // A missing file gives null.
    EXPECT_EQ(loaded.load(dir.file("missing.xml")), nullptr);
}
