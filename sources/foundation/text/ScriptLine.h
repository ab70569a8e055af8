// The line reader of the GUI script parsers (".overlay", ".mat", ".font"):
// 8-bit text read line by line, at most 511 characters a line, trimmed.
#pragma once

#include <cstddef>
#include <string>

// A read position over a text in memory. `line` is the 1-based number of the
// source line the next read starts in, for messages.
struct ScriptTextCursor {
    const char* position = nullptr;
    const char* end = nullptr;
    int line = 1;

    ScriptTextCursor() = default;
    ScriptTextCursor(const void* text, size_t size)
        : position(static_cast<const char*>(text))
        , end(static_cast<const char*>(text) + size)
    {
    }
    bool atEnd() const { return position == nullptr || position >= end; }
};

constexpr size_t kScriptLineMaxLength = 511;

// The next line: the bytes up to the next line feed (or the end), at most 511
// of them, without blanks, tabs and carriage returns at either end. The
// position moves past the line feed; from a longer line the 512th byte is
// skipped and the rest is read as the next line. At the end of the text the
// result is empty and the position stays at the end. `cut`, when given,
// tells whether the line lost bytes that way.
std::string readScriptLine(ScriptTextCursor& cursor, bool* cut = nullptr);
