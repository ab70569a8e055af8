/*
 * Builds binary attribute images by hand, parses them alongside equivalent XML, and checks that
 * both forms give the same tree and that damaged input is refused. An image is the magic "qipa"
 * and one more byte, then one record per node. Each record is a head of little-endian 32-bit
 * words, the NUL-terminated name, the string text or vector elements, and for an object one 8-byte
 * entry per child followed by the children in that order. Words the reader ignores are filled with
 * junk, so a reader that used them would fail. Forged counts, truncations, deep nesting and random
 * byte damage must either be refused with an error log or give a tree that can be walked.
 */
#include "foundation/qip/QIPParser.h"
#include "foundation/log/Log.h"

#include <bit>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace QIP;

namespace {

// A tree to write as a binary image.
struct TNode {
    // The default node is an object with an empty name. serialize writes only the fields that
    // belong to the node's type.
    explicit TNode(uint8_t nodeType = INDEX_OBJECT, std::string nodeName = std::string())
        : type(nodeType)
        , name(std::move(nodeName))
    {
    }

    uint8_t type;
    std::string name;
    int32_t integer = 0;
    float real = 0.0f;
    bool flag = false;
    std::string text;
    std::vector<float> floats;
    std::vector<int32_t> ints;
    std::vector<TNode> children;
};

// Appends the value as four bytes, least significant first, whatever the host byte order.
void putU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// Head and image, the ignored words filled with junk the reader must not use.
void serialize(const TNode& node, std::string& out)
{
    // The head starts with four words: junk, junk, name length including the NUL, junk. A type
    // part follows: one word for integer and float, one byte plus three junk bytes for boolean,
    // and three words for string, object and vectors, whose middle word is the count. So string,
    // object and vector heads are 28 bytes, and the others are 20.
    putU32(out, 0xdeadbeef);
    putU32(out, 0xdeadbeef);
    putU32(out, static_cast<uint32_t>(node.name.size() + 1));
    putU32(out, 0xdeadbeef);
    switch (node.type) {
    case INDEX_INTEGER:
        putU32(out, static_cast<uint32_t>(node.integer));
        break;
    case INDEX_FLOAT:
        putU32(out, std::bit_cast<uint32_t>(node.real));
        break;
    case INDEX_BOOLEAN:
        out += static_cast<char>(node.flag ? 1 : 0);
        out += "\x11\x22\x33";
        break;
    case INDEX_STRING:
        putU32(out, 0xdeadbeef);
        // The string count includes the terminating NUL, so "tall" gives 5.
        putU32(out, static_cast<uint32_t>(node.text.size() + 1));
        putU32(out, 0xdeadbeef);
        break;
    case INDEX_OBJECT:
        putU32(out, 0xdeadbeef);
        putU32(out, static_cast<uint32_t>(node.children.size()));
        putU32(out, 0xdeadbeef);
        break;
    // Vector types, INDEX_VECTOR3 included, store their count in elements, not bytes.
    default:
        putU32(out, 0xdeadbeef);
        putU32(
            out, static_cast<uint32_t>(node.type == INDEX_IVECTOR ? node.ints.size() : node.floats.size()));
        putU32(out, 0xdeadbeef);
        break;
    }
    out += node.name;
    out += '\0';
    if (node.type == INDEX_STRING) {
        out += node.text;
        out += '\0';
    }
    for (float f : node.floats) {
        putU32(out, std::bit_cast<uint32_t>(f));
    }
    for (int32_t i : node.ints) {
        putU32(out, static_cast<uint32_t>(i));
    }
    // Each entry is the child's type byte plus seven filler bytes, 8 per child. All entries come
    // before the first child, and the children then follow depth-first in the entries' order.
    if (node.type == INDEX_OBJECT) {
        for (const TNode& child : node.children) {
            out += static_cast<char>(child.type);
            out += "\x01\x02\x03\x04\x05\x06\x07";
        }
        for (const TNode& child : node.children) {
            serialize(child, out);
        }
    }
}

// The fifth byte is left to the caller. Later tests pass 'Z' and '\xff' there and still expect the
// image to parse.
std::string image(const TNode& root, char fifth = '\x01')
{
    std::string out = "qipa";
    out += fifth;
    serialize(root, out);
    return out;
}

// Children are stored in name order at both levels, so the image loads without the unsorted
// warning.
TNode sampleTree()
{
    TNode root;
    root.name = "Root";
    TNode body { INDEX_INTEGER, "Body" };
    body.integer = -7;
    TNode graphics { INDEX_OBJECT, "Graphics" };
    TNode hat { INDEX_STRING, "Hat" };
    hat.text = "tall";
    TNode scale { INDEX_FLOAT, "Scale" };
    scale.real = 1.5f;
    graphics.children = { hat, scale };
    TNode ivec { INDEX_IVECTOR, "Ids" };
    ivec.ints = { 3, -4 };
    TNode pos { INDEX_VECTOR3, "Pos" };
    pos.floats = { 1.0f, 2.0f, 3.0f };
    TNode visible { INDEX_BOOLEAN, "Visible" };
    visible.flag = true;
    root.children = { body, graphics, ivec, pos, visible };
    return root;
}

// Holds the same content as XML, with the children in another order and Pos written as "vector3".
// Sorting the XML children must give the same tree.
const char* const kSampleXml = "<?xml version=\"1.0\" ?><root><object name=\"Root\">"
                               "<boolean name=\"Visible\" value=\"true\"/>"
                               "<object name=\"Graphics\"><float name=\"Scale\" value=\"1.5\"/>"
                               "<string name=\"Hat\" value=\"tall\"/></object>"
                               "<vector3 name=\"Pos\" value=\"1,2,3\"/><integer name=\"Body\" value=\"-7\"/>"
                               "<ivector name=\"Ids\" value=\"3,-4\"/></object></root>";

CompoundAttribute* parseBytes(const std::string& bytes, AttributePool& pool)
{
    return parseAttributeTree(bytes.data(), static_cast<uint32_t>(bytes.size()), pool, "sample.qip");
}

void expectSampleTree(const CompoundAttribute* root)
{
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->name.c_str(), "Root");
    // Name counts include the NUL, so "Root" has a count of 5.
    EXPECT_EQ(root->name.count, 5u);
    ASSERT_EQ(root->childCount(), 5);
    const char* order[] = { "Body", "Graphics", "Ids", "Pos", "Visible" };
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(root->childAt(i)->name.c_str(), order[i]);
    }
    // The casts pair Attribute<0> with the integer Body, <1> with the float, <2> with the string
    // and <3> with the boolean.
    EXPECT_EQ(static_cast<Attribute<0>*>(root->findChild("Body"))->value, -7);
    EXPECT_STREQ(root->findPath("Graphics.Hat")->getValueString(), "tall");
    EXPECT_EQ(static_cast<Attribute<2>*>(root->findPath("Graphics.Hat"))->value.count, 5u);
    EXPECT_EQ(static_cast<Attribute<1>*>(root->findPath("Graphics.Scale"))->value, 1.5f);
    EXPECT_EQ(static_cast<Attribute<3>*>(root->findChild("Visible"))->value, 1);
    IAttribute* pos = root->findChild("Pos");
    // A vector3 node reports type 5 and the name "fvector". The parent's entry keeps
    // INDEX_VECTOR3, and readCompoundVector3 still reads it.
    EXPECT_EQ(pos->getType(), 5);
    EXPECT_STREQ(pos->getTypeName(), "fvector");
    // In name order, Pos is child 3 and Ids is child 2.
    EXPECT_EQ(root->children[3].type, INDEX_VECTOR3);
    EXPECT_EQ(root->children[2].type, INDEX_IVECTOR);
    EXPECT_EQ(readCompoundVector3("Pos", root, false), Vector3(1.0f, 2.0f, 3.0f));
    const auto& ids = static_cast<VectorAttribute<6>*>(root->findChild("Ids"))->values;
    ASSERT_EQ(ids.count, 2u);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], -4);
}

} // namespace

