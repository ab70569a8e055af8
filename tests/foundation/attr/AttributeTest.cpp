/*
 * Tests typed attribute nodes: making them by type code or type name, and the text each type
 * prints and how text is parsed back. It also covers base64 text for wide strings and binary data,
 * clones that share or copy values, value providers bound to plain variables, and the byte order
 * of an object's child names.
 */
#include "foundation/attr/Attribute.h"
#include "foundation/attr/AttributeTree.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace Attr;

namespace {

// setValueString's result is dropped, so a failed parse still yields a node whose value the test
// reads back.
AttributeHandle nodeWithText(int typeCode, const std::string& text)
{
    AttributeHandle node = createAttribute("n", typeCode);
    static_cast<void>(node->setValueString(text));
    return node;
}

// The type code is a template argument, so getValue returns that type's ValueType directly.
template <int N> typename AttributeTraits<N>::ValueType valueOf(const AttributeHandle& node)
{
    return node->getValue<N>();
}

} // namespace

TEST(Attribute, CreationGivesTypeNameAndDefault)
{
    struct Case {
        int code;
        const char* typeName;
        const char* text;
    };
    // Each type's default value as text: floats print zero as "0." and objects print "{...}".
    const Case cases[] = {
        { TYPE_BINARY, "binary", "" },
        { TYPE_BOOLEAN, "boolean", "false" },
        { TYPE_WIDESTRING, "widestring", "" },
        { TYPE_INTEGER, "integer", "0" },
        { TYPE_FLOAT, "float", "0." },
        { TYPE_STRING, "string", "" },
        { TYPE_OBJECT, "object", "{...}" },
    };
    for (const Case& c : cases) {
        AttributeHandle byCode = createAttribute("Name", c.code);
        AttributeHandle byName = createAttributeByTypeName("Name", c.typeName);
        ASSERT_TRUE(byCode) << c.typeName;
        ASSERT_TRUE(byName) << c.typeName;
        EXPECT_EQ(byCode->getType(), c.code);
        EXPECT_EQ(byName->getType(), c.code);
        EXPECT_EQ(byCode->getTypeName(), c.typeName);
        EXPECT_EQ(byCode->name, "Name");
        EXPECT_EQ(byCode->toString(), c.text) << c.typeName;
    }
    // A new binary node already holds a chunk, empty but marked as owning its data.
    AttributeHandle binary = createAttribute("b", TYPE_BINARY);
    SharedPtr<QCC::DataChunk> chunk = valueOf<TYPE_BINARY>(binary);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->data, nullptr);
    EXPECT_EQ(chunk->size, 0u);
    EXPECT_TRUE(chunk->owns);
    EXPECT_EQ(childCount(createAttribute("o", TYPE_OBJECT)), 0u);
}

TEST(Attribute, UnknownTypeGivesNullHandle)
{
    EXPECT_FALSE(createAttribute("x", 7));
    EXPECT_FALSE(createAttribute("x", -1));
    // Names must match exactly, case included: "Object" and "INTEGER" differ from "object" and
    // "integer" only by case.
    for (const char* name : { "Object", "INTEGER", "int", "", "include", "fvector" }) {
        EXPECT_FALSE(createAttributeByTypeName("x", name)) << name;
    }
}

TEST(Attribute, FloatTextHasNineDigitsInGcvtForm)
{
    // Nine significant digits, a trailing point for whole numbers and a signed three-digit
    // exponent. 0.1f widened to double is 0.10000000149..., which nine digits round to
    // 0.100000001.
    const std::pair<double, const char*> cases[] = {
        { 1.0, "1." },
        { 0.0, "0." },
        { 0.5, "0.5" },
        { 123.456, "123.456" },
        { 0.05, "5.e-002" },
        { 1e10, "1.e+010" },
        { -2.25, "-2.25" },
        { 1.0 / 3.0, "0.333333333" },
        { 0.1f, "0.100000001" },
    };
    for (const auto& [value, text] : cases) {
        AttributeHandle node = createAttribute("f", TYPE_FLOAT);
        static_cast<TypedAttribute<TYPE_FLOAT>*>(node.get())->value->set(value);
        EXPECT_EQ(node->toString(), text) << value;
        // out starts non-empty to show getValueString replaces its content.
        std::string out = "old";
        node->getValueString(out);
        EXPECT_EQ(out, text);
    }
}

