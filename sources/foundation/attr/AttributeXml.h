// Attribute trees as XML files.
//
// A file holds the declaration (version "1.0", standalone "yes"), an element
// "root" and inside it the tree's top node, an "object" element. Every node is
// one element named by its type name, with the attribute "name" and, for
// scalars, "value" (the node's text); children follow in name order. Among an
// object's children an element "include" with the attribute "file" stands
// for the top node of that file.
//
// Loading reads gzip-compressed and plain files alike and never trusts them:
// parse errors, corrupt or truncated gzip streams, files larger than the size
// limit, include cycles and includes nested deeper than 32 files give the
// null handle with one log line naming the file; elements that cannot be
// nodes are dropped with a warning and the rest of the tree is kept. A file
// that simply does not exist gives the null handle quietly: the caller knows
// whether that is an error.
//
// Saving writes a temporary file beside the target and renames it over the
// target only after a complete, successful write, so a failed save never
// destroys the previous file.
#pragma once

#include "foundation/attr/Attribute.h"

#include <cstdint>
#include <string>

namespace Attr {

// Writes the tree. `compressed` (which wins): the compact text and one zero
// byte, gzip level 9. `plainText`: TinyXML's indented print. Neither: the
// compact text. False, logged, when the tree is null or any step of writing
// the file fails.
bool saveToXmlFile(const std::string& path, const AttributeHandle& tree, bool compressed, bool plainText);

// Reads a tree. A path beginning "res://" names a file of the virtual file
// system (by name, then by path). Otherwise the path is tried as it is, then
// with ".gz" appended, then with each of the alternative extensions (without
// the point, separated by blanks, commas, tabs or line feeds) in place of its
// own. The null handle when nothing could be read.
AttributeHandle loadFromXmlFile(const std::string& path, const std::string& alternativeExtensions = "");

// Reads a tree from XML text: the first element's "object" child element is
// the top node. The null handle on a parse error or without such an element.
AttributeHandle parseAttributeXml(const char* text);

// The largest file (after decompression) loadFromXmlFile accepts: 256 MB
// unless set otherwise. A tool working on larger trees may raise it.
uint64_t xmlFileSizeLimit();
void setXmlFileSizeLimit(uint64_t bytes);

// How deeply included files may nest.
constexpr int kMaxIncludeDepth = 32;

} // namespace Attr

// The same as Attr::loadFromXmlFile.
Attr::AttributeHandle loadAttributeFile(const std::string& path, const std::string& alternativeExtensions);
