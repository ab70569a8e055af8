#include "foundation/attr/AttributeXml.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <zlib.h>

using namespace Attr;
using testing_support::readFileBytes;
using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

// A class saving every kind of member through one routine, as the game's
// classes do: bound scalars, a binary value, a nested object and a collection.
struct Commander {
    std::string name;
    int32_t age = 0;

    // Name and Age land under whatever node the caller passes, which keeps them apart from
    // Regiment's own Name.
    void persist(const AttributeHandle& node, bool loading)
    {
        bindMember(node, "Name", name, loading);
        bindMember(node, "Age", age, loading);
    }
    bool operator==(const Commander&) const = default;
};

struct Company {
    int32_t men = 0;

    // Each company persists into its own object node under Companies.
    void persist(const AttributeHandle& node, bool loading) { bindMember(node, "Men", men, loading); }
    bool operator==(const Company&) const = default;
};

struct Regiment {
    int32_t strength = 0;
    bool elite = false;
    float morale = 0.0f;
    std::string name;
    WString motto;
    std::vector<uint8_t> emblem;
    Commander commander;
    std::vector<Company> companies;

    void persist(const AttributeHandle& node, bool loading)
    {
        bindMember(node, "Strength", strength, loading);
        bindMember(node, "Elite", elite, loading);
        bindMember(node, "Morale", morale, loading);
        bindMember(node, "Name", name, loading);
        bindMember(node, "Motto", motto, loading);

        // The binary emblem is handled by hand. The child node is cast to
        // TypedAttribute<TYPE_BINARY> to reach its value holder. Loading copies the chunk's bytes
        // into emblem, and saving copies emblem into a new chunk.
        AttributeHandle emblemNode = getOrCreateChild(node, "Emblem", TYPE_BINARY);
        auto& holder = static_cast<TypedAttribute<TYPE_BINARY>*>(emblemNode.get())->value;
        if (loading) {
            SharedPtr<QCC::DataChunk> chunk = holder->get();
            emblem.assign(chunk->data, chunk->data + chunk->size);
        } else {
            SharedPtr<QCC::DataChunk> chunk(new QCC::DataChunk);
            // Memory is only allocated for a non-empty emblem. An empty emblem stores a chunk with
            // nothing allocated, and the hand-edited test expects that to load back as empty.
            if (!emblem.empty() && chunk->allocate(static_cast<uint32_t>(emblem.size()))) {
                std::memcpy(chunk->data, emblem.data(), emblem.size());
            }
            holder->set(chunk);
        }

        commander.persist(getOrCreateChild(node, "Commander", TYPE_OBJECT), loading);

        // Loading rebuilds the vector from the children in the order childrenBegin yields them.
        // Saving names them Company0, Company1 and so on.
        AttributeHandle list = getOrCreateChild(node, "Companies", TYPE_OBJECT);
        if (loading) {
            // The vector is cleared so that loading replaces the list instead of appending to it.
            companies.clear();
            for (auto it = childrenBegin(list); it != childrenEnd(list); ++it) {
                companies.emplace_back();
                companies.back().persist(it->second, true);
            }
        } else {
            for (size_t i = 0; i < companies.size(); ++i) {
                companies[i].persist(createChild(list, TYPE_OBJECT, "Company" + std::to_string(i)), false);
            }
        }
    }
    bool operator==(const Regiment&) const = default;
};

// The values sit at edges: the lowest int32, a float with no exact binary form, and a name with
// XML special characters, quotes, a tab, CR/LF, high bytes and spaces at both ends. The motto
// holds non-ASCII text including a character beyond the Basic Multilingual Plane, and the emblem
// holds all 256 byte values.
Regiment sampleRegiment()
{
    Regiment r;
    r.strength = std::numeric_limits<int32_t>::min();
    r.elite = true;
    r.morale = 0.1f;
    r.name = " Guards & <\"Co\"> 'old'\t\r\n\xc4\xee\xeb\xe3 ";
    r.motto = u"\u0414\u043e\u043b\u0433 \U0001F600 &";
    for (int i = 0; i < 256; ++i) {
        r.emblem.push_back(static_cast<uint8_t>(255 - i));
    }
    r.commander = { "Petrov", 51 };
    r.companies = { { 90 }, { 100 }, { 0 } };
    return r;
}

