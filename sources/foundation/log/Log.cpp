#include "foundation/log/Log.h"

#include "foundation/text/NumberFormat.h"
#include "platform/FileOS.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "platform/LogSink.h"
#include "platform/NamedPipe.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <mutex>

const char* const logPipeName = "\\\\.\\pipe\\mypipe";

namespace {

const char* const logLevels[] = { "MESSAGE", "WARNING", "ERROR" };
// A start that fails over and over logs no more than this before the log opens.
constexpr size_t kMaxEarlyEntries = 1000;

struct LogState {
    std::string name;
    std::string level;
    uint32_t counter = 0;
    // Where the caller's text begins in the entry being written.
    size_t textStart = 0;
    bool perLevelFiles = false;
    // Entries ended before the log was first opened (the engine starts, and
    // reads the files that name the log, before it): the log begins with
    // them. Each is the entry without its number.
    std::vector<std::string> early;
    std::vector<QCC::LogCapture*> captures;
    std::recursive_mutex mutex;
};

// Never destroyed: entries may still come while other objects go at exit.
LogState& state()
{
    static LogState* s = new LogState();
    return *s;
}

// Set once the log stream is gone at exit: later entries are dropped rather
// than written into a destroyed object. Constant-initialised, never destroyed.
bool g_logDestroyed = false;

// An entry is one line: texts quoted from damaged files must not break it
// or put raw control bytes into the log. Tabs stay; line ends and other
// bytes with no character in code page 1251 are written as escapes.
std::string printableEntryText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if ((byte < 0x20 && byte != '\t') || byte == 0x7F || byte == 0x98) {
            static const char digits[] = "0123456789ABCDEF";
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

void textEntry(const char* level, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    if (g_logDestroyed) {
        return;
    }
    logEntry(level) << printableEntryText(text);
    endLogEntry();
}

// The platform layer reports through its own hook; its messages become
// entries like any other.
void platformEntry(platform::LogLevel level, const char* text)
{
    textEntry(platform::logLevelName(level), text);
}

struct LogStreamHolder {
    LogStreamHolder() { platform::setLogSink(&platformEntry); }
    ~LogStreamHolder()
    {
        platform::setLogSink(nullptr);
        g_logDestroyed = true;
    }
    QCC::LogStream stream;
};

// The log exists, and has looked for its pipe, before the main function runs.
const bool g_logCreated = (logStream(), true);

std::ostream& discardStream()
{
    // Deliberately never destroyed: it serves entries made during exit.
    static std::ostream* stream = new std::ostream(nullptr);
    return *stream;
}

void formattedEntry(const char* level, const char* format, va_list args)
{
    textEntry(level, crtFormatV(format, args));
}

} // namespace

namespace QCC {

void deliverToCaptures(const std::string& level, const std::string& text)
{
    for (LogCapture* capture : state().captures) {
        capture->m_records.push_back(LogRecord { level, text });
    }
}

LogStream::LogStream()
{
    connectPipe(logPipeName);
}

LogStream::~LogStream() = default;

bool LogStream::hasPipe() const
{
    return m_pipe != nullptr && m_pipe->isValid();
}

bool LogStream::connectPipe(const std::string& pipeName)
{
    auto pipe = std::make_unique<platform::NamedPipe>(platform::NamedPipe::connect(pipeName));
    if (!pipe->isValid()) {
        m_pipe.reset();
        return false;
    }
    m_pipe = std::move(pipe);
    return true;
}

void LogStream::disconnectPipe()
{
    m_pipe.reset();
}

void LogStream::closeFiles()
{
    m_files.clear();
}

void LogStream::flushEntry()
{
    LogState& s = state();
    const std::string text = str();
    if (s.name.empty() && !hasPipe()) {
        if (s.early.size() < kMaxEarlyEntries) {
            s.early.push_back(text.substr(std::min(text.find('\t'), text.size())));
        }
    } else {
        writeText(text, s.name);
    }
    if (s.perLevelFiles && !hasPipe() && s.level != "MESSAGE") {
        writeText(text, logFileForLevel(s.level));
    }
    if (!s.captures.empty()) {
        std::string body = text.substr(std::min(s.textStart, text.size()));
        if (!body.empty() && body.back() == '\n') {
            body.pop_back();
        }
        deliverToCaptures(s.level, body);
    }
    ++s.counter;
    s.level.clear();
    s.textStart = 0;
    str(std::string());
    clear();
}

void LogStream::writeText(const std::string& text, const std::string& fileName)
{
    if (hasPipe()) {
        // As with the pipe it stands for, a failed write is simply lost; a
        // reader that falls behind (or never reads) never holds the game up.
        m_pipe->write(text.data(), text.size(), false);
        return;
    }
    if (fileName.empty()) {
        return;
    }
    auto it = m_files.find(fileName);
    if (it == m_files.end()) {
        auto file = std::make_unique<std::ofstream>(
            platform::resolvePath(fileName), std::ios::app | std::ios::binary);
        if (!file->is_open()) {
            return;
        }
        it = m_files.emplace(fileName, std::move(file)).first;
    }
    *it->second << text;
    it->second->flush();
}

LogCapture::LogCapture()
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().captures.push_back(this);
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    auto& captures = state().captures;
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<LogRecord> LogCapture::records() const
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    return m_records;
}

bool LogCapture::contains(const std::string& text, const std::string& level) const
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    return std::any_of(m_records.begin(), m_records.end(), [&](const LogRecord& record) {
        return (level.empty() || record.level == level) && record.text.find(text) != std::string::npos;
    });
}

