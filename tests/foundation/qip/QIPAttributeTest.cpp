/*
 * Checks the pool that owns parsed trees and the read-only queries on those trees: lookup by name,
 * lower-bound index, dotted paths, value texts and vector reads, plus the Euler-angle conversion.
 * Trees are parsed from short XML bodies into the fixture's pool, so every node pointer stays
 * valid until the fixture ends. The tests expect children in name order whatever their order in
 * the text, and the name lookups rely on that order.
 */
#include "foundation/log/Log.h"
#include "foundation/qip/QIPParser.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace QIP;

namespace {

// A tree from XML text, living in the fixture's pool.
class QIPTree : public ::testing::Test {
protected:
    // Wraps the body in a root element and an object named "Root", so each test writes only the
    // children. The returned node is that object, or null if parsing fails.
    CompoundAttribute* parse(const std::string& objectBody)
    {
        std::string text = "<root><object name=\"Root\">" + objectBody + "</object></root>";
        return parseAttributeTree(text.data(), static_cast<uint32_t>(text.size()), pool, "test tree");
    }

    // Owns every node and string of the parsed trees. Pointers returned by parse stay valid only
    // while the fixture lives.
    AttributePool pool;
};

} // namespace

TEST(AttributePool, AllocatesFromTheLastBlockOrAppendsAnExactOne)
{
    AttributePool pool;
    const uint8_t image[64] = { 1, 2, 3 };
    uint8_t* copy = pool.loadData(image, sizeof image);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[2], 3);
    // The test expects the next allocations to come from the 64-byte block that loadData made: 20
    // bytes, then 28, leaving 64 - 48 = 16.
    EXPECT_EQ(pool.allocate(20), copy);
    EXPECT_EQ(pool.allocate(28), copy + 20);
    EXPECT_EQ(pool.remaining(), 16u);

    // Larger than what is left: a block of exactly that size, already full.
    void* big = pool.allocate(17);
    // 17 bytes do not fit in the 16 left, so a second block of exactly 17 is appended with nothing
    // remaining. The next 1-byte request then needs a third block.
    ASSERT_EQ(pool.getBlocks().size(), 2u);
    EXPECT_EQ(pool.getBlocks().back().begin, big);
    EXPECT_EQ(pool.getBlocks().back().size, 17u);
    EXPECT_EQ(pool.remaining(), 0u);
    void* small = pool.allocate(1);
    EXPECT_EQ(pool.getBlocks().size(), 3u);
    EXPECT_EQ(pool.getBlocks().back().begin, small);
    // totalBytes sums the block sizes, 64 + 17 + 1 = 82, and still counts the 16 unused bytes of
    // the first block.
    EXPECT_EQ(pool.totalBytes, 64u + 17u + 1u);

    pool.clear();
    EXPECT_EQ(pool.totalBytes, 0u);
    EXPECT_TRUE(pool.getBlocks().empty());
}

// The children are given as Hat1, Graphics, Body but are stored sorted, so index 0 is Body. Lookup
// is exact and case-sensitive, so a prefix, a longer name, another case or the empty name all
// miss.
TEST_F(QIPTree, ChildrenAreFoundByExactName)
{
    CompoundAttribute* root = parse("<string name=\"Hat1\" value=\"h\"/><object name=\"Graphics\"/>"
                                    "<integer name=\"Body\" value=\"1\"/>");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 3);
    for (const char* name : { "Body", "Graphics", "Hat1" }) {
        IAttribute* child = root->findChild(name);
        ASSERT_NE(child, nullptr) << name;
        EXPECT_STREQ(child->name.c_str(), name);
    }
    EXPECT_EQ(root->findChild("graphics"), nullptr);
    EXPECT_EQ(root->findChild("Hat"), nullptr);
    EXPECT_EQ(root->findChild("Hat12"), nullptr);
    EXPECT_EQ(root->findChild(""), nullptr);
    EXPECT_STREQ(root->childAt(0)->name.c_str(), "Body");
    // Indexes outside 0..childCount-1 give null rather than failing.
    EXPECT_EQ(root->childAt(3), nullptr);
    EXPECT_EQ(root->childAt(-1), nullptr);
}

