/*
 * Keeps the samples in a fixed pool constructed place by place, plus a frame sample outside the
 * pool, and shares the current and parent pointers and the counter overhead with the inline
 * ProfileScope. beginFrame clears each pool sample's per-frame calls and ticks and starts timing
 * the frame, and scopes add ticks in between. endFrame then folds every sample into its averaging
 * window and rebuilds the active list that reportLines reads, so the report shows window averages,
 * not the frame in progress. Value groups are a separate store of up to 16 named lists of name and
 * float pairs, written through the group made current by selectValueGroup.
 */
#include "foundation/profiler/Profiler.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "platform/Clock.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace profiler_detail {

// Constant-initialised, so it already holds -100 when g_frameSample is constructed during static
// initialisation, and that first construction calibrates it.
int64_t g_overhead = -100; // -100: not calibrated yet

int64_t readCounter()
{
    return platform::queryPerformanceCounter();
}

} // namespace profiler_detail

namespace {

constexpr int64_t kUncalibrated = -100;

// The frame sample is set up before main; the current sample starts on it.
ProfileSample g_frameSample("frame");
// The loop finishes frames on passes without a tick too (a start-up video
// plays before the first); until a frame has begun there is no start to
// time from, and the raw counter would be taken for a frame's time.
bool g_frameBegun = false;

// Raw bytes rather than ProfileSample objects: createSample constructs each place with placement
// new, so unused places never run the constructor.
alignas(ProfileSample) unsigned char g_poolStorage[sizeof(ProfileSample) * Profiler::kPoolSize];
int32_t g_sampleCount = 0;

ProfileSample* g_active[Profiler::kActiveListSize];
int32_t g_activeCount = 0;

ProfileSample* pool()
{
    return std::launder(reinterpret_cast<ProfileSample*>(g_poolStorage));
}

// Handed out once the pool is used up; measured like any other sample but
// never reported.
ProfileSample& spareSample()
{
    static ProfileSample spare("profiler pool overflow");
    return spare;
}

int32_t windowFromVariable()
{
    // Prefers the catalogue's pointer, falls back to a lookup by name, and uses 10 when neither
    // finds the variable.
    const CVar* variable
        = cv_d_profilerAvgFrames != nullptr ? cv_d_profilerAvgFrames : findCVar("d_profilerAvgFrames");
    const int32_t window = variable != nullptr ? variable->intValue() : 10;
    if (window < 1) {
        logWarning("Profiler: d_profilerAvgFrames is %d, new samples average over 1 frame", window);
        return 1;
    }
    return window;
}

void advanceWindow(ProfileSample& sample)
{
    ++sample.framesInWindow;
    sample.windowSum += sample.time;
    sample.lastCalls = sample.calls;
    // With window 10, ten frames' ticks add up in windowSum, then average becomes their sum
    // divided by 10 and the sum restarts; between completions average keeps the previous window's
    // value, while lastCalls follows every frame.
    if (sample.framesInWindow >= static_cast<uint32_t>(sample.window)) {
        sample.average = sample.windowSum / sample.window;
        sample.windowSum = 0;
        sample.framesInWindow = 0;
    }
}

double milliseconds(int64_t ticks, float frequency)
{
    return static_cast<double>(ticks) / static_cast<double>(frequency) * 1000.0;
}

} // namespace

namespace profiler_detail {

ProfileSample* g_current = &g_frameSample;
ProfileSample* g_parent = nullptr;

} // namespace profiler_detail

ProfileSample::ProfileSample(const char* sampleName)
{
    if (sampleName == nullptr) {
        sampleName = "";
    }
    std::strncpy(name, sampleName, 64);
    name[64] = 0;
    framesInWindow = 0;
    window = 10;
    calls = 0;
    lastCalls = 0;
    time = 0;
    start = 0;
    if (profiler_detail::g_overhead == kUncalibrated) {
        // What a scope exit costs, measured the way a scope exit does it.
        const int64_t t0 = profiler_detail::readCounter();
        // Each pass does what ~ProfileScope does on exit (a counter read, two subtractions and an
        // add into time), so the elapsed ticks divided by 5001 estimate one such exit; time and
        // start are reset below.
        for (int i = 0; i < 5000; ++i) {
            time += profiler_detail::readCounter() - start - profiler_detail::g_overhead;
        }
        const int64_t t1 = profiler_detail::readCounter();
        profiler_detail::g_overhead = (t1 - t0) / 5001;
    }
    const int64_t counterFrequency = platform::queryPerformanceFrequency();
    // A counter frequency of zero or less becomes 1, so milliseconds never divides by zero.
    frequency = counterFrequency > 0 ? static_cast<float>(counterFrequency) : 1.0f;
    time = 0;
    start = 0;
    windowSum = 0;
    average = 0;
}

