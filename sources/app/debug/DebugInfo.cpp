/*
 * Collects debug overlays for a frame and draws them. Console-variable callbacks pick the profiler
 * node and the stats pages to show. drawDebugInformation queues a profiler report and stats blocks
 * as text entries. debugDrawBox and addDebugLine queue coloured 3D lines. renderDebugDrawing then
 * draws the queued lines in vertex-buffer batches and the texts through show_text, and empties
 * both queues. All of this shares one function-local state object. Text entries keep pointers, so
 * any queued string must stay alive until the next render.
 */
#include "app/debug/DebugInfo.h"

#include "app/messages/TextDrawing.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/dump/DebugStats.h"
#include "foundation/log/Log.h"
#include "foundation/math/Color.h"
#include "foundation/math/Vector3.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/text/StringUtils.h"
#include "render/buffers/VertexPools.h"
#include "render/device/CD3DDevice.h"
#include "render/drawqueue/DrawQueue.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Most profiler nodes remembered for going back; deeper selections still work but are not pushed.
constexpr size_t kNavigationDepth = 127;
constexpr int32_t kReportLines = 32;
constexpr int32_t kReportX = 10;
constexpr int32_t kReportY = 80;
constexpr int32_t kLineSpacing = 20;
constexpr uint32_t kDebugTextColour = 0xFFFFFFFF;

struct StatsSlot {
    int32_t page = -1;
    int32_t x;
    int32_t y;
    WString title;
    WString lines[DebugStats::linesPerPage];
};

// The report and stats strings live here rather than on the stack because addDebugText keeps
// pointers to them until renderDebugDrawing.
struct DebugInfoState {
    bool callbacksInstalled = false;
    ProfileSample* selected = nullptr;
    std::vector<ProfileSample*> stack; // oldest first
    bool logRequested = false;
    WString reportTitle;
    WString reportHeader;
    WString reportLines[kReportLines];
    StatsSlot slots[DebugStats::displayedSlots]
        = { { -1, 750, 400, {}, {} }, { -1, 10, 400, {}, {} }, { -1, 750, 80, {}, {} } };
    std::vector<DebugLine> lines;
    std::vector<DebugText> texts;
    int32_t lineFormat = -1;
    VertexBlock* lineBlock = nullptr;
    EffectMaterial lineMaterial;
    bool drawingReady = false;
};

// Built on first use and kept until program exit; every function below shares it.
DebugInfoState& state()
{
    static DebugInfoState s;
    return s;
}

