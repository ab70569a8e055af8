/*
 * Tests the process-wide frame profiler. Samples come from createSample or PROFILE_SCOPE, and
 * ProfileScope counts and times an entry only when the sample is entered directly under the chosen
 * parent. endFrame closes the frame: it moves each sample's counts into lastCalls, advances the
 * windowed average and rebuilds the active list that reportLines prints. The parent is set with
 * setParent or through the d_profile variable's callback. Since all of this is global, the fixture
 * resets the parent and both variables, and tests that need untouched or filled state run in a
 * child process.
 */
#include "foundation/profiler/Profiler.h"

#include "foundation/cvars/CVarCatalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The profiler is process-wide: every test starts and ends with no parent.
class ProfilerTest : public testing::Test {
protected:
    ProfilerTest() { Profiler::setParent(nullptr); }
    ~ProfilerTest() override
    {
        Profiler::setParent(nullptr);
        // Restores the variables so that later samples get a window of 10 again, which the
        // windowed test asserts.
        cv_d_profile->setString("", 0);
        cv_d_profilerAvgFrames->setInt(10);
    }

    // Does a linear scan of the active list that endFrame rebuilds.
    static bool isActive(const ProfileSample* sample)
    {
        for (int32_t i = 0; i < Profiler::activeCount(); ++i) {
            if (Profiler::activeSample(i) == sample) {
                return true;
            }
        }
        return false;
    }
};

void busyWork()
{
    // volatile keeps the loop from being optimized away, so that timed scopes measure a nonzero
    // time.
    volatile int sink = 0;
    for (int i = 0; i < 2000; ++i) {
        sink = sink + i;
    }
}

// These are globals because the helper functions take no arguments. Each test creates the samples
// before calling the helpers.
ProfileSample* g_outer = nullptr;
ProfileSample* g_inner = nullptr;

void nestedScopes()
{
    ProfileScope outer(g_outer);
    busyWork();
    {
        ProfileScope inner(g_inner);
        busyWork();
    }
}

ProfileSample* g_recursive = nullptr;

// Every level enters the same sample, so the sample is nested inside itself depth + 1 times.
void recurse(int depth)
{
    ProfileScope scope(g_recursive);
    if (depth > 0) {
        recurse(depth - 1);
    }
}

} // namespace

// A start-up video keeps the loop finishing frames before any tick has
// begun one. Run in a new process of its own, where no frame has begun.
TEST(ProfilerFrames, FinishingFramesBeforeTheFirstBeginMeasuresNothing)
{
    // The threadsafe style re-runs the test binary for just this test, so the child starts in a
    // process where no frame has begun.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (int i = 0; i < 100; ++i) {
                // endFrame is called 100 times with no beginFrame. The frame sample's time, window
                // sum and average must all stay 0.
                Profiler::endFrame();
            }
            const ProfileSample& frame = Profiler::frameSample();
            std::exit(frame.time == 0 && frame.windowSum == 0 && frame.average == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ProfilerTest, NothingIsMeasuredWithoutAParentButFramesAreTimed)
{
    g_outer = Profiler::createSample("unparented outer");
    g_inner = Profiler::createSample("unparented inner");
    Profiler::beginFrame();
    nestedScopes();
    // Once the scopes close, current() is the frame sample again, even though neither scope
    // recorded anything.
    EXPECT_EQ(Profiler::current(), &Profiler::frameSample());
    busyWork();
    Profiler::endFrame();
    EXPECT_EQ(g_outer->calls, 0u);
    EXPECT_EQ(g_inner->calls, 0u);
    EXPECT_EQ(g_outer->time, 0);
    EXPECT_EQ(Profiler::activeCount(), 0);
    EXPECT_GT(Profiler::frameSample().time, 0);
    EXPECT_EQ(Profiler::frameSample().lastCalls, 1u);
}

