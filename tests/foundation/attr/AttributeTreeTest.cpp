/*
 * Tests the attribute tree helpers: adding and finding named children of object nodes, resolving
 * dotted paths, reading typed values with defaults, and bindMember, which links a struct member to
 * a child node. Each test builds its own tree with makeObject, so no state carries over between
 * tests. Soldier::persist runs the same bindMember calls in both directions, and the loading flag
 * picks the direction. The last tests check how Vector3 is stored as a single string node and
 * Quaternion as an object of float children.
 */
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeVector.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

using namespace Attr;

namespace {

AttributeHandle makeObject(const std::string& name = "root")
{
    return createAttribute(name, TYPE_OBJECT);
}

// The result of setValueString is thrown away. Tests that depend on the text parsing check the
// value afterwards.
void setText(const AttributeHandle& node, const std::string& text)
{
    static_cast<void>(node->setValueString(text));
}

// Follows the next links until a null pointer and collects each segment name, so "a.b" gives
// {"a","b"}.
std::vector<std::string> partsOf(const AttributePath& path)
{
    std::vector<std::string> parts;
    for (const AttributePath* part = &path; part != nullptr; part = part->next.get()) {
        parts.push_back(part->name);
    }
    return parts;
}

// A class with one save-and-load routine over its members.
struct Soldier {
    int32_t dayCounter = 0;
    bool wounded = false;
    float morale = 0.0f;
    std::string name;
    WString title;

    // With loading true, each member takes its child's value. With loading false, a child node is
    // created and bound to each member.
    void persist(const AttributeHandle& node, bool loading)
    {
        bindMember(node, "DayCounter", dayCounter, loading);
        bindMember(node, "Wounded", wounded, loading);
        bindMember(node, "Morale", morale, loading);
        bindMember(node, "Name", name, loading);
        bindMember(node, "Title", title, loading);
    }
};

} // namespace

// An existing child is returned whatever type is requested. The child count of 3 is DayCounter,
// New and the Counter node that childByName creates.
TEST(AttributeTree, GetOrCreateKeepsAnExistingChildOfAnyType)
{
    AttributeHandle root = makeObject();
    AttributeHandle text = createChild(root, TYPE_STRING, "DayCounter");
    EXPECT_EQ(getOrCreateChild(root, "DayCounter", TYPE_INTEGER), text);
    AttributeHandle made = getOrCreateChild(root, "New", TYPE_FLOAT);
    EXPECT_EQ(made->getType(), TYPE_FLOAT);
    EXPECT_EQ(findChild(root, "New"), made);
    // With its create flag set, childByName adds the missing child, and the test expects it to be
    // an integer.
    EXPECT_EQ(childByName(root, "Counter", true)->getType(), TYPE_INTEGER);
    EXPECT_FALSE(childByName(root, "Missing", false));
    EXPECT_EQ(childCount(root), 3u);
    // For type code 9, getOrCreateChild returns a null handle.
    EXPECT_FALSE(getOrCreateChild(root, "Bad", 9));
}

// A duplicate name is never attached. createChild still returns a separate node, but findChild and
// getChild keep returning the first one.
TEST(AttributeTree, SecondChildOfANameIsRefused)
{
    AttributeHandle root = makeObject();
    AttributeHandle first = createChild(root, TYPE_INTEGER, "A");
    AttributeHandle second = createChild(root, TYPE_INTEGER, "A");
    EXPECT_NE(first, second);
    EXPECT_EQ(findChild(root, "A"), first);
    EXPECT_FALSE(addChild(root, createAttribute("A", TYPE_STRING)));
    EXPECT_TRUE(addChild(root, createAttribute("B", TYPE_STRING)));
    EXPECT_EQ(childCount(root), 2u);
    EXPECT_EQ(getChild(root, "A"), first);
}