size_t LogCapture::count() const
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    return m_records.size();
}

void LogCapture::clear()
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    m_records.clear();
}

} // namespace QCC

QCC::LogStream& logStream()
{
    static LogStreamHolder holder;
    return holder.stream;
}

std::string keptLogName(
    const std::string& name, int year, int month, int day, int hour, int minute, int second)
{
    return "OldLogs\\" + std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day) + "_"
        + std::to_string(hour) + "-" + std::to_string(minute) + "-" + std::to_string(second) + "_" + name;
}

void openLog(const std::string& name, bool keepOld)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().name = name;
    state().counter = 0;
    if (keepOld) {
        platform::createDirectory("OldLogs");
        const platform::LocalTime now = platform::localTimeNow();
        const std::string kept
            = keptLogName(name, now.year, now.month, now.day, now.hour, now.minute, now.second);
        if (platform::pathExists(name)) {
            platform::copyFile(name, kept);
        }
    }
    // Files still open from an earlier start would keep writing to deleted files.
    if (!g_logDestroyed) {
        logStream().closeFiles();
    }
    platform::removeFile(name);
    for (const char* level : logLevels) {
        platform::removeFile(logFileForLevel(level));
    }
    if (!g_logDestroyed) {
        for (const std::string& entry : state().early) {
            logStream().writeText(std::to_string(state().counter++) + entry, name);
        }
    }
    state().early.clear();
}

void joinLog(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().name = name;
    if (!g_logDestroyed) {
        for (const std::string& entry : state().early) {
            logStream().writeText(std::to_string(state().counter++) + entry, name);
        }
    }
    state().early.clear();
}

void setLogPerLevelFiles(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().perLevelFiles = on;
}

std::ostream& logEntry(const std::string& level)
{
    if (g_logDestroyed) {
        return discardStream();
    }
    LogState& s = state();
    s.level = level;
    QCC::LogStream& stream = logStream();
    stream << std::to_string(s.counter) << '\t' << logTimeStamp() << '\t' << level << '\t';
    s.textStart = stream.str().size();
    return stream;
}

void endLogEntry()
{
    if (g_logDestroyed) {
        return;
    }
    QCC::LogStream& stream = logStream();
    stream << '\n';
    stream.flushEntry();
}

std::string logFileForLevel(const std::string& level)
{
    const std::string& name = state().name;
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        return name + "_" + level;
    }
    return name.substr(0, dot) + "_" + level + name.substr(dot);
}

std::string logTimeStamp()
{
    const platform::LocalTime now = platform::localTimeNow();
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    return buffer;
}

void logMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    formattedEntry("MESSAGE", format, args);
    va_end(args);
}

void logWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    formattedEntry("WARNING", format, args);
    va_end(args);
}

void logError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    formattedEntry("ERROR", format, args);
    va_end(args);
}
