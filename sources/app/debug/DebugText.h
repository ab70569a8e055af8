// The debug information text: lines of text written over each frame whose
// scene draws its GUI (CTorvane::drawDebugInfo): the version label on the
// main menu, the speed and frame rate under "showSpeedFps", and, while the
// application's flag 0x1 is set, a block of engine and input diagnostics.
// A line whose object is missing is left out. Main thread, inside the frame.
#pragma once

#include "platform/CodePage.h"

#include <cstdint>
#include <string>
#include <vector>

class CTorvane;

struct DebugTextLine {
    std::string font;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t colour = 0xFFFFFFFF;
    WString text;
};

// The version label ("v" + "1.23"), when the main menu is visible.
std::vector<DebugTextLine> debugVersionLines();
// The speed and frame-rate lines, then the flag-0x1 block, in drawing order.
std::vector<DebugTextLine> debugInfoLines(const CTorvane& application);

// "Last build DD/MM/YYYY" from the executable's last-write time in local
// time; empty while the file cannot be read (asked again next frame).
const WString& buildDateText();
// Forgets the build date (tests).
void resetBuildDateText();
// The executable whose date the build-date line shows, in the game folder.
constexpr const char* kBuildDateFile = "kelmo";
