// The game log: numbered, time-stamped entries in "KelmoLog.log".
//
// An entry is opened with a level, its text streamed in, and closed; the whole
// entry is then appended and flushed at once, so a crash loses nothing that
// was ended. Before openLog runs nothing is written anywhere. Engine code
// normally uses the one-line helpers logMessage, logWarning and logError.
#pragma once

#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace QCC {

class LogStream : public std::stringstream {
public:
    LogStream();
    ~LogStream() override;

    // Writes the collected entry (to the log, and to its level file when
    // per-level files are on) and resets for the next one.
    void flushEntry();
    // Sends text to the log pipe when one is connected, else appends it to the file.
    void writeText(const std::string& text, const std::string& fileName);

    bool hasPipe() const { return m_pipe >= 0; }

private:
    int m_pipe = -1;
    std::map<std::string, std::unique_ptr<std::ofstream>> m_files;
};

} // namespace QCC

// The one log stream of the process.
QCC::LogStream& logStream();

// Starts the log: the previous file is copied into "OldLogs" when keepOld is
// set, then the log and its level files are deleted and numbering restarts at 0.
void openLog(const std::string& name, bool keepOld);
// Whether entries other than "MESSAGE" also go to their level files.
void setLogPerLevelFiles(bool on);

// Opens an entry ("MESSAGE", "WARNING" or "ERROR") and returns the stream to
// write its text into; endLogEntry closes it.
std::ostream& logEntry(const std::string& level);
void endLogEntry();

// "KelmoLog_WARNING.log" for "WARNING" and the log "KelmoLog.log".
std::string logFileForLevel(const std::string& level);
// The local time as "%02d:%02d:%02d".
std::string logTimeStamp();

// One formatted entry of the level (printf forms of the C runtime).
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