TEST(Attribute, TextIsReadByTheTypesRules)
{
    struct Case {
        int code;
        const char* text;
        const char* readBack;
    };
    // Floats take a comma as the decimal point, skip leading spaces, stop at junk, read unparsable
    // text as 0 and overflow to infinity. Integers stop at the first non-digit and clamp to the
    // int32 range. Booleans are true only for exactly "true", and strings are kept byte for byte.
    const Case cases[] = {
        { TYPE_FLOAT, "2,5", "2.5" },
        { TYPE_FLOAT, "2.5", "2.5" },
        { TYPE_FLOAT, "  -1e3xyz", "-1000." },
        { TYPE_FLOAT, "abc", "0." },
        { TYPE_FLOAT, "", "0." },
        { TYPE_FLOAT, "1e999", "1.#INF" },
        { TYPE_FLOAT, "-1,8e308", "-1.#INF" },
        { TYPE_INTEGER, " -12x", "-12" },
        { TYPE_INTEGER, "+7", "7" },
        { TYPE_INTEGER, "3.9", "3" },
        { TYPE_INTEGER, "x1", "0" },
        { TYPE_INTEGER, "99999999999", "2147483647" },
        { TYPE_INTEGER, "-99999999999", "-2147483648" },
        { TYPE_BOOLEAN, "true", "true" },
        { TYPE_BOOLEAN, "True", "false" },
        { TYPE_BOOLEAN, "TRUE", "false" },
        { TYPE_BOOLEAN, "1", "false" },
        { TYPE_BOOLEAN, "yes", "false" },
        { TYPE_STRING, "  spaced \t", "  spaced \t" },
        { TYPE_STRING, "\xc0\xff", "\xc0\xff" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nodeWithText(c.code, c.text)->toString(), c.readBack)
            << typeNameOf(c.code) << " " << c.text;
    }
}

TEST(Attribute, WideStringIsBase64OfLowByteFirstUnits)
{
    AttributeHandle node = createAttribute("w", TYPE_WIDESTRING);
    static_cast<TypedAttribute<TYPE_WIDESTRING>*>(node.get())->value->set(u"A");
    EXPECT_EQ(node->toString(), "QQA=");

    // The samples cover the empty string, plain ASCII, letters beyond ASCII, and a character
    // outside the 16-bit range, which u"" stores as two units. They also include units with a
    // nonzero high byte; each must survive toString followed by setValueString.
    const WString samples[]
        = { u"", u"Hello", u"\u0416\u0438\u0437\u043d\u044c", u"\U0001F600x", u"\uFFFF\u0100" };
    for (const WString& sample : samples) {
        static_cast<TypedAttribute<TYPE_WIDESTRING>*>(node.get())->value->set(sample);
        AttributeHandle copy = nodeWithText(TYPE_WIDESTRING, node->toString());
        EXPECT_EQ(valueOf<TYPE_WIDESTRING>(copy), sample);
    }
    // Decoding stops at the first zero unit; an odd last byte is a unit's low byte.
    EXPECT_EQ(valueOf<TYPE_WIDESTRING>(nodeWithText(TYPE_WIDESTRING, "QQBCAAAAQwA=")), u"AB");
    EXPECT_EQ(valueOf<TYPE_WIDESTRING>(nodeWithText(TYPE_WIDESTRING, "QQBC")), u"AB");
}

TEST(Attribute, BinaryRoundTripsThroughBase64)
{
    AttributeHandle node = createAttribute("b", TYPE_BINARY);
    SharedPtr<QCC::DataChunk> chunk(new QCC::DataChunk);
    ASSERT_TRUE(chunk->allocate(256));
    // Every byte value from 0 to 255 once, so the round trip covers them all.
    for (int i = 0; i < 256; ++i) {
        chunk->data[i] = static_cast<uint8_t>(i);
    }
    static_cast<TypedAttribute<TYPE_BINARY>*>(node.get())->value->set(chunk);
    std::string text = node->toString();
    // Six bytes make exactly eight base64 characters, so this prefix depends only on bytes 0 to 5.
    EXPECT_EQ(text.substr(0, 8), "AAECAwQF");

    AttributeHandle copy = createAttribute("c", TYPE_BINARY);
    EXPECT_TRUE(copy->setValueString(text));
    SharedPtr<QCC::DataChunk> read = valueOf<TYPE_BINARY>(copy);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size, 256u);
    EXPECT_TRUE(read->owns);
    EXPECT_EQ(std::memcmp(read->data, chunk->data, 256), 0);

    // Nothing decodes: a chunk without data.
    EXPECT_TRUE(copy->setValueString(""));
    EXPECT_EQ(valueOf<TYPE_BINARY>(copy)->data, nullptr);
}

TEST(Attribute, MalformedBase64IsReportedAndReadAsEmpty)
{
    // Texts whose length is not a multiple of four, or that contain a newline: both types refuse
    // them and keep an empty value.
    for (const char* text : { "QQ", "QUJD\nQQ", "QUJDRA" }) {
        AttributeHandle binary = createAttribute("b", TYPE_BINARY);
        EXPECT_FALSE(binary->setValueString(text)) << text;
        EXPECT_EQ(valueOf<TYPE_BINARY>(binary)->size, 0u);
        AttributeHandle wide = createAttribute("w", TYPE_WIDESTRING);
        EXPECT_FALSE(wide->setValueString(text)) << text;
        EXPECT_EQ(valueOf<TYPE_WIDESTRING>(wide), u"");
    }
}

