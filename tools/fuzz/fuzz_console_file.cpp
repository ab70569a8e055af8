// libFuzzer target for the console's files of wide lines: whatever the
// bytes, reading gives whole lines, and what is written from them reads
// back to the same lines.
#include "FuzzReach.h"
#include "foundation/files/WideLineFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<WString> lines = core::decodeWideLines(data, size);
    if (!lines.empty()) {
        fuzz::reached();
    }
    for (const WString& line : lines) {
        if (line.empty() || line.find(u'\n') != WString::npos || line.find(u'\0') != WString::npos) {
            std::abort(); // an empty line, or a line holding a line end or the end mark
        }
    }
    const std::string written = core::encodeWideLines(lines);
    const auto* bytes = reinterpret_cast<const uint8_t*>(written.data());
    if (core::decodeWideLines(bytes, written.size()) != lines) {
        std::abort(); // written lines that do not read back
    }
    return 0;
}
