/*
 * Writes a text report and an optional raw dump when the process gets a fatal signal or an
 * uncaught C++ exception, then tells the user and lets the process die. installCrashHandlers
 * copies every setting into fixed buffers, warms up the unwinder and dynamic linker and registers
 * an alternate signal stack. The signal path then formats with Text into static buffers and writes
 * with direct calls instead of stdio. Each crash becomes a Fault, which handleFault turns into
 * files (dump first, then report) before tellUser prints the message. The atomic g_crashing lets
 * only the first crash report; later ones just die.
 */
#include "platform/CrashHandlerOS.h"

#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <string>

// Dump file layout (text headers, raw bytes where said):
//   "KELMO CRASH DUMP 1"
//   "process <pid>", "executable <path>", "time <seconds since 1970>"
//   "signal <number> code <si_code> address 0x<fault address>"
//   "[registers]" and the register block of the report
//   "[maps]" and a verbatim copy of /proc/self/maps
//   "[stack 0x<first> 0x<end>]", a line break, then end - first raw bytes
//   of the faulting thread's stack from a little below its stack pointer
//   (or "[stack unavailable]"), a line break
//   "[end]"

namespace platform {
namespace {

// These signals are routed to signalHandler. Each is reset to its default action before the
// handler lets the process die.
constexpr int kHandledSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
// Size of the alternate signal stack that installCrashHandlers registers, so a handler can still
// run when the faulting stack is exhausted.
constexpr size_t kAltStackSize = 256 * 1024;
// Upper bound on the frames backtrace collects for the report.
constexpr int kMaxFrames = 64;
constexpr uint64_t kStackBelow = 512; // bytes below the stack pointer (the red zone and more)
// Also bounds how far above the stack pointer considerMapping looks for a mapping. Example: sp
// 0x7ffc0000 gives a dump window of 0x7ffbfe00 to 0x7ffd0000 before clipping.
constexpr uint64_t kStackAbove = 64 * 1024; // bytes above it

// Everything the handler needs, prepared at installation.
struct State {
    char folder[4096];
    char prefix[256];
    char reportExtension[32];
    char dumpExtension[32];
    char title[256];
    char format[1024];
    char address[512];
    char exePath[4096];
    char exeName[256];
    // These defaults hold only until installCrashHandlers overwrites them from the settings.
    bool writeDump = true;
    bool showMessage = true;
    // Whether a forked message box may be shown, taken from messageBoxWindowsAllowed at install.
    bool boxWindows = false;
    // Optional lookup from a fault code to a display name. If it is null or returns null,
    // formatFaultReason uses the signal's own name.
    const char* (*codeName)(uint32_t) = nullptr;
    // Lets a repeated install refresh the settings without registering the handlers again.
    bool installed = false;
};

State g_state;
// alignas(16) gives the handler's frames the 16-byte stack alignment the ABIs expect.
alignas(16) unsigned char g_altStack[kAltStackSize];
// The first crash on any thread sets this. exchange returns the old value, so exactly one caller
// sees 0 and reports.
std::atomic<int> g_crashing { 0 };
// Static because the Fault holds only a pointer to this text; only terminateHandler fills it.
char g_extraLine[1024]; // the uncaught exception's description

// ------------------------------------------------------------ safe text

void copyText(char* destination, size_t capacity, const char* source)
{
    // Copies at most capacity-1 bytes and always terminates. A null source gives an empty string.
    // capacity must be at least 1.
    size_t i = 0;
    for (; source != nullptr && source[i] != 0 && i + 1 < capacity; ++i) {
        destination[i] = source[i];
    }
    destination[i] = 0;
}

// A fixed buffer that drops what does not fit; formats without the C library.
class Text {
public:
    // Writes the terminator at once, so assigning a fresh Text over the same buffer resets it to
    // empty.
    Text(char* buffer, size_t capacity)
        : m_buffer(buffer)
        , m_capacity(capacity)
    {
        m_buffer[0] = 0;
    }

