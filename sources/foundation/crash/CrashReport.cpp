/*
 * Sets up the platform crash handler from the constants in CrashReport.h, supplies the fault-name
 * look-up it calls, and can cause faults on purpose to try it. installCrashHandler splits
 * kCrashReportPrefix into a folder and a file prefix before passing them on with the texts.
 * causeDeliberateCrash relies on volatile values and noinline helpers so each fault really happens
 * at run time.
 */
#include "foundation/crash/CrashReport.h"

#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "platform/CrashHandlerOS.h"

#include <cstdlib>
#include <stdexcept>

namespace {

// One row of the name table: a fault code and its printable name.
struct CodeName {
    uint32_t code;
    const char* name;
};

// Searched front to back by exceptionCodeName, so the first row with a matching code wins.
constexpr CodeName kCodeNames[] = {
    { 0x80000001, "EXCEPTION_GUARD_PAGE" },
    { 0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT" },
    { 0x80000003, "EXCEPTION_BREAKPOINT" },
    { 0x80000004, "EXCEPTION_SINGLE_STEP" },
    { 0xC0000005, "EXCEPTION_ACCESS_VIOLATION" },
    { 0xC0000006, "EXCEPTION_IN_PAGE_ERROR" },
    { 0xC0000008, "EXCEPTION_INVALID_HANDLE" },
    { 0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION" },
    { 0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION" },
    { 0xC0000026, "EXCEPTION_INVALID_DISPOSITION" },
    { 0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED" },
    { 0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND" },
    { 0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO" },
    { 0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT" },
    { 0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION" },
    { 0xC0000091, "EXCEPTION_FLT_OVERFLOW" },
    { 0xC0000092, "EXCEPTION_FLT_STACK_CHECK" },
    { 0xC0000093, "EXCEPTION_FLT_UNDERFLOW" },
    { 0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO" },
    { 0xC0000095, "EXCEPTION_INT_OVERFLOW" },
    { 0xC0000096, "EXCEPTION_PRIV_INSTRUCTION" },
    { 0xC00000FD, "EXCEPTION_STACK_OVERFLOW" },
    { 0xE06D7363, "Microsoft C++ Exception" },
};

// Deep enough to run out of any stack; the volatile use keeps every frame.
__attribute__((noinline)) int recurse(volatile int* depth)
{
    // Each level takes at least 256 bytes of stack, so the stack runs out after a bounded number
    // of calls.
    volatile char frame[256];
    frame[0] = static_cast<char>(*depth);
    *depth = *depth + 1;
    if (*depth < 0) {
        return frame[0];
    }
    // Adding frame[0] after the call keeps it from being a tail call, so every level keeps its own
    // frame.
    return recurse(depth) + frame[0];
}

__attribute__((noinline)) void throwDeliberately()
{
    throw std::runtime_error("deliberate crash");
}

// An exception reaching a function that lets none out ends in the terminate handler.
__attribute__((noinline)) void leakException() noexcept
{
    // The throw cannot leave a noexcept function, so it ends in std::terminate rather than in a
    // catch.
    throwDeliberately();
}

} // namespace

int installCrashHandler()
{
    std::string folder;
    std::string prefix;
    splitPath(kCrashReportPrefix, &folder, &prefix, nullptr);
    // Strips any trailing slashes or backslashes from the folder part; for example "Crash\\"
    // becomes "Crash".
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
        folder.pop_back();
    }
    platform::CrashHandlerSettings settings;
    settings.folder = folder;
    settings.filePrefix = prefix;
    settings.reportExtension = kCrashReportExtension;
    settings.dumpExtension = kCrashDumpExtension;
    settings.messageTitle = kCrashMessageTitle;
    settings.messageFormat = kCrashMessageFormat;
    settings.reportAddress = kCrashReportAddress;
    // The handler receives the look-up as a function and uses it to name the fault codes it
    // catches.
    settings.codeName = exceptionCodeName;
    if (!platform::installCrashHandlers(settings)) {
        logError("installCrashHandler: the system refused the crash handler; crashes will leave no report");
        // 0 leaves the game running, but crashes then write no files.
        return 0;
    }
    return 1;
}

const char* exceptionCodeName(uint32_t code)
{
    for (const CodeName& entry : kCodeNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    // Null for any code not in the table.
    return nullptr;
}

// Sanitizer instrumentation is left out, so these faults reach the crash handler instead of a
// sanitizer report.
__attribute__((no_sanitize("address", "undefined"))) void causeDeliberateCrash(DeliberateCrash kind)
{
    logError("causeDeliberateCrash: crashing on purpose (%d)", static_cast<int>(kind));
    switch (kind) {
    case DeliberateCrash::accessViolation: {
        // An address the compiler cannot see, in the unmapped first page.
        volatile uintptr_t address = 16;
        *reinterpret_cast<volatile int*>(address) = 1;
        // Reached only if the write did not end the process.
        break;
    }
    case DeliberateCrash::divideByZero: {
        // Both operands unknown, so the compiler cannot turn the division into a comparison.
        volatile int one = 1;
        volatile int zero = 0;
        volatile int result = one / zero;
        (void)result;
        break;
    }
    case DeliberateCrash::abort:
        // std::abort never returns, so this case needs no break.
        std::abort();
    case DeliberateCrash::uncaughtException:
        leakException();
        break;
    case DeliberateCrash::stackOverflow: {
        volatile int depth = 0;
        // The recursion is only stopped by the stack running out.
        recurse(&depth);
        break;
    }
    }
}
