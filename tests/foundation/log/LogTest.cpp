/*
 * Checks the log as a whole: openLog starts a file of numbered entries, one per line as number,
 * time stamp, level and text separated by tabs, with optional per-level copies, an OldLogs folder
 * for the previous run, captures that record entries in memory, escaping of control bytes, and a
 * named pipe that takes every entry in place of the files while connected. Expected text is built
 * with entry and compared after withoutStamps replaces each time stamp with "T". The log's state
 * outlives each test, so the fixture resets per-level files and closes the files, and each test
 * runs in its own temporary current directory.
 */
#include "foundation/log/Log.h"

#include "platform/LogSink.h"
#include "platform/NamedPipe.h"
#include "support/PipeTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testing_support::readFileBytes;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

// True only for the shape "HH:MM:SS": eight characters, colons at 2 and 5, digits elsewhere;
// values are not range-checked, so "99:99:99" passes.
bool isTimeStamp(const std::string& text)
{
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') {
        return false;
    }
    for (size_t i : { 0, 1, 3, 4, 6, 7 }) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// The log with every time stamp checked and replaced by "T", so whole logs
// compare as plain text.
std::string withoutStamps(const std::string& log)
{
    std::string result;
    size_t i = 0;
    while (i < log.size()) {
        // A stamp is a tab, eight characters and another tab, the bound check keeping log[i + 9]
        // inside the string. For "0\t09:03:12\tMESSAGE" the first tab and the stamp become "\tT"
        // and the loop resumes at the second tab, which is copied as usual.
        if (log[i] == '\t' && i + 9 < log.size() && log[i + 9] == '\t' && isTimeStamp(log.substr(i + 1, 8))) {
            result += "\tT";
            i += 9;
            continue;
        }
        result += log[i++];
    }
    return result;
}

// An expected line with the stamp already replaced: entry(2, "ERROR", "broken") is
// "2\tT\tERROR\tbroken\n".
std::string entry(int number, const std::string& level, const std::string& text)
{
    return std::to_string(number) + "\tT\t" + level + "\t" + text + "\n";
}

// Each test starts a fresh log in its own folder.
class LogTest : public testing::Test {
protected:
    LogTest()
        : m_cwd(m_dir.path())
    {
        // Starts without per-level files whatever an earlier test left.
        setLogPerLevelFiles(false);
    }
    ~LogTest() override
    {
        setLogPerLevelFiles(false);
        // Runs before the members are destroyed, so the files are closed before the current
        // directory goes back and the folder is removed.
        logStream().closeFiles();
    }

    // Declared first so the folder exists before m_cwd changes into it and is removed only after
    // m_cwd has restored the old directory.
    TempDir m_dir;
    ScopedCurrentDirectory m_cwd;
};

} // namespace

TEST(LogBeforeOpening, EntriesBeforeTheLogOpensBeginIt)
{
    // First in the program, so the log of this process has never been
    // opened; the child leaves the parent's log as it was.
    TempDir dir;
    ScopedCurrentDirectory cwd(dir.path());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The backslashes in the argument are written unchanged, as the expected entry shows.
        logError("VFS: cannot read the mount list '%s'", "data\\xmlFiles\\Resources.xml");
        platform::logWarning("early");
        // The stale file written before openLog shows that opening replaces it, while the two
        // earlier entries still lead the new log as numbers 0 and 1.
        writeFileBytes(dir.path() / "KelmoLog.log", "previous run");
        openLog("KelmoLog.log", false);
        logMessage("after");
        logStream().closeFiles();
        // _Exit ends the child without running exit handlers or static destructors, so none of the
        // parent's test state is torn down in the child.
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A nonzero or signalled exit means the child did not get through its logging.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(withoutStamps(readFileBytes("KelmoLog.log")),
        entry(0, "ERROR", "VFS: cannot read the mount list 'data\\xmlFiles\\Resources.xml'")
            + entry(1, "WARNING", "early") + entry(2, "MESSAGE", "after"));
}

