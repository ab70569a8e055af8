// The platform layer's message hook.
#include "platform/LogSink.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace platform {

namespace {

// Constant-initialised, so it is valid whatever the order of static
// initialisers.
std::atomic<LogSink> g_sink { nullptr };

// Formats the message in full and then hands it to the installed sink, or to stderr when no sink
// is set.
void report(LogLevel level, const char* format, va_list args)
{
    va_list measure;
    // vsnprintf consumes the va_list it is given, so the length is measured on a copy and args
    // stays usable for the second pass.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        // size()+1 includes room for the terminator, which std::string keeps at data()[size()].
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    if (LogSink sink = g_sink.load()) {
        sink(level, text.c_str());
        return;
    }
    // Without a sink the output is "LEVEL<tab>text" on stderr, one line per message.
    std::fprintf(stderr, "%s\t%s\n", logLevelName(level), text.c_str());
}

} // namespace

const char* logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Warning:
        return "WARNING";
    case LogLevel::Error:
        return "ERROR";
    default:
        return "MESSAGE";
    }
}

void setLogSink(LogSink sink)
{
    g_sink.store(sink);
}

void logMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    report(LogLevel::Message, format, args);
    va_end(args);
}

void logWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    report(LogLevel::Warning, format, args);
    va_end(args);
}

void logError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    report(LogLevel::Error, format, args);
    va_end(args);
}

} // namespace platform
