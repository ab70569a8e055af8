/*
 * Tests crash reporting in two parts: pure functions that name fault codes and map a POSIX signal
 * to a fault code, and the files the handler writes when a forked child crashes on purpose. The
 * fixture makes a temporary folder the current directory, creates its crash subfolder and turns
 * off message boxes. crashChild runs installCrashHandler and causeDeliberateCrash in the child and
 * expects it to die of the given signal while printing a given stderr line. The parent then pairs
 * each .crash report with its .dmp by stem and checks report lines, dump sections, Crash_<seconds>
 * naming, and the handling of a used name or a missing folder.
 */
#include "foundation/crash/CrashReport.h"

#include "platform/CrashHandlerOS.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using testing_support::readFileBytes;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;
using testing_support::writeFileBytes;

// The crash tests run the fault in a child process (a gtest death test): the
// child installs our handler, which replaces the sanitizers' own signal
// handlers (they allow user handlers), crashes on purpose and dies of the
// signal; the parent then reads the files the child left in the temporary
// game folder.

namespace {

// One crash as found on disk, where the report and the dump share the stem.
struct CrashFiles {
    std::string stem; // file name without extension
    std::string report;
    std::string dump;
};

// Stems come only from .crash files and are sorted by the set, so results are in name order and a
// lone .dmp is never listed. A missing folder yields an empty list.
std::vector<CrashFiles> crashFiles(const std::filesystem::path& folder)
{
    std::vector<CrashFiles> result;
    if (!std::filesystem::exists(folder)) {
        return result;
    }
    std::set<std::string> stems;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".crash") {
            stems.insert(entry.path().stem().string());
        }
    }
    for (const std::string& stem : stems) {
        result.push_back(
            { stem, readFileBytes(folder / (stem + ".crash")), readFileBytes(folder / (stem + ".dmp")) });
    }
    return result;
}

std::string firstLine(const std::string& text)
{
    // With no newline, find returns npos and substr keeps the whole text.
    return text.substr(0, text.find('\n'));
}

class CrashReportTest : public testing::Test {
protected:
    // m_dir is declared before m_cwd, so the folder exists before it becomes the current
    // directory. It is also removed only after the old directory is restored.
    CrashReportTest()
        : m_cwd(m_dir.path())
    {
        // The fast death-test style forks and runs the statement in the child without re-running
        // the binary, so the child sees this fixture's current directory and environment.
        GTEST_FLAG_SET(death_test_style, "fast");
        // Never a window from a test, however it is started.
        setenv("KELMO_NO_MESSAGE_BOX", "1", 1);
        std::filesystem::create_directories(m_dir.path() / "crash");
    }

    void crashChild(DeliberateCrash kind, int signalNumber)
    {
        // The stderr pattern must match text the handler prints before the signal kills the child.
        EXPECT_EXIT(
            {
                installCrashHandler();
                causeDeliberateCrash(kind);
            },
            testing::KilledBySignal(signalNumber), "Nothing has been sent anywhere");
    }

    std::filesystem::path folder() const { return m_dir.path() / "crash"; }

    TempDir m_dir;
    ScopedCurrentDirectory m_cwd;
};

} // namespace

TEST(CrashReport, NamesTheFaultCodes)
{
    EXPECT_STREQ(exceptionCodeName(0xC0000005), "EXCEPTION_ACCESS_VIOLATION");
    EXPECT_STREQ(exceptionCodeName(0x80000001), "EXCEPTION_GUARD_PAGE");
    EXPECT_STREQ(exceptionCodeName(0xC00000FD), "EXCEPTION_STACK_OVERFLOW");
    EXPECT_STREQ(exceptionCodeName(0xE06D7363), "Microsoft C++ Exception");
    // Unknown codes, zero among them, give nullptr rather than a placeholder name.
    EXPECT_EQ(exceptionCodeName(0), nullptr);
    EXPECT_EQ(exceptionCodeName(0xC0000007), nullptr);

    // With the third argument true, SIGSEGV maps to the code named EXCEPTION_STACK_OVERFLOW
    // instead of EXCEPTION_ACCESS_VIOLATION. SIGABRT has no fault code and gives 0.
    EXPECT_EQ(platform::faultCodeForSignal(SIGSEGV, 1, false), 0xC0000005u);
    EXPECT_EQ(platform::faultCodeForSignal(SIGSEGV, 1, true), 0xC00000FDu);
    EXPECT_EQ(platform::faultCodeForSignal(SIGFPE, FPE_INTDIV, false), 0xC0000094u);
    EXPECT_EQ(platform::faultCodeForSignal(SIGILL, ILL_ILLOPC, false), 0xC000001Du);
    EXPECT_EQ(platform::faultCodeForSignal(SIGBUS, BUS_ADRALN, false), 0x80000002u);
    EXPECT_EQ(platform::faultCodeForSignal(SIGABRT, 0, false), 0u);
}