// For example, 3000 ticks at a frequency of 1000000 give 3.0 ms; a frequency of zero or less gives
// 0.
double milliseconds(int64_t ticks, float frequency)
{
    return frequency > 0.0f ? static_cast<double>(ticks) / frequency * 1000.0 : 0.0;
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// Output beyond 255 characters is cut off by vsnprintf, which always ends the buffer with a
// terminator.
std::string format(const char* pattern, ...)
{
    char buffer[256];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

void logLine(const std::string& text)
{
    logEntry("MESSAGE") << text;
    endLogEntry();
}

} // namespace

// drawDebugInformation calls this every frame; the flag makes every call after the first do
// nothing.
void installDebugInfoCallbacks()
{
    DebugInfoState& s = state();
    if (s.callbacksInstalled) {
        return;
    }
    s.callbacksInstalled = true;
    cv_d_profile->setCallback(onProfileNodeChanged);
    cv_d_stats0->setCallback(onStatsBlockChanged);
    cv_d_stats1->setCallback(onStatsBlockChanged);
    cv_d_stats2->setCallback(onStatsBlockChanged);
}

void onProfileNodeChanged(CVar* variable)
{
    DebugInfoState& s = state();
    // findSample answers "frame" with the root sample.
    s.selected = Profiler::findSample(variable->text.c_str());
    Profiler::setParent(s.selected);
    // Past 127 entries the node is still selected, only not remembered for profilerBack.
    if (s.stack.size() < kNavigationDepth) {
        s.stack.push_back(s.selected);
    }
}

void onStatsBlockChanged(CVar* variable)
{
    const int32_t page = DebugStats::findPage(variable->text);
    // cv_d_stats0, and any other variable, maps to slot 0. A page outside the page range makes
    // drawStatsBlocks skip the slot.
    int slot = 0;
    if (variable == cv_d_stats1) {
        slot = 1;
    } else if (variable == cv_d_stats2) {
        slot = 2;
    }
    state().slots[slot].page = page;
    DebugStats::setDisplayedPage(slot, page);
}

void profilerNavigate(int32_t index)
{
    // Any negative index means go back one node. Indexes at or past the active count are ignored.
    // Otherwise setting the variable runs onProfileNodeChanged, which selects the node and pushes
    // it.
    if (index < 0) {
        profilerBack();
        return;
    }
    if (index >= Profiler::activeCount()) {
        return;
    }
    const ProfileSample* sample = Profiler::activeSample(index);
    cv_d_profile->setString(sample->name, std::strlen(sample->name));
}

void profilerBack()
{
    std::vector<ProfileSample*>& stack = state().stack;
    // The stack must hold the current node and one before it. For [frame, A, B], B and then A are
    // popped, leaving [frame]. Setting A pushes it again, giving [frame, A].
    if (stack.size() < 2) {
        return;
    }
    stack.pop_back();
    ProfileSample* previous = stack.back();
    stack.pop_back();
    // Setting the variable selects the node again and pushes it back.
    const char* name = previous != nullptr ? previous->name : "";
    cv_d_profile->setString(name, std::strlen(name));
}

ProfileSample* selectedProfilerNode()
{
    return state().selected;
}

size_t profilerStackDepth()
{
    return state().stack.size();
}

void resetProfilerNavigation()
{
    DebugInfoState& s = state();
    s.selected = nullptr;
    s.stack.clear();
    s.logRequested = false;
}

void requestProfilerLog()
{
    state().logRequested = true;
}

std::vector<std::string> profilerReportLines()
{
    std::vector<std::string> lines;
    const int32_t listed = Profiler::activeCount();
    if (listed == 0) {
        return lines;
    }
    const ProfileSample* node = state().selected;
    // The first two entries are the title and the column header; drawProfilerReport and the log
    // both rely on that order.
    lines.push_back(format("%s%s", "PROFILE DATA for ", node != nullptr ? node->name : "none"));
    lines.push_back(
        format("%-32s\t%-10s\t%-10s\t%-10s\t%-10s", "profiler name", "ms/f", "call's", "ms/call", "%total"));
    const ProfileSample& frame = Profiler::frameSample();
    const double frameMs = milliseconds(frame.average, frame.frequency);
    // The report has room for 32 samples; more are left out.
    for (int32_t i = 0; i < std::min(listed, kReportLines); ++i) {
        const ProfileSample& sample = *Profiler::activeSample(i);
        const double msPerFrame = milliseconds(sample.average, sample.frequency);
        const double msPerCall = sample.lastCalls != 0 ? msPerFrame / sample.lastCalls : 0.0;
        // A fraction of the frame, not scaled to 100: 4 ms of a 16 ms frame prints 0.250.
        const double share = frameMs > 0.0 ? msPerFrame / frameMs : 0.0;
        lines.push_back(format("%d. %-32s\t%10.3f\t%10d\t%10.3f\t%10.3f", i + 1, sample.name, msPerFrame,
            static_cast<int>(sample.lastCalls), msPerCall, share));
    }
    return lines;
}

void drawProfilerReport()
{
    DebugInfoState& s = state();
    const std::vector<std::string> lines = profilerReportLines();
    if (lines.empty()) {
        return;
    }
    // Lines are spaced 20 pixels apart from y 80: the title at 80, the header at 100 and sample n
    // at 100 plus 20 times n.
    s.reportTitle = stringToWide(lines[0]);
    s.reportHeader = stringToWide(lines[1]);
    addDebugText(kReportX, kReportY, &s.reportTitle);
    addDebugText(kReportX, kReportY + kLineSpacing, &s.reportHeader);
    for (size_t i = 2; i < lines.size(); ++i) {
        // lines[i] fits reportLines[i - 2] because profilerReportLines lists at most kReportLines
        // samples after its two heading lines.
        WString& line = s.reportLines[i - 2];
        line = stringToWide(lines[i]);
        addDebugText(kReportX, kReportY + kLineSpacing * static_cast<int32_t>(i), &line);
    }
    // The log request covers one report: it is written once and then cleared. It stays pending
    // while no samples are active, because the early return comes first.
    if (s.logRequested) {
        for (const std::string& line : lines) {
            logLine(line);
        }
        s.logRequested = false;
    }
}

void drawStatsBlocks()
{
    DebugInfoState& s = state();
    for (int slot = 0; slot < DebugStats::displayedSlots; ++slot) {
        StatsSlot& shown = s.slots[slot];
        const int32_t count = DebugStats::getLineCount(slot);
        // A slot is drawn only when its page is valid and its slot reports lines. At most
        // linesPerPage lines are drawn, one spacing below the title and each one further.
        if (shown.page < 0 || shown.page >= DebugStats::getPageCount() || count <= 0) {
            continue;
        }
        shown.title = u"STATS for " + stringToWide(DebugStats::getPageName(shown.page));
        addDebugText(shown.x, shown.y, &shown.title);
        for (int32_t i = 0; i < count && i < DebugStats::linesPerPage; ++i) {
            shown.lines[i] = DebugStats::getLine(slot, i);
            addDebugText(shown.x, shown.y + kLineSpacing * (i + 1), &shown.lines[i]);
        }
    }
}

int32_t statsSlotPage(int32_t slot)
{
    return slot >= 0 && slot < DebugStats::displayedSlots ? state().slots[slot].page : -1;
}

void debugDrawBox(const Vector3& min, const Vector3& max, const Color& colour)
{
    const uint32_t argb = colorToARGB(colour);
    // Corners 0 to 3 lie on the min.z face and 4 to 7 on the max.z face, in the same order. So the
    // twelve edges are the two rings plus four verticals joining corner i to i + 4.
    const Vector3 corner[8] = {
        { min.x, min.y, min.z },
        { max.x, min.y, min.z },
        { max.x, max.y, min.z },
        { min.x, max.y, min.z },
        { min.x, min.y, max.z },
        { max.x, min.y, max.z },
        { max.x, max.y, max.z },
        { min.x, max.y, max.z },
    };
    static constexpr int kEdges[12][2] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 4, 5 }, { 5, 6 },
        { 6, 7 }, { 7, 4 }, { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 } };
    for (const auto& edge : kEdges) {
        const Vector3& a = corner[edge[0]];
        const Vector3& b = corner[edge[1]];
        addDebugLine(DebugLine { { a.x, a.y, a.z, argb }, { b.x, b.y, b.z, argb } });
    }
}

