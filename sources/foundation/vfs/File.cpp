/*
 * Holds what every source shares: the retrying open of disk files, the shared null handles, the
 * name cut from a path, the range rule and the archive probe.
 */
#include "foundation/vfs/File.h"

#include "foundation/text/StringUtils.h"

#include <chrono>
#include <memory>
#include <thread>

namespace VFS {

bool openSourceFile(MappedFile& file, const std::string& path)
{
    // Retries every 5 ms only while the failure comes from another holder; with a 2000 ms limit
    // that is up to 401 attempts, the last at waited 2000.
    constexpr int kStepMs = 5;
    for (int waited = 0;; waited += kStepMs) {
        if (file.open(0, path, MappedFile::modeRead)) {
            return true;
        }
        if (!file.wasHeldElsewhere() || waited >= kHeldFileWaitMs) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    }
}

const SharedPtr<File> nullFile;
const SharedPtr<Archive> nullArchive;

File::File(const std::string& path)
    : path(path)
{
    std::string base;
    std::string extension;
    splitPath(path, nullptr, &base, &extension);
    name = base + extension;
}

bool File::resolveRange(uint32_t size, uint32_t offset, uint32_t& length)
{
    if (offset >= size) {
        return false;
    }
    if (length == 0) {
        length = size - offset;
    }
    // Subtracting rather than adding offset and length keeps the test from wrapping; size 100,
    // offset 40: length 0 becomes 60 and passes, 70 fails, and offset 100 fails.
    return length <= size - offset;
}

SharedPtr<File> Archive::openFile(const std::string&)
{
    return nullFile;
}

bool ArchiveInterface::canOpen(const std::string& path) const
{
    // The probe archive is destroyed on return, so a true result leaves nothing open.
    std::unique_ptr<Archive> archive(create());
    return archive != nullptr && archive->open(path);
}

} // namespace VFS