    Text& add(const char* text)
    {
        for (; text != nullptr && *text != 0; ++text) {
            addChar(*text);
        }
        return *this;
    }
    Text& addChar(char c)
    {
        // One byte is kept for the terminator. Characters past capacity are dropped, so output is
        // truncated rather than overrun.
        if (m_length + 1 < m_capacity) {
            m_buffer[m_length++] = c;
            m_buffer[m_length] = 0;
        }
        return *this;
    }
    Text& addHex(uint64_t value, int digits)
    {
        // Fixed width, upper case, most significant nibble first: addHex(0x2A, 4) gives 002A.
        for (int i = digits - 1; i >= 0; --i) {
            addChar("0123456789ABCDEF"[(value >> (4 * i)) & 0xF]);
        }
        return *this;
    }
    // Lower-case hex without leading zeros.
    Text& addHexShort(uint64_t value)
    {
        int digits = 1;
        // Counts significant nibbles: 0x1a2b needs 4, and zero still prints one digit.
        while (digits < 16 && (value >> (4 * digits)) != 0) {
            ++digits;
        }
        for (int i = digits - 1; i >= 0; --i) {
            addChar("0123456789abcdef"[(value >> (4 * i)) & 0xF]);
        }
        return *this;
    }
    Text& addDecimal(int64_t value, int minimumDigits = 1)
    {
        char digits[24];
        int count = 0;
        // Negates in unsigned arithmetic, so INT64_MIN also gets a correct magnitude.
        uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0 && count < 24);
        if (value < 0) {
            addChar('-');
        }
        // Zero padding goes after the sign: -5 with four digits prints -0005.
        for (int i = count; i < minimumDigits; ++i) {
            addChar('0');
        }
        while (count > 0) {
            addChar(digits[--count]);
        }
        return *this;
    }

    const char* c_str() const { return m_buffer; }
    size_t size() const { return m_length; }

private:
    char* m_buffer;
    size_t m_capacity;
    size_t m_length = 0;
};

// Writes until everything is out, the descriptor fails or takes nothing;
// `writeOnce` is one write call.
template <class WriteOnce> void writeFully(int fd, const void* bytes, size_t count, WriteOnce writeOnce)
{
    // Retries on EINTR. Any other zero or negative return abandons the rest without reporting.
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        const long written = writeOnce(fd, p, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        p += written;
        count -= static_cast<size_t>(written);
    }
}

// Goes through the C library's write(), which sanitizer runtimes may intercept.
void writeAll(int fd, const void* bytes, size_t count)
{
    writeFully(fd, bytes, count,
        [](int out, const char* p, size_t n) { return static_cast<long>(write(out, p, n)); });
}

// The raw stack holds the sanitizers' poisoned zones, which their write()
// wrapper would refuse: this copy goes straight to the kernel.
void writeRawMemory(int fd, const void* bytes, size_t count)
{
    writeFully(
        fd, bytes, count, [](int out, const char* p, size_t n) { return syscall(SYS_write, out, p, n); });
}

void writeText(int fd, const Text& text)
{
    writeAll(fd, text.c_str(), text.size());
}

const char* baseName(const char* path)
{
    // Accepts both slash kinds. Returns the text after the last one, or the whole path when there
    // is none.
    const char* name = path;
    for (const char* p = path; p != nullptr && *p != 0; ++p) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    return name;
}

// ------------------------------------------------------------ the fault

struct Fault {
    // One crash's facts, filled by signalHandler or terminateHandler and read by every formatter.
    // context is null when unavailable, and the register readers then return 0.
    int signalNumber = 0;
    int signalCode = 0;
    uint64_t faultAddress = 0;
    const ucontext_t* context = nullptr;
    uint32_t code = 0;
    bool stackOverflow = false;
    const char* extraLine = nullptr;
};

// Reads registers per architecture. Other machines get 0, which the formatters treat as an unknown
// address.
uint64_t programCounter(const ucontext_t* context)
{
#if defined(__x86_64__)
    return context != nullptr ? static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]) : 0;
#elif defined(__aarch64__)
    return context != nullptr ? context->uc_mcontext.pc : 0;
#else
    (void)context;
    return 0;
#endif
}

uint64_t stackPointer(const ucontext_t* context)
{
#if defined(__x86_64__)
    return context != nullptr ? static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RSP]) : 0;
#elif defined(__aarch64__)
    return context != nullptr ? context->uc_mcontext.sp : 0;
#else
    (void)context;
    return 0;
#endif
}