TEST_F(LogTest, EntriesAreNumberedFromZeroAcrossLevels)
{
    openLog("KelmoLog.log", false);
    logMessage("first %d", 1);
    logWarning("second");
    // The streamed form needs endLogEntry to finish the line; the double prints as 3.5.
    logEntry("ERROR") << "third " << 3.5;
    endLogEntry();

    EXPECT_EQ(withoutStamps(readFileBytes("KelmoLog.log")),
        entry(0, "MESSAGE", "first 1") + entry(1, "WARNING", "second") + entry(2, "ERROR", "third 3.5"));

    // Opening again deletes the file and restarts the numbering; the file is not created until the
    // first entry is written.
    openLog("KelmoLog.log", false);
    EXPECT_FALSE(std::filesystem::exists("KelmoLog.log"));
    logMessage("again");
    EXPECT_EQ(withoutStamps(readFileBytes("KelmoLog.log")), entry(0, "MESSAGE", "again"));
}

// With per-level files on, warnings and errors also go to a file named after their level and keep
// their main-log numbers, while messages go only to the main log.
TEST_F(LogTest, LevelFilesTakeAllButMessages)
{
    openLog("KelmoLog.log", false);
    setLogPerLevelFiles(true);
    logMessage("plain");
    logWarning("careful");
    logError("broken");

    // The level is added before the extension.
    EXPECT_EQ(logFileForLevel("WARNING"), "KelmoLog_WARNING.log");
    EXPECT_EQ(withoutStamps(readFileBytes("KelmoLog.log")),
        entry(0, "MESSAGE", "plain") + entry(1, "WARNING", "careful") + entry(2, "ERROR", "broken"));
    EXPECT_EQ(withoutStamps(readFileBytes("KelmoLog_WARNING.log")), entry(1, "WARNING", "careful"));
    EXPECT_EQ(withoutStamps(readFileBytes("KelmoLog_ERROR.log")), entry(2, "ERROR", "broken"));
    EXPECT_FALSE(std::filesystem::exists("KelmoLog_MESSAGE.log"));
}

TEST_F(LogTest, OpenDeletesTheLogAndItsLevelFiles)
{
    // Without keepOld, openLog deletes this log and its level files of every level; another log's
    // file stays and no OldLogs folder is made.
    for (const char* name :
        { "KelmoLog.log", "KelmoLog_MESSAGE.log", "KelmoLog_WARNING.log", "KelmoLog_ERROR.log" }) {
        writeFileBytes(m_dir.path() / name, "old");
    }
    writeFileBytes(m_dir.path() / "Other.log", "not ours");
    openLog("KelmoLog.log", false);
    for (const char* name :
        { "KelmoLog.log", "KelmoLog_MESSAGE.log", "KelmoLog_WARNING.log", "KelmoLog_ERROR.log" }) {
        EXPECT_FALSE(std::filesystem::exists(name)) << name;
    }
    EXPECT_TRUE(std::filesystem::exists("Other.log"));
    EXPECT_FALSE(std::filesystem::exists("OldLogs"));
}

TEST_F(LogTest, KeepOldCopiesThePreviousLog)
{
    writeFileBytes(m_dir.path() / "KelmoLog.log", "previous run");
    // With keepOld the previous log goes into OldLogs under six numbers followed by the log name,
    // and the log itself is gone until an entry is written.
    openLog("KelmoLog.log", true);
    EXPECT_FALSE(std::filesystem::exists("KelmoLog.log"));
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator("OldLogs")) {
        kept.push_back(entry.path().filename());
    }
    ASSERT_EQ(kept.size(), 1u);
    int fields[6] = {};
    int used = 0;
    const std::string name = kept[0].string();
    // %n stores how many characters were read and is not counted, so 6 means all six numbers
    // matched and used marks where the log name begins.
    ASSERT_EQ(std::sscanf(name.c_str(), "%d-%d-%d_%d-%d-%d_%n", &fields[0], &fields[1], &fields[2],
                  &fields[3], &fields[4], &fields[5], &used),
        6)
        << name;
    EXPECT_EQ(name.substr(static_cast<size_t>(used)), "KelmoLog.log");
    // Only a plausible year and month are checked, since the name follows the clock.
    EXPECT_GE(fields[0], 2000);
    EXPECT_TRUE(fields[1] >= 1 && fields[1] <= 12);
    EXPECT_EQ(readFileBytes(std::filesystem::path("OldLogs") / kept[0]), "previous run");
}