TEST(QIPParser, BinaryAndXmlFormsGiveTheSameTree)
{
    AttributePool binaryPool;
    std::string bytes = image(sampleTree());
    CompoundAttribute* fromBinary = parseBytes(bytes, binaryPool);
    // The bytes may go: the tree lives in the pool.
    std::fill(bytes.begin(), bytes.end(), '\0');
    expectSampleTree(fromBinary);

    AttributePool xmlPool;
    expectSampleTree(parseBytes(kSampleXml, xmlPool));
}

TEST(QIPParser, BinaryImageIsReadInPlaceFromThePoolsCopy)
{
    AttributePool pool;
    TNode root;
    root.name = "R";
    root.children = { TNode { INDEX_INTEGER, "A" }, TNode { INDEX_INTEGER, "B" } };
    std::string bytes = image(root, 'Z');
    CompoundAttribute* tree = parseBytes(bytes, pool);
    ASSERT_NE(tree, nullptr);
    // Find the block holding the image: the names point into it, the
    // entries directly after the root's name and the first child after them.
    const AttributePool::Block* imageBlock = nullptr;
    for (const auto& block : pool.getBlocks()) {
        // The pool copies the image without its 5-byte header, so the image's block is the one of
        // that size.
        if (block.size == bytes.size() - 5) {
            imageBlock = &block;
        }
    }
    ASSERT_NE(imageBlock, nullptr);
    const char* base = reinterpret_cast<const char*>(imageBlock->begin);
    // The root's head is 28 bytes, so its name starts at offset 28.
    EXPECT_EQ(tree->name.data, base + 28);
    // After the root's name come "R\0" (2 bytes), two entries (16) and the first child's 20-byte
    // integer head.
    EXPECT_EQ(tree->childAt(0)->name.data, base + 28 + 2 + 16 + 20);
    // After that come "A\0" (2 bytes) and the second child's 20-byte head.
    EXPECT_EQ(tree->childAt(1)->name.data, base + 28 + 2 + 16 + 20 + 2 + 20);
    // The cursor at the end shows the image block is fully used, with no room left for later
    // allocations.
    EXPECT_EQ(imageBlock->cursor, imageBlock->begin + imageBlock->size);
}