uint16_t codeSegment(const ucontext_t* context)
{
#if defined(__x86_64__)
    // On x86-64 the CS selector is the low 16 bits of the packed CSGSFS word.
    return context != nullptr ? static_cast<uint16_t>(context->uc_mcontext.gregs[REG_CSGSFS] & 0xFFFF) : 0;
#else
    (void)context;
    return 0;
#endif
}

// "module, symbol()+0012 byte(s) (module+0x1a2b)" parts of a code address;
// false when no loaded module contains it.
bool describeAddress(Text& line, uint64_t address, uint64_t lookupAddress, bool withOffset)
{
    // Zeroed so any field dladdr does not set reads as null.
    Dl_info info;
    memset(&info, 0, sizeof info);
    // lookupAddress may differ from address so that a return address is resolved by the byte
    // before it, while offsets are still measured from address itself.
    if (dladdr(reinterpret_cast<void*>(lookupAddress), &info) == 0) {
        return false;
    }
    const char* module
        = info.dli_fname != nullptr && info.dli_fname[0] != 0 ? baseName(info.dli_fname) : g_state.exeName;
    line.add(module);
    if (info.dli_sname != nullptr) {
        // Example: a symbol at 0x401000 and an address of 0x401012 give ()+0018 byte(s), the
        // offset in decimal padded to four digits.
        const uint64_t displacement = address - reinterpret_cast<uint64_t>(info.dli_saddr);
        line.add(", ").add(info.dli_sname);
        if (displacement != 0) {
            line.add("()+").addDecimal(static_cast<int64_t>(displacement), 4).add(" byte(s)");
        }
    }
    // Offset from the module's load base, in short lower-case hex.
    if (withOffset) {
        line.add(" (")
            .add(module)
            .add("+0x")
            .addHexShort(address - reinterpret_cast<uint64_t>(info.dli_fbase))
            .add(")");
    }
    return true;
}

void formatFaultReason(Text& line, const Fault& fault)
{
    line.add(g_state.exeName).add(" caused an ");
    // A name from the settings' codeName wins over the signal's own name. A zero code always falls
    // back to the signal.
    const char* name
        = g_state.codeName != nullptr && fault.code != 0 ? g_state.codeName(fault.code) : nullptr;
    if (name != nullptr) {
        line.add(name);
    } else {
        line.add("signal SIG")
            .add(sigabbrev_np(fault.signalNumber))
            .add(" (")
            .add(sigdescr_np(fault.signalNumber))
            .add(")");
    }
    line.add(" in module ");
    const uint64_t pc = programCounter(fault.context);
    Dl_info info;
    memset(&info, 0, sizeof info);
    // A zero pc means there is no context; info then stays zeroed and no symbol is added below.
    if (pc != 0 && dladdr(reinterpret_cast<void*>(pc), &info) != 0) {
        line.add(
            info.dli_fname != nullptr && info.dli_fname[0] != 0 ? baseName(info.dli_fname) : g_state.exeName);
    } else {
        line.add("<UNKNOWN>");
    }
    // Printed as a four-digit segment and a sixteen-digit program counter, joined by a colon.
    line.add(" at ").addHex(codeSegment(fault.context), 4).addChar(':').addHex(pc, 16);
    if (info.dli_sname != nullptr) {
        const uint64_t displacement = pc - reinterpret_cast<uint64_t>(info.dli_saddr);
        line.add(", ").add(info.dli_sname);
        if (displacement != 0) {
            line.add("()+").addDecimal(static_cast<int64_t>(displacement), 4).add(" byte(s)");
        } else {
            line.addChar(' ');
        }
    }
}

void formatSignalLine(Text& line, const Fault& fault)
{
    // The raw signal number, si_code and fault address are reported next to the translated reason.
    line.add("Signal ").addDecimal(fault.signalNumber).add(" (SIG").add(sigabbrev_np(fault.signalNumber));
    line.add("), code ")
        .addDecimal(fault.signalCode)
        .add(", fault address 0x")
        .addHex(fault.faultAddress, 16);
}