TEST_F(ProfilerTest, FrameParentMeasuresOnlyTheOutermostScopes)
{
    g_outer = Profiler::createSample("frame outer");
    g_inner = Profiler::createSample("frame inner");
    // "frame" names the frame sample itself.
    Profiler::setParent(Profiler::findSample("frame"));
    Profiler::beginFrame();
    nestedScopes();
    Profiler::endFrame();
    // outer is entered directly under the frame parent, so it is counted and listed as active.
    // inner sits one level deeper and gets nothing.
    EXPECT_EQ(g_outer->lastCalls, 1u);
    EXPECT_GT(g_outer->time, 0);
    EXPECT_EQ(g_inner->lastCalls, 0u);
    EXPECT_EQ(g_inner->time, 0);
    EXPECT_TRUE(isActive(g_outer));
    EXPECT_FALSE(isActive(g_inner));

    // Choosing the outer sample measures one level down instead.
    Profiler::setParent(g_outer);
    Profiler::beginFrame();
    nestedScopes();
    Profiler::endFrame();
    EXPECT_EQ(g_outer->lastCalls, 0u);
    EXPECT_EQ(g_inner->lastCalls, 1u);
    EXPECT_EQ(Profiler::activeCount(), 1);
    EXPECT_EQ(Profiler::activeSample(0), g_inner);
}

TEST_F(ProfilerTest, RecursionIsMeasuredOnlyDirectlyUnderTheParent)
{
    g_recursive = Profiler::createSample("recursive");
    Profiler::setParent(&Profiler::frameSample());
    Profiler::beginFrame();
    // recurse(5) enters the sample six times, but only the outermost entry sits directly under the
    // frame, so lastCalls is 1.
    recurse(5);
    Profiler::endFrame();
    EXPECT_EQ(g_recursive->lastCalls, 1u);
}

TEST_F(ProfilerTest, CountsEntriesPerFrameAndDropsIdleSamplesFromTheActiveList)
{
    ProfileSample* sample = Profiler::createSample("three times");
    Profiler::setParent(&Profiler::frameSample());
    Profiler::beginFrame();
    // Each loop pass opens and closes its own scope, so the sample is entered three times in one
    // frame.
    for (int i = 0; i < 3; ++i) {
        ProfileScope scope(sample);
    }
    Profiler::endFrame();
    EXPECT_EQ(sample->lastCalls, 3u);
    EXPECT_TRUE(isActive(sample));

    // An empty frame resets lastCalls to 0 and drops the sample from the active list.
    Profiler::beginFrame();
    Profiler::endFrame();
    EXPECT_EQ(sample->lastCalls, 0u);
    EXPECT_FALSE(isActive(sample));
}

TEST_F(ProfilerTest, AverageChangesOnlyAtTheEndOfEachWindow)
{
    ProfileSample* sample = Profiler::createSample("windowed");
    // The window comes from cv_d_profilerAvgFrames, which the fixture keeps at 10.
    ASSERT_EQ(sample->window, 10);
    Profiler::setParent(&Profiler::frameSample());
    int64_t sum = 0;
    for (int frame = 1; frame <= 20; ++frame) {
        Profiler::beginFrame();
        {
            ProfileScope scope(sample);
            busyWork();
        }
        Profiler::endFrame();
        // After endFrame, time holds this frame's measurement, which is summed here to predict the
        // average.
        sum += sample->time;
        if (frame % 10 != 0) {
            EXPECT_EQ(sample->framesInWindow, static_cast<uint32_t>(frame % 10)) << frame;
        } else {
            EXPECT_EQ(sample->framesInWindow, 0u);
            EXPECT_EQ(sample->windowSum, 0);
            // On each tenth frame the window sum is divided by 10 with integer division, then it
            // and the frame counter reset to 0. Until then the average stays at its previous
            // value, which is 0 for the first window.
            EXPECT_EQ(sample->average, sum / 10) << frame;
            sum = 0;
        }
        if (frame == 9) {
            EXPECT_EQ(sample->average, 0);
        }
    }
}

TEST_F(ProfilerTest, SamplesKeepTheirPlaceNameAndWindow)
{
    // A duplicate name gets a new sample, and findSample returns the first one created.
    ProfileSample* first = Profiler::createSample("same name");
    ProfileSample* second = Profiler::createSample("same name");
    EXPECT_NE(first, second);
    EXPECT_EQ(Profiler::findSample("same name"), first);
    EXPECT_EQ(Profiler::findSample("no such sample"), nullptr);
    EXPECT_EQ(Profiler::findSample(nullptr), nullptr);
    EXPECT_EQ(Profiler::findSample("frame"), &Profiler::frameSample());

    const std::string longName(100, 'n');
    // Names longer than 64 characters are cut to 64.
    EXPECT_EQ(std::string(Profiler::createSample(longName.c_str())->name), std::string(64, 'n'));

    // The window is read when a sample is created. Later changes leave existing samples alone, and
    // 0 becomes 1.
    cv_d_profilerAvgFrames->setInt(3);
    EXPECT_EQ(Profiler::createSample("window three")->window, 3);
    cv_d_profilerAvgFrames->setInt(0);
    EXPECT_EQ(Profiler::createSample("window zero")->window, 1);
    EXPECT_EQ(first->window, 10);
    EXPECT_GE(Profiler::overhead(), 0);
    EXPECT_GT(first->frequency, 1.0f);
}