// The tree stays bound to the regiment's members, so it reflects any later change to them.
AttributeHandle saveTree(Regiment& regiment)
{
    AttributeHandle tree = createAttribute("Regiment", TYPE_OBJECT);
    regiment.persist(tree, false);
    return tree;
}

// A null tree gives a default Regiment, so a failed load shows up as a mismatch in the
// comparisons.
Regiment loadRegiment(const AttributeHandle& tree)
{
    Regiment r;
    if (tree) {
        r.persist(tree, true);
    }
    return r;
}

// Decompresses the whole file through zlib, or returns an empty string if the file cannot be
// opened.
std::string gunzip(const std::string& path)
{
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::string();
    }
    std::string text;
    char buffer[4096];
    int got = 0;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    gzclose(file);
    return text;
}

// Compresses at level 9 through a temporary file and returns the raw gzip bytes.
std::string gzipBytes(const std::string& bytes)
{
    TempDir dir;
    std::string path = dir.file("x.gz");
    gzFile file = gzopen(path.c_str(), "wb9");
    gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(file);
    return readFileBytes(path);
}

// The expected compact output of smallTree. Children appear in name order, A before B, although B
// is created first.
const char* const kSmallTree
    = "<?xml version=\"1.0\" standalone=\"yes\" ?><root><object name=\"R\">"
      "<string name=\"A\" value=\"x\" /><integer name=\"B\" value=\"2\" /></object></root>";

AttributeHandle smallTree()
{
    AttributeHandle root = createAttribute("R", TYPE_OBJECT);
    static_cast<void>(createChild(root, TYPE_INTEGER, "B")->setValueString("2"));
    static_cast<void>(createChild(root, TYPE_STRING, "A")->setValueString("x"));
    return root;
}

// Each entry is one combination of saveToXmlFile's compressed and plainText flags.
struct Mode {
    const char* name;
    bool compressed;
    bool plainText;
};
const Mode kModes[] = {
    { "compressed", true, false },
    { "compressed wins", true, true },
    { "plain text", false, true },
    { "compact", false, false },
};

} // namespace