TEST_F(CrashReportTest, AccessViolationWritesReportAndDump)
{
    const time_t before = time(nullptr);
    crashChild(DeliberateCrash::accessViolation, SIGSEGV);
    const time_t after = time(nullptr);

    const std::vector<CrashFiles> files = crashFiles(folder());
    ASSERT_EQ(files.size(), 1u);
    const CrashFiles& crash = files[0];
    // The stem is 'Crash_' (6 characters) followed by the crash time in seconds, which must lie
    // between the two clock reads taken around the child.
    const long seconds = std::stol(crash.stem.substr(6));
    EXPECT_EQ(crash.stem.substr(0, 6), "Crash_");
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);

    // The report names the executable by its file name, which is read here from the Linux /proc
    // link of the running test.
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    const std::string line = firstLine(crash.report);
    EXPECT_EQ(line.find(exe + " caused an EXCEPTION_ACCESS_VIOLATION in module libkelmo_engine.so at "), 0u)
        << line;
    EXPECT_NE(line.find("causeDeliberateCrash"), std::string::npos) << line;
    // The deliberate fault is reported at address 0x10, printed with 16 hex digits.
    EXPECT_NE(crash.report.find("\nSignal 11 (SIGSEGV), code 1, fault address 0x0000000000000010\n"),
        std::string::npos)
        << crash.report;
    EXPECT_NE(crash.report.find("\nRAX="), std::string::npos);
    EXPECT_NE(crash.report.find("  RIP="), std::string::npos);
    EXPECT_NE(crash.report.find("\nCS="), std::string::npos);
    // The stack trace: the faulting function first, then its callers up to the test.
    EXPECT_NE(crash.report.find("libkelmo_engine.so, _Z20causeDeliberateCrash"), std::string::npos)
        << crash.report;
    // A frame in the test executable is printed as its file name followed by a module-relative
    // offset in parentheses.
    EXPECT_NE(crash.report.find(" " + exe + " (" + exe + "+0x"), std::string::npos) << crash.report;

    // The dump is text sections: a header line, the process and signal lines, [registers] and
    // [maps], then a stack header with two hex addresses followed by raw bytes.
    EXPECT_EQ(crash.dump.find("KELMO CRASH DUMP 1\nprocess "), 0u);
    EXPECT_NE(crash.dump.find("\nsignal 11 code 1 address 0x0000000000000010\n[registers]\nRAX="),
        std::string::npos);
    EXPECT_NE(crash.dump.find("[maps]\n"), std::string::npos);
    EXPECT_NE(crash.dump.find("libkelmo_engine.so\n"), std::string::npos);
    const size_t stack = crash.dump.find("[stack 0x");
    ASSERT_NE(stack, std::string::npos);
    // '[stack 0x' is 9 characters, so the first address starts at stack+9. The end address starts
    // at stack+28, three characters after the first address's 16 digits.
    const unsigned long long first = std::stoull(crash.dump.substr(stack + 9, 16), nullptr, 16);
    const unsigned long long end = std::stoull(crash.dump.substr(stack + 28, 16), nullptr, 16);
    EXPECT_GT(end, first);
    // The raw stack bytes start after the stack header line and must be exactly end - first long,
    // followed only by the 7-character '\n[end]\n'. For example, a header line ending at offset
    // 500 and a 4096-byte range give a 4603-byte dump.
    const size_t bytes = stack + crash.dump.substr(stack).find('\n') + 1;
    EXPECT_EQ(crash.dump.size(), bytes + (end - first) + std::string("\n[end]\n").size());
    EXPECT_EQ(crash.dump.substr(crash.dump.size() - 7), "\n[end]\n");
}

TEST_F(CrashReportTest, EachFaultKindIsNamed)
{
    struct Kind {
        DeliberateCrash kind;
        int signalNumber;
        const char* name;
    };
    // Abort has no fault code, so its report names the signal. An uncaught exception also dies by
    // SIGABRT but is named by its exception code.
    for (const Kind& k : { Kind { DeliberateCrash::divideByZero, SIGFPE, "EXCEPTION_INT_DIVIDE_BY_ZERO" },
             Kind { DeliberateCrash::abort, SIGABRT, "signal SIGABRT (Aborted)" },
             Kind { DeliberateCrash::uncaughtException, SIGABRT, "Microsoft C++ Exception" } }) {
        // The folder is emptied before each child so exactly one pair is found, which needs the
        // handler to recreate the folder, as MissingFolderIsMade checks.
        std::filesystem::remove_all(folder());
        crashChild(k.kind, k.signalNumber);
        const std::vector<CrashFiles> files = crashFiles(folder());
        ASSERT_EQ(files.size(), 1u) << k.name;
        EXPECT_NE(firstLine(files[0].report).find(std::string(" caused an ") + k.name + " in module "),
            std::string::npos)
            << files[0].report;
        EXPECT_FALSE(files[0].dump.empty());
    }
    // After the loop only the last kind's files remain, so this is the uncaught-exception report,
    // which also gives the exception's type and message.
    const std::string report = crashFiles(folder())[0].report;
    EXPECT_NE(report.find("\nUncaught C++ exception of type std::runtime_error: deliberate crash\n"),
        std::string::npos)
        << report;
}

