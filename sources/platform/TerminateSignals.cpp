// SIGTERM and SIGINT: they close the game's windows, as closing a window
// would, and a watchdog thread ends the process when the game does not end
// in order soon after. Whatever the main thread is stuck in (a window
// system that stopped answering, a deadlocked library), the signal ends the
// process.
#include "platform/WindowInternal.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

volatile std::sig_atomic_t terminateRequested = 0;
// The signal handler's line to the watchdog; -1 until it runs.
int watchdogPipe[2] = { -1, -1 };
std::atomic<int> quitStage { 0 };
std::atomic<int> graceMs { 5000 };
constexpr int kStartUpGraceMs = 20000;

enum QuitStage { kStartingUp = 0, kRunning = 1, kLoopEnded = 2, kStoodDown = 3 };

int graceFor(int stage)
{
    return stage == kStartingUp ? kStartUpGraceMs : graceMs.load();
}

void onTerminateSignal(int signal)
{
    const int savedErrno = errno;
    terminateRequested = 1;
    if (watchdogPipe[1] >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = write(watchdogPipe[1], &byte, 1);
    }
    errno = savedErrno;
}

void writeStderr(const char* text)
{
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}

// Waits for the first signal; then gives the main loop the grace time to
// answer and shutdown as long again, and ends the process with the signal
// when either runs out.
void watch()
{
    unsigned char signal = 0;
    while (read(watchdogPipe[0], &signal, 1) != 1) {
        if (errno != EINTR) {
            return;
        }
    }
    using Clock = std::chrono::steady_clock;
    int stageSeen = quitStage.load();
    auto deadline = Clock::now() + std::chrono::milliseconds(graceFor(stageSeen));
    for (;;) {
        const int stage = quitStage.load();
        if (stage == kStoodDown) {
            return;
        }
        if (stage != stageSeen) {
            stageSeen = stage;
            deadline = Clock::now() + std::chrono::milliseconds(graceFor(stage));
        }
        if (Clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The log may be held by the stuck thread: only standard error is safe.
    writeStderr(stageSeen == kStartingUp ? "kelmo: start-up did not answer the quit; the process ends\n"
            : stageSeen == kRunning      ? "kelmo: the main loop did not answer the quit; the process ends\n"
                                         : "kelmo: shutdown did not end; the process ends\n");
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    kill(getpid(), signal);
    _exit(128 + signal);
}

} // namespace

void closeWindowsOnTerminate(int graceMilliseconds)
{
    graceMs = graceMilliseconds;
    if (watchdogPipe[0] < 0 && pipe2(watchdogPipe, O_CLOEXEC) == 0) {
        std::thread(watch).detach();
    }
    struct sigaction action { };
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void noteMainLoopStarted()
{
    int starting = kStartingUp;
    quitStage.compare_exchange_strong(starting, kRunning);
}

void noteMainLoopEnded()
{
    // A loop that never started (a failed start-up) ends as well.
    int stage = quitStage.load();
    while (stage < kLoopEnded && !quitStage.compare_exchange_weak(stage, kLoopEnded)) { }
}

void standDownQuitWatchdog()
{
    quitStage = kStoodDown;
}

bool takeTerminateRequest()
{
    if (terminateRequested == 0) {
        return false;
    }
    terminateRequested = 0;
    return true;
}

} // namespace platform
