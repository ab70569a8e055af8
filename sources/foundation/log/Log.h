// The game log: numbered, time-stamped entries in "KelmoLog.log".
//
// An entry is opened with a level, its text streamed in, and closed; the whole
// entry is then appended and flushed at once, so a crash loses nothing that
// was ended. An entry is its number, a tab, the local time "hh:mm:ss", a tab,
// the level, a tab, the text and a line feed. Before openLog first runs
// nothing is written to any file: the entries ended meanwhile (the engine's
// start, which reads the files that name the log) begin the log it opens. When a reader of our own user
// serves the pipe
// "\\.\pipe\mypipe" at start, every entry goes there instead of the files.
// Engine code normally uses the one-line helpers logMessage, logWarning and
// logError, which may be called from any thread; logEntry and endLogEntry
// belong to the main thread.
#pragma once

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
class NamedPipe;
}

namespace QCC {

class LogStream : public std::stringstream {
public:
    // Tries to connect to the log pipe.
    LogStream();
    ~LogStream() override;

    // Writes the collected entry (to the log, and to its level file when
    // per-level files are on) and resets for the next one.
    void flushEntry();
    // Sends text to the log pipe when one is connected, else appends it to
    // the file (opened on first use; a file that does not open is tried
    // again next time).
    void writeText(const std::string& text, const std::string& fileName);

    bool hasPipe() const;
    // Connects to a pipe of that name served by our own user; false (and no
    // pipe: the files are written) otherwise, also when the server takes no
    // connection within a quarter of a second. Used at construction, and by
    // tools that start a reader later.
    bool connectPipe(const std::string& pipeName);
    void disconnectPipe();
    // Closes the open files; the next entry opens them again.
    void closeFiles();

private:
    std::unique_ptr<platform::NamedPipe> m_pipe;
    std::map<std::string, std::unique_ptr<std::ofstream>> m_files;
};

// One ended entry, as a capture sees it.
struct LogRecord {
    std::string level;
    std::string text; // without number, time, level and line feed
};

// Collects every entry ended while it lives (entries still go to the log as
// usual). For tests that check what was reported; captures may nest.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> records() const;
    // Whether an entry of the level (any level when empty) contains the text.
    bool contains(const std::string& text, const std::string& level = std::string()) const;
    size_t count() const;
    void clear();

private:
    friend void deliverToCaptures(const std::string& level, const std::string& text);
    std::vector<LogRecord> m_records;
};

} // namespace QCC

// The pipe the log is sent to when a reader serves it.
extern const char* const logPipeName;

// The one log stream of the process.
QCC::LogStream& logStream();

// Starts the log: the previous file is copied into "OldLogs" under a date and
// time name when keepOld is set, then the log and its level files are
// deleted and numbering restarts at 0.
void openLog(const std::string& name, bool keepOld);
// Adds this process's entries to the end of a log another process keeps
// (a second game in the same folder saying why it stops): nothing is
// copied or deleted.
void joinLog(const std::string& name);
// Whether entries other than "MESSAGE" also go to their level files.
void setLogPerLevelFiles(bool on);

// Opens an entry ("MESSAGE", "WARNING" or "ERROR") and returns the stream to
// write its text into; endLogEntry closes it.
std::ostream& logEntry(const std::string& level);
void endLogEntry();

// "KelmoLog_WARNING.log" for "WARNING" and the log "KelmoLog.log"; a name
// without a point gets "_" and the level appended.
std::string logFileForLevel(const std::string& level);
// The local time as "%02d:%02d:%02d".
std::string logTimeStamp();
// "OldLogs\2008-5-7_9-3-12_KelmoLog.log": where keepOld copies the log.
std::string keptLogName(
    const std::string& name, int year, int month, int day, int hour, int minute, int second);

// One formatted entry of the level (printf forms of the C runtime). The
// entry stays one line: line ends and control bytes in it are escaped.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
