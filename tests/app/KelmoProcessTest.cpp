// The real game executable, started in a game folder of its own: a run of
// ten seconds closed through its window's close, the single-instance rule,
// a command line that does not parse, and on screen the title picture and
// the main menu.
#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using testing_support::readFileBytes;
using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

namespace fs = std::filesystem;

// A game folder: the game's Data linked in (with an init script of the
// test's own in place of the game's when one is given), the shipped configuration copied, and the
// given lines added to "config.own".
void prepareGameFolder(
    const fs::path& folder, const std::string& ownLines, const std::string& initScript = "")
{
    const fs::path data(KELMO_DATA_DIR);
    if (initScript.empty()) {
        fs::create_directory_symlink(data, folder / "Data");
    } else {
        fs::create_directories(folder / "Data");
        for (const fs::directory_entry& part : fs::directory_iterator(data)) {
            if (part.path().filename() != "LuaScripts") {
                fs::create_directory_symlink(part.path(), folder / "Data" / part.path().filename());
            }
        }
        // The other scripts stay the game's own.
        fs::create_directories(folder / "Data" / "LuaScripts");
        for (const fs::directory_entry& script : fs::directory_iterator(data / "LuaScripts")) {
            if (script.path().filename() != "init_common.lua") {
                fs::create_symlink(script.path(), folder / "Data" / "LuaScripts" / script.path().filename());
            }
        }
        writeFileBytes(folder / "Data" / "LuaScripts" / "init_common.lua", initScript);
    }
    for (const char* name : { "config.cfg", "config.ai", "config.options", "config.own" }) {
        fs::copy_file(data.parent_path() / "defaults" / name, folder / name);
    }
    std::ofstream(folder / "config.own", std::ios::app) << ownLines;
}

class GameProcess {
public:
    // With `output` named, the game's standard output goes to that file.
    GameProcess(const fs::path& folder, const std::vector<std::string>& arguments,
        const std::vector<std::string>& environment = {}, const fs::path& output = {})
    {
        m_pid = fork();
        if (m_pid != 0) {
            return;
        }
        if (chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        if (!output.empty()) {
            const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (file < 0 || dup2(file, STDOUT_FILENO) < 0) {
                _exit(127);
            }
        }
        for (const std::string& setting : environment) {
            putenv(strdup(setting.c_str()));
        }
        std::vector<char*> argv { const_cast<char*>(KELMO_EXECUTABLE) };
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(KELMO_EXECUTABLE, argv.data());
        _exit(127);
    }
    ~GameProcess()
    {
        if (m_pid > 0 && !m_done) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    void close() { kill(m_pid, SIGTERM); }
    void signal(int number) { kill(m_pid, number); }
    // The exit code, or -1 when the process did not end in time (or died of a signal).
    int wait(std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_done = true;
                m_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    // After wait: the signal that ended the process, 0 for none.
    int endingSignal() const { return m_signal; }
    // The processor time the running process has used so far, user and
    // system, in milliseconds; -1 when it cannot be read.
    long cpuMilliseconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The fields after the name, which ends with the last ')'.
        const size_t end = line.rfind(')');
        if (end == std::string::npos) {
            return -1;
        }
        std::istringstream fields(line.substr(end + 2));
        std::string field;
        long user = -1;
        long system = -1;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) {
                user = std::stol(field);
            } else if (i == 15) {
                system = std::stol(field);
            }
        }
        if (user < 0 || system < 0) {
            return -1;
        }
        return (user + system) * 1000 / sysconf(_SC_CLK_TCK);
    }

private:
    pid_t m_pid = -1;
    bool m_done = false;
    int m_signal = 0;
};

// One virtual display for the games of this program that draw with GL,
// made when the first asks for it.
const testing_support::VirtualDisplay& sharedDisplay()
{
    static testing_support::VirtualDisplay display;
    return display;
}

