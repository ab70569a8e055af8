// The mount list: the sources the engine start-up mounts, in order.
//
// The list is an attribute tree file ("data\xmlFiles\Resources.xml"); each
// child of its node "VFS", in order, names one source with "Type" (text),
// "Path" (text) and "Recursive" (flag). A child with an empty "Type" is
// skipped. A recursive entry mounts the folder tree at "Path", leaving out
// ".svn" folders, whatever its type; any other entry mounts "Path" as "Type".
// Entries that cannot be mounted are logged and the rest go on.
#pragma once

#include <cstdint>
#include <string>

namespace VFS {

// The list the engine start-up reads.
extern const char* const mountListPath;

// Mounts the entries of the list into the running VFSManager. Returns the
// number of sources mounted; a missing or unreadable list, or one without a
// "VFS" node, mounts nothing and is logged.
uint32_t mountResourceList(const std::string& listPath = mountListPath);

} // namespace VFS