void formatRegisters(Text& block, const ucontext_t* context)
{
    if (context == nullptr) {
        block.add("registers unavailable");
        return;
    }
#if defined(__x86_64__)
    // Printed five registers per line, two spaces apart, in the order of the table.
    const greg_t* r = context->uc_mcontext.gregs;
    struct Row {
        const char* name;
        int index;
    };
    static const Row rows[] = { { "RAX", REG_RAX }, { "RBX", REG_RBX }, { "RCX", REG_RCX },
        { "RDX", REG_RDX }, { "RSI", REG_RSI }, { "RDI", REG_RDI }, { "RBP", REG_RBP }, { "RSP", REG_RSP },
        { "RIP", REG_RIP }, { "FLG", REG_EFL }, { "R8 ", REG_R8 }, { "R9 ", REG_R9 }, { "R10", REG_R10 },
        { "R11", REG_R11 }, { "R12", REG_R12 }, { "R13", REG_R13 }, { "R14", REG_R14 }, { "R15", REG_R15 } };
    int column = 0;
    for (const Row& row : rows) {
        if (column == 5) {
            block.addChar('\n');
            column = 0;
        } else if (column != 0) {
            block.add("  ");
        }
        block.add(row.name).addChar('=').addHex(static_cast<uint64_t>(r[row.index]), 16);
        ++column;
    }
    // CSGSFS packs CS, GS and FS into successive 16-bit fields.
    const uint64_t segments = static_cast<uint64_t>(r[REG_CSGSFS]);
    block.add("\nCS=").addHex(segments & 0xFFFF, 4);
    block.add("   GS=").addHex((segments >> 16) & 0xFFFF, 4);
    block.add("  FS=").addHex((segments >> 32) & 0xFFFF, 4);
#elif defined(__aarch64__)
    // Prints X00..X30 four per line, then SP, PC and PSTATE.
    for (int i = 0; i < 31; ++i) {
        block.add(i % 4 == 0 ? (i == 0 ? "" : "\n") : "  ").addChar('X').addDecimal(i, 2).addChar('=');
        block.addHex(context->uc_mcontext.regs[i], 16);
    }
    block.add("\nSP=").addHex(context->uc_mcontext.sp, 16).add("  PC=").addHex(context->uc_mcontext.pc, 16);
    block.add("  PSTATE=").addHex(context->uc_mcontext.pstate, 16);
#else
    block.add("registers unavailable on this machine");
#endif
}

// ------------------------------------------------------------ the files

// Opens the report and dump files under a name no earlier crash used.
bool createFiles(char* reportPath, char* dumpPath, size_t capacity, int& reportFd, int& dumpFd)
{
    // The result is ignored: an existing folder is fine, and any real failure shows up at open.
    mkdir(g_state.folder, 0755);
    const time_t seconds = time(nullptr);
    // Names are the folder, the prefix and the Unix seconds, plus _1, _2 and so on when taken.
    // O_EXCL makes each claim atomic, so two crashes in one second never share files.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Large enough for the 4096-byte folder plus the prefix and the numbers.
        char stemBuffer[4400];
        Text stem(stemBuffer, sizeof stemBuffer);
        stem.add(g_state.folder).addChar('/').add(g_state.prefix).addDecimal(static_cast<int64_t>(seconds));
        if (attempt != 0) {
            stem.addChar('_').addDecimal(attempt);
        }
        Text report(reportPath, capacity);
        report.add(stem.c_str()).addChar('.').add(g_state.reportExtension);
        Text dump(dumpPath, capacity);
        dump.add(stem.c_str()).addChar('.').add(g_state.dumpExtension);

        reportFd = open(reportPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (reportFd < 0) {
            // Only a name clash moves on to the next suffix; any other error gives up.
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        dumpFd = -1;
        if (!g_state.writeDump) {
            return true;
        }
        // Report and dump must share one stem, so a clash on the dump discards the report just
        // made and tries the next suffix.
        dumpFd = open(dumpPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (dumpFd >= 0) {
            return true;
        }
        const int error = errno;
        close(reportFd);
        unlink(reportPath);
        reportFd = -1;
        if (error != EEXIST) {
            return false;
        }
    }
    return false;
}

// One /proc/self/maps range. end is exclusive, and readable comes from the first permission
// letter.
struct Mapping {
    uint64_t start = 0;
    uint64_t end = 0;
    bool readable = false;
};

// Parses lower-case hex as the maps file writes it, leaving p on the first character that is not a
// digit.
uint64_t parseHex(const char*& p)
{
    uint64_t value = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            value = value * 16 + static_cast<uint64_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            value = value * 16 + static_cast<uint64_t>(c - 'a' + 10);
        } else {
            return value;
        }
    }
}