// Plain text is indented four spaces per level and ends every line with a newline.
TEST(AttributeXml, PlainTextIsTinyXmlsIndentedPrintInNameOrder)
{
    TempDir dir;
    std::string path = dir.file("small.xml");
    ASSERT_TRUE(saveToXmlFile(path, smallTree(), false, true));
    EXPECT_EQ(readFileBytes(path),
        "<?xml version=\"1.0\" standalone=\"yes\" ?>\n"
        "<root>\n"
        "    <object name=\"R\">\n"
        "        <string name=\"A\" value=\"x\" />\n"
        "        <integer name=\"B\" value=\"2\" />\n"
        "    </object>\n"
        "</root>\n");
    // The save writes to path + ".tmp" and renames it, so no temporary file is left behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// The file starts with the gzip magic bytes 0x1f 0x8b, and byte 8 is the extra-flags field. Inside
// is the compact text plus one NUL byte. The uncompressed compact save has no NUL.
TEST(AttributeXml, CompressedIsGzipOfCompactTextAndAZeroByte)
{
    TempDir dir;
    std::string path = dir.file("small.sav");
    ASSERT_TRUE(saveToXmlFile(path, smallTree(), true, false));
    std::string raw = readFileBytes(path);
    ASSERT_GE(raw.size(), 10u);
    EXPECT_EQ(static_cast<uint8_t>(raw[0]), 0x1f);
    EXPECT_EQ(static_cast<uint8_t>(raw[1]), 0x8b);
    EXPECT_EQ(raw[8], 2) << "level 9 marks the gzip header's extra flags";
    EXPECT_EQ(gunzip(path), std::string(kSmallTree) + '\0');

    std::string compact = dir.file("small.txt");
    ASSERT_TRUE(saveToXmlFile(compact, smallTree(), false, false));
    EXPECT_EQ(readFileBytes(compact), kSmallTree);
}

// Every member must come back equal in every mode. Saving the loaded tree again must give
// identical bytes, so the output is deterministic and loading loses nothing that saving writes.
TEST(AttributeXml, EveryMemberTypeRoundTripsInEveryMode)
{
    TempDir dir;
    for (const Mode& mode : kModes) {
        Regiment original = sampleRegiment();
        AttributeHandle tree = saveTree(original);
        std::string path = dir.file(std::string(mode.name) + ".xml");
        ASSERT_TRUE(saveToXmlFile(path, tree, mode.compressed, mode.plainText)) << mode.name;
        Regiment loaded = loadRegiment(loadFromXmlFile(path));
        EXPECT_TRUE(loaded == original) << mode.name;
        EXPECT_EQ(loaded.name, original.name) << mode.name;
        EXPECT_EQ(loaded.motto, original.motto) << mode.name;
        EXPECT_EQ(loaded.morale, original.morale) << mode.name;

        // Saving again from the loaded tree gives the same bytes.
        std::string again = dir.file(std::string(mode.name) + "2.xml");
        ASSERT_TRUE(saveToXmlFile(again, loadFromXmlFile(path), mode.compressed, mode.plainText));
        EXPECT_EQ(readFileBytes(again), readFileBytes(path)) << mode.name;
    }
}

// There are 128 children, one for each byte from 0x80 to 0xFF. Each is named and valued "x"
// followed by that byte, so the high byte comes right before a closing quote.
TEST(AttributeXml, EveryCodePage1251ByteRoundTripsInEveryMode)
{
    // Names and values ending in each byte above 127, right before the closing quote.
    AttributeHandle tree = createAttribute("\xd0\xe5\xe3\xe8\xec\xe5\xed\xf2", TYPE_OBJECT);
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string text = "x" + std::string(1, static_cast<char>(byte));
        static_cast<void>(createChild(tree, TYPE_STRING, text)->setValueString(text));
    }
    TempDir dir;
    for (const Mode& mode : kModes) {
        std::string path = dir.file(std::string(mode.name) + ".xml");
        ASSERT_TRUE(saveToXmlFile(path, tree, mode.compressed, mode.plainText)) << mode.name;
        AttributeHandle loaded = loadFromXmlFile(path);
        ASSERT_TRUE(loaded) << mode.name;
        EXPECT_EQ(loaded->name, tree->name) << mode.name;
        ASSERT_EQ(childCount(loaded), childCount(tree)) << mode.name;
        for (auto it = childrenBegin(tree); it != childrenEnd(tree); ++it) {
            EXPECT_EQ(getStringValue(findChild(loaded, it->first), "(missing)"), it->first) << mode.name;
        }
    }
}

// The cases are the largest float, the smallest normal value, a subnormal, and integers above
// 2^24. The compact save must print enough digits for each to read back exactly.
TEST(AttributeXml, FloatsKeepEverySinglePrecisionValue)
{
    const float values[]
        = { 0.1f, -1e-20f, 3.4028235e38f, 1.17549435e-38f, 1e-45f, 16777217.0f, 123456789.0f };
    TempDir dir;
    for (float value : values) {
        Regiment r;
        r.morale = value;
        std::string path = dir.file("f.xml");
        ASSERT_TRUE(saveToXmlFile(path, saveTree(r), false, false));
        EXPECT_EQ(loadRegiment(loadFromXmlFile(path)).morale, value) << value;
    }
}

// The gzip tool replaces battle.xml with battle.xml.gz. Loading the plain name still succeeds by
// falling back to the ".gz" file, and so does loading the .gz path directly.
TEST(AttributeXml, FileWrittenByTheGzipToolLoadsThroughTheGzFallback)
{
    TempDir dir;
    Regiment original = sampleRegiment();
    std::string plain = dir.file("battle.xml");
    ASSERT_TRUE(saveToXmlFile(plain, saveTree(original), false, true));
    std::string command = "gzip -9 '" + plain + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_FALSE(std::filesystem::exists(plain));
    ASSERT_TRUE(std::filesystem::exists(plain + ".gz"));

    EXPECT_TRUE(loadRegiment(loadFromXmlFile(plain)) == original);
    EXPECT_TRUE(loadRegiment(loadFromXmlFile(plain + ".gz")) == original);
}

