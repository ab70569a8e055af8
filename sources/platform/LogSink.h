// Where the platform layer's messages go.
//
// The platform stands below the game's log, so it never includes it: it
// reports through this one hook, which the log fills in when it is created
// (before the main function runs). Until then, and once the log has gone at
// exit, messages go to standard error. Any thread may report.
#pragma once

namespace platform {

enum class LogLevel { Message, Warning, Error };

// "MESSAGE", "WARNING" or "ERROR", as the log names the levels.
const char* logLevelName(LogLevel level);

// Receives one finished message (no line feed) of the level.
using LogSink = void (*)(LogLevel level, const char* text);

// Installs the sink; null sends messages to standard error again.
void setLogSink(LogSink sink);

// One printf-formatted message of the level, through the sink.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace platform
