// On-screen diagnostics of developers: the profiler report (the samples
// timed directly under one chosen profiler node, chosen with "d_profile" and
// walked with the digit keys), the statistics overlay (up to three pages
// chosen with "d_stats0" .. "d_stats2"), and the debug drawing queue (wire
// boxes and lines in world space, then texts on screen, drawn once a frame).
//
// Queued texts are not copied: they must live until the frame draws them
// (the report and the overlay keep theirs in static buffers). Main thread.
#pragma once

#include "platform/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CVar;
struct Color;
struct Vector3;
struct ProfileSample;

// Once per process: the change callbacks of "d_profile" and "d_stats0" .. "d_stats2".
void installDebugInfoCallbacks();
void onProfileNodeChanged(CVar* variable);
void onStatsBlockChanged(CVar* variable);

// Index 0 .. listed samples - 1: walks down into that sample; a negative
// index goes back (profilerBack); anything else does nothing.
void profilerNavigate(int32_t index);
// Back one level when the navigation stack holds at least two entries.
void profilerBack();
ProfileSample* selectedProfilerNode();
size_t profilerStackDepth();
// Resets the selection and the stack (tests).
void resetProfilerNavigation();
// The next report is also written to the log.
void requestProfilerLog();

// The report's lines for the last frame (title, header, one per listed
// sample, at most 32 of them); empty when no sample was listed.
std::vector<std::string> profilerReportLines();
// Queue the report at (10, 80) and the statistics pages at their places.
void drawProfilerReport();
void drawStatsBlocks();
// The page shown in a slot (-1: none).
int32_t statsSlotPage(int32_t slot);

struct DebugLineVertex {
    float x, y, z;
    uint32_t colour; // ARGB
};
struct DebugLine {
    DebugLineVertex from;
    DebugLineVertex to;
};
struct DebugText {
    int32_t x;
    int32_t y;
    const WString* text;
};

// The 12 edges of the axis-aligned box, in the colour packed to ARGB.
void debugDrawBox(const Vector3& min, const Vector3& max, const Color& colour);
void addDebugLine(const DebugLine& line);
void addDebugText(int32_t x, int32_t y, const WString* text);
size_t debugLineCount();
size_t debugTextCount();
// Lines go to the device in batches of at most this many.
constexpr size_t kDebugLineBatch = 1024;

// The vertex format, dynamic buffer and "debug" effect (engine start-up);
// nothing when they exist already.
void initDebugDrawing();
void releaseDebugDrawing();
// Draws and empties both lists; the number of line batches drawn.
int32_t renderDebugDrawing();

// The scene's debug hooks: the end of its debug-information pass (the
// callbacks installed once, the profiler report, the statistics pages), and
// its debug geometry pass (renderDebugDrawing).
void drawDebugInformation();
void drawDebugGeometry();