namespace Profiler {

ProfileSample* createSample(const char* name)
{
    if (g_sampleCount >= kPoolSize) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            logWarning("Profiler: all %d samples are in use, \"%s\" and later ones are not reported",
                kPoolSize, name != nullptr ? name : "");
        }
        return &spareSample();
    }
    ProfileSample* sample = new (&pool()[g_sampleCount]) ProfileSample(name);
    ++g_sampleCount;
    // The variable is read here, at creation; this file does not update the window of existing
    // samples.
    sample->window = windowFromVariable();
    return sample;
}

ProfileSample* findSample(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    // The frame sample lives outside the pool, so its name is checked first; a pool sample also
    // named "frame" is never returned.
    if (std::strcmp(name, "frame") == 0) {
        return &g_frameSample;
    }
    for (int32_t i = 0; i < g_sampleCount; ++i) {
        if (std::strcmp(pool()[i].name, name) == 0) {
            return &pool()[i];
        }
    }
    return nullptr;
}

void beginFrame()
{
    for (int32_t i = 0; i < g_sampleCount; ++i) {
        pool()[i].calls = 0;
        pool()[i].time = 0;
    }
    g_frameSample.time = 0;
    g_frameSample.calls = 1;
    g_frameSample.start = profiler_detail::readCounter();
    g_frameBegun = true;
}

void endFrame()
{
    if (!g_frameBegun) {
        return;
    }
    g_frameSample.time += profiler_detail::readCounter() - g_frameSample.start - profiler_detail::g_overhead;
    advanceWindow(g_frameSample);

    // The active list is rebuilt each frame; a sample not entered this frame still advances its
    // window, adding 0 ticks to its sum, but is left off the list.
    g_activeCount = 0;
    bool dropped = false;
    for (int32_t i = 0; i < g_sampleCount; ++i) {
        ProfileSample& sample = pool()[i];
        advanceWindow(sample);
        if (sample.calls == 0) {
            continue;
        }
        if (g_activeCount < kActiveListSize) {
            g_active[g_activeCount++] = &sample;
        } else {
            dropped = true;
        }
    }
    static bool warned = false;
    if (dropped && !warned) {
        warned = true;
        logWarning(
            "Profiler: more than %d samples ran under one parent in a frame; the rest are not reported",
            kActiveListSize);
    }
}

ProfileSample& frameSample()
{
    return g_frameSample;
}

int32_t activeCount()
{
    return g_activeCount;
}

ProfileSample* activeSample(int32_t index)
{
    return index >= 0 && index < g_activeCount ? g_active[index] : nullptr;
}

int32_t sampleCount()
{
    return g_sampleCount;
}

ProfileSample* sampleAt(int32_t index)
{
    return index >= 0 && index < g_sampleCount ? &pool()[index] : nullptr;
}

void setParent(ProfileSample* parent)
{
    profiler_detail::g_parent = parent;
}

ProfileSample* parent()
{
    return profiler_detail::g_parent;
}

ProfileSample* current()
{
    return profiler_detail::g_current;
}

int64_t overhead()
{
    return profiler_detail::g_overhead;
}

void onProfileVariableChanged(CVar* variable)
{
    // The parent becomes the sample named by the variable's text; a name matching no sample gives
    // null, which measures nothing.
    setParent(variable != nullptr ? findSample(variable->toString()) : nullptr);
}