// What a game needs to draw on the shared display. Mesa's software driver
// leaves a few bytes of its own behind and is unloaded with the window, so
// its frames cannot be told apart for the leak report: the leak check of a
// start and stop is the null back end's (the other cases).
std::vector<std::string> glEnvironment()
{
    return { "DISPLAY=" + sharedDisplay().display(), "KELMO_RENDER_BACKEND=gl",
        "LSAN_OPTIONS=detect_leaks=0" };
}

// The screen's pixel at (x, y) as { r, g, b }; -1s when it cannot be read.
class Screenshot {
public:
    explicit Screenshot(const std::string& file)
        : m_file(file)
    {
        const std::string command = "import -display " + sharedDisplay().display() + " -window root " + file;
        m_taken = std::system(command.c_str()) == 0;
    }
    bool taken() const { return m_taken; }
    std::array<int, 3> pixel(int x, int y) const
    {
        const std::string query = "convert " + m_file
            + " -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' -crop 1x1+" + std::to_string(x)
            + "+" + std::to_string(y) + " info:";
        FILE* pipe = popen(query.c_str(), "r");
        int r = -1, g = -1, b = -1;
        if (pipe == nullptr || std::fscanf(pipe, "%d %d %d", &r, &g, &b) != 3) {
            r = g = b = -1;
        }
        if (pipe != nullptr) {
            pclose(pipe);
        }
        return { r, g, b };
    }

private:
    std::string m_file;
    bool m_taken = false;
};

// The windows of the shared display, as the window system lists them.
std::string windowTree()
{
    const std::string command = "xwininfo -display " + sharedDisplay().display() + " -root -tree 2>&1";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            text += line;
        }
        pclose(pipe);
    }
    return text;
}

bool near(const std::array<int, 3>& pixel, const std::array<int, 3>& expected, int tolerance = 12)
{
    for (size_t i = 0; i < 3; ++i) {
        if (std::abs(pixel[i] - expected[i]) > tolerance) {
            return false;
        }
    }
    return true;
}

