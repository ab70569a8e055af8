/*
 * Tests the helpers that convert angles, numbers, text, attribute trees and Lua values into one
 * another. Helpers that need no Lua are tested directly. The others use ScriptValuesTest, which
 * creates a ScriptManager for each test and evaluates Lua expressions through run. The tests cover
 * angle normalization and headings, lists of numbers as text, lists of strings as attributes, Lua
 * tables to attributes and back (including the cut-off for self-holding and overly deep tables),
 * vectors and colours as tables, and script objects for model objects.
 */
#include "StrategicLevel/map/ScriptValues.h"
#include "StrategicLevel/map/QuaternionEuler.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptClass.h"
#include "foundation/script/ScriptColors.h"
#include "foundation/script/ScriptManager.h"

#include <gtest/gtest.h>

#include <memory>

using LuaPlus::LuaObject;

namespace {

class ScriptValuesTest : public ::testing::Test {
protected:
    // Each test gets a new ScriptManager, so Lua globals don't carry over from one test to the
    // next.
    void SetUp() override { scripts = std::make_unique<ScriptMgr::ScriptManager>(); }
    void TearDown() override { scripts.reset(); }

    // run assigns the expression to the global "value", so any Lua expression, including a call to
    // an inline function, can be evaluated and read back. A nonzero result from doString fails the
    // test and names the expression.
    LuaObject run(const std::string& expression)
    {
        EXPECT_EQ(scripts->doString("value = " + expression), 0) << expression;
        return scripts->getGlobal("value");
    }

    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
};

} // namespace

TEST(ScriptValues, NormalizeAngleBringsAnglesIntoOneTurn)
{
    struct Case {
        float in, out;
    } cases[] = { { 6.2835f, 0.0f }, { -0.5f, 5.7831855f }, { 7.0f, 0.7168145f }, { 6.2831855f, 0.0f },
        { 1.0f, 1.0f }, { -13.0f, -13.0f + 3 * kTurn } };
    // Results fall within one turn: -0.5 gives kTurn - 0.5 = 5.7831855, 7.0 gives 7 - kTurn =
    // 0.7168145, and -13 needs three turns added.
    for (const Case& c : cases) {
        float angle = c.in;
        EXPECT_NEAR(normalizeAngle(angle), c.out, 1e-5f) << c.in;
        // The first call also writes its result back into angle; the -0.5 case would fail
        // otherwise. Normalizing that value again must return it unchanged.
        EXPECT_EQ(angle, normalizeAngle(angle));
    }
}

TEST(ScriptValues, NormalizeAngleEndsForHugeAndEndlessAngles)
{
    // Even for huge, infinite or NaN input, the call returns a value between 0 and kTurn instead
    // of looping forever.
    for (float huge : { 1e30f, -1e30f, INFINITY, NAN }) {
        float angle = huge;
        const float result = normalizeAngle(angle);
        EXPECT_GE(result, 0.0f) << huge;
        EXPECT_LE(result, kTurn) << huge;
    }
}

TEST(ScriptValues, DirectionToHeading)
{
    struct Case {
        Vector3 direction;
        float heading;
    } cases[] = { { Vector3(1, 5, 0), 4.712389f }, { Vector3(-1, 0, 0), kQuarterTurn },
        { Vector3(0, 0, 1), kHalfTurn }, { Vector3(0, 0, -1), 0.0f }, { Vector3(0, 0, 0), 0.0f },
        { Vector3(0, 3, 0), 0.0f } };
    // The heading ignores y: (1, 5, 0) gives three quarter turns, 4.712389. Pointing along -z
    // gives 0, pointing along +z gives half a turn, and the zero vector or a purely vertical one
    // gives 0.
    for (const Case& c : cases) {
        EXPECT_NEAR(directionToHeading(c.direction), c.heading, 1e-5f)
            << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    }
}

TEST(ScriptValues, QuaternionOfIdentityHasNoAngles)
{
    // The arguments are x, y, z, w with w last, so (0, 0, 0, 1) is the identity.
    const Vector3 angles = quaternionToEuler(0, 0, 0, 1);
    EXPECT_EQ(angles.x, 0.0f);
    EXPECT_EQ(angles.y, 0.0f);
    EXPECT_EQ(angles.z, 0.0f);
}