// The same checks run on a scalar and on the null handle. Queries come back empty and addChild
// fails, yet getOrCreateChild still returns a detached node of the requested type.
TEST(AttributeTree, ChildOperationsOnNonObjectsAreHarmless)
{
    AttributeHandle scalar = createAttribute("n", TYPE_INTEGER);
    for (const AttributeHandle& parent : { scalar, nullAttribute() }) {
        EXPECT_FALSE(findChild(parent, "x"));
        EXPECT_EQ(childCount(parent), 0u);
        EXPECT_EQ(childrenBegin(parent), childrenEnd(parent));
        EXPECT_FALSE(findPath(parent, "a.b"));
        EXPECT_FALSE(addChild(parent, createAttribute("x", TYPE_INTEGER)));
        AttributeHandle loose = getOrCreateChild(parent, "x", TYPE_STRING);
        ASSERT_TRUE(loose);
        EXPECT_EQ(loose->getType(), TYPE_STRING);
    }
}

// Every dot ends a segment and empty segments are kept, so "a..b" gives three parts and "" gives
// one empty part. Passing false as the second argument keeps the whole text as a single name.
TEST(AttributeTree, PathTextSplitsAtDots)
{
    EXPECT_EQ(partsOf(AttributePath("BackgroundMusic.Tracks.Menu")),
        (std::vector<std::string> { "BackgroundMusic", "Tracks", "Menu" }));
    EXPECT_EQ(partsOf(AttributePath("Army.")), (std::vector<std::string> { "Army", "" }));
    EXPECT_EQ(partsOf(AttributePath(".x")), (std::vector<std::string> { "", "x" }));
    EXPECT_EQ(partsOf(AttributePath("a..b")), (std::vector<std::string> { "a", "", "b" }));
    EXPECT_EQ(partsOf(AttributePath("")), (std::vector<std::string> { "" }));
    EXPECT_EQ(partsOf(AttributePath("a.b", false)), (std::vector<std::string> { "a.b" }));
}

// The 200000 "p." pieces give 200000 names plus one empty name after the last dot, 200001 in all.
// partsOf walks them in a loop, and findPath must still return null on an empty root.
TEST(AttributeTree, LongPathsNeitherRecurseNorOverflow)
{
    std::string text;
    for (int i = 0; i < 200000; ++i) {
        text += "p.";
    }
    AttributePath path(text);
    EXPECT_EQ(partsOf(path).size(), 200001u);
    EXPECT_FALSE(findPath(makeObject(), path));
}

// findPath only descends through object children and matches names exactly. A scalar partway
// along, a missing name or a different letter case all give null.
TEST(AttributeTree, PathResolutionStopsAtScalars)
{
    AttributeHandle root = makeObject();
    AttributeHandle army = createChild(root, TYPE_INTEGER, "Army");
    AttributeHandle player = createChild(root, TYPE_OBJECT, "Player0");
    AttributeHandle art = createChild(player, TYPE_OBJECT, "Army");
    AttributeHandle support = createChild(art, TYPE_INTEGER, "SupportArt");
    AttributeHandle unnamed = createChild(art, TYPE_STRING, "");

    EXPECT_EQ(findPath(root, "Army"), army);
    // The root's Army is an integer, so the lookup stops there, even though Player0.Army does have
    // a SupportArt.
    EXPECT_FALSE(findPath(root, "Army.SupportArt"));
    EXPECT_EQ(findPath(root, "Player0.Army.SupportArt"), support);
    EXPECT_EQ(getChildByPath(root, AttributePath("Player0.Army.SupportArt")), support);
    // The trailing dot adds an empty last segment, which matches the child named "".
    EXPECT_EQ(findPath(root, "Player0.Army."), unnamed);
    EXPECT_FALSE(findPath(root, "Player0.Missing.SupportArt"));
    EXPECT_FALSE(findPath(root, "player0.Army"));
}