TEST(AttributeXml, HandEditedFileLoads)
{
    AttributeHandle tree = loadFromXmlFile(KELMO_FIXTURES_DIR "/attr/handwritten.xml");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->name, "Regiment");
    Regiment r = loadRegiment(tree);
    EXPECT_EQ(r.strength, 1200);
    EXPECT_TRUE(r.elite);
    EXPECT_EQ(r.morale, 0.75f);
    EXPECT_EQ(r.name, "Guards & \"Co\"");
    EXPECT_EQ(r.motto, u"\u0414\u043e\u043b\u0433");
    EXPECT_TRUE(r.emblem.empty());
    EXPECT_EQ(r.commander, (Commander { "Petrov", 51 }));
    EXPECT_EQ(r.companies, (std::vector<Company> { { 90 }, { 100 } }));
}

// Without alternatives, a missing file gives null. The extension list is comma-separated, with
// surrounding whitespace trimmed and empty entries skipped. The first file that exists wins, so
// "txt, bak" loads units.txt.
TEST(AttributeXml, AlternativeExtensionsAreTriedInOrder)
{
    TempDir dir;
    ASSERT_TRUE(saveToXmlFile(dir.file("units.bak"), smallTree(), false, false));
    AttributeHandle other = createAttribute("Other", TYPE_OBJECT);
    ASSERT_TRUE(saveToXmlFile(dir.file("units.txt"), other, false, false));

    EXPECT_FALSE(loadFromXmlFile(dir.file("units.xml")));
    EXPECT_EQ(loadFromXmlFile(dir.file("units.xml"), "bak")->name, "R");
    EXPECT_EQ(loadAttributeFile(dir.file("units.xml"), "txt, bak")->name, "Other");
    EXPECT_EQ(loadFromXmlFile(dir.file("units.xml"), "\tnone,,\nbak")->name, "R");
}

// An include adds the included file's top object as a child. A later object with the same name is
// refused with a log line, so Units.Direct is absent. Siblings after it, like After, still load.
TEST(AttributeXml, IncludeAddsTheIncludedTopNode)
{
    TempDir dir;
    AttributeHandle units = createAttribute("Units", TYPE_OBJECT);
    createChild(units, TYPE_INTEGER, "FromInclude");
    ASSERT_TRUE(saveToXmlFile(dir.file("units.xml"), units, false, true));
    writeFileBytes(dir.file("main.xml"),
        "<root><object name=\"Top\"><include file=\"" + dir.file("units.xml")
            + "\"/><object name=\"Units\"><integer name=\"Direct\" value=\"1\"/></object>"
              "<integer name=\"After\" value=\"3\"/></object></root>");

    QCC::LogCapture capture;
    AttributeHandle top = loadFromXmlFile(dir.file("main.xml"));
    ASSERT_TRUE(top);
    EXPECT_TRUE(findPath(top, "Units.FromInclude"));
    EXPECT_FALSE(findPath(top, "Units.Direct"));
    EXPECT_EQ(getIntegerValue(findChild(top, "After"), 0), 3);
    EXPECT_TRUE(capture.contains("a second \"Units\""));
}