// Reads "start-end perms" of one maps line and keeps the mapping that holds
// the stack pointer, or else the nearest one just above it (past a guard page).
void considerMapping(const char* line, uint64_t stackPointerValue, Mapping& best)
{
    const char* p = line;
    Mapping mapping;
    mapping.start = parseHex(p);
    // Lines that do not start with a start-end pair are ignored.
    if (*p != '-') {
        return;
    }
    ++p;
    mapping.end = parseHex(p);
    if (*p == ' ') {
        mapping.readable = p[1] == 'r';
    }
    // A mapping that holds sp wins outright, and a later neighbour never replaces it.
    if (stackPointerValue >= mapping.start && stackPointerValue < mapping.end) {
        best = mapping;
        return;
    }
    const bool bestHolds = stackPointerValue >= best.start && stackPointerValue < best.end;
    // Otherwise the lowest mapping starting within kStackAbove above sp is kept. Example: with sp
    // 0x1000 and mappings at 0x3000 and 0x2000, 0x2000 is kept in either order.
    if (!bestHolds && mapping.start > stackPointerValue && mapping.start < stackPointerValue + kStackAbove
        && (best.end == 0 || mapping.start < best.start)) {
        best = mapping;
    }
}

// Copies /proc/self/maps into the dump and finds the stack's mapping.
Mapping copyMaps(int dumpFd, uint64_t stackPointerValue)
{
    Mapping best;
    const int mapsFd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (mapsFd < 0) {
        return best;
    }
    // Static buffers keep the load on the alternate stack small.
    static char chunk[4096];
    static char line[512];
    // Lines are put back together across read chunks. A line longer than 511 bytes is cut, which
    // still leaves its leading start-end fields whole.
    size_t lineLength = 0;
    for (;;) {
        const ssize_t got = read(mapsFd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        // Every chunk goes into the dump verbatim before it is parsed.
        writeAll(dumpFd, chunk, static_cast<size_t>(got));
        for (ssize_t i = 0; i < got; ++i) {
            if (chunk[i] == '\n') {
                line[lineLength] = 0;
                considerMapping(line, stackPointerValue, best);
                lineLength = 0;
            } else if (lineLength + 1 < sizeof line) {
                line[lineLength++] = chunk[i];
            }
        }
    }
    close(mapsFd);
    return best;
}

void writeDump(int fd, const Fault& fault)
{
    // Reused for the header and then for the stack section; each is written before the next
    // overwrites it.
    static char buffer[8192];
    Text header(buffer, sizeof buffer);
    header.add("KELMO CRASH DUMP 1\nprocess ").addDecimal(getpid()).add("\nexecutable ").add(g_state.exePath);
    header.add("\ntime ").addDecimal(static_cast<int64_t>(time(nullptr)));
    header.add("\nsignal ").addDecimal(fault.signalNumber).add(" code ").addDecimal(fault.signalCode);
    header.add(" address 0x").addHex(fault.faultAddress, 16).add("\n[registers]\n");
    formatRegisters(header, fault.context);
    header.add("\n[maps]\n");
    writeText(fd, header);

    const uint64_t sp = stackPointer(fault.context);
    const Mapping mapping = copyMaps(fd, sp);
    Text section(buffer, sizeof buffer);
    // Guards the subtraction against wrapping below zero.
    uint64_t first = sp > kStackBelow ? sp - kStackBelow : 0;
    uint64_t end = sp + kStackAbove;
    // Clipped to the mapping so only mapped bytes are read. For example, a mapping ending at
    // 0x7ffc8000 cuts end from 0x7ffd0000 to 0x7ffc8000.
    if (mapping.readable && mapping.end > mapping.start) {
        first = first < mapping.start ? mapping.start : first;
        end = end > mapping.end ? mapping.end : end;
    }
    // With no stack pointer, no readable mapping or an empty window, no memory is copied and the
    // section says so.
    if (sp == 0 || !mapping.readable || first >= end) {
        section.add("[stack unavailable]\n");
        writeText(fd, section);
    } else {
        section.add("[stack 0x").addHex(first, 16).add(" 0x").addHex(end, 16).add("]\n");
        writeText(fd, section);
        writeRawMemory(fd, reinterpret_cast<const void*>(first), static_cast<size_t>(end - first));
        writeAll(fd, "\n", 1);
    }
    // The end marker is written whether or not the stack was copied.
    writeAll(fd, "[end]\n", 6);
}

void writeReport(int fd, const Fault& fault)
{
    // One static buffer holds every line; a new Text is built over it after each write.
    static char buffer[1024];
    Text line(buffer, sizeof buffer);
    formatFaultReason(line, fault);
    line.addChar('\n');
    writeText(fd, line);

    line = Text(buffer, sizeof buffer);
    formatSignalLine(line, fault);
    line.addChar('\n');
    writeText(fd, line);
    if (fault.extraLine != nullptr) {
        line = Text(buffer, sizeof buffer);
        line.add(fault.extraLine).addChar('\n');
        writeText(fd, line);
    }

    static char registers[2048];
    Text block(registers, sizeof registers);
    formatRegisters(block, fault.context);
    block.addChar('\n');
    writeText(fd, block);

    // The faulting instruction first, then the callers the unwinder finds
    // above the signal frame.
    const uint64_t pc = programCounter(fault.context);
    const uint16_t cs = codeSegment(fault.context);
    line = Text(buffer, sizeof buffer);
    line.addHex(cs, 4).addChar(':').addHex(pc, 16).addChar(' ');
    // pc is looked up as it is, because it is the faulting instruction, not a return address.
    if (pc == 0 || !describeAddress(line, pc, pc, true)) {
        line.add("<UNKNOWN>");
    }
    line.addChar('\n');
    writeText(fd, line);
    // After a stack overflow backtrace is not called, and the report ends with the faulting
    // instruction.
    if (fault.stackOverflow) {
        return;
    }
    static void* frames[kMaxFrames];
    // The collected frames start inside this handler, so frames up to and including pc are
    // skipped. If pc is not among them, every frame is written.
    const int count = backtrace(frames, kMaxFrames);
    int firstCaller = 0;
    for (int i = 0; i < count; ++i) {
        if (reinterpret_cast<uint64_t>(frames[i]) == pc) {
            firstCaller = i + 1;
            break;
        }
    }
    for (int i = firstCaller; i < count; ++i) {
        const uint64_t address = reinterpret_cast<uint64_t>(frames[i]);
        line = Text(buffer, sizeof buffer);
        line.addHex(cs, 4).addChar(':').addHex(address, 16).addChar(' ');
        // A return address may already lie in the next function: look up the call.
        if (address == 0 || !describeAddress(line, address, address - 1, true)) {
            // Stops at the first frame that no loaded module contains.
            break;
        }
        line.addChar('\n');
        writeText(fd, line);
    }
}

// The message with its three %s filled in.
void formatMessage(Text& message, const char* reportPath, const char* dumpPath)
{
    // Each %s takes the next of report path, dump path and report address. Any past the third
    // become empty, and other % sequences pass through unchanged.
    const char* arguments[] = { reportPath, dumpPath, g_state.address };
    int next = 0;
    for (const char* p = g_state.format; *p != 0; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            message.add(next < 3 ? arguments[next] : "");
            ++next;
            ++p;
        } else {
            message.addChar(*p);
        }
    }
}

