/*
 * Implements the child, path, value and binding operations declared in AttributeTree.h on top of
 * an object node's child map. Every child and path operation first asks childMapOf for the
 * parent's map. A null handle, a node of another type, or an object without a map therefore counts
 * as a node with no children: look-ups give nullAttribute(), iteration gives an empty range, and
 * creation gives a node outside any tree. The value readers return the caller's default on a null
 * handle, and also on a mismatched type, with a warning. Each bindMember overload goes through one
 * template that gets or creates the child, replaces it when its type disagrees, and binds a
 * provider that holds the member's address.
 */
#include "foundation/attr/AttributeTree.h"

#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"

namespace Attr {

namespace {

// The parent's child map, borrowed from the tree that keeps it; null for a
// null handle, a node of another type or an object whose map was cleared.
AttributeMap* childMapOf(const AttributeHandle& parent)
{
    if (!parent || parent->getType() != TYPE_OBJECT) {
        return nullptr;
    }
    return parent->getValue<TYPE_OBJECT>().get();
}

const AttributeMap& emptyMap()
{
    // A single static object, so childrenBegin and childrenEnd on a non-object parent return
    // iterators into the same map and compare equal as an empty range.
    static const AttributeMap map;
    return map;
}

const char* nameOf(const AttributeHandle& node)
{
    // Used only in log messages, so a null handle prints as "(null)" instead of being
    // dereferenced.
    return node ? node->name.c_str() : "(null)";
}

bool convertsThroughText(int typeCode)
{
    // Only these four types hand their old text to a replacement node when loading; for object,
    // wide-string and any other type, the replacement keeps its default.
    return typeCode == TYPE_BOOLEAN || typeCode == TYPE_INTEGER || typeCode == TYPE_FLOAT
        || typeCode == TYPE_STRING;
}

template <class V>
void bindMemberImpl(const AttributeHandle& parent, const std::string& name, V& member, bool loading)
{
    // N is fixed at compile time by the member's C++ type through ProviderTraits, and it drives
    // the creation, the type check and the cast below.
    constexpr int N = ProviderTraits<V>::typeCode;
    // The provider keeps the member's address, so the bound node reaches the member itself, as
    // described at the top of the header.
    SharedPtr<VariableValueProvider<V>> provider(new VariableValueProvider<V>(&member));
    AttributeHandle child = getOrCreateChild(parent, name, N);
    // getOrCreateChild returns an existing child whatever its type, so this check must come before
    // the static cast at the end.
    if (child->getType() != N) {
        logWarning("Attr: \"%s\" under \"%s\" is a %s where a %s is bound; it is replaced", name.c_str(),
            nameOf(parent), child->getTypeName().c_str(), typeNameOf(N).c_str());
        AttributeHandle replacement = createAttribute(name, N);
        if (loading && convertsThroughText(child->getType())) {
            // The result of setValueString is ignored. When loading an int32_t member where the
            // file held a string node, the string's text is handed to the new integer node.
            static_cast<void>(replacement->setValueString(child->toString()));
        }
        // Puts the replacement into the map so later look-ups of the name find the node that is
        // bound, not the mismatched one.
        if (AttributeMap* map = childMapOf(parent)) {
            map->replace(replacement);
        }
        child = replacement;
    }
    // The cast is sound only because child now has type N, either as found or as the replacement.
    static_cast<TypedAttribute<N>*>(child.get())->bind(provider, loading);
}

} // namespace

const AttributeHandle& findChild(const AttributeHandle& parent, std::string_view name)
{
    const AttributeMap* map = childMapOf(parent);
    // The returned reference points into the parent's map or at nullAttribute(); getChild copies
    // it into a handle.
    return map != nullptr ? map->find(name) : nullAttribute();
}

AttributeHandle getChild(const AttributeHandle& parent, std::string_view name)
{
    return findChild(parent, name);
}

AttributeHandle getOrCreateChild(const AttributeHandle& parent, const std::string& name, int typeCode)
{
    AttributeMap* map = childMapOf(parent);
    if (map == nullptr) {
        AttributeHandle loose = createAttribute(name, typeCode);
        // createAttribute gives null for a code it does not know; that null is returned without a
        // warning.
        if (loose) {
            logWarning("Attr: \"%s\" has no children to hold \"%s\"; the new node stays outside the tree",
                nameOf(parent), name.c_str());
        }
        return loose;
    }
    return map->getOrCreate(name, typeCode);
}

AttributeHandle childByName(const AttributeHandle& parent, const std::string& name, bool create)
{
    // A created child is an integer node; an existing child of that name is returned whatever its
    // type.
    return create ? getOrCreateChild(parent, name, TYPE_INTEGER) : getChild(parent, name);
}

bool addChild(const AttributeHandle& parent, const AttributeHandle& child)
{
    AttributeMap* map = childMapOf(parent);
    if (map == nullptr) {
        logWarning("Attr: \"%s\" has no children to hold \"%s\"", nameOf(parent), nameOf(child));
        return false;
    }
    return map->insert(child);
}

AttributeHandle createChild(const AttributeHandle& parent, int typeCode, const std::string& name)
{
    AttributeHandle node = createAttribute(name, typeCode);
    if (node) {
        // The insert result is dropped, so on a name clash the node returned is not in the tree.
        static_cast<void>(addChild(parent, node));
    }
    return node;
}

size_t childCount(const AttributeHandle& parent)
{
    const AttributeMap* map = childMapOf(parent);
    return map != nullptr ? map->size() : 0;
}

AttributeMap::const_iterator childrenBegin(const AttributeHandle& parent)
{
    const AttributeMap* map = childMapOf(parent);
    return map != nullptr ? map->begin() : emptyMap().begin();
}

AttributeMap::const_iterator childrenEnd(const AttributeHandle& parent)
{
    const AttributeMap* map = childMapOf(parent);
    return map != nullptr ? map->end() : emptyMap().end();
}

std::string getStringValue(const AttributeHandle& node, const std::string& defaultValue)
{
    if (!node) {
        return defaultValue;
    }
    if (node->getType() != TYPE_STRING) {
        logWarning("Attr: \"%s\" is a %s, not a string", node->name.c_str(), node->getTypeName().c_str());
        return defaultValue;
    }
    return node->getValue<TYPE_STRING>();
}

int32_t getIntegerValue(const AttributeHandle& node, int32_t defaultValue)
{
    if (!node) {
        return defaultValue;
    }
    if (node->getType() != TYPE_INTEGER) {
        logWarning("Attr: \"%s\" is a %s, not an integer", node->name.c_str(), node->getTypeName().c_str());
        return defaultValue;
    }
    return node->getValue<TYPE_INTEGER>();
}

double getFloatValue(const AttributeHandle& node, double defaultValue)
{
    if (!node) {
        return defaultValue;
    }
    // Integer is checked before float, so an integer node with 7 gives 7.0 without a warning,
    // while a string node holding "7" gives the default with a warning.
    if (node->getType() == TYPE_INTEGER) {
        return node->getValue<TYPE_INTEGER>();
    }
    if (node->getType() != TYPE_FLOAT) {
        logWarning("Attr: \"%s\" is a %s, not a float", node->name.c_str(), node->getTypeName().c_str());
        return defaultValue;
    }
    return node->getValue<TYPE_FLOAT>();
}

const AttributeHandle& findPath(const AttributeHandle& node, const AttributePath& path)
{
    const AttributeMap* map = childMapOf(node);
    return map != nullptr ? map->findPath(path) : nullAttribute();
}

const AttributeHandle& findPath(const AttributeHandle& node, const std::string& path)
{
    return findPath(node, AttributePath(path, true));
}

AttributeHandle getChildByPath(const AttributeHandle& node, const AttributePath& path)
{
    // Returns a handle copy instead of findPath's reference.
    return findPath(node, path);
}

AttributeHandle getChildByPath(const AttributeHandle& node, const std::string& path)
{
    return findPath(node, path);
}

void bindMember(const AttributeHandle& parent, const std::string& name, int32_t& member, bool loading)
{
    bindMemberImpl(parent, name, member, loading);
}

void bindMember(const AttributeHandle& parent, const std::string& name, bool& member, bool loading)
{
    bindMemberImpl(parent, name, member, loading);
}

void bindMember(const AttributeHandle& parent, const std::string& name, float& member, bool loading)
{
    bindMemberImpl(parent, name, member, loading);
}

void bindMember(const AttributeHandle& parent, const std::string& name, std::string& member, bool loading)
{
    bindMemberImpl(parent, name, member, loading);
}

void bindMember(const AttributeHandle& parent, const std::string& name, WString& member, bool loading)
{
    bindMemberImpl(parent, name, member, loading);
}

} // namespace Attr

WString getAttributeWString(const Attr::AttributeHandle& node, const WString& defaultValue)
{
    if (!node) {
        return defaultValue;
    }
    if (node->getType() == Attr::TYPE_WIDESTRING) {
        return node->getValue<Attr::TYPE_WIDESTRING>();
    }
    std::string text;
    node->getValueString(text);
    return stringToWide(text);
}

void setAttributeWString(const Attr::AttributeHandle& node, const WString& value)
{
    if (node && node->getType() == Attr::TYPE_WIDESTRING) {
        // Any other node type is left unchanged without a warning, unlike the getters.
        static_cast<Attr::TypedAttribute<Attr::TYPE_WIDESTRING>*>(node.get())->value->set(value);
    }
}