TEST(QIPParser, FormIsChosenByTheMagic)
{
    AttributePool pool;
    std::string bytes = image(sampleTree(), '\xff');
    EXPECT_NE(parseBytes(bytes, pool), nullptr);
    // Without its first four bytes the text lacks the magic and fails. "qipa" alone holds no node,
    // and a null pointer with length 0 gives null.
    EXPECT_EQ(parseBytes(bytes.substr(4), pool), nullptr);
    EXPECT_EQ(parseBytes("qipa", pool), nullptr);
    EXPECT_EQ(parseAttributeTree(nullptr, 0, pool), nullptr);
}

TEST(QIPParser, XmlChildrenAreSortedAndVectorsSplitAtCommas)
{
    AttributePool pool;
    const char* text
        = "<root><object name=\"R\"><integer name=\"Z\" value=\"1\"/><integer name=\"A\" value=\"2\"/>"
          "<integer name=\"M\" value=\"3\"/><fvector name=\"V\" value=\"1,,2,3\"/>"
          "<ivector name=\"W\" value=\"\"/></object></root>";
    CompoundAttribute* root = parseBytes(text, pool);
    ASSERT_NE(root, nullptr);
    std::string order;
    for (int i = 0; i < root->childCount(); ++i) {
        order += root->childAt(i)->name.c_str();
    }
    // The children come out sorted whatever their order in the source.
    EXPECT_EQ(order, "AMVWZ");
    // The four comma parts of "1,,2,3" give three values, while a wholly empty text gives one
    // value.
    EXPECT_EQ(static_cast<VectorAttribute<5>*>(root->findChild("V"))->values.count, 3u);
    // An empty text is one empty part, read as 0.
    EXPECT_STREQ(root->findChild("W")->getValueString(), "0");
}

TEST(QIPParser, XmlElementsThatCannotBeNodesAreDropped)
{
    AttributePool pool;
    // Dropped: the comment and the text, "Integer" (element names are case-sensitive), an integer
    // without a name, and "unknown" together with everything inside it. Kept with defaults: a
    // missing or non-numeric number gives 0, and a missing string value gives "".
    const char* text = "<root><!-- c --><object name=\"R\">text<Integer name=\"a\" value=\"1\"/>"
                       "<integer value=\"2\"/><integer name=\"n\"/><float name=\"f\" value=\"abc\"/>"
                       "<unknown name=\"u\"><integer name=\"inner\" value=\"3\"/></unknown>"
                       "<string name=\"s\"/><integer name=\"ok\" value=\"9\"/></object></root>";
    QCC::LogCapture capture;
    CompoundAttribute* root = parseBytes(text, pool);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->childCount(), 4);
    EXPECT_STREQ(root->findChild("n")->getValueString(), "0");
    EXPECT_STREQ(root->findChild("f")->getValueString(), "0");
    EXPECT_STREQ(root->findChild("s")->getValueString(), "");
    EXPECT_STREQ(root->findChild("ok")->getValueString(), "9");
    EXPECT_EQ(root->findPath("u.inner"), nullptr);
    // Messages start with the source name passed to parseAttributeTree.
    EXPECT_TRUE(capture.contains("sample.qip: unknown element <Integer>"));
    EXPECT_TRUE(capture.contains("sample.qip: unknown element <unknown>"));
    EXPECT_TRUE(capture.contains("without \"name\""));
    EXPECT_TRUE(capture.contains("without \"value\""));
    EXPECT_TRUE(capture.contains("is not a number"));
}

