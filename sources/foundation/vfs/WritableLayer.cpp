/*
 * Places game paths under the writable layer and makes the folders a write there needs.
 */
#include "foundation/vfs/WritableLayer.h"

#include "platform/FileOS.h"

namespace {

constexpr const char* kLayerFolder = "Written\\";

} // namespace

std::string writableLayerPath(const std::string& gamePath)
{
    return kLayerFolder + gamePath;
}

bool createFoldersFor(const std::string& gamePath)
{
    for (size_t at = gamePath.find_first_of("\\/"); at != std::string::npos;
         at = gamePath.find_first_of("\\/", at + 1)) {
        // Prefixes grow separator by separator, so parents are made first; a separator at position
        // 0 gives no prefix and is skipped.
        if (at != 0 && !platform::createDirectory(gamePath.substr(0, at))) {
            return false;
        }
    }
    return true;
}
