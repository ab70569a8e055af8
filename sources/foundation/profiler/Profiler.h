// The frame profiler: named samples timed per frame with the
// high-resolution counter.
//
// Hot code opens a ProfileScope on a sample of its own (PROFILE_SCOPE).
// Scopes nest and the profiler always knows the innermost one, but only the
// scopes opened directly inside the chosen parent sample are measured: the
// parent follows the console variable d_profile ("frame" for the outermost
// scopes of a frame; nothing while it names no sample). An unmeasured scope
// costs two pointer moves and a comparison.
//
// Each frame (beginFrame .. endFrame) every sample totals its calls and
// ticks; averages are taken over a window of frames. Samples live in a pool
// of 2048 places and are never freed. Everything runs on the main thread and
// nothing is locked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CVar;

struct ProfileSample {
    // Copies at most 64 characters of the name; calibrates the counter
    // overhead on the first construction of the process.
    explicit ProfileSample(const char* sampleName);

    char name[65];
    uint32_t framesInWindow;
    int32_t window; // frames per averaging window
    uint32_t calls; // measured entries in the current frame
    uint32_t lastCalls; // measured entries in the last finished frame
    float frequency; // counter ticks per second
    int64_t time; // measured ticks in the current frame
    int64_t start; // counter value at the last measured entry
    int64_t windowSum;
    int64_t average; // ticks per frame over the last complete window
};

namespace Profiler {

constexpr int32_t kPoolSize = 2048;
constexpr int32_t kActiveListSize = 32;

// The next pool place, named, with the window taken from d_profilerAvgFrames
// (at least 1). Past the pool's end every caller shares one spare sample
// that is never reported (logged once).
ProfileSample* createSample(const char* name);
// "frame" gives the frame sample; otherwise the first pool sample of that
// name, or null.
ProfileSample* findSample(const char* name);

// Starts a frame: every pool sample's calls and time go to 0, the frame
// sample starts timing.
void beginFrame();
// Finishes a frame: the frame sample and every pool sample advance their
// window, and the samples entered in this frame form the active list.
void endFrame();

ProfileSample& frameSample();
// Samples entered in the last finished frame, in pool order (at most 32).
int32_t activeCount();
ProfileSample* activeSample(int32_t index);
// Pool samples handed out so far.
int32_t sampleCount();
ProfileSample* sampleAt(int32_t index);

// The sample whose direct child scopes are measured; null measures nothing.
void setParent(ProfileSample* parent);
ProfileSample* parent();
// The sample of the innermost open scope (the frame sample when none is open).
ProfileSample* current();
// Ticks that one counter read with its bookkeeping costs.
int64_t overhead();

// Change callback for d_profile: the parent becomes findSample of its text.
void onProfileVariableChanged(CVar* variable);

// The report of the last frame: a heading naming the parent, the column
// line, and one line per active sample with its share of the frame, its
// milliseconds per call, its calls and its milliseconds per frame (all
// averaged over the window).
std::vector<std::string> reportLines();
// Writes the report to the log, one MESSAGE entry per line.
void logReport();

// Value groups: named sets of per-frame numbers ("dips/f" in "render")
// that the statistics overlay shows for the groups on display. A group is
// added on first use; none is on display at start.
constexpr int32_t kValueGroupCount = 16;
// Makes the group current (adding it on first use) and returns the group
// that was current before (-1 for none, and when all 16 are taken).
int32_t selectValueGroup(const char* name);
// Makes a group current again by what selectValueGroup returned.
void restoreValueGroup(int32_t group);
int32_t currentValueGroup();
void showValueGroup(const char* name, bool shown);
bool isValueGroupShown(int32_t group);
// Keeps the value under the name in the current group until it is reported again.
void reportValue(const char* name, float value);
// The last value reported under the name in the group; false when there is none.
bool valueOf(const char* group, const char* name, float& value);

} // namespace Profiler

namespace profiler_detail {

// Shared with the inline scope below; use the functions above elsewhere.
extern ProfileSample* g_current;
extern ProfileSample* g_parent;
extern int64_t g_overhead;
int64_t readCounter();

} // namespace profiler_detail

// Times its own lifetime into the sample when the scope lies directly under
// the parent sample.
class ProfileScope {
public:
    explicit ProfileScope(ProfileSample* sample)
        : m_previous(profiler_detail::g_current)
        , m_measured(m_previous == profiler_detail::g_parent ? sample : nullptr)
    {
        profiler_detail::g_current = sample;
        if (m_measured != nullptr) {
            ++m_measured->calls;
            m_measured->start = profiler_detail::readCounter();
        }
    }

    ~ProfileScope()
    {
        if (m_measured != nullptr) {
            m_measured->time
                += profiler_detail::readCounter() - m_measured->start - profiler_detail::g_overhead;
        }
        profiler_detail::g_current = m_previous;
    }

    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    ProfileSample* m_previous;
    ProfileSample* m_measured;
};

#define KELMO_PROFILE_JOIN2(a, b) a##b
#define KELMO_PROFILE_JOIN(a, b) KELMO_PROFILE_JOIN2(a, b)
// Opens a scope on this place's own sample, created on its first run.
#define PROFILE_SCOPE(sampleName)                                                                            \
    static ProfileSample* const KELMO_PROFILE_JOIN(profileSample_, __LINE__)                                 \
        = Profiler::createSample(sampleName);                                                                \
    ProfileScope KELMO_PROFILE_JOIN(profileScope_, __LINE__)(KELMO_PROFILE_JOIN(profileSample_, __LINE__))
