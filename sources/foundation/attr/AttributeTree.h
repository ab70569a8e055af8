// Operations on attribute trees: children of object nodes, dotted paths, and
// the binding of members to nodes that every class's one save-and-load
// routine is made of:
//
//     void Army::persist(const Attr::AttributeHandle& node, bool loading)
//     {
//         Attr::bindMember(node, "DayCounter", m_dayCounter, loading);
//         Attr::bindMember(node, "Name", m_name, loading);
//     }
//
// Loading copies each child's value into its member; a child missing from
// the tree is created with its type's default, so the member is reset to it.
// While bound, a node reads and writes the member itself: the tree must not
// be written after the members are gone unless its nodes were detached.
//
// The parent of a child operation should be an object node. Look-ups on
// anything else find nothing; creating under it gives a node outside any
// tree, with a warning, so callers never hold a null node they did not ask for.
#pragma once

#include "foundation/attr/Attribute.h"

namespace Attr {

// The child's handle, or nullAttribute(); never creates.
const AttributeHandle& findChild(const AttributeHandle& parent, std::string_view name);
AttributeHandle getChild(const AttributeHandle& parent, std::string_view name);
// The child of that name whatever its type, else a new node of the type,
// inserted. A code outside 0..6 gives nullAttribute().
AttributeHandle getOrCreateChild(const AttributeHandle& parent, const std::string& name, int typeCode);
// With `create`: getOrCreateChild as an integer node; else getChild.
AttributeHandle childByName(const AttributeHandle& parent, const std::string& name, bool create);
// Inserts the child under its own name; false when the name is taken (the
// first child stays) or the parent is not an object node.
bool addChild(const AttributeHandle& parent, const AttributeHandle& child);
// Creates a node and adds it; returns it even when the name was taken, in
// which case the node is outside the tree.
AttributeHandle createChild(const AttributeHandle& parent, int typeCode, const std::string& name);
size_t childCount(const AttributeHandle& parent);
// The children in name order; an empty range for a non-object parent.
AttributeMap::const_iterator childrenBegin(const AttributeHandle& parent);
AttributeMap::const_iterator childrenEnd(const AttributeHandle& parent);

// The value of a string (integer) node; the default for a null handle, and
// with a warning for a node of another type.
std::string getStringValue(const AttributeHandle& node, const std::string& defaultValue);
int32_t getIntegerValue(const AttributeHandle& node, int32_t defaultValue);
// The value of a float node; an integer node's value is taken as it stands.
double getFloatValue(const AttributeHandle& node, double defaultValue);

// The descendant named by the dotted path, or nullAttribute(). A node that
// is not an object in the middle of the path ends the search.
const AttributeHandle& findPath(const AttributeHandle& node, const AttributePath& path);
const AttributeHandle& findPath(const AttributeHandle& node, const std::string& path);
AttributeHandle getChildByPath(const AttributeHandle& node, const AttributePath& path);
AttributeHandle getChildByPath(const AttributeHandle& node, const std::string& path);

// One member of a save-and-load routine: gets or creates the child `name`
// of the member's type and binds it to the member (see the top of the file).
// A child of another type is replaced by a node of the member's type, with a
// warning; when loading, the old value carries over where its text makes
// sense (boolean, integer, float and string), else the member gets its default.
void bindMember(const AttributeHandle& parent, const std::string& name, int32_t& member, bool loading);
void bindMember(const AttributeHandle& parent, const std::string& name, bool& member, bool loading);
void bindMember(const AttributeHandle& parent, const std::string& name, float& member, bool loading);
void bindMember(const AttributeHandle& parent, const std::string& name, std::string& member, bool loading);
void bindMember(const AttributeHandle& parent, const std::string& name, WString& member, bool loading);

} // namespace Attr

// The value of a wide-string node as wide text; the default for a null
// handle (a node of another type gives its value text widened).
WString getAttributeWString(const Attr::AttributeHandle& node, const WString& defaultValue);
// Sets a wide-string node; nothing for a null handle or another type.
void setAttributeWString(const Attr::AttributeHandle& node, const WString& value);