TEST(ScriptValues, NumbersToAndFromText)
{
    // Float text is written with six decimals.
    EXPECT_EQ(floatToWideString(2.5f), u"2.500000");
    EXPECT_EQ(intsToString({ 1, 2, 3 }, ","), "1,2,3");
    EXPECT_EQ(intsToString({ 7 }, ", "), "7");
    EXPECT_EQ(intsToString({}, ","), "");

    std::vector<int32_t> ints { 1 };
    // stringToInts appends to the vector: empty text leaves { 1 }, and "4,5" is added after the
    // existing 1.
    stringToInts("", ",", ints);
    EXPECT_EQ(ints, std::vector<int32_t>({ 1 }));
    stringToInts("4,5", ",", ints);
    EXPECT_EQ(ints, std::vector<int32_t>({ 1, 4, 5 }));
    // Every character of the delimiter text splits the input; "x" reads as 0 and " 9 " as 9.
    stringToInts("x, 9 ;-2", ",;", ints);
    EXPECT_EQ(ints, std::vector<int32_t>({ 1, 4, 5, 0, 9, -2 }));

    std::vector<float> floats { 9.0f };
    stringToFloats("", " ", floats);
    EXPECT_EQ(floats, std::vector<float>({ 9.0f }));
    // Unlike the ints, non-empty text replaces the earlier float content, while empty text leaves
    // it as it was.
    stringToFloats("0.5 2", " ", floats);
    EXPECT_EQ(floats, std::vector<float>({ 0.5f, 2.0f }));
}

TEST(ScriptValues, StringListsAsAttributes)
{
    // Each string becomes a child named by its index; empty strings are kept as children too.
    const Attr::AttributeHandle object = stringsToAttribute({ "a", "", "c" }, "List");
    EXPECT_EQ(object->name, "List");
    EXPECT_EQ(Attr::childCount(object), 3u);
    EXPECT_EQ(Attr::getStringValue(Attr::findChild(object, "2"), ""), "c");

    std::vector<std::string> back { "old" };
    // The earlier content "old" is replaced.
    attributeToStrings(object, back);
    EXPECT_EQ(back, std::vector<std::string>({ "a", "", "c" }));
    // A null handle leaves the vector as it was.
    attributeToStrings(Attr::AttributeHandle(), back);
    EXPECT_EQ(back.size(), 3u);

    // A list whose "1" went missing reads empty text there.
    const Attr::AttributeHandle gappy = Attr::createAttribute("Gappy", Attr::TYPE_OBJECT);
    Attr::getOrCreateChild(gappy, "0", Attr::TYPE_STRING)->setValueString("x");
    Attr::getOrCreateChild(gappy, "7", Attr::TYPE_STRING)->setValueString("y");
    // The size comes from the child count, which is 2, and the children are read by the indices
    // "0" and "1". The missing "1" reads as empty text and "7" is never read.
    attributeToStrings(gappy, back);
    EXPECT_EQ(back, std::vector<std::string>({ "x", "" }));
}

TEST_F(ScriptValuesTest, LuaTableToAttributesAndBack)
{
    // Array entries become children "1" and "2", the float key 3.7 becomes "3", numbers are stored
    // as floats, wstrings as wide strings, and nested tables as objects.
    const Attr::AttributeHandle object
        = luaTableToAttributes(run("{ true, 'a', n = 2.5, [3.7] = false, "
                                   "inner = { w = wstring.new('w') }, f = print }"),
            "Params");
    EXPECT_EQ(object->name, "Params");
    EXPECT_EQ(Attr::childCount(object), 5u); // the function is skipped
    EXPECT_EQ(Attr::findChild(object, "1")->getType(), Attr::TYPE_BOOLEAN);
    EXPECT_TRUE(Attr::findChild(object, "1")->getValue<Attr::TYPE_BOOLEAN>());
    EXPECT_EQ(Attr::getStringValue(Attr::findChild(object, "2"), ""), "a");
    EXPECT_EQ(Attr::findChild(object, "n")->getValue<Attr::TYPE_FLOAT>(), 2.5);
    EXPECT_FALSE(Attr::findChild(object, "3")->getValue<Attr::TYPE_BOOLEAN>());
    const Attr::AttributeHandle inner = Attr::findChild(object, "inner");
    ASSERT_EQ(inner->getType(), Attr::TYPE_OBJECT);
    EXPECT_EQ(Attr::findChild(inner, "w")->getValue<Attr::TYPE_WIDESTRING>(), u"w");

    LuaObject table;
    // The way back keeps the string names: back['1'] is set while back[1] stays nil.
    attributesToLuaTable(object, table);
    scripts->setGlobal("back", table);
    EXPECT_EQ(scripts->doString("assert(back['1'] == true and back[1] == nil and back['2'] == 'a' and "
                                "back.n == 2.5 and back['3'] == false and back.inner.w == wstring.new('w'))"),
        0);
}