TEST(QIPParser, UnusableXmlGivesNull)
{
    // 50000 unclosed nested objects must be refused with an error.
    std::string deep = "<root>";
    for (int i = 0; i < 50000; ++i) {
        deep += "<object name=\"d\">";
    }
    // "no object" has a root with no object child, and "object text" has a root that holds only
    // text.
    const std::pair<const char*, std::string> cases[] = {
        { "parse error", "<root><object name=\"R\">" },
        { "empty", "" },
        { "no element", "<!-- nothing -->" },
        { "no object", "<root><integer name=\"x\" value=\"1\"/></root>" },
        { "object text", "<root>object</root>" },
        { "deep", deep },
    };
    for (const auto& [what, text] : cases) {
        AttributePool pool;
        QCC::LogCapture capture;
        EXPECT_EQ(parseBytes(text, pool), nullptr) << what;
        EXPECT_TRUE(capture.contains("sample.qip", "ERROR")) << what;
    }
}

TEST(QIPParser, EveryTruncatedImageIsRefused)
{
    const std::string bytes = image(sampleTree());
    // Covers every prefix, from just the 5-byte header up to one byte short of the full image.
    for (size_t length = 5; length < bytes.size(); ++length) {
        AttributePool pool;
        QCC::LogCapture capture;
        EXPECT_EQ(parseBytes(bytes.substr(0, length), pool), nullptr) << length;
        EXPECT_TRUE(capture.contains("sample.qip: bad binary image", "ERROR")) << length;
        // A totalBytes of 0 shows the image is checked in full before anything is copied into the
        // pool.
        EXPECT_EQ(pool.totalBytes, 0u) << "nothing is allocated for a bad image";
    }
}

TEST(QIPParser, ForgedImagesAreRefused)
{
    const std::string good = image(sampleTree());
    // Offsets into the image (after the 5-byte header) of the root's fields.
    const size_t rootHead = 5;
    // The root's head is 28 bytes and its name "Root\0" is 5 bytes. Its five entries take 40, so
    // the first child's head starts at 5 + 28 + 5 + 40 = 78.
    const size_t rootName = rootHead + 28;
    const size_t entries = rootName + 5;
    const size_t firstChild = entries + 5 * 8;

    auto patchU32 = [](std::string bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
        }
        return bytes;
    };
    auto patchByte = [](std::string bytes, size_t at, char value) {
        bytes[at] = value;
        return bytes;
    };
    TNode deep;
    TNode* level = &deep;
    for (int i = 0; i < 1000; ++i) {
        level->children.push_back(TNode { INDEX_OBJECT, "d" });
        level = &level->children.back();
    }

    // The name count is the word at head + 8, and the byte at rootName + 4 is the name's NUL. The
    // child count is the word at head + 20; 0x20000000 children times 8 bytes is 2^32, which wraps
    // to 0 in 32 bits, and 6 instead of 5 runs the last child past the end. Type index 9 goes into
    // the first entry.
    const std::pair<const char*, std::string> cases[] = {
        { "name count zero", patchU32(good, rootHead + 8, 0) },
        { "name count huge", patchU32(good, rootHead + 8, 0xffffffff) },
        { "name unterminated", patchByte(good, rootName + 4, 'x') },
        { "child count huge", patchU32(good, rootHead + 20, 0x20000000) },
        { "child count one more", patchU32(good, rootHead + 20, 6) },
        { "unknown type index", patchByte(good, entries, 9) },
        { "child name past the end", patchU32(good, firstChild + 8, 100000) },
        { "deep nesting", image(deep) },
    };
    for (const auto& [what, bytes] : cases) {
        AttributePool pool;
        QCC::LogCapture capture;
        EXPECT_EQ(parseBytes(bytes, pool), nullptr) << what;
        EXPECT_TRUE(capture.contains("sample.qip: bad binary image", "ERROR")) << what;
    }

    // A string, vector or child count that points past the end, anywhere in the tree.
    TNode root;
    root.name = "R";
    TNode text { INDEX_STRING, "S" };
    text.text = "abc";
    TNode vec { INDEX_FVECTOR, "V" };
    vec.floats = { 1.0f };
    root.children = { text, vec };
    const std::string small = image(root);
    // The root's 28-byte head, "R\0" and two 16-byte entries place the string's head. Its own
    // 28-byte head, "S\0" and "abc\0" then place the vector's head.
    const size_t textHead = 5 + 28 + 2 + 16;
    const size_t vecHead = textHead + 28 + 2 + 4;
    // 0x40000001 elements times 4 bytes would wrap to 4 in 32 bits. A zero string count leaves no
    // room for the NUL, and "string unterminated" overwrites the NUL after "abc".
    const std::pair<const char*, std::string> nested[] = {
        { "string count huge", patchU32(small, textHead + 20, 0x7fffffff) },
        { "string count zero", patchU32(small, textHead + 20, 0) },
        { "string unterminated", patchByte(small, textHead + 28 + 2 + 3, 'x') },
        { "element count huge", patchU32(small, vecHead + 20, 0x40000001) },
        { "element count one more", patchU32(small, vecHead + 20, 2) },
    };
    for (const auto& [what, bytes] : nested) {
        AttributePool pool;
        QCC::LogCapture capture;
        EXPECT_EQ(parseBytes(bytes, pool), nullptr) << what;
        EXPECT_TRUE(capture.contains("bad binary image", "ERROR")) << what;
    }
    // The unpatched image parses, so each refusal above comes from its patch.
    AttributePool pool;
    EXPECT_NE(parseBytes(small, pool), nullptr);
}