TEST_F(QIPTree, IndexOfIsTheLowerBound)
{
    CompoundAttribute* root = parse("<integer name=\"B\" value=\"1\"/><integer name=\"D\" value=\"1\"/>"
                                    "<integer name=\"F\" value=\"1\"/>");
    ASSERT_NE(root, nullptr);
    // indexOf returns the first position whose name is not less than the key. "C" lands at 1,
    // before D, and "Da" at 2, between D and F. A key above every name, such as the single byte
    // 0xff, gives the child count 3.
    const std::pair<const char*, int32_t> cases[] = {
        { "A", 0 },
        { "B", 0 },
        { "C", 1 },
        { "D", 1 },
        { "Da", 2 },
        { "F", 2 },
        { "G", 3 },
        { "\xff", 3 },
    };
    for (const auto& [name, index] : cases) {
        EXPECT_EQ(root->indexOf(name), index) << name;
    }
    // A leaf has no children, so indexOf gives -1 rather than 0 and childCount gives 0.
    EXPECT_EQ(root->findChild("B")->indexOf("A"), -1);
    EXPECT_EQ(root->findChild("B")->childCount(), 0);
    EXPECT_EQ(root->findChild("B")->findChild("x"), nullptr);
}

TEST_F(QIPTree, PathsStopAtNodesWithoutChildren)
{
    CompoundAttribute* root = parse("<string name=\"Graphics\" value=\"g\"/>"
                                    "<object name=\"Units\"><object name=\"Rifle\"><integer name=\"Cost\" "
                                    "value=\"5\"/><string name=\"\" value=\"e\"/></object></object>");
    ASSERT_NE(root, nullptr);
    // findPath splits at dots and walks one child per part. "Graphics" is a string with no
    // children, so any further part fails.
    EXPECT_EQ(root->findPath("Graphics.Body"), nullptr);
    EXPECT_EQ(root->findPath("Graphics"), root->findChild("Graphics"));
    IAttribute* cost = root->findPath("Units.Rifle.Cost");
    ASSERT_NE(cost, nullptr);
    EXPECT_STREQ(cost->getValueString(), "5");
    EXPECT_EQ(root->findPath("Units.Rifle.Cost.More"), nullptr);
    // The trailing dot leaves an empty last part, which matches the child named "", so the result
    // is that string, "e".
    EXPECT_STREQ(root->findPath("Units.Rifle.")->getValueString(), "e");
    // Parts match whole names only, so "Rif" does not reach "Rifle".
    EXPECT_EQ(root->findPath("Units.Rif"), nullptr);
    EXPECT_EQ(root->findPath("Missing.Rifle"), nullptr);
    EXPECT_EQ(root->findChild("Graphics")->findPath("x"), nullptr);
}

TEST_F(QIPTree, ValueTextsByNodeClass)
{
    CompoundAttribute* root
        = parse("<integer name=\"i\" value=\"-42\"/><float name=\"f\" value=\"0.1\"/><float name=\"big\" "
                "value=\"1e20\"/>"
                "<boolean name=\"b\" value=\"true\"/><boolean name=\"nb\" value=\"True\"/><string name=\"s\" "
                "value=\"x y\"/>"
                "<fvector name=\"fv\" value=\"1,2.5,-3\"/><ivector name=\"iv\" value=\"4, -5,6\"/>");
    ASSERT_NE(root, nullptr);
    // Only lower-case "true" reads as true; "True" gives false. 1e20 prints with a three-digit
    // exponent, and vector texts come back joined by commas without the source's spaces.
    const std::pair<const char*, const char*> cases[] = {
        { "i", "-42" },
        { "f", "0.1" },
        { "big", "1e+020" },
        { "b", "true" },
        { "nb", "false" },
        { "s", "x y" },
        { "fv", "1,2.5,-3" },
        { "iv", "4,-5,6" },
    };
    for (const auto& [name, text] : cases) {
        EXPECT_STREQ(root->findChild(name)->getValueString(), text) << name;
    }
    // A compound node has no value text, only its type name.
    EXPECT_STREQ(root->getValueString(), "");
    EXPECT_STREQ(root->getTypeName(), "object");
}