std::vector<std::string> reportLines()
{
    std::vector<std::string> lines;
    const ProfileSample* parentSample = profiler_detail::g_parent;
    lines.push_back(
        std::string("PROFILE DATA for ") + (parentSample != nullptr ? parentSample->name : "nothing"));
    char line[160];
    std::snprintf(
        line, sizeof line, "%7s %9s %7s %9s   %s", "%total", "ms/call", "call's", "ms/f", "profiler name");
    lines.push_back(line);
    // Every figure below comes from window averages, except the calls, which are from the last
    // finished frame.
    const double frameMs = milliseconds(g_frameSample.average, g_frameSample.frequency);
    for (int32_t i = 0; i < g_activeCount; ++i) {
        const ProfileSample& sample = *g_active[i];
        const double msPerFrame = milliseconds(sample.average, sample.frequency);
        // For example, an average of 20,000 ticks at 10,000,000 ticks per second is 2 ms per
        // frame; with 4 calls that is 0.5 ms per call, and against a 16 ms frame a share of 12.5
        // percent.
        const double msPerCall = sample.lastCalls != 0 ? msPerFrame / sample.lastCalls : 0.0;
        const double share = frameMs > 0.0 ? msPerFrame * 100.0 / frameMs : 0.0;
        std::snprintf(line, sizeof line, "%7.2f %9.3f %7u %9.3f   %s", share, msPerCall, sample.lastCalls,
            msPerFrame, sample.name);
        lines.push_back(line);
    }
    return lines;
}

void logReport()
{
    for (const std::string& line : reportLines()) {
        logEntry("MESSAGE") << line;
        endLogEntry();
    }
}

namespace {

struct ValueGroup {
    std::string name;
    bool shown = false;
    std::vector<std::pair<std::string, float>> values;
};

std::vector<ValueGroup>& valueGroups()
{
    static std::vector<ValueGroup> groups;
    return groups;
}

// -1 means no group is current, and reportValue then drops its values.
int32_t g_currentValueGroup = -1;

int32_t findValueGroup(const char* name, bool add)
{
    std::vector<ValueGroup>& groups = valueGroups();
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].name == name) {
            return static_cast<int32_t>(i);
        }
    }
    // An existing name is always found; a new one is added only when asked and while fewer than 16
    // groups exist, otherwise the result is -1.
    if (!add || groups.size() >= static_cast<size_t>(kValueGroupCount)) {
        return -1;
    }
    groups.push_back(ValueGroup { name, false, {} });
    return static_cast<int32_t>(groups.size() - 1);
}

} // namespace

int32_t selectValueGroup(const char* name)
{
    int32_t previous = g_currentValueGroup;
    if (name != nullptr) {
        // A null name keeps the current group; a new name when all 16 are taken makes no group
        // current, since findValueGroup gives -1.
        g_currentValueGroup = findValueGroup(name, true);
    }
    return previous;
}

void restoreValueGroup(int32_t group)
{
    g_currentValueGroup = group >= 0 && group < static_cast<int32_t>(valueGroups().size()) ? group : -1;
}

int32_t currentValueGroup()
{
    return g_currentValueGroup;
}

void showValueGroup(const char* name, bool shown)
{
    // Showing or hiding adds the group on first use, so its state can be set before any value is
    // reported.
    int32_t group = name != nullptr ? findValueGroup(name, true) : -1;
    if (group >= 0) {
        valueGroups()[static_cast<size_t>(group)].shown = shown;
    }
}

bool isValueGroupShown(int32_t group)
{
    return group >= 0 && group < static_cast<int32_t>(valueGroups().size())
        && valueGroups()[static_cast<size_t>(group)].shown;
}

void reportValue(const char* name, float value)
{
    if (name == nullptr || g_currentValueGroup < 0) {
        return;
    }
    auto& values = valueGroups()[static_cast<size_t>(g_currentValueGroup)].values;
    // Linear search by name; a name keeps the position of its first report.
    for (auto& entry : values) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    values.emplace_back(name, value);
}

bool valueOf(const char* group, const char* name, float& value)
{
    int32_t index = group != nullptr ? findValueGroup(group, false) : -1;
    if (index < 0 || name == nullptr) {
        return false;
    }
    for (const auto& entry : valueGroups()[static_cast<size_t>(index)].values) {
        if (entry.first == name) {
            value = entry.second;
            return true;
        }
    }
    return false;
}

} // namespace Profiler
