/*
 * Gives the QIP node types their lookups and value text. A compound node keeps its children sorted
 * by name, so lookups binary-search with a compare that takes a name prefix; this lets a dotted
 * path be resolved part by part without copying its parts. Other nodes answer with the IAttribute
 * defaults of no children and type -1. The numeric nodes write their value text into one static
 * string per node type and return its buffer, so each pointer holds only until the next call for a
 * node of that type. The free functions read a three-component vector from a compound's child and
 * turn Euler angles into a quaternion.
 */
#include "foundation/qip/QIPAttribute.h"

#include "foundation/log/Log.h"
#include "foundation/math/Matrix3.h"
#include "foundation/text/NumberFormat.h"

#include <cstring>
#include <string>

namespace QIP {

namespace {

// Compares a child's name (a C string) with the first `length` bytes of a
// key holding no zero byte, by unsigned bytes; never reads past the name's
// terminator.
int compareName(const char* childName, const char* key, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        auto a = static_cast<unsigned char>(childName[i]);
        auto b = static_cast<unsigned char>(key[i]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    // All `length` bytes matched, so the names are equal only if the child's name ends there:
    // child "pos" against key "po" gives 1 and sorts after.
    return childName[length] == '\0' ? 0 : 1;
}

// Position of the first child whose name is not less than the first
// `length` bytes of `name` (binary search over the sorted children).
uint32_t lowerBound(const Vector<AttributePtr>& children, const char* name, size_t length)
{
    uint32_t low = 0;
    uint32_t high = children.count;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        // Children "a", "b", "d" and key "c": middle 1 ("b") is less, so low becomes 2; middle 2
        // ("d") is not, so high becomes 2; the result is 2.
        if (compareName(children[middle].node->name.c_str(), name, length) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

// Stream output of a float: 6 significant digits, the shorter of fixed and
// exponent form, three exponent digits.
void appendFloat(std::string& text, float value)
{
    text += crtFormat("%g", static_cast<double>(value));
}

void appendInteger(std::string& text, int32_t value)
{
    text += std::to_string(value);
}

// The elements joined by ",", each written by `append`.
template <class T>
void appendJoined(std::string& text, const Vector<T>& values, void (*append)(std::string&, T))
{
    for (uint32_t i = 0; i < values.count; ++i) {
        if (i > 0) {
            text += ',';
        }
        append(text, values[i]);
    }
}

} // namespace

// IAttribute: what every node without children answers.

IAttribute* IAttribute::findChild(const char*) const
{
    return nullptr;
}

IAttribute* IAttribute::findPath(const char*) const
{
    return nullptr;
}

int32_t IAttribute::indexOf(const char*) const
{
    return -1;
}

IAttribute* IAttribute::childAt(int32_t) const
{
    return nullptr;
}

int32_t IAttribute::childCount() const
{
    return 0;
}

int IAttribute::getType() const
{
    return -1;
}

const char* IAttribute::getTypeName() const
{
    return "";
}

const char* IAttribute::getValueString() const
{
    return "";
}

const char* Attribute<0>::getValueString() const
{
    static std::string buffer;
    buffer.clear();
    appendInteger(buffer, value);
    return buffer.c_str();
}

const char* Attribute<1>::getValueString() const
{
    static std::string buffer;
    buffer.clear();
    appendFloat(buffer, value);
    return buffer.c_str();
}

const char* VectorAttribute<5>::getValueString() const
{
    static std::string buffer;
    buffer.clear();
    // Values 1 and 2.5 give "1,2.5".
    appendJoined(buffer, values, appendFloat);
    return buffer.c_str();
}

const char* VectorAttribute<6>::getValueString() const
{
    static std::string buffer;
    buffer.clear();
    appendJoined(buffer, values, appendInteger);
    return buffer.c_str();
}

// CompoundAttribute

CompoundAttribute::~CompoundAttribute()
{
    for (const AttributePtr& entry : children) {
        if (entry.node != nullptr) {
            // Only the destructor runs: the child's memory belongs to the AttributePool and is
            // released with it.
            entry.node->~IAttribute();
        }
    }
}

IAttribute* CompoundAttribute::findChild(const char* name, size_t length) const
{
    const uint32_t low = lowerBound(children, name, length);
    // lowerBound stops at the first child not less than the key, so an equal name, if any, is
    // there.
    if (low < children.count && compareName(children[low].node->name.c_str(), name, length) == 0) {
        return children[low].node;
    }
    return nullptr;
}

IAttribute* CompoundAttribute::findChild(const char* name) const
{
    if (name == nullptr) {
        return nullptr;
    }
    return findChild(name, std::strlen(name));
}

IAttribute* CompoundAttribute::findPath(const char* path) const
{
    if (path == nullptr) {
        return nullptr;
    }
    const CompoundAttribute* node = this;
    for (;;) {
        // For "a.b.c", "a" is found with length 1 and must be a type 4 node, then the walk
        // continues with "b.c"; the last part is looked up with its full length.
        const char* dot = std::strchr(path, '.');
        if (dot == nullptr) {
            return node->findChild(path, std::strlen(path));
        }
        IAttribute* child = node->findChild(path, static_cast<size_t>(dot - path));
        if (child == nullptr || child->getType() != 4) {
            // A node without children resolves no further part.
            return nullptr;
        }
        node = static_cast<const CompoundAttribute*>(child);
        path = dot + 1;
    }
}

int32_t CompoundAttribute::indexOf(const char* name) const
{
    if (name == nullptr) {
        return 0;
    }
    // The position is the insertion point, which equals the child's index only when a child of
    // that name exists.
    return static_cast<int32_t>(lowerBound(children, name, std::strlen(name)));
}

IAttribute* CompoundAttribute::childAt(int32_t index) const
{
    if (index < 0 || static_cast<uint32_t>(index) >= children.count) {
        return nullptr;
    }
    return children[static_cast<uint32_t>(index)].node;
}

Vector3 vector3FromFloatVector(const VectorAttribute<5>& node)
{
    float xyz[3] = { 0.0f, 0.0f, 0.0f };
    // Fewer than three values leave the rest 0 and extra values are ignored: [4, 5] gives (4, 5,
    // 0).
    for (uint32_t i = 0; i < 3 && i < node.values.count; ++i) {
        xyz[i] = node.values[i];
    }
    return Vector3(xyz[0], xyz[1], xyz[2]);
}

} // namespace QIP

Vector3 readCompoundVector3(const char* name, const QIP::IAttribute* compound, bool convert)
{
    if (compound == nullptr) {
        return Vector3();
    }
    const QIP::IAttribute* child = compound->findChild(name);
    if (child == nullptr) {
        return Vector3();
    }
    Vector3 result;
    if (child->getType() == 5) {
        result = QIP::vector3FromFloatVector(*static_cast<const QIP::VectorAttribute<5>*>(child));
    } else if (child->getType() == 6) {
        const auto& values = static_cast<const QIP::VectorAttribute<6>*>(child)->values;
        float xyz[3] = { 0.0f, 0.0f, 0.0f };
        for (uint32_t i = 0; i < 3 && i < values.count; ++i) {
            xyz[i] = static_cast<float>(values[i]);
        }
        result = Vector3(xyz[0], xyz[1], xyz[2]);
    } else {
        logWarning("QIP: \"%s\" of \"%s\" is a %s, not a vector", name, compound->name.c_str(),
            child->getTypeName());
        // Other node types are logged and give the zero vector, which skips the conversion below.
        return Vector3();
    }
    if (convert) {
        // With convert, (1, 2, 3) becomes (12.5, 25, -37.5).
        result.x *= 12.5f;
        result.y *= 12.5f;
        result.z *= -12.5f;
    }
    return result;
}

Quaternion eulerToQuaternion(const Vector3& angles)
{
    Matrix3 rotation = Matrix3::fromEulerReversed(angles.z, angles.y, angles.x);
    // Negating the four entries that pair the third axis with another equals D·R·D with D =
    // diag(1, 1, -1): the rotation with Z mirrored, which is still a rotation.
    rotation.m[0][2] = -rotation.m[0][2];
    rotation.m[1][2] = -rotation.m[1][2];
    rotation.m[2][0] = -rotation.m[2][0];
    rotation.m[2][1] = -rotation.m[2][1];
    return Quaternion::fromMatrix3(rotation);
}