TEST_F(LogTest, KeepOldWithoutALogOnlyMakesTheFolder)
{
    // OldLogs is made even when there is no earlier log to keep.
    openLog("KelmoLog.log", true);
    ASSERT_TRUE(std::filesystem::is_directory("OldLogs"));
    EXPECT_TRUE(std::filesystem::is_empty("OldLogs"));
}

TEST(LogNames, KeptLogAndLevelFileNames)
{
    // keptLogName joins with a backslash and writes the numbers without leading zeros.
    EXPECT_EQ(keptLogName("KelmoLog.log", 2008, 5, 7, 9, 3, 12), "OldLogs\\2008-5-7_9-3-12_KelmoLog.log");
    TempDir dir;
    ScopedCurrentDirectory cwd(dir.path());
    // A base name without a dot gets the level suffix at its end; with several dots the suffix
    // goes before the last one.
    openLog("debug", false);
    EXPECT_EQ(logFileForLevel("ERROR"), "debug_ERROR");
    openLog("a.b.log", false);
    EXPECT_EQ(logFileForLevel("ERROR"), "a.b_ERROR.log");
    EXPECT_TRUE(isTimeStamp(logTimeStamp()));
}

// An entry left open is written without its line end when the next begins, and the number does not
// advance, so both carry 0 and run together on one line.
TEST_F(LogTest, UnendedEntryStartsTheNextOne)
{
    openLog("KelmoLog.log", false);
    logEntry("MESSAGE") << "partial";
    logEntry("WARNING") << "whole";
    endLogEntry();
    EXPECT_EQ(withoutStamps(readFileBytes("KelmoLog.log")),
        "0\tT\tMESSAGE\tpartial" + entry(0, "WARNING", "whole"));
}

TEST_F(LogTest, CaptureSeesLevelAndText)
{
    openLog("KelmoLog.log", false);
    // Captures nest: while the inner one lives both see each entry, and the outer one keeps
    // recording after the inner one ends.
    QCC::LogCapture outer;
    {
        QCC::LogCapture inner;
        logWarning("archive '%s' refused", "bad.sma");
        EXPECT_TRUE(inner.contains("bad.sma", "WARNING"));
        EXPECT_FALSE(inner.contains("bad.sma", "ERROR"));
    }
    logMessage("after");
    const std::vector<QCC::LogRecord> records = outer.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, "WARNING");
    EXPECT_EQ(records[0].text, "archive 'bad.sma' refused");
    EXPECT_EQ(records[1].text, "after");
}

TEST_F(LogTest, PlatformMessagesBecomeEntriesOfTheirLevel)
{
    openLog("KelmoLog.log", false);
    // The platform functions format like printf and share the levels and numbering of the log's
    // own calls.
    platform::logMessage("window: %d x %d", 640, 480);
    platform::logWarning("d3d9: %s", "refused");
    platform::logError("gl: none");
    EXPECT_EQ(withoutStamps(readFileBytes("KelmoLog.log")),
        entry(0, "MESSAGE", "window: 640 x 480") + entry(1, "WARNING", "d3d9: refused")
            + entry(2, "ERROR", "gl: none"));
}

TEST_F(LogTest, TextQuotedFromDamagedFilesStaysOnItsOwnLine)
{
    openLog("KelmoLog.log", false);
    QCC::LogCapture capture;
    // Tabs and letters of the code page stay; line ends and bytes without a
    // character become escapes.
    logWarning("script x.overlay, line 3: '%s'", "a\tb\x01\x1B[2J\r\nc\x7F\x98\xE0\\");
    platform::logWarning("font: '%s'", "\x02");
    // An escaped byte becomes a backslash, x and two upper-case hex digits, and CR LF becomes
    // \r\n, while a backslash already in the text stays single. The captured records hold the
    // escaped text too.
    const std::string quoted = "a\tb\\x01\\x1B[2J\\r\\nc\\x7F\\x98\xE0\\";
    ASSERT_EQ(capture.count(), 2u);
    EXPECT_EQ(capture.records()[0].text, "script x.overlay, line 3: '" + quoted + "'");
    EXPECT_EQ(capture.records()[1].text, "font: '\\x02'");
    EXPECT_EQ(withoutStamps(readFileBytes("KelmoLog.log")),
        entry(0, "WARNING", "script x.overlay, line 3: '" + quoted + "'")
            + entry(1, "WARNING", "font: '\\x02'"));
}

