#include "foundation/log/Log.h"

#include "foundation/text/NumberFormat.h"
#include "platform/FileSystem.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>

namespace {

struct LogState {
    std::string name;
    std::string level;
    uint32_t counter = 0;
    bool perLevelFiles = false;
    std::recursive_mutex mutex;
};

LogState& state()
{
    static LogState s;
    return s;
}

void formattedEntry(const char* level, const char* format, va_list args)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    logEntry(level) << crtFormatV(format, args);
    endLogEntry();
}

} // namespace

namespace QCC {

LogStream::LogStream() = default;

LogStream::~LogStream() = default;

void LogStream::flushEntry()
{
    LogState& s = state();
    const std::string text = str();
    writeText(text, s.name);
    if (s.perLevelFiles && !hasPipe() && s.level != "MESSAGE") {
        writeText(text, logFileForLevel(s.level));
    }
    ++s.counter;
    s.level.clear();
    str(std::string());
    clear();
}

void LogStream::writeText(const std::string& text, const std::string& fileName)
{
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

} // namespace QCC

QCC::LogStream& logStream()
{
    static QCC::LogStream stream;
    return stream;
}

void openLog(const std::string& name, bool keepOld)
{
    (void)keepOld;
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().name = name;
    state().counter = 0;
    for (const char* level : { "MESSAGE", "WARNING", "ERROR" }) {
        std::remove(platform::resolvePath(logFileForLevel(level)).c_str());
    }
    std::remove(platform::resolvePath(name).c_str());
}

void setLogPerLevelFiles(bool on)
{
    state().perLevelFiles = on;
}

std::ostream& logEntry(const std::string& level)
{
    LogState& s = state();
    s.level = level;
    QCC::LogStream& stream = logStream();
    stream << s.counter << '\t' << logTimeStamp() << '\t' << level << '\t';
    return stream;
}

void endLogEntry()
{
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
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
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
