// Crash reports: when the process dies of a fault or an uncaught exception,
// a text report and a dump file are written into the folder "crash" below
// the game folder, and the user is told where they are and where to send
// them. Nothing is ever sent by the game itself. The work is done by the
// platform's handler (platform/CrashHandlerOS.h); this is the game's side:
// names, texts and the table of fault names.
#pragma once

#include <cstdint>

// Both files: this prefix, the seconds since 1970 ("_1", "_2" ... when that
// name is taken already), then "." and the extension.
inline constexpr const char* kCrashReportPrefix = "Crash\\Crash_";
inline constexpr const char* kCrashReportExtension = "crash";
inline constexpr const char* kCrashDumpExtension = "dmp";
inline constexpr const char* kCrashMessageTitle = "Fatal error. Send information request.";
// Filled with the report path, the dump path and kCrashReportAddress.
inline constexpr const char* kCrashMessageFormat
    = "Fatal error! Nothing has been sent anywhere. The crash report was written to %s and the dump to %s. "
      "Please send both files by hand to %s.";
inline constexpr const char* kCrashReportAddress = "the developers of Kelmo, attached to your bug report";

// Installs the handler once, before start-up. 1 when it is in place, 0 when
// the system refused it (logged).
int installCrashHandler();

// "EXCEPTION_ACCESS_VIOLATION" for 0xC0000005 and so on; null for a code
// without a name.
const char* exceptionCodeName(uint32_t code);

// Faults the developer console can cause on purpose, to try the handler.
enum class DeliberateCrash { accessViolation, divideByZero, abort, uncaughtException, stackOverflow };
void causeDeliberateCrash(DeliberateCrash kind);
