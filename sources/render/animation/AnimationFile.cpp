/*
 * Opens a game file, checks its size and data, and runs a parser over the whole file, releasing
 * the data whatever the parser returns.
 */
#include "render/animation/AnimationFile.h"

#include "foundation/log/Log.h"
#include "foundation/text/TextTokenizer.h"
#include "foundation/vfs/VFSManager.h"

#include <limits>

bool readAnimationFile(const std::string& name, const std::function<bool(TextTokenizer&)>& parse)
{
    SharedPtr<VFS::File> file = VFS::openGameFile(name);
    if (!file) {
        return false;
    }
    const uint32_t size = file->getSize();
    const uint8_t* data = file->getData(0, 0);
    // The tokenizer takes an int32 length, so larger files are refused. Null data with a nonzero
    // size means the bytes could not be obtained.
    if ((data == nullptr && size > 0) || size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        logWarning("Animation '%s': the file cannot be read", name.c_str());
        file->releaseData();
        return false;
    }
    TextTokenizer stream(data, static_cast<int32_t>(size));
    bool parsed = false;
    // Running out of memory while parsing counts as a refusal and is logged.
    try {
        parsed = parse(stream);
    } catch (const std::bad_alloc&) {
        logWarning("Animation '%s': out of memory while reading it", name.c_str());
    }
    file->releaseData();
    return parsed;
}
