// Loading QIP trees from the two forms of template files.
//
// The binary form is "qipa", one byte the reader skips, and a little-endian
// image of the root object node: each node is a 16-byte head (name byte
// count at offset 8) and a rest by type (20 bytes in all for integers,
// floats and booleans, 28 for the others, with the value, value byte count,
// child count or element count at offset 16 or 20), then its name, string
// value, vector elements or 8-byte child entries (type index in byte 0)
// followed by each child. The XML form is an attribute-tree document whose
// first element holds an "object" element, the root.
//
// Neither form is trusted: every count, offset and string of a binary image
// is checked against its size before anything is allocated, and a bad image
// gives null with one log line. XML elements that cannot be nodes are dropped
// with a warning.
#pragma once

#include "foundation/qip/AttributePool.h"
#include "foundation/qip/QIPAttribute.h"

#include <cstdint>

namespace QIP {

// The root of the tree in `bytes`, allocated from `pool` (the bytes may go
// after the call: names and strings of the binary form live in the pool's
// copy of the image). Null when the bytes hold no usable tree; `source`
// names them in log lines.
CompoundAttribute* parseAttributeTree(
    const void* bytes, uint32_t count, AttributePool& pool, const char* source = nullptr);

} // namespace QIP