// a includes b, and b tries to include a again. That is refused with an error naming a.xml, so b
// keeps its Mark but has no a. A file including itself ends up with only its Mark child.
TEST(AttributeXml, IncludeCyclesStopWithALogLine)
{
    TempDir dir;
    auto includeFile = [&](const std::string& name, const std::string& includes) {
        writeFileBytes(dir.file(name + ".xml"),
            "<root><object name=\"" + name + "\"><include file=\"" + dir.file(includes + ".xml")
                + "\"/><integer name=\"Mark\" value=\"1\"/></object></root>");
    };
    includeFile("a", "b");
    includeFile("b", "a");
    includeFile("self", "self");

    QCC::LogCapture capture;
    AttributeHandle a = loadFromXmlFile(dir.file("a.xml"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(findPath(a, "b.Mark"));
    EXPECT_FALSE(findPath(a, "b.a"));
    EXPECT_TRUE(capture.contains(dir.file("a.xml") + " includes itself", "ERROR"));

    AttributeHandle self = loadFromXmlFile(dir.file("self.xml"));
    ASSERT_TRUE(self);
    EXPECT_EQ(childCount(self), 1u);
    EXPECT_TRUE(capture.contains(dir.file("self.xml") + " includes itself", "ERROR"));
}

// A chain of 40 files is cut at kMaxIncludeDepth levels. The error names f32.xml, whose include
// would go one file deeper.
TEST(AttributeXml, IncludesNestAtMost32Files)
{
    TempDir dir;
    const int files = 40;
    for (int i = 0; i < files; ++i) {
        std::string next = dir.file("f" + std::to_string(i + 1) + ".xml");
        writeFileBytes(dir.file("f" + std::to_string(i) + ".xml"),
            "<root><object name=\"L" + std::to_string(i) + "\"><include file=\"" + next
                + "\"/></object></root>");
    }
    QCC::LogCapture capture;
    AttributeHandle node = loadFromXmlFile(dir.file("f0.xml"));
    int depth = 0;
    while (node) {
        ++depth;
        node = childCount(node) > 0 ? childrenBegin(node)->second : nullAttribute();
    }
    EXPECT_EQ(depth, kMaxIncludeDepth);
    EXPECT_TRUE(capture.contains(dir.file("f32.xml") + ": included files nest deeper than 32", "ERROR"));
}

// The depth limit applies to the combined nesting across includes. The 300 levels from f0 plus
// part of f1 reach the limit, f1's deeper objects are dropped, and f2 is never read. The resulting
// tree stays shallow enough to save.
TEST(AttributeXml, IncludedFilesNestNoDeeperThanOneFileMay)
{
    // Three files of 300 nested objects, each including the next at its bottom.
    TempDir dir;
    for (int i = 0; i < 3; ++i) {
        std::string text = "<root>";
        for (int level = 0; level < 300; ++level) {
            text += "<object name=\"o\">";
        }
        if (i < 2) {
            text += "<include file=\"" + dir.file("f" + std::to_string(i + 1) + ".xml") + "\"/>";
        }
        for (int level = 0; level < 300; ++level) {
            text += "</object>";
        }
        writeFileBytes(dir.file("f" + std::to_string(i) + ".xml"), text + "</root>");
    }
    QCC::LogCapture capture;
    AttributeHandle tree = loadFromXmlFile(dir.file("f0.xml"));
    ASSERT_TRUE(tree);
    int depth = 0;
    for (AttributeHandle node = tree; node;
         node = childCount(node) > 0 ? childrenBegin(node)->second : nullAttribute()) {
        ++depth;
    }
    // As deep as one file may nest below "root", so the tree can be saved again.
    EXPECT_EQ(depth, 511);
    EXPECT_TRUE(capture.contains(dir.file("f1.xml") + ": <object> at line 1 nests deeper than 510", "ERROR"));
    EXPECT_TRUE(saveToXmlFile(dir.file("again.xml"), tree, false, false));
}

TEST(AttributeXml, MalformedFilesGiveNullOrKeepWhatIsSound)
{
    // Each of the 100000 object elements is left open, so the text is both unclosed and too deep.
    // The log must report the depth.
    std::string deep;
    for (int i = 0; i < 100000; ++i) {
        deep += "<object name=\"d\">";
    }
    std::string good = std::string(kSmallTree);
    std::string gzipped = gzipBytes(good);
    // Two bytes in the middle of the compressed stream are flipped.
    std::string corrupt = gzipped;
    corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x5a);
    corrupt[corrupt.size() / 2 + 1] = static_cast<char>(corrupt[corrupt.size() / 2 + 1] ^ 0xa5);
    // The gzip trailer ends with 4 bytes of CRC-32 and then 4 bytes of length. Offset size-6 lies
    // in the CRC, so only the checksum disagrees.
    std::string badCrc = gzipped;
    badCrc[badCrc.size() - 6] = static_cast<char>(badCrc[badCrc.size() - 6] ^ 1);
    std::string garbage;
    for (int i = 0; i < 4096; ++i) {
        garbage += static_cast<char>((i * 7919) & 0xff);
    }

    struct Case {
        const char* what;
        std::string bytes;
        bool readable; // a tree comes back
        const char* present; // a path that must be there
        const char* absent; // a path that must not be there
        // A non-null value requires the file's path and this text in the log. A null value
        // requires that nothing is logged.
        const char* logged; // part of the log line naming the file; null: nothing logged
    };
    // In the sound cases, a nameless child is skipped with a log line and a child with no value is
    // still created. Element names are case-sensitive, an unknown element's children are not
    // loaded, and siblings after a bad element still load.
    const Case cases[] = {
        { "ill-formed XML", "<root><object name=\"a\">", false, nullptr, nullptr, "" },
        { "empty file", "", false, nullptr, nullptr, "" },
        { "only text", "just words", false, nullptr, nullptr, "" },
        { "scalar top node", "<root><integer name=\"x\" value=\"1\"/></root>", false, nullptr, nullptr,
            "holds no \"object\"" },
        { "object not first", "<root><!-- c --><string name=\"s\" value=\"v\"/><object name=\"o\"/></root>",
            true, nullptr, "s", nullptr },
        { "missing name",
            "<root><object name=\"T\"><integer value=\"1\"/><integer name=\"ok\" "
            "value=\"2\"/></object></root>",
            true, "ok", nullptr, "without \"name\"" },
        { "missing value", "<root><object name=\"T\"><integer name=\"n\"/></object></root>", true, "n",
            nullptr, "without \"value\"" },
        { "unknown elements",
            "<root><object name=\"T\"><Integer name=\"a\" value=\"1\"/><vector name=\"v\"><integer "
            "name=\"in\" "
            "value=\"1\"/></vector><integer name=\"b\" value=\"2\"/></object></root>",
            true, "b", "in", "unknown element <vector>" },
        { "bad base64", "<root><object name=\"T\"><binary name=\"b\" value=\"QQ\"/></object></root>", true,
            "b", nullptr, "malformed base64" },
        { "include without file", "<root><object name=\"T\"><include/></object></root>", true, nullptr,
            nullptr, "without \"file\"" },
        { "missing include",
            "<root><object name=\"T\"><include file=\"/nonexistent/x.xml\"/><integer name=\"k\" "
            "value=\"1\"/></object></root>",
            true, "k", nullptr, "could not be read" },
        { "deep nesting", "<root>" + deep, false, nullptr, nullptr, "deeper than" },
        { "truncated gzip", gzipped.substr(0, gzipped.size() / 2), false, nullptr, nullptr, "damaged" },
        { "gzip without trailer", gzipped.substr(0, gzipped.size() - 8), false, nullptr, nullptr, "damaged" },
        { "corrupt gzip", corrupt, false, nullptr, nullptr, "" },
        { "gzip with a wrong check", badCrc, false, nullptr, nullptr, "" },
        { "gzip header only", gzipped.substr(0, 10), false, nullptr, nullptr, "" },
        { "garbage", garbage, false, nullptr, nullptr, "" },
    };
    TempDir dir;
    int index = 0;
    for (const Case& c : cases) {
        std::string path = dir.file("case" + std::to_string(index++) + ".xml");
        writeFileBytes(path, c.bytes);
        QCC::LogCapture capture;
        AttributeHandle tree = loadFromXmlFile(path);
        EXPECT_EQ(static_cast<bool>(tree), c.readable) << c.what;
        if (c.logged != nullptr) {
            EXPECT_TRUE(capture.contains(path)) << c.what;
            EXPECT_TRUE(capture.contains(c.logged)) << c.what;
        } else {
            EXPECT_EQ(capture.count(), 0u) << c.what;
        }
        if (c.present != nullptr) {
            EXPECT_TRUE(findPath(tree, c.present)) << c.what;
        }
        if (c.absent != nullptr) {
            EXPECT_FALSE(findPath(tree, c.absent)) << c.what;
        }
    }
}

// The default limit is 256 MiB. With 4096 bytes, both the plain file and the small gzip fallback
// are refused. For the gzip case it is the decompressed size of 5000-odd bytes that counts. A
// limit equal to the exact size is accepted. The limit is restored because it is global.
TEST(AttributeXml, FilesBeyondTheSizeLimitAreRefused)
{
    TempDir dir;
    std::string big = "<root><object name=\"T\"><string name=\"s\" value=\"" + std::string(5000, 'x')
        + "\"/></object></root>";
    writeFileBytes(dir.file("big.xml"), big);
    writeFileBytes(dir.file("bomb.xml.gz"), gzipBytes(big));

    const uint64_t previous = xmlFileSizeLimit();
    EXPECT_EQ(previous, uint64_t { 256 } << 20);
    setXmlFileSizeLimit(4096);
    QCC::LogCapture capture;
    EXPECT_FALSE(loadFromXmlFile(dir.file("big.xml")));
    EXPECT_FALSE(loadFromXmlFile(dir.file("bomb.xml")));
    EXPECT_TRUE(capture.contains("bomb.xml.gz is larger than 4096 bytes", "ERROR"));
    setXmlFileSizeLimit(big.size());
    EXPECT_TRUE(loadFromXmlFile(dir.file("bomb.xml")));
    setXmlFileSizeLimit(previous);
}

// Making the temporary path a symlink to /dev/full makes the writes fail. The save must return
// false, log the path, keep the old bytes and remove the link. The 65536-byte name keeps the
// output large.
TEST(AttributeXml, FailedWritesKeepThePreviousFile)
{
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full to make writes fail";
    }
    TempDir dir;
    for (const Mode& mode : kModes) {
        std::string path = dir.file(std::string(mode.name) + ".xml");
        ASSERT_TRUE(saveToXmlFile(path, smallTree(), mode.compressed, mode.plainText));
        std::string before = readFileBytes(path);
        // The temporary file turns into a full disk.
        std::filesystem::create_symlink("/dev/full", path + ".tmp");

        Regiment big = sampleRegiment();
        big.name = std::string(1 << 16, 'n');
        QCC::LogCapture capture;
        EXPECT_FALSE(saveToXmlFile(path, saveTree(big), mode.compressed, mode.plainText)) << mode.name;
        EXPECT_TRUE(capture.contains(path + " could not be written", "ERROR")) << mode.name;
        EXPECT_EQ(readFileBytes(path), before) << mode.name;
        EXPECT_FALSE(std::filesystem::is_symlink(path + ".tmp")) << mode.name;
    }
}