TEST_F(QIPTree, IntegerTextsShareOneBuffer)
{
    CompoundAttribute* root = parse("<integer name=\"a\" value=\"1\"/><integer name=\"b\" value=\"2\"/>");
    ASSERT_NE(root, nullptr);
    // Integer texts are written into one shared buffer, so the second call overwrites the first.
    // Both pointers are equal and both read "2", so copy a text before asking for another.
    const char* first = root->findChild("a")->getValueString();
    const char* second = root->findChild("b")->getValueString();
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "2");
}

TEST_F(QIPTree, CompoundVectorsAndTheirConversion)
{
    CompoundAttribute* root
        = parse("<fvector name=\"Two\" value=\"1,2\"/><fvector name=\"Four\" value=\"1,2,3,4\"/>"
                "<ivector name=\"Ints\" value=\"2,4,6\"/><string name=\"S\" value=\"1,2,3\"/>");
    ASSERT_NE(root, nullptr);
    // A two-element vector is padded with 0 for z.
    EXPECT_EQ(readCompoundVector3("Two", root, false), Vector3(1.0f, 2.0f, 0.0f));
    // With conversion on, 1 and 2 become 12.5 and 25, and z is negated. So 0 becomes -0, which
    // only signbit can tell apart.
    Vector3 converted = readCompoundVector3("Two", root, true);
    EXPECT_EQ(converted, Vector3(12.5f, 25.0f, 0.0f));
    EXPECT_TRUE(std::signbit(converted.z));
    // Elements past the third are dropped, and ivector integers become floats.
    EXPECT_EQ(readCompoundVector3("Four", root, false), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(readCompoundVector3("Ints", root, false), Vector3(2.0f, 4.0f, 6.0f));
    // A missing name or a null parent gives the zero vector. A node that is not a vector also
    // gives zero and logs "not a vector".
    EXPECT_EQ(readCompoundVector3("Missing", root, true), Vector3());
    EXPECT_EQ(readCompoundVector3("Two", nullptr, false), Vector3());
    QCC::LogCapture capture;
    EXPECT_EQ(readCompoundVector3("S", root, false), Vector3());
    EXPECT_TRUE(capture.contains("not a vector"));
}

TEST(QIPEuler, MirroredRotationAsAQuaternion)
{
    // q and -q are the same rotation, so a negative w is flipped before the components are
    // compared.
    auto expectNear = [](Quaternion q, Quaternion expected) {
        if (q.w < 0) {
            q = Quaternion(-q.x, -q.y, -q.z, -q.w);
        }
        EXPECT_NEAR(q.x, expected.x, 1e-6f);
        EXPECT_NEAR(q.y, expected.y, 1e-6f);
        EXPECT_NEAR(q.z, expected.z, 1e-6f);
        EXPECT_NEAR(q.w, expected.w, 1e-6f);
    };
    const float a = 0.7f;
    // Zero angles give the identity quaternion.
    expectNear(eulerToQuaternion(Vector3()), Quaternion(0, 0, 0, 1));
    // Mirroring through z = 0 turns rotations about x and y around and keeps those about z.
    expectNear(eulerToQuaternion(Vector3(a, 0, 0)), Quaternion(-std::sin(a / 2), 0, 0, std::cos(a / 2)));
    expectNear(eulerToQuaternion(Vector3(0, a, 0)), Quaternion(0, -std::sin(a / 2), 0, std::cos(a / 2)));
    expectNear(eulerToQuaternion(Vector3(0, 0, a)), Quaternion(0, 0, std::sin(a / 2), std::cos(a / 2)));

    // Combined angles: the quaternion's matrix is S * Rz * Ry * Rx * S.
    const Vector3 angles(0.3f, -1.1f, 2.0f);
    // The reference is built from plain matrix rotations and then conjugated by the mirror diag(1,
    // 1, -1). The 1e-5 tolerance allows for float error after several products.
    Matrix3 expected
        = Matrix3::rotationZ(angles.z) * Matrix3::rotationY(angles.y) * Matrix3::rotationX(angles.x);
    const Matrix3 mirror(1, 0, 0, 0, 1, 0, 0, 0, -1);
    expected = mirror * expected * mirror;
    Matrix3 actual = eulerToQuaternion(angles).toMatrix3();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << r << c;
        }
    }
}