TEST_F(ScriptValuesTest, NonTableGivesABareObject)
{
    // A number or a nil object gives an object with no children.
    EXPECT_EQ(Attr::childCount(luaTableToAttributes(run("42"), "X")), 0u);
    EXPECT_EQ(Attr::childCount(luaTableToAttributes(LuaObject(), "X")), 0u);
}

TEST_F(ScriptValuesTest, TableHoldingItselfIsCutWithALogLine)
{
    QCC::LogCapture log;
    // Both t.me and t.sub.back lead back to t while t is still being copied, so each is cut to an
    // empty object.
    const Attr::AttributeHandle object = luaTableToAttributes(
        run("(function() local t = { a = 1, sub = {} } t.sub.back = t t.me = t return t end)()"), "Loop");
    EXPECT_TRUE(log.contains("holds itself"));
    EXPECT_EQ(Attr::findChild(object, "a")->getValue<Attr::TYPE_FLOAT>(), 1.0);
    // The repeated table becomes an empty object: nothing of it is copied again.
    EXPECT_EQ(Attr::childCount(Attr::findChild(object, "me")), 0u);
    EXPECT_EQ(Attr::childCount(Attr::findChild(Attr::findChild(object, "sub"), "back")), 0u);

    // A table met twice side by side is no loop and is kept both times.
    const Attr::AttributeHandle shared
        = luaTableToAttributes(run("(function() local s = { 1 } return { s, s } end)()"), "S");
    EXPECT_EQ(Attr::childCount(Attr::findChild(shared, "2")), 1u);
}

TEST_F(ScriptValuesTest, DeeplyNestedTablesAreCutWithALogLine)
{
    QCC::LogCapture log;
    const Attr::AttributeHandle object
        = luaTableToAttributes(run("(function() local t = {} local top = t for i = 1, 10000 do t.x = {} t = "
                                   "t.x end return top end)()"),
            "Deep");
    EXPECT_TRUE(log.contains("deeper"));
    int depth = 0;
    // The loop counts the levels along "x" that have children; copying must stop at exactly
    // kMaxTableDepth of them.
    for (Attr::AttributeHandle node = object; node && Attr::childCount(node) > 0;
         node = Attr::findChild(node, "x")) {
        ++depth;
    }
    EXPECT_EQ(depth, kMaxTableDepth);
}

TEST_F(ScriptValuesTest, VectorsAndColoursToAndFromTables)
{
    // A nil object gives back the default vector, a table fills only the fields it has, and a
    // field that is not a number keeps its default.
    EXPECT_EQ(luaTableToVector3(LuaObject(), Vector3(1, 2, 3)), Vector3(1, 2, 3));
    EXPECT_EQ(luaTableToVector3(run("{ y = 3 }"), Vector3(1, 2, 9)), Vector3(1, 3, 9));
    EXPECT_EQ(luaTableToVector3(run("{ x = 'a' }"), Vector3(1, 2, 9)), Vector3(1, 2, 9));
    LuaObject table;
    vector3ToLuaTable(Vector3(4, 5, 6), table);
    EXPECT_EQ(table["z"].getNumber(), 6.0);

    // An empty table gives white, with all four channels at 1.
    const Color white = luaTableToColor(run("{}"));
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4.0f);
    // The missing r keeps its default of 1.
    const Color red = luaTableToColor(run("{ g = 0, b = 0, a = 0.5 }"));
    EXPECT_EQ(red.r, 1.0f);
    EXPECT_EQ(red.g, 0.0f);
    EXPECT_EQ(red.a, 0.5f);
    colorToLuaTable(Color(0.25f, 0.5f, 0.75f, 1.0f), table);
    EXPECT_EQ(table["b"].getNumber(), 0.75);
    EXPECT_EQ(table["a"].getNumber(), 1.0);
}

TEST_F(ScriptValuesTest, ScriptObjectOfAModelObject)
{
    struct Model : ScriptMgr::ScriptBound { };
    class ModelSC : public ScriptMgr::ScriptClass<Model> { };
    ModelSC scriptClass;
    Model model;
    EXPECT_TRUE(
        ScriptMgr::ScriptClassBase::createScriptObject(static_cast<Model*>(nullptr), &scriptClass).isNil());
    // Each call makes a new table; both wrap the same model, whose address is stored as light
    // userdata in the table's only field, _ptr.
    const LuaObject first = scriptClass.createScriptObject(&model);
    const LuaObject second = scriptClass.createScriptObject(&model);
    EXPECT_FALSE(first.rawEqual(second));
    size_t fields = 0;
    first.forEach([&](const LuaObject&, const LuaObject&) { return ++fields, true; });
    EXPECT_EQ(fields, 1u);
    EXPECT_EQ(first["_ptr"].getLightUserData(), &model);
}