// Failures covered: a missing directory, a null tree, and a directory where the rename must land
// (which leaves no .tmp file). A node that contains itself is also refused by the depth check when
// saving, though clone still returns a node.
TEST(AttributeXml, SavesThatCannotBeCompletedReportFailure)
{
    TempDir dir;
    QCC::LogCapture capture;
    EXPECT_FALSE(saveToXmlFile(dir.file("missing/folder/x.xml"), smallTree(), false, true));
    EXPECT_FALSE(saveToXmlFile(dir.file("x.xml"), nullAttribute(), false, true));

    // A folder in the way of the rename.
    std::filesystem::create_directories(dir.path() / "taken" / "inside");
    EXPECT_FALSE(saveToXmlFile(dir.file("taken"), smallTree(), true, false));
    EXPECT_FALSE(std::filesystem::exists(dir.file("taken.tmp")));
    EXPECT_TRUE(capture.contains("could not replace", "ERROR"));

    // A node inside itself is refused, not followed forever.
    AttributeHandle loop = createAttribute("loop", TYPE_OBJECT);
    ASSERT_TRUE(addChild(loop, loop));
    EXPECT_FALSE(saveToXmlFile(dir.file("loop.xml"), loop, false, true));
    EXPECT_TRUE(capture.contains("nests deeper than", "ERROR"));
    EXPECT_TRUE(loop->clone("copy", true));
    // Break the cycle so the tree can go.
    static_cast<void>(loop->setValueString(""));
}

TEST(AttributeXml, ResPathsGoThroughTheVirtualFileSystem)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "data");
    ASSERT_TRUE(saveToXmlFile(dir.file("data/Units.xml"), smallTree(), false, true));
    writeFileBytes(dir.file("data/main.xml"),
        "<root><object name=\"Main\"><include file=\"res://units.xml\"/></object></root>");

    {
        QCC::LogCapture capture;
        EXPECT_FALSE(loadFromXmlFile("res://units.xml"));
        EXPECT_TRUE(capture.contains("no virtual file system", "ERROR"));
    }

    VFS::VFSManager vfs;
    ASSERT_TRUE(vfs.mount(dir.file("data"), "filesystem"));

    AttributeHandle byName = loadFromXmlFile("res://UNITS.XML");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->name, "R");
    EXPECT_TRUE(loadFromXmlFile("res://" + dir.file("data") + "\\Units.xml"));
    EXPECT_FALSE(loadFromXmlFile("res://missing.xml"));

    AttributeHandle main = loadFromXmlFile("res://main.xml");
    ASSERT_TRUE(main);
    EXPECT_TRUE(findPath(main, "R.A"));
}