void addDebugLine(const DebugLine& line)
{
    state().lines.push_back(line);
}

// Only the pointer is queued, not a copy; a null text is dropped.
void addDebugText(int32_t x, int32_t y, const WString* text)
{
    if (text != nullptr) {
        state().texts.push_back(DebugText { x, y, text });
    }
}

size_t debugLineCount()
{
    return state().lines.size();
}

size_t debugTextCount()
{
    return state().texts.size();
}

void initDebugDrawing()
{
    DebugInfoState& s = state();
    // The reserves run on every call, but the format, buffer and material are made only once until
    // releaseDebugDrawing.
    s.lines.reserve(kDebugLineBatch);
    s.texts.reserve(512);
    if (s.drawingReady) {
        return;
    }
    VertexFormat format;
    format.stream = 0;
    format.elementCount = 2;
    format.elements[0] = { VertexUsagePosition, D3DDECLTYPE_FLOAT3, 0 };
    format.elements[1] = { VertexUsageColor, D3DDECLTYPE_D3DCOLOR, 0 };
    s.lineFormat = registerVertexFormat(format);
    s.lineBlock = s.lineFormat >= 0 ? allocDynamicVertexBlock(s.lineFormat) : nullptr;
    EffectCollection* collection = findOrLoadEffectCollection("debug");
    // Drawing is marked ready even then: renderDebugDrawing skips the lines but still draws the
    // texts.
    if (s.lineBlock == nullptr || collection == nullptr) {
        logWarning("debug drawing: no %s, debug lines are not drawn",
            s.lineBlock == nullptr ? "vertex buffer" : "effect \"debug\"");
    }
    s.lineMaterial.init("debug", collection);
    s.drawingReady = true;
}