void tellUser(const char* reportPath, const char* dumpPath)
{
    static char buffer[8192];
    Text message(buffer, sizeof buffer);
    formatMessage(message, reportPath, dumpPath);
    static char lineBuffer[8448];
    Text line(lineBuffer, sizeof lineBuffer);
    // Always printed to standard error, whether or not a box follows.
    line.add(g_state.title).addChar('\n').add(message.c_str()).addChar('\n');
    writeText(STDERR_FILENO, line);
    if (!g_state.showMessage || !g_state.boxWindows) {
        return;
    }
    // The box needs the window system and the heap, which the crash may have
    // left locked: it is shown by a child of its own, which gives up after
    // ten minutes, while this process goes on to die at once.
    const pid_t child = _Fork();
    // Only the child shows the box. The parent returns without waiting, and a failed fork (-1)
    // simply skips the box.
    if (child == 0) {
        alarm(600);
        showMessageBox(g_state.title, message.c_str(), MessageBoxIcon::error);
        _exit(0);
    }
}

void handleFault(const Fault& fault)
{
    static char reportPath[4400];
    static char dumpPath[4400];
    int reportFd = -1;
    int dumpFd = -1;
    // On failure the paths are cleared and both descriptors stay -1, so only the message follows.
    if (!createFiles(reportPath, dumpPath, sizeof reportPath, reportFd, dumpFd)) {
        reportPath[0] = 0;
        dumpPath[0] = 0;
        static const char failed[] = "crash handler: the report files could not be created\n";
        writeAll(STDERR_FILENO, failed, sizeof failed - 1);
    }
    if (dumpFd >= 0) {
        writeDump(dumpFd, fault);
        close(dumpFd);
    }
    if (reportFd >= 0) {
        writeReport(reportFd, fault);
        close(reportFd);
    }
    // The message names "(no dump)" when no dump file was written.
    tellUser(reportPath, dumpFd >= 0 ? dumpPath : "(no dump)");
}

