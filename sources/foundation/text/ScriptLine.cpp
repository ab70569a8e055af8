/*
 * Each call takes one line from the cursor and moves it forward, so repeated calls walk the text.
 * The cursor's line count rises only when a line feed is consumed.
 */
#include "foundation/text/ScriptLine.h"

#include "foundation/text/StringUtils.h"

#include <algorithm>
#include <cstring>

std::string readScriptLine(ScriptTextCursor& cursor, bool* cut)
{
    if (cut != nullptr) {
        *cut = false;
    }
    if (cursor.atEnd()) {
        return std::string();
    }
    const auto available = static_cast<size_t>(cursor.end - cursor.position);
    const void* feed = std::memchr(cursor.position, '\n', available);
    const size_t untilFeed
        = feed != nullptr ? static_cast<size_t>(static_cast<const char*>(feed) - cursor.position) : available;
    // A 600-byte line yields its first 511 bytes. The 512th byte is skipped and `cut` is set
    // without counting a line. The other 88 bytes come back on the next call, and the 511 limit
    // applies before trimming.
    const size_t length = std::min(untilFeed, kScriptLineMaxLength);
    std::string line(cursor.position, length);
    // The byte after the line is its line feed, or the byte a long line loses.
    const char* skipped = cursor.position + length;
    if (skipped < cursor.end && *skipped == '\n') {
        ++cursor.line;
    } else if (skipped < cursor.end && cut != nullptr) {
        *cut = true;
    }
    cursor.position = skipped < cursor.end ? skipped + 1 : cursor.end;
    trim(line);
    return line;
}