TEST(QIPParser, UnsortedImageLoadsWithAWarning)
{
    TNode root;
    root.name = "R";
    // Z before A breaks the name order.
    root.children = { TNode { INDEX_INTEGER, "Z" }, TNode { INDEX_INTEGER, "A" } };
    AttributePool pool;
    QCC::LogCapture capture;
    CompoundAttribute* tree = parseBytes(image(root), pool);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->childCount(), 2);
    // The unsorted order only raises a warning, and both children are kept.
    EXPECT_TRUE(capture.contains("not stored in name order", "WARNING"));
}

TEST(QIPParser, TrailingBytesAfterTheRootAreIgnored)
{
    AttributePool pool;
    // The four bytes after the root's last descendant are never read.
    CompoundAttribute* tree = parseBytes(image(sampleTree()) + "junk", pool);
    expectSampleTree(tree);
}

namespace {

// Touches every node and value of the tree, so a bad pointer would show.
size_t walk(const IAttribute* node)
{
    // strlen reads each name and value up to its NUL, so an unterminated text would run outside
    // the tree.
    size_t bytes = std::strlen(node->name.c_str()) + std::strlen(node->getValueString());
    for (int32_t i = 0; i < node->childCount(); ++i) {
        const IAttribute* child = node->childAt(i);
        bytes += walk(child);
        // Damaged names may break the order, so the search may miss; it must not stray.
        bytes += node->findChild(child->name.c_str()) != nullptr ? 1 : 0;
    }
    return bytes;
}

} // namespace

TEST(QIPParser, RandomlyDamagedImagesNeverReadOutside)
{
    const std::string good = image(sampleTree());
    // The fixed seed makes any failure repeatable.
    std::mt19937 random(20240611);
    QCC::LogCapture capture; // keeps the expected complaints out of the way
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        // Each round changes 1 to 4 bytes, each at a random offset past the 5-byte header, so the
        // magic stays intact.
        int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) {
            size_t at = 5 + random() % (bytes.size() - 5);
            bytes[at] = static_cast<char>(random() & 0xff);
        }
        AttributePool pool;
        CompoundAttribute* tree = parseBytes(bytes, pool);
        if (tree != nullptr) {
            ++accepted;
            // Every accepted tree is walked in full, so any stray pointer in it is touched.
            EXPECT_GT(walk(tree), 0u);
        }
        // Clearing the log each round keeps the captured messages from piling up over 3000 rounds.
        capture.clear();
    }
    // Most damage lands in names, values and ignored words, which load.
    EXPECT_GT(accepted, 0);
}
