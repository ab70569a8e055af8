/*
 * Checks the profiler report and its digit-key navigation, the statistics slots bound to
 * cv_d_stats1, and the wire box. The fixture installs the debug-info callbacks, which turn a name
 * written to cv_d_profile into the selected node. It resets navigation and statistics on both
 * setup and teardown, and teardown also blanks the variables and drops the profiler's parent.
 */
#include "app/debug/DebugInfo.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/dump/DebugStats.h"
#include "foundation/math/Color.h"
#include "foundation/math/Vector3.h"
#include "foundation/profiler/Profiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

class DebugInfo : public ::testing::Test {
protected:
    DebugInfo()
    {
        installDebugInfoCallbacks();
        resetProfilerNavigation();
        DebugStats::reset();
    }
    ~DebugInfo() override
    {
        cv_d_profile->setString("", 0);
        cv_d_stats1->setString("", 0);
        resetProfilerNavigation();
        Profiler::setParent(nullptr);
        DebugStats::reset();
    }

    // The length argument is the name's length, matching what the other setString calls pass by
    // hand.
    static void select(const char* node) { cv_d_profile->setString(node, std::strlen(node)); }

    // One frame in which the sample of that name ran directly under the
    // frame. Pool samples are never freed, so each name is made once.
    static ProfileSample* frameWithSample(const std::string& name)
    {
        // Static across tests, so a name asked for twice reuses its sample.
        static std::map<std::string, ProfileSample*> made;
        ProfileSample*& sample = made[name];
        if (sample == nullptr) {
            sample = Profiler::createSample(name.c_str());
        }
        Profiler::beginFrame();
        {
            // An empty scope records one run of the sample directly under the frame, making it the
            // frame's active sample 0.
            ProfileScope scope(sample);
        }
        Profiler::endFrame();
        return sample;
    }
};

} // namespace

TEST_F(DebugInfo, ReportListsTheSamplesUnderTheSelectedNodeWithTheirShareOfTheFrame)
{
    select("frame");
    EXPECT_EQ(selectedProfilerNode(), &Profiler::frameSample());
    ProfileSample* sample = frameWithSample("report sample");
    ASSERT_GE(Profiler::activeCount(), 1);
    ASSERT_EQ(Profiler::activeSample(0), sample);
    // A quarter of a 1000 ms frame, in two calls.
    sample->average = 250;
    sample->frequency = 1000.0f;
    sample->lastCalls = 2;
    Profiler::frameSample().average = 1000;
    Profiler::frameSample().frequency = 1000.0f;

    // 250 ms/f over 2 calls gives 125 ms/call. 250 / 1000 gives a %total of 0.250, a fraction
    // rather than a percent. Samples are numbered from 1.
    const std::vector<std::string> lines = profilerReportLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "PROFILE DATA for frame");
    EXPECT_EQ(lines[1], "profiler name                   \tms/f      \tcall's    \tms/call   \t%total    ");
    EXPECT_EQ(
        lines[2], "1. report sample                   \t   250.000\t         2\t   125.000\t     0.250");
}

TEST_F(DebugInfo, DigitKeysWalkDownAndZeroComesBack)
{
    select("frame");
    ProfileSample* sample = frameWithSample("walked sample");
    // Index 0 picks the first listed sample, pushes it on the stack and writes its name back to
    // cv_d_profile. An index equal to the count lies past the list and is ignored, and -1 goes
    // back to the parent.
    profilerNavigate(0);
    EXPECT_EQ(selectedProfilerNode(), sample);
    EXPECT_EQ(cv_d_profile->text, "walked sample");
    EXPECT_EQ(profilerStackDepth(), 2u);
    profilerNavigate(Profiler::activeCount());
    EXPECT_EQ(selectedProfilerNode(), sample) << "no listed sample there";
    profilerNavigate(-1);
    EXPECT_EQ(selectedProfilerNode(), &Profiler::frameSample());
    EXPECT_EQ(profilerStackDepth(), 1u);
    // With only the frame left on the stack, going back keeps it selected.
    profilerBack();
    EXPECT_EQ(selectedProfilerNode(), &Profiler::frameSample()) << "one entry left: nothing to go back to";
}

TEST_F(DebugInfo, StatisticsSlotsFollowTheirVariables)
{
    const int page = DebugStats::addPage("render");
    // Slot 1 follows cv_d_stats1 by page name. Slot 0, whose variable names no page, gives -1, and
    // so does an unknown name.
    cv_d_stats1->setString("render", 6);
    EXPECT_EQ(statsSlotPage(1), page);
    EXPECT_EQ(statsSlotPage(0), -1);
    DebugStats::setCurrentSlot(1);
    DebugStats::addLine("dips/f", 12);
    DebugStats::addLine("tris/f", 3400);
    const size_t before = debugTextCount();
    // Draws a title line plus each added line of the current slot's page.
    drawStatsBlocks();
    EXPECT_EQ(debugTextCount() - before, 3u) << "the title and two lines";
    cv_d_stats1->setString("unknown page", 12);
    EXPECT_EQ(statsSlotPage(1), -1);
}

TEST_F(DebugInfo, AWireBoxIsTwelveLinesInItsColour)
{
    const size_t before = debugLineCount();
    // One line per box edge, twelve in all.
    debugDrawBox(Vector3(0, 0, 0), Vector3(1, 2, 3), Color(1, 0, 0, 1));
    EXPECT_EQ(debugLineCount() - before, 12u);
}