bool waitForFileText(const fs::path& file, const std::string& text, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (readFileBytes(file).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

struct LoopSummary {
    long ticks = -1;
    long frames = -1;
    long milliseconds = -1;
};

// The line the main loop writes when it ends.
LoopSummary loopSummary(const std::string& log)
{
    LoopSummary summary;
    const size_t at = log.find("main loop: ");
    if (at != std::string::npos) {
        std::sscanf(log.c_str() + at, "main loop: %ld ticks and %ld frames in %ld ms", &summary.ticks,
            &summary.frames, &summary.milliseconds);
    }
    return summary;
}

} // namespace

TEST(KelmoProcess, TenSecondsOfTicksThenTheCloseEventEndsTheGameCleanly)
{
    TempDir game;
    // The init script is start-up's last step: the loop runs from then on.
    // (The memory report comes early in start-up, which takes seconds on a
    // busy machine.)
    prepareGameFolder(game.path(), "", "local f = io.open('started', 'w') f:write('yes') f:close()\n");
    // Written anew at exit, with every option.
    writeFileBytes(game.path() / "config.options", "wndModeScreen\tfalse\n");
    GameProcess process(game.path(), {});
    ASSERT_TRUE(waitForFileText(game.path() / "started", "yes", std::chrono::seconds(60)));
    // At the main menu, between ticks, the loop sleeps: one core is busy
    // for well under half of the time.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const long cpuBefore = process.cpuMilliseconds();
    std::this_thread::sleep_for(std::chrono::seconds(6));
    const long cpuUsed = process.cpuMilliseconds() - cpuBefore;
    EXPECT_GE(cpuBefore, 0);
    EXPECT_LT(cpuUsed, 3000) << "the main loop spins while it waits for the next tick";
    process.close();
    ASSERT_EQ(process.wait(std::chrono::seconds(60)), 0);

    const std::string log = readFileBytes(game.path() / "KelmoLog.log");
    EXPECT_NE(log.find("0\t"), std::string::npos);
    EXPECT_NE(log.find("MESSAGE\t----- total physical memory: "), std::string::npos);
    const LoopSummary summary = loopSummary(log);
    ASSERT_GE(summary.ticks, 0) << log;
    const long ticks = summary.ticks;
    const long milliseconds = summary.milliseconds;
    EXPECT_GE(milliseconds, 9000);
    // Never more than 30 a second by the game's own timer, and no catch-up
    // burst after a late one. A busy machine (the sanitizers, parallel
    // builds) gives fewer ticks, never more; a quiet one gives 30 a second.
    EXPECT_LE(ticks, milliseconds / 33 + 1);
    EXPECT_GE(ticks, milliseconds / 100) << "fewer than 10 ticks a second";
    std::printf("%ld ticks in %ld ms\n", ticks, milliseconds);
    EXPECT_EQ(summary.frames, ticks) << "every tick that ran draws one frame";
    const std::string options = readFileBytes(game.path() / "config.options");
    EXPECT_NE(options.find("wndModeScreen\tfalse"), std::string::npos) << options;
    EXPECT_NE(options.find("missionMenu\ttrue"), std::string::npos) << options;
}

TEST(KelmoProcess, ASecondGameSaysWhyAtTheEndOfTheFirstOnesLogAndEndsWithTwelve)
{
    TempDir game;
    prepareGameFolder(game.path(), "");
    GameProcess first(game.path(), {});
    ASSERT_TRUE(waitForFileText(game.path() / "KelmoLog.log", "state of memory", std::chrono::seconds(60)));
    const std::string logBefore = readFileBytes(game.path() / "KelmoLog.log");
    GameProcess second(game.path(), {}, { "KELMO_NO_MESSAGE_BOX=1" });
    EXPECT_EQ(second.wait(std::chrono::seconds(30)), 12);
    const std::string logAfter = readFileBytes(game.path() / "KelmoLog.log");
    EXPECT_EQ(logAfter.substr(0, logBefore.size()), logBefore) << "the running game's log was started anew";
    EXPECT_NE(logAfter.find("another game already runs in this folder"), std::string::npos) << logAfter;
    first.close();
    EXPECT_EQ(first.wait(std::chrono::seconds(60)), 0);
}

TEST(KelmoProcess, ALockLeftByADeadGameIsTakenOverAndItsLogKept)
{
    TempDir game;
    prepareGameFolder(game.path(), "");
    {
        GameProcess crashed(game.path(), {});
        ASSERT_TRUE(
            waitForFileText(game.path() / "KelmoLog.log", "state of memory", std::chrono::seconds(60)));
        // SIGKILL in the destructor: no shutdown, the lock file stays behind.
    }
    ASSERT_TRUE(fs::exists(game.path() / "TorvaneMutex.lock"));
    const std::string crashedLog = readFileBytes(game.path() / "KelmoLog.log");
    GameProcess next(game.path(), {});
    // The next start's own log, not the dead game's.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string log;
    while (std::chrono::steady_clock::now() < end) {
        log = readFileBytes(game.path() / "KelmoLog.log");
        if (log != crashedLog && log.find("state of memory") != std::string::npos) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(log.find("state of memory"), std::string::npos);
    ASSERT_NE(log, crashedLog);
    // The shipped configuration keeps the previous log, named by the start's date and time.
    std::vector<fs::path> kept;
    for (const fs::directory_entry& entry : fs::directory_iterator(game.path() / "OldLogs")) {
        kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFileBytes(kept[0]), crashedLog);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char rest[64] = {};
    EXPECT_EQ(std::sscanf(kept[0].filename().c_str(), "%d-%d-%d_%d-%d-%d_%63s", &year, &month, &day, &hour,
                  &minute, &second, rest),
        7)
        << kept[0];
    EXPECT_STREQ(rest, "KelmoLog.log");
    next.close();
    EXPECT_EQ(next.wait(std::chrono::seconds(60)), 0);
}

TEST(KelmoProcess, HelpPrintsTheUsageUnderTheNameTheGameWasStartedByAndEndsWithZero)
{
    TempDir game;
    prepareGameFolder(game.path(), "");
    for (const char* help : { "--help", "-h" }) {
        GameProcess process(game.path(), { help }, {}, game.path() / "usage.txt");
        EXPECT_EQ(process.wait(std::chrono::seconds(60)), 0) << help;
        const std::string usage = readFileBytes(game.path() / "usage.txt");
        const std::string name = fs::path(KELMO_EXECUTABLE).filename().string();
        EXPECT_EQ(usage.rfind("Usage: " + name + " [--editor] [--help]", 0), 0u) << usage;
        EXPECT_NE(usage.find("-s, --strateg          Start the campaign of 1914 at once"), std::string::npos)
            << usage;
        EXPECT_EQ(usage.find("kelmo.exe"), std::string::npos) << usage;
    }
    EXPECT_FALSE(fs::exists(game.path() / "KelmoLog.log")) << "help starts nothing";
}

TEST(KelmoProcess, ACommandLineThatDoesNotParseEndsWithElevenAfterAFullShutdown)
{
    TempDir game;
    prepareGameFolder(game.path(), "");
    for (const std::vector<std::string>& arguments :
        { std::vector<std::string> { "--testName" }, std::vector<std::string> { "-x" } }) {
        GameProcess process(game.path(), arguments);
        // The sanitizers' leak check would change the code.
        EXPECT_EQ(process.wait(std::chrono::seconds(60)), 11) << arguments[0];
    }
    EXPECT_FALSE(fs::exists(game.path() / "KelmoLog.log")) << "start-up stopped before the log";
}

TEST(KelmoProcess, NoWindowForTheScreenEndsWithElevenAfterAFullShutdown)
{
    TempDir game;
    prepareGameFolder(game.path(), "");
    GameProcess process(game.path(), {},
        { "KELMO_RENDER_BACKEND=gl", "SDL_VIDEODRIVER=nosuchdriver", "KELMO_NO_MESSAGE_BOX=1" });
    EXPECT_EQ(process.wait(std::chrono::seconds(60)), 11);
}

TEST(KelmoProcess, ADisplayThatCannotBeReachedIsNoScreenNotAnUnseenWindow)
{
    // Nobody serves this display. The window system's offscreen stand-in
    // would start the game without a window anyone sees, a display it
    // never hears from, and no way for a player to know.
    TempDir game;
    prepareGameFolder(game.path(), "");
    GameProcess process(game.path(), {},
        { "KELMO_RENDER_BACKEND=gl", "DISPLAY=:8765", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
            "KELMO_NO_MESSAGE_BOX=1" });
    EXPECT_EQ(process.wait(std::chrono::seconds(60)), 11);
}

TEST(KelmoProcess, TheTitlePictureShowsWhileTheRestLoads)
{
    if (sharedDisplay().display().empty()) {
        GTEST_SKIP() << "no Xvfb";
    }
    TempDir game;
    // An init script that keeps start-up on the title for a while.
    prepareGameFolder(game.path(), "",
        "local f = io.open('title_shown', 'w') f:write('yes') f:close()\n"
        "local t = os.time() while os.time() - t < 8 do end\n");
    GameProcess process(game.path(), {}, glEnvironment());
    ASSERT_TRUE(waitForFileText(game.path() / "title_shown", "yes", std::chrono::seconds(60)));
    // On a busy machine the presented picture can reach the X server a little
    // after the script starts: look again for a few seconds while start-up holds.
    std::array<int, 3> letter {};
    std::array<int, 3> sky {};
    for (int attempt = 0; attempt < 8; ++attempt) {
        const Screenshot shot(game.file("shot.png"));
        ASSERT_TRUE(shot.taken());
        // The letters of the name and the sky of the picture (the screen is the picture's 1024 x 768).
        letter = shot.pixel(130, 160);
        sky = shot.pixel(512, 20);
        if (letter[0] > 180) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    // The log says whether the picture loaded and the window was made.
    EXPECT_GT(letter[0], 180) << "the K of the title\n"
                              << readFileBytes(game.path() / "KelmoLog.log") << windowTree();
    EXPECT_GT(letter[1], 150);
    EXPECT_LT(sky[0], 80) << "the dusk sky above it";
    EXPECT_LT(sky[2], 100);
    process.close();
    EXPECT_EQ(process.wait(std::chrono::seconds(60)), 0);
}

TEST(KelmoProcess, TheMainMenuIsDrawnByTheGuiWhereItsOverlayPutsIt)
{
    if (sharedDisplay().display().empty()) {
        GTEST_SKIP() << "no Xvfb";
    }
    TempDir game;
    // The script runs at the end of start-up; the player's switch for the
    // start-up clip lets the menu show at once.
    prepareGameFolder(
        game.path(), "startUpVideo\tfalse\n", "local f = io.open('started', 'w') f:write('yes') f:close()\n");
    GameProcess process(game.path(), {}, glEnvironment());
    ASSERT_TRUE(waitForFileText(game.path() / "started", "yes", std::chrono::seconds(60)));
    // Start-up has ended; the menu opens at the first tick and is drawn every
    // frame. A busy machine may take a while over the first frames: look again
    // until the panel's frame shows.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::unique_ptr<Screenshot> taken;
    for (int attempt = 0; attempt < 10; ++attempt) {
        taken = std::make_unique<Screenshot>(game.file("menu.png"));
        ASSERT_TRUE(taken->taken());
        if (near(taken->pixel(386, 300), { 70, 62, 50 })) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    const Screenshot& shot = *taken;
    // The panel, 256 x 448 pixels centred on the 1024 x 768 screen, from
    // (384, 160): its frame, its dark inside, a brass plaque; and the
    // picture behind it, stretched over the whole screen.
    // The game's log and the display's windows say whether the game drew at all.
    EXPECT_TRUE(near(shot.pixel(386, 300), { 70, 62, 50 }))
        << "the panel's frame at its left edge\n"
        << readFileBytes(game.path() / "KelmoLog.log") << windowTree();
    EXPECT_TRUE(near(shot.pixel(400, 300), { 38, 36, 32 })) << "the panel's inside";
    EXPECT_TRUE(near(shot.pixel(420, 232), { 176, 144, 84 })) << "the first plaque";
    EXPECT_TRUE(near(shot.pixel(637, 600), { 70, 62, 50 })) << "the frame at the bottom right";
    const std::array<int, 3> leftOfPanel = shot.pixel(380, 300);
    EXPECT_FALSE(near(leftOfPanel, { 70, 62, 50 })) << "the background just left of the panel";
    const std::array<int, 3> sky = shot.pixel(200, 10);
    EXPECT_TRUE(near(sky, { 92, 100, 98 }, 16)) << "the overcast sky at the top of the picture";
    const std::array<int, 3> field = shot.pixel(200, 740);
    EXPECT_LT(field[2], field[0]) << "the brown field at the bottom";
    process.close();
    EXPECT_EQ(process.wait(std::chrono::seconds(60)), 0);
}

TEST(KelmoProcess, WithHackKeysTheStrategicStartRunsOneScriptStepPerTick)
{
    TempDir game;
    // The strategic level's step calls "sl_main"; the script ends the game after 45 steps.
    // Without the fade-in, which holds the clock until the map is in full view.
    prepareGameFolder(game.path(), "d_existHackHotKey\ttrue\nstart\t\"strateg\"\nfadeIn\tfalse\n",
        "steps = 0\n"
        "function sl_main() steps = steps + 1 if steps == 45 then exit_from_game() end end\n");
    GameProcess process(game.path(), {});
    ASSERT_EQ(process.wait(std::chrono::seconds(120)), 0);
    const std::string log = readFileBytes(game.path() / "KelmoLog.log");
    EXPECT_EQ(loopSummary(log).ticks, 45) << log << "speed 1: one step a tick, and the loop ends at once";
}

TEST(KelmoProcess, TheStrategicStartHasTheCampaignsNationsForTheConsole)
{
    TempDir game;
    // What the console's "print(sl_get_player(0):get_resources().Industry)"
    // shows, written where the test can read it.
    prepareGameFolder(game.path(), "d_existHackHotKey\ttrue\nstart\t\"strateg\"\n",
        "steps = 0\n"
        "function sl_main()\n"
        "  steps = steps + 1\n"
        "  if steps == 30 then\n"
        "    local ok, text = pcall(function()\n"
        "      return sl_get_player(0):get_resources().Industry .. ' '\n"
        "        .. tostring(sl_get_players_by_nation('Russia|Rebel')[1] ~= nil)\n"
        "    end)\n"
        "    local f = io.open('industry.txt', 'w')\n"
        "    f:write(tostring(text))\n"
        "    f:close()\n"
        "    exit_from_game()\n"
        "  end\n"
        "end\n");
    GameProcess process(game.path(), {});
    ASSERT_EQ(process.wait(std::chrono::seconds(120)), 0);
    const std::string text = readFileBytes(game.path() / "industry.txt");
    // The campaign's 900 and what its cities paid in the first day.
    const double industry = std::atof(text.c_str());
    EXPECT_GT(industry, 900.0) << text << readFileBytes(game.path() / "KelmoLog.log");
    EXPECT_LT(industry, 1000.0) << text;
    EXPECT_EQ(text.substr(text.find(' ')), " true") << text;
}

TEST(KelmoProcess, TheStrategicStartHasTheCampaignsCitiesForTheConsole)
{
    TempDir game;
    // What the console's "print(sl_get_city_count())" and a city's day show.
    prepareGameFolder(game.path(), "d_existHackHotKey\ttrue\nstart\t\"strateg\"\n",
        "steps = 0\n"
        "function sl_main()\n"
        "  steps = steps + 1\n"
        "  if steps == 30 then\n"
        "    local ok, text = pcall(function()\n"
        "      local paris = sl_get_city('Paris')\n"
        "      return sl_get_city_count() .. ' ' .. sl_get_city_names()[0] .. ' '\n"
        "        .. tostring(paris.has_agent(paris, -1)) .. ' ' .. tostring(sl_get_selected_city())\n"
        "    end)\n"
        "    local f = io.open('cities.txt', 'w')\n"
        "    f:write(tostring(text))\n"
        "    f:close()\n"
        "    exit_from_game()\n"
        "  end\n"
        "end\n");
    GameProcess process(game.path(), {});
    ASSERT_EQ(process.wait(std::chrono::seconds(120)), 0);
    const std::string text = readFileBytes(game.path() / "cities.txt");
    EXPECT_EQ(text.substr(text.find(' ')), " Adana false nil")
        << text << readFileBytes(game.path() / "KelmoLog.log");
    EXPECT_GE(std::atoi(text.c_str()), 150) << text;
}

TEST(KelmoProcess, WithHackKeysTheEditorSwitchStartsTheEditor)
{
    TempDir game;
    prepareGameFolder(game.path(), "d_existHackHotKey\ttrue\nstart\t\"none\"\n");
    GameProcess process(game.path(), { "-e", "--mapName", "two words" });
    ASSERT_TRUE(waitForFileText(game.path() / "KelmoLog.log", "the map \"two words\" cannot be loaded yet",
        std::chrono::seconds(60)));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    process.close();
    EXPECT_EQ(process.wait(std::chrono::seconds(60)), 0);
    EXPECT_NE(readFileBytes(game.path() / "KelmoLog.log").find("main loop: "), std::string::npos)
        << "the editor's scene draws, so the loop ran until the close";
}

TEST(KelmoProcess, TheAutomaticTestsResultIsTheExitCode)
{
    TempDir root;
    const fs::path game = root.path() / "game";
    fs::create_directory(game);
    prepareGameFolder(game, "d_existHackHotKey\ttrue\n");
    {
        // "All": every scenario suite of the game, none of which fails.
        GameProcess process(game, { "--testName", "All" });
        EXPECT_EQ(process.wait(std::chrono::seconds(120)), 0);
        EXPECT_NE(readFileBytes(root.path() / "AutoTests" / "All.log").find("OK ("), std::string::npos);
    }
    {
        GameProcess process(game, { "--testName", "NoSuchTest" });
        EXPECT_NE(process.wait(std::chrono::seconds(120)), 0) << "a name that runs no test is a failure";
    }
    {
        GameProcess process(game, { "--testName", "../../outside" });
        EXPECT_NE(process.wait(std::chrono::seconds(120)), 0);
        EXPECT_FALSE(fs::exists(root.path() / "outside.log"));
        EXPECT_FALSE(fs::exists(root.path().parent_path() / "outside.log"));
    }
}

TEST(KelmoProcess, ALostDisplayEndsTheGameInOrder)
{
    testing_support::VirtualDisplay display;
    if (display.display().empty()) {
        GTEST_SKIP() << "no Xvfb";
    }
    TempDir game;
    prepareGameFolder(
        game.path(), "startUpVideo\tfalse\n", "local f = io.open('started', 'w') f:write('yes') f:close()\n");
    writeFileBytes(game.path() / "config.options", "wndModeScreen\tfalse\n");
    GameProcess process(game.path(), {},
        { "DISPLAY=" + display.display(), "KELMO_RENDER_BACKEND=gl", "LSAN_OPTIONS=detect_leaks=0" });
    ASSERT_TRUE(waitForFileText(game.path() / "started", "yes", std::chrono::seconds(60)));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // The server goes as a Ctrl+C on a terminal or a crash would take it.
    kill(display.serverPid(), SIGKILL);
    EXPECT_EQ(process.wait(std::chrono::seconds(60)), 0) << "signal " << process.endingSignal();
    const std::string log = readFileBytes(game.path() / "KelmoLog.log");
    EXPECT_NE(log.find("the connection to the display is lost"), std::string::npos) << log;
    EXPECT_NE(log.find("main loop: "), std::string::npos) << "the loop ended as at a close";
    EXPECT_NE(readFileBytes(game.path() / "config.options").find("missionMenu\t"), std::string::npos)
        << "the options are written on the way out";
    EXPECT_TRUE(!fs::exists(game.path() / "crash") || fs::is_empty(game.path() / "crash"))
        << "no crash report";
}

TEST(KelmoProcess, TerminationEndsAGameWhoseLoopDoesNotAnswer)
{
    // One game per signal, both at once: each waits out the watchdog.
    const std::array<int, 2> numbers { SIGTERM, SIGINT };
    std::array<TempDir, 2> games;
    std::vector<std::unique_ptr<GameProcess>> processes;
    for (const TempDir& game : games) {
        // Start-up never ends: the init script waits for ever on a pipe
        // nobody writes to (asleep, not spinning: the watchdog's wait is long).
        ASSERT_EQ(mkfifo((game.path() / "never").c_str(), 0600), 0);
        prepareGameFolder(game.path(), "",
            "local f = io.open('started', 'w') f:write('yes') f:close()\n"
            "while true do local p = io.open('never', 'r') if p then p:read('a') p:close() end end\n");
        processes.push_back(std::make_unique<GameProcess>(game.path(), std::vector<std::string> {}));
    }
    std::array<std::chrono::steady_clock::time_point, 2> signalled;
    for (size_t i = 0; i < numbers.size(); ++i) {
        ASSERT_TRUE(waitForFileText(games[i].path() / "started", "yes", std::chrono::seconds(60)));
        processes[i]->signal(numbers[i]);
        signalled[i] = std::chrono::steady_clock::now();
    }
    for (size_t i = 0; i < numbers.size(); ++i) {
        // Forty seconds from its own signal.
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(
            signalled[i] + std::chrono::seconds(40) - std::chrono::steady_clock::now());
        EXPECT_EQ(processes[i]->wait(std::max(left, std::chrono::seconds(0))), -1);
        EXPECT_EQ(processes[i]->endingSignal(), numbers[i]) << "ended by the signal a few seconds after it";
    }
}