void releaseDebugDrawing()
{
    DebugInfoState& s = state();
    if (!s.drawingReady) {
        return;
    }
    // The queues are emptied too, so no stored text pointer outlives a release.
    clearImmediateDraw();
    if (s.lineBlock != nullptr) {
        releaseVertexBlock(s.lineBlock);
        s.lineBlock = nullptr;
    }
    s.lineMaterial = EffectMaterial();
    s.lineFormat = -1;
    s.drawingReady = false;
    s.lines.clear();
    s.texts.clear();
}

int32_t renderDebugDrawing()
{
    DebugInfoState& s = state();
    if (!s.drawingReady) {
        // Without initDebugDrawing nothing is drawn, and the queues keep growing until a render
        // after initialisation.
        return 0;
    }
    int32_t batches = 0;
    {
        PROFILE_SCOPE("debuginst collect");
        const bool canDraw = s.lineBlock != nullptr && s.lineMaterial.collection != nullptr;
        for (size_t first = 0; canDraw && first < s.lines.size(); first += kDebugLineBatch) {
            PROFILE_SCOPE("debuginst collectCycle");
            // Each batch holds at most kDebugLineBatch lines, two vertices apiece. For example, 2
            // × kDebugLineBatch + 1 lines make three batches, the last with one line.
            const size_t count = std::min(kDebugLineBatch, s.lines.size() - first);
            void* room = lockVertexBlock(static_cast<int32_t>(count * 2), s.lineBlock);
            if (room == nullptr) {
                // If locking fails, the rest of the lines are not drawn; the clear below drops
                // them anyway.
                break;
            }
            // This copies the lines as raw vertices, so a DebugLine must be two
            // position-then-colour vertices matching the format registered in initDebugDrawing.
            std::memcpy(room, &s.lines[first], count * sizeof(DebugLine));
            unlockVertexBlock(s.lineBlock);
            immediateGeometry.clear();
            immediateGeometry.addStream(s.lineBlock);
            immediateGeometry.primitiveKind = D3DPT_LINELIST - 1;
            immediateGeometry.baseVertexIndex = s.lineBlock->start;
            immediateGeometry.primitiveCount = static_cast<int32_t>(count);
            immediateMaterial.init(&s.lineMaterial);
            drawImmediate();
            ++batches;
        }
    }
    s.lines.clear();
    if (IDirect3DDevice9* device = renderDevice) {
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
    }
    for (const DebugText& text : s.texts) {
        show_text("ArialUnicodeMS10", text.x, text.y, *text.text, kDebugTextColour);
    }
    s.texts.clear();
    // The count of line batches drawn; texts are not counted.
    return batches;
}

void drawDebugInformation()
{
    installDebugInfoCallbacks();
    drawProfilerReport();
    drawStatsBlocks();
}

void drawDebugGeometry()
{
    renderDebugDrawing();
}