// SIG_DFL with an empty mask, so the next delivery of the signal ends the process instead of
// re-entering signalHandler.
void restoreDefault(int signalNumber)
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

void signalHandler(int signalNumber, siginfo_t* info, void* context)
{
    // A fault inside the report, or a second thread crashing: just die.
    if (g_crashing.exchange(1) != 0) {
        restoreDefault(signalNumber);
        // An si_code at or below zero marks a signal sent by kill, raise or the like, which does
        // not repeat on return.
        if (info == nullptr || info->si_code <= 0) {
            raise(signalNumber);
        }
        return;
    }
    Fault fault;
    fault.signalNumber = signalNumber;
    fault.signalCode = info != nullptr ? info->si_code : 0;
    fault.faultAddress = info != nullptr ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
    fault.context = static_cast<const ucontext_t*>(context);
    const uint64_t sp = stackPointer(fault.context);
    // A fault right at the stack pointer means the stack ran out.
    fault.stackOverflow = signalNumber == SIGSEGV && sp != 0 && fault.faultAddress + 65536 > sp
        && fault.faultAddress < sp + 65536;
    // faultCodeForSignal gives a stack overflow on SIGSEGV a code of its own.
    fault.code = faultCodeForSignal(signalNumber, fault.signalCode, fault.stackOverflow);
    if (fault.stackOverflow) {
        // The banner reaches standard error before any file is attempted.
        static const char bang[] = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n";
        static const char text[] = "EXCEPTION_STACK_OVERFLOW occurred\n";
        writeAll(STDERR_FILENO, bang, sizeof bang - 1);
        writeAll(STDERR_FILENO, text, sizeof text - 1);
        writeAll(STDERR_FILENO, bang, sizeof bang - 1);
    }
    handleFault(fault);

    // Die of the same signal: a fault repeats on return, a sent signal is raised again.
    restoreDefault(signalNumber);
    if (info == nullptr || info->si_code <= 0) {
        raise(signalNumber);
    }
}

// An uncaught C++ exception: reported from here, then abort() ends the
// process without a second report.
[[noreturn]] void terminateHandler()
{
    // If a signal crash is already reporting, only abort() follows.
    if (g_crashing.exchange(1) == 0) {
        Text extra(g_extraLine, sizeof g_extraLine);
        extra.add("Uncaught C++ exception");
        // The exception's dynamic type name, demangled when the runtime can. __cxa_demangle
        // allocates the result, which is freed right after.
        if (std::type_info* type = abi::__cxa_current_exception_type()) {
            int status = 0;
            char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            extra.add(" of type ").add(readable != nullptr ? readable : type->name());
            std::free(readable);
        }
        if (std::exception_ptr current = std::current_exception()) {
            try {
                // Rethrowing is the only way to reach what(); an exception not derived from
                // std::exception adds nothing.
                std::rethrow_exception(current);
            } catch (const std::exception& error) {
                extra.add(": ").add(error.what());
            } catch (...) {
            }
        }
        // getcontext records the registers here in terminateHandler, so the report's registers and
        // first frame belong to this function.
        static ucontext_t context;
        const bool haveContext = getcontext(&context) == 0;
        Fault fault;
        fault.signalNumber = SIGABRT;
        fault.context = haveContext ? &context : nullptr;
        // signalCode and faultAddress stay 0 for this path.
        fault.code = kCodeCppException;
        fault.extraLine = g_extraLine;
        handleFault(fault);
    }
    // SIGABRT is reset first so abort() does not enter signalHandler.
    restoreDefault(SIGABRT);
    std::abort();
}