TEST_F(CrashReportTest, StackOverflowIsReportedWithOneFrame)
{
    // This test expects a different stderr line than crashChild does, so EXPECT_EXIT is written
    // out here.
    EXPECT_EXIT(
        {
            installCrashHandler();
            causeDeliberateCrash(DeliberateCrash::stackOverflow);
        },
        testing::KilledBySignal(SIGSEGV), "EXCEPTION_STACK_OVERFLOW occurred");
    const std::vector<CrashFiles> files = crashFiles(folder());
    ASSERT_EQ(files.size(), 1u);
    const std::string& report = files[0].report;
    EXPECT_NE(firstLine(report).find(" caused an EXCEPTION_STACK_OVERFLOW in module "), std::string::npos)
        << report;
    // Fault line, signal line, three register lines and one frame.
    size_t lines = 0;
    // The loop counts newline characters, so every line of the report, the last one too, must end
    // in one.
    for (char c : report) {
        lines += c == '\n' ? 1 : 0;
    }
    EXPECT_EQ(lines, 2u + 5u + 1u) << report;
    EXPECT_NE(files[0].dump.find("[stack "), std::string::npos);
}

TEST_F(CrashReportTest, CrashInAnUsedSecondKeepsTheEarlierFiles)
{
    // Earlier reports for every second the child may crash in.
    const time_t now = time(nullptr);
    // Both files exist for every second from one before now to 59 after, so the child's crash
    // second is already taken and the handler must pick another stem.
    for (time_t t = now - 1; t < now + 60; ++t) {
        writeFileBytes(folder() / ("Crash_" + std::to_string(t) + ".crash"), "earlier report");
        writeFileBytes(folder() / ("Crash_" + std::to_string(t) + ".dmp"), "earlier dump");
    }
    // A lone dump with the _1 suffix marks that name as taken as well. crashFiles does not list it
    // because only .crash files give stems, so it is read back directly at the end.
    writeFileBytes(folder() / ("Crash_" + std::to_string(now) + "_1.dmp"), "dump of a second one");
    crashChild(DeliberateCrash::accessViolation, SIGSEGV);

    int fresh = 0;
    for (const CrashFiles& crash : crashFiles(folder())) {
        if (crash.report == "earlier report") {
            EXPECT_EQ(crash.dump, "earlier dump") << crash.stem;
            continue;
        }
        ++fresh;
        // The new stem carries a suffix, seen as another underscore after 'Crash_'.
        EXPECT_NE(crash.stem.find('_', 6), std::string::npos) << crash.stem;
        // The first space in the report line must be the one before 'caused an', so the line
        // starts with the one-word executable name.
        EXPECT_EQ(firstLine(crash.report).find(" caused an "), firstLine(crash.report).find(' '));
        EXPECT_EQ(crash.dump.substr(0, 18), "KELMO CRASH DUMP 1");
    }
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(readFileBytes(folder() / ("Crash_" + std::to_string(now) + "_1.dmp")), "dump of a second one");
}

TEST_F(CrashReportTest, MessageSaysWhereTheFilesAreAndThatNothingWasSent)
{
    // The message prints the folder as an absolute, resolved path, so the expected text uses the
    // canonical form of the relative folder.
    const std::string folderText = std::filesystem::canonical(folder()).string();
    // The seconds in both names are matched by [0-9]+, and the dots are escaped because the
    // expected text is a regular expression.
    EXPECT_EXIT(
        {
            installCrashHandler();
            causeDeliberateCrash(DeliberateCrash::accessViolation);
        },
        testing::KilledBySignal(SIGSEGV),
        "Fatal error. Send information request.\nFatal error! Nothing has been sent anywhere. The crash "
        "report was "
        "written to "
            + folderText + "/Crash_[0-9]+\\.crash and the dump to " + folderText
            + "/Crash_[0-9]+\\.dmp\\. Please send both files by hand to the developers of Kelmo");
}

TEST_F(CrashReportTest, MissingFolderIsMade)
{
    // With the folder gone, the handler still writes one report and one dump, so it must create
    // the folder.
    std::filesystem::remove_all(folder());
    crashChild(DeliberateCrash::accessViolation, SIGSEGV);
    EXPECT_EQ(crashFiles(folder()).size(), 1u);
}