TEST_F(LogTest, PipeServedByOurUserTakesEveryEntry)
{
    testing_support::ScopedRuntimeFolder runtime;
    platform::NamedPipeServer server;
    ASSERT_TRUE(server.create("\\\\.\\pipe\\logtest"));
    std::vector<std::string> received;
    // Accepts one connection and keeps each read as one element; the test expects one read per
    // entry, and the loop ends once the log disconnects and read returns 0 or less.
    std::thread reader([&] {
        platform::NamedPipe pipe = server.accept();
        char buffer[512];
        int64_t n;
        while ((n = pipe.read(buffer, sizeof buffer)) > 0) {
            received.emplace_back(buffer, static_cast<size_t>(n));
        }
    });
    ASSERT_TRUE(logStream().connectPipe("\\\\.\\pipe\\logtest"));
    EXPECT_TRUE(logStream().hasPipe());

    writeFileBytes(m_dir.path() / "KelmoLog.log", "old");
    // While the pipe is connected openLog still deletes the old file, and neither the main log nor
    // the level files are written.
    openLog("KelmoLog.log", false);
    setLogPerLevelFiles(true);
    logMessage("to the pipe");
    logWarning("also to the pipe");
    // Disconnecting ends the reader's loop; the join follows before received is read, so the
    // thread has stopped writing to it.
    logStream().disconnectPipe();
    reader.join();

    EXPECT_FALSE(std::filesystem::exists("KelmoLog.log"));
    EXPECT_FALSE(std::filesystem::exists("KelmoLog_WARNING.log"));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(withoutStamps(received[0]), entry(0, "MESSAGE", "to the pipe"));
    EXPECT_EQ(withoutStamps(received[1]), entry(1, "WARNING", "also to the pipe"));

    // Without the pipe the files come back.
    logMessage("to the file");
    // Numbering goes on from the piped entries, so this is entry 2.
    EXPECT_EQ(withoutStamps(readFileBytes("KelmoLog.log")), entry(2, "MESSAGE", "to the file"));
    // No server holds this name, so connecting fails.
    EXPECT_FALSE(logStream().connectPipe("\\\\.\\pipe\\nobody"));
}

TEST_F(LogTest, AServerThatTakesNoConnectionsLeavesTheLogInItsFiles)
{
    testing_support::ScopedRuntimeFolder runtime;
    testing_support::DeafPipe deaf("\\\\.\\pipe\\logtest");
    ASSERT_TRUE(deaf.valid());
    const auto start = std::chrono::steady_clock::now();
    // connectPipe must give up within two seconds on a server that never accepts, leaving the log
    // to its files.
    EXPECT_FALSE(logStream().connectPipe("\\\\.\\pipe\\logtest"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    openLog("KelmoLog.log", false);
    logMessage("kept");
    EXPECT_EQ(withoutStamps(readFileBytes("KelmoLog.log")), entry(0, "MESSAGE", "kept"));
}

// The log looks for its pipe before the main function: a program of ours
// holding the pipe's name and taking nothing must not hold any engine
// program up there.
TEST_F(LogTest, NoProgramWaitsBeforeMainForAPipeThatTakesNothing)
{
    testing_support::ScopedRuntimeFolder runtime;
    testing_support::DeafPipe deaf(logPipeName);
    ASSERT_TRUE(deaf.valid());
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        // Starts this same test program again only to list its tests, with stdout discarded; a
        // child held up waiting for the deaf pipe before main never gets that far.
        execl("/proc/self/exe", "log test", "--gtest_list_tests", static_cast<char*>(nullptr));
        // 127 marks a failed exec.
        _exit(127);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    // Polls every 50 ms, up to 300 times, which is 15 seconds.
    for (int i = 0; i < 300 && waitpid(child, &status, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (waitpid(child, &status, WNOHANG) == 0) {
        // Killed and reaped so no process is left behind before the test fails.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the program was still waiting for the pipe after 15 s";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