// A reader returns the node's value when the type fits and the default when the node is missing.
// Reading an integer node as a float widens it, giving 42.0.
TEST(AttributeTree, TypedValueReadersUseDefaults)
{
    AttributeHandle root = makeObject();
    setText(createChild(root, TYPE_STRING, "S"), "text");
    setText(createChild(root, TYPE_INTEGER, "I"), "42");
    setText(createChild(root, TYPE_FLOAT, "F"), "2.5");
    EXPECT_EQ(getStringValue(findChild(root, "S"), "d"), "text");
    EXPECT_EQ(getStringValue(findChild(root, "Missing"), "d"), "d");
    EXPECT_EQ(getIntegerValue(findChild(root, "I"), -1), 42);
    EXPECT_EQ(getIntegerValue(findChild(root, "Missing"), -1), -1);
    EXPECT_EQ(getFloatValue(findChild(root, "F"), -1.0), 2.5);
    EXPECT_EQ(getFloatValue(findChild(root, "I"), -1.0), 42.0);
    EXPECT_EQ(getFloatValue(findChild(root, "Missing"), -1.0), -1.0);

    // Only the three mismatched-type reads happen while the capture is active, and each of them
    // logs one line.
    QCC::LogCapture capture;
    EXPECT_EQ(getStringValue(findChild(root, "I"), "d"), "d");
    EXPECT_EQ(getIntegerValue(findChild(root, "S"), -1), -1);
    EXPECT_EQ(getFloatValue(findChild(root, "S"), -1.0), -1.0);
    EXPECT_EQ(capture.count(), 3u);
}

// Loading copies each child that exists. A member with no child is reset to its default, even if
// it held a value before, and that child is created. The count therefore goes from 2 to 5, with
// Morale created as a float.
TEST(AttributeTree, LoadingCopiesValuesAndResetsMissingMembers)
{
    AttributeHandle tree = makeObject();
    setText(createChild(tree, TYPE_INTEGER, "DayCounter"), "12");
    setText(createChild(tree, TYPE_STRING, "Name"), "Ivan");

    Soldier soldier;
    soldier.wounded = true;
    soldier.morale = 5.0f;
    soldier.title = u"old";
    soldier.persist(tree, true);

    EXPECT_EQ(soldier.dayCounter, 12);
    EXPECT_EQ(soldier.name, "Ivan");
    EXPECT_FALSE(soldier.wounded);
    EXPECT_EQ(soldier.morale, 0.0f);
    EXPECT_EQ(soldier.title, u"");
    EXPECT_EQ(childCount(tree), 5u);
    EXPECT_EQ(findChild(tree, "Morale")->getType(), TYPE_FLOAT);
}

// Saving binds nodes to members, so toString shows the member's current value and setting text on
// a node writes the member. After detach a node keeps the last value and no longer follows the
// member.
TEST(AttributeTree, BoundNodesShowTheMembersCurrentValues)
{
    AttributeHandle tree = makeObject();
    Soldier soldier;
    soldier.persist(tree, false);
    soldier.dayCounter = 7;
    soldier.morale = 0.5f;
    soldier.title = u"A";
    EXPECT_EQ(findChild(tree, "DayCounter")->toString(), "7");
    EXPECT_EQ(findChild(tree, "Morale")->toString(), "0.5");
    EXPECT_EQ(findChild(tree, "Title")->toString(), "QQA=");

    // Writing through the node writes the member.
    setText(findChild(tree, "Wounded"), "true");
    EXPECT_TRUE(soldier.wounded);

    // Detached nodes keep the value once the member is gone.
    for (auto it = childrenBegin(tree); it != childrenEnd(tree); ++it) {
        it->second->detach();
    }
    soldier.dayCounter = 100;
    EXPECT_EQ(findChild(tree, "DayCounter")->toString(), "7");
}

// When the stored child has another type, loading converts what it can. The string "15" becomes 15
// and the float "2.75" is cut to 2; anything else gives 0. A warning naming the child is logged,
// and the child is replaced by an integer node bound to the member, which the later value of 33
// shows.
TEST(AttributeTree, MismatchedChildIsReplacedByTheMembersType)
{
    struct Case {
        int storedType;
        const char* storedText;
        int32_t expected;
    };
    const Case cases[] = {
        { TYPE_STRING, "15", 15 },
        { TYPE_FLOAT, "2.75", 2 },
        { TYPE_BOOLEAN, "true", 0 },
        { TYPE_OBJECT, "", 0 },
        { TYPE_BINARY, "AAAA", 0 },
    };
    for (const Case& c : cases) {
        AttributeHandle tree = makeObject();
        setText(createChild(tree, c.storedType, "DayCounter"), c.storedText);
        // The start value of -5 shows that the member is overwritten even when nothing could be
        // converted.
        int32_t member = -5;
        QCC::LogCapture capture;
        bindMember(tree, "DayCounter", member, true);
        EXPECT_EQ(member, c.expected) << typeNameOf(c.storedType);
        EXPECT_TRUE(capture.contains("DayCounter", "WARNING"));
        ASSERT_EQ(findChild(tree, "DayCounter")->getType(), TYPE_INTEGER);
        member = 33;
        EXPECT_EQ(findChild(tree, "DayCounter")->toString(), "33");
    }
}

