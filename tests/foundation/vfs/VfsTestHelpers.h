// What the file system tests read back from it.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/vfs/File.h"

#include <string>

namespace vfs_test {

// The whole content of a file, released again; "<null>" for no file and
// empty when the file gives no data.
inline std::string bytesOf(const SharedPtr<VFS::File>& file)
{
    if (!file) {
        return "<null>";
    }
    const uint8_t* data = file->getData(0, 0);
    std::string bytes
        = data != nullptr ? std::string(reinterpret_cast<const char*>(data), file->getSize()) : "";
    file->releaseData();
    return bytes;
}

} // namespace vfs_test