TEST(Attribute, ObjectTextIsFixedAndSettingTextDropsChildren)
{
    AttributeHandle object = createAttribute("o", TYPE_OBJECT);
    createChild(object, TYPE_INTEGER, "A");
    EXPECT_EQ(object->toString(), "{...}");
    // Setting text on an object reports success yet drops its child map, so getValue<TYPE_OBJECT>
    // becomes null.
    EXPECT_TRUE(object->setValueString("anything"));
    EXPECT_FALSE(valueOf<TYPE_OBJECT>(object));
    // Child operations on an object without a map stay harmless.
    EXPECT_EQ(childCount(object), 0u);
    EXPECT_FALSE(findChild(object, "A"));
    EXPECT_EQ(childrenBegin(object), childrenEnd(object));
    AttributeHandle loose = getOrCreateChild(object, "B", TYPE_STRING);
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->getType(), TYPE_STRING);
    EXPECT_EQ(object->clone("copy", true)->toString(), "{...}");
}

TEST(Attribute, ScalarCloneSharesTheValueUntilDetached)
{
    AttributeHandle source = createAttribute("src", TYPE_INTEGER);
    static_cast<void>(source->setValueString("5"));
    // A clone made with false shares the source's value, so writing the clone changes the source;
    // a null name keeps the source's name.
    AttributeHandle clone = source->clone("other", false);
    EXPECT_EQ(clone->name, "other");
    EXPECT_EQ(source->clone(nullptr, false)->name, "src");

    static_cast<void>(clone->setValueString("6"));
    EXPECT_EQ(source->toString(), "6");

    // detach gives the clone its own copy of the current value, 6, after which the two change
    // apart.
    clone->detach();
    static_cast<void>(clone->setValueString("7"));
    EXPECT_EQ(source->toString(), "6");
    EXPECT_EQ(clone->toString(), "7");
}

TEST(Attribute, ObjectCloneCopiesStructureAndDetachFlagCopiesValues)
{
    int32_t member = 1;
    AttributeHandle root = createAttribute("root", TYPE_OBJECT);
    bindMember(root, "Bound", member, false);
    AttributeHandle inner = createChild(root, TYPE_OBJECT, "Inner");
    createChild(inner, TYPE_STRING, "S");

    // true copies each value at clone time, so detached keeps 1 when member later becomes 2, while
    // shared still reads the bound variable.
    AttributeHandle detached = root->clone("copy", true);
    AttributeHandle shared = root->clone(nullptr, false);
    member = 2;
    EXPECT_EQ(findChild(detached, "Bound")->toString(), "1");
    EXPECT_EQ(findChild(shared, "Bound")->toString(), "2");

    // The structure is new in both: adding to the source does not show.
    createChild(root, TYPE_BOOLEAN, "Later");
    createChild(inner, TYPE_BOOLEAN, "LaterInner");
    EXPECT_EQ(childCount(detached), 2u);
    EXPECT_EQ(childCount(findChild(shared, "Inner")), 1u);
    EXPECT_TRUE(findPath(detached, "Inner.S"));
}

TEST(Attribute, ObjectDetachStillSharesTheChildMap)
{
    AttributeHandle object = createAttribute("o", TYPE_OBJECT);
    AttributeMapHandle before = object->getValue<TYPE_OBJECT>();
    // On an object, detach keeps the same map, so a child added afterwards shows up through the
    // handle taken before.
    object->detach();
    createChild(object, TYPE_INTEGER, "A");
    EXPECT_EQ(object->getValue<TYPE_OBJECT>().get(), before.get());
    EXPECT_EQ(before->size(), 1u);
}

TEST(Attribute, ProvidersReadAndWriteTheVariable)
{
    float f = 0.25f;
    VariableValueProvider<float> floatProvider(&f);
    EXPECT_EQ(floatProvider.get(), 0.25);
    // The float provider gives no address, while the int32 one below gives the variable's.
    EXPECT_EQ(floatProvider.getAddress(), nullptr);
    // Values pass as double; 1e300 is out of float range and lands in f as infinity of the same
    // sign.
    floatProvider.set(1e300);
    EXPECT_TRUE(std::isinf(f) && f > 0);
    floatProvider.set(-1e300);
    EXPECT_TRUE(std::isinf(f) && f < 0);
    floatProvider.set(0.1);
    EXPECT_EQ(f, 0.1f);

    int32_t i = 3;
    VariableValueProvider<int32_t> intProvider(&i);
    EXPECT_EQ(intProvider.getAddress(), &i);
    intProvider.set(-9);
    EXPECT_EQ(i, -9);
    int32_t out = 0;
    intProvider.get(out);
    EXPECT_EQ(out, -9);
}

TEST(Attribute, MapOrdersNamesByUnsignedBytes)
{
    AttributeHandle object = createAttribute("o", TYPE_OBJECT);
    // Names chosen to show the order: empty first, uppercase before lowercase, a prefix before its
    // longer name. The byte 0xE0 comes last because bytes compare as unsigned; signed chars would
    // put it first.
    for (const char* name : { "b", "\xe0", "B", "ab", "a", "" }) {
        createChild(object, TYPE_INTEGER, name);
    }
    std::vector<std::string> order;
    for (auto it = childrenBegin(object); it != childrenEnd(object); ++it) {
        order.push_back(it->first);
    }
    EXPECT_EQ(order, (std::vector<std::string> { "", "B", "a", "ab", "b", "\xe0" }));
}