// A Vector3 is one string node. It holds three numbers with up to 15 significant digits, separated
// by " ,", and whole numbers end in ".". The float 0.1 therefore shows as 0.100000001490116.
TEST(AttributeTree, Vector3IsOneStringOfFifteenDigitNumbers)
{
    AttributeHandle node = createVector3Attribute(Vector3(1.0f, 2.5f, 0.0f), "Pos");
    EXPECT_EQ(node->getType(), TYPE_STRING);
    EXPECT_EQ(node->name, "Pos");
    EXPECT_EQ(node->toString(), "1. ,2.5 ,0.");
    EXPECT_EQ(createVector3Attribute(Vector3(), "Z")->toString(), "0. ,0. ,0.");
    EXPECT_EQ(createVector3Attribute(Vector3(0.1f, -3.0f, 1e-5f), "V")->toString(),
        "0.100000001490116 ,-3. ,9.99999974737875e-006");

    AttributeHandle parent = makeObject();
    addChild(parent, createVector3Attribute(Vector3(0.1f, -3.0f, 123456.5f), "V"));
    EXPECT_EQ(getVector3Attribute(parent, "V", Vector3()), Vector3(0.1f, -3.0f, 123456.5f));

    const Vector3 fallback(9.0f, 8.0f, 7.0f);
    // Reading needs exactly three numbers, or the fallback is returned. Empty pieces between
    // commas are skipped, so "1,,2,,3" still reads as 1,2,3, and a piece that does not parse, like
    // "x", gives 0.
    const std::pair<const char*, Vector3> texts[] = {
        { "1,2", fallback },
        { "1,2,3,4", fallback },
        { "1,,2,,3", Vector3(1.0f, 2.0f, 3.0f) },
        { " 4 , 5 ,x", Vector3(4.0f, 5.0f, 0.0f) },
        { "", fallback },
    };
    for (const auto& [text, expected] : texts) {
        AttributeHandle holder = makeObject();
        setText(createChild(holder, TYPE_STRING, "V"), text);
        EXPECT_EQ(getVector3Attribute(holder, "V", fallback), expected) << text;
    }
    EXPECT_EQ(getVector3Attribute(makeObject(), "V", fallback), fallback);
}

// A Quaternion is stored as an object with float children X, Y, Z and W. Reading takes each child
// that is present, falls back one component at a time, and a null node gives the whole fallback.
TEST(AttributeTree, QuaternionIsAnObjectOfFourFloats)
{
    AttributeHandle node = createVectorObjectAttribute(Quaternion(0.5f, -1.0f, 2.0f, 0.25f), "Rot");
    EXPECT_EQ(node->getType(), TYPE_OBJECT);
    ASSERT_EQ(childCount(node), 4u);
    EXPECT_EQ(findChild(node, "W")->getType(), TYPE_FLOAT);
    EXPECT_EQ(findChild(node, "Y")->toString(), "-1.");

    const Quaternion fallback(10.0f, 20.0f, 30.0f, 40.0f);
    Quaternion read = readVectorObjectAttribute(fallback, node);
    EXPECT_EQ(read.x, 0.5f);
    EXPECT_EQ(read.y, -1.0f);
    EXPECT_EQ(read.z, 2.0f);
    EXPECT_EQ(read.w, 0.25f);

    AttributeHandle partial = makeObject();
    setText(createChild(partial, TYPE_FLOAT, "X"), "1");
    setText(createChild(partial, TYPE_FLOAT, "W"), "4");
    Quaternion mixed = readVectorObjectAttribute(fallback, partial);
    EXPECT_EQ(mixed.x, 1.0f);
    EXPECT_EQ(mixed.y, 20.0f);
    EXPECT_EQ(mixed.z, 30.0f);
    EXPECT_EQ(mixed.w, 4.0f);
    EXPECT_EQ(readVectorObjectAttribute(fallback, nullAttribute()).w, 40.0f);
}