TEST_F(ProfilerTest, ProfileVariableChoosesTheParentByName)
{
    ProfileSample* sample = Profiler::createSample("chosen parent");
    // The callback lets setFromString pick the parent by name, and an unknown name clears it. It
    // is removed afterwards so other tests do not get this behavior.
    cv_d_profile->setCallback(Profiler::onProfileVariableChanged);
    cv_d_profile->setFromString("chosen parent");
    EXPECT_EQ(Profiler::parent(), sample);
    cv_d_profile->setFromString("frame");
    EXPECT_EQ(Profiler::parent(), &Profiler::frameSample());
    cv_d_profile->setFromString("nothing by this name");
    EXPECT_EQ(Profiler::parent(), nullptr);
    cv_d_profile->setCallback(nullptr);
}

TEST_F(ProfilerTest, ScopeMacroMakesOneSamplePerPlace)
{
    Profiler::setParent(&Profiler::frameSample());
    Profiler::beginFrame();
    for (int i = 0; i < 2; ++i) {
        // Both loop passes use the one sample made for this place, so lastCalls is 2.
        PROFILE_SCOPE("macro place");
    }
    Profiler::endFrame();
    ProfileSample* sample = Profiler::findSample("macro place");
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->lastCalls, 2u);
}

TEST_F(ProfilerTest, ReportListsTheActiveSamples)
{
    ProfileSample* sample = Profiler::createSample("reported");
    Profiler::setParent(&Profiler::frameSample());
    // Ten frames fill one default-sized window before the report is built.
    for (int frame = 0; frame < 10; ++frame) {
        Profiler::beginFrame();
        {
            ProfileScope scope(sample);
            busyWork();
        }
        Profiler::endFrame();
    }
    const std::vector<std::string> lines = Profiler::reportLines();
    // The report has a title line, a column header, then one line per active sample.
    ASSERT_EQ(lines.size(), 2u + Profiler::activeCount());
    EXPECT_EQ(lines[0], "PROFILE DATA for frame");
    EXPECT_NE(lines[1].find("%total"), std::string::npos);
    EXPECT_NE(lines[1].find("ms/call"), std::string::npos);
    EXPECT_NE(lines[1].find("call's"), std::string::npos);
    EXPECT_NE(lines[1].find("ms/f"), std::string::npos);
    EXPECT_NE(lines[1].find("profiler name"), std::string::npos);
    bool found = false;
    for (const std::string& line : lines) {
        found = found || line.find("reported") != std::string::npos;
    }
    EXPECT_TRUE(found);
}

// Past the pool's 2048 places every new sample is one shared spare that
// works but is never reported. Run in a child so the full pool stays there.
TEST_F(ProfilerTest, FullPoolHandsOutASpareSample)
{
    // The child fills the pool to kPoolSize. It then checks that both late requests get the same
    // spare, that the pool count does not grow, that a timed entry on the spare leaves the active
    // list empty, and that the late name cannot be found.
    EXPECT_EXIT(
        {
            while (Profiler::sampleCount() < Profiler::kPoolSize) {
                Profiler::createSample("filler");
            }
            ProfileSample* spareA = Profiler::createSample("late a");
            ProfileSample* spareB = Profiler::createSample("late b");
            Profiler::setParent(&Profiler::frameSample());
            Profiler::beginFrame();
            {
                ProfileScope scope(spareA);
            }
            Profiler::endFrame();
            const bool ok = spareA == spareB && Profiler::sampleCount() == Profiler::kPoolSize
                && Profiler::activeCount() == 0 && Profiler::findSample("late a") == nullptr;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
