// Crash reports on POSIX signals: what the original platform's unhandled
// exception filter and its debug-help library did, rebuilt on SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT and the C++ terminate handler.
//
// Once installed, a fatal signal runs the handler on an alternate stack
// (so a stack overflow is reported too). It writes, with async-signal-safe
// calls and static buffers only, a text report (fault, registers, a stack
// trace with module, symbol and module offset per frame) and a dump file
// (registers, the loaded modules from /proc/self/maps and the raw stack
// around the fault; see CrashHandlerOS.cpp for its layout) into the report
// folder, tells the user where they are, and lets the process die of the
// same signal. File names never replace an earlier report: a name taken
// already gets "_1", "_2" ... after the seconds.
//
// The alternate stack serves the thread that installs the handler (the main
// thread): a stack overflow on another thread dies without a report.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct CrashHandlerSettings {
    std::string folder; // game path of the report folder
    std::string filePrefix; // file names start with it, then the seconds since 1970
    std::string reportExtension; // of the text report
    std::string dumpExtension; // of the dump file
    std::string messageTitle;
    // Three %s: the report path, the dump path, the report address.
    std::string messageFormat;
    std::string reportAddress;
    bool writeDump = true;
    bool showMessage = true;
    // The name of a fault code (below), or null when it has none.
    const char* (*codeName)(uint32_t code) = nullptr;
};

// Fault codes of the original platform, so reports name faults alike.
constexpr uint32_t kCodeAccessViolation = 0xC0000005;
constexpr uint32_t kCodeStackOverflow = 0xC00000FD;
constexpr uint32_t kCodeCppException = 0xE06D7363;

// The code for a signal and its si_code; 0 when the original platform had
// none (SIGABRT).
uint32_t faultCodeForSignal(int signalNumber, int signalCode, bool stackOverflow);

// Installs the handlers once; later calls only update the settings. False
// when the alternate stack or a handler cannot be set up.
bool installCrashHandlers(const CrashHandlerSettings& settings);

} // namespace platform