std::string nativeFolder(const std::string& folder)
{
    // Runs at install, where the heap may still be used; the handler later reads only the copied
    // result.
    std::string resolved = resolvePath(folder);
    struct stat info;
    if (stat(resolved.c_str(), &info) != 0) {
        // Not made yet: the start-up makes it in lower case.
        for (char& c : resolved) {
            // ASCII-only lowering: 'A' + 32 is 'a'.
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        }
    }
    // Absolute paths are kept. Relative ones are anchored to the working directory now, so a later
    // directory change does not move the reports.
    if (!resolved.empty() && resolved[0] == '/') {
        return resolved;
    }
    char cwd[4096];
    // If the working directory cannot be read, the relative path is kept as it is.
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        return resolved;
    }
    return std::string(cwd) + "/" + resolved;
}

} // namespace

// Maps a signal and its si_code to a 32-bit code for the report. Signals not listed give 0, which
// formatFaultReason treats as no code.
uint32_t faultCodeForSignal(int signalNumber, int signalCode, bool stackOverflow)
{
    switch (signalNumber) {
    case SIGSEGV:
        return stackOverflow ? kCodeStackOverflow : kCodeAccessViolation;
    case SIGBUS:
        return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
    case SIGFPE:
        // Each floating-point sub-code listed gets its own value; unknown ones share the default.
        switch (signalCode) {
        case FPE_INTDIV:
            return 0xC0000094;
        case FPE_INTOVF:
            return 0xC0000095;
        case FPE_FLTDIV:
            return 0xC000008E;
        case FPE_FLTOVF:
            return 0xC0000091;
        case FPE_FLTUND:
            return 0xC0000093;
        case FPE_FLTRES:
            return 0xC000008F;
        case FPE_FLTSUB:
            return 0xC000008C;
        default:
            return 0xC0000090;
        }
    default:
        return 0;
    }
}

bool installCrashHandlers(const CrashHandlerSettings& settings)
{
    // Settings are copied on every call, so a second call refreshes them even though handlers are
    // registered only once.
    copyText(g_state.folder, sizeof g_state.folder, nativeFolder(settings.folder).c_str());
    copyText(g_state.prefix, sizeof g_state.prefix, settings.filePrefix.c_str());
    copyText(g_state.reportExtension, sizeof g_state.reportExtension, settings.reportExtension.c_str());
    copyText(g_state.dumpExtension, sizeof g_state.dumpExtension, settings.dumpExtension.c_str());
    copyText(g_state.title, sizeof g_state.title, settings.messageTitle.c_str());
    copyText(g_state.format, sizeof g_state.format, settings.messageFormat.c_str());
    copyText(g_state.address, sizeof g_state.address, settings.reportAddress.c_str());
    g_state.writeDump = settings.writeDump;
    g_state.showMessage = settings.showMessage;
    g_state.boxWindows = messageBoxWindowsAllowed();
    g_state.codeName = settings.codeName;
    // readlink does not terminate its output, so one byte is reserved and the terminator placed
    // after the length. A failure (-1) leaves an empty path.
    const ssize_t length = readlink("/proc/self/exe", g_state.exePath, sizeof g_state.exePath - 1);
    g_state.exePath[length > 0 ? length : 0] = 0;
    copyText(g_state.exeName, sizeof g_state.exeName, baseName(g_state.exePath));
    if (g_state.installed) {
        return true;
    }

    // The unwinder and the dynamic linker load what they need on first use;
    // do that now rather than inside a crash.
    void* warmUp[2];
    backtrace(warmUp, 2);
    Dl_info info;
    dladdr(reinterpret_cast<void*>(&installCrashHandlers), &info);

    stack_t stack;
    memset(&stack, 0, sizeof stack);
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    // A failure here returns before any handler is set; the SA_ONSTACK handlers below need this
    // stack.
    if (sigaltstack(&stack, nullptr) != 0) {
        return false;
    }
    // If one sigaction fails, the signals before it stay handled and installed stays false, so a
    // later call registers them all again.
    for (int signalNumber : kHandledSignals) {
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_sigaction = signalHandler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        if (sigaction(signalNumber, &action, nullptr) != 0) {
            return false;
        }
    }
    // Uncaught exceptions go to terminateHandler instead of the default terminate handler.
    std::set_terminate(terminateHandler);
    g_state.installed = true;
    return true;
}

} // namespace platform
