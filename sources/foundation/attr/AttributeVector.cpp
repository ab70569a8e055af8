/*
 * Converts Vector3 and Quaternion values to and from attribute nodes in two layouts. A Vector3 is
 * one string node whose text is split at commas when read back; a quaternion is an object node
 * with one float child per component. Reading never fails: a missing node, a wrong part count or a
 * non-numeric child falls back to the caller's default, component by component for a quaternion.
 */
#include "foundation/attr/AttributeVector.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/StringUtils.h"

namespace {

// Rounds like a float member bound to a node (IEEE: beyond the range an infinity).
float toFloat(double value)
{
    return static_cast<float>(value);
}

float componentOf(const Attr::AttributeHandle& node, const char* name, float defaultValue)
{
    const Attr::AttributeHandle& child = Attr::findChild(node, name);
    if (!child) {
        return defaultValue;
    }
    switch (child->getType()) {
    case Attr::TYPE_FLOAT:
        return toFloat(child->getValue<Attr::TYPE_FLOAT>());
    case Attr::TYPE_INTEGER:
        // Integer children are accepted too; values past 2^24 lose precision, for example 16777217
        // becomes 16777216.
        return static_cast<float>(child->getValue<Attr::TYPE_INTEGER>());
    default:
        logWarning("Attr: \"%s\" of \"%s\" is a %s, not a number", name, node->name.c_str(),
            child->getTypeName().c_str());
        return defaultValue;
    }
}

} // namespace

Attr::AttributeHandle createVector3Attribute(const Vector3& vector, const std::string& name)
{
    Attr::AttributeHandle node = Attr::createAttribute(name, Attr::TYPE_STRING);
    std::string text
        = gcvtString(vector.x, 15) + " ," + gcvtString(vector.y, 15) + " ," + gcvtString(vector.z, 15);
    static_cast<void>(node->setValueString(text));
    return node;
}

Vector3 getVector3Attribute(
    const Attr::AttributeHandle& parent, const std::string& childName, const Vector3& defaultValue)
{
    const Attr::AttributeHandle& child = Attr::findChild(parent, childName);
    if (!child) {
        return defaultValue;
    }
    // Any node type is read through its text. Exactly three parts are needed, so text such as
    // "1,2" gives two parts and the whole default.
    std::vector<std::string> parts = split(child->toString(), ",");
    if (parts.size() != 3) {
        return defaultValue;
    }
    return Vector3(toFloat(parseDouble(parts[0].c_str())), toFloat(parseDouble(parts[1].c_str())),
        toFloat(parseDouble(parts[2].c_str())));
}

Attr::AttributeHandle createVectorObjectAttribute(const Quaternion& vector, const std::string& name)
{
    Attr::AttributeHandle node = Attr::createAttribute(name, Attr::TYPE_OBJECT);
    const std::pair<const char*, float> components[] = {
        { "X", vector.x },
        { "Y", vector.y },
        { "Z", vector.z },
        { "W", vector.w },
    };
    for (const auto& [childName, value] : components) {
        // The four names are distinct and the node is new, so each createChild puts its child into
        // the tree before the value is set.
        Attr::AttributeHandle child = Attr::createChild(node, Attr::TYPE_FLOAT, childName);
        static_cast<Attr::TypedAttribute<Attr::TYPE_FLOAT>*>(child.get())->value->set(value);
    }
    return node;
}

Quaternion readVectorObjectAttribute(const Quaternion& defaultValue, const Attr::AttributeHandle& node)
{
    if (!node) {
        return defaultValue;
    }
    // Each component is looked up on its own. A node with only "W" set to 1 gives the default's x,
    // y and z with w equal to 1.
    return Quaternion(componentOf(node, "X", defaultValue.x), componentOf(node, "Y", defaultValue.y),
        componentOf(node, "Z", defaultValue.z), componentOf(node, "W", defaultValue.w));
}
