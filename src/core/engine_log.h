#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>

namespace kagami {

// The engine log: every line of the run kept in memory, in order, never trimmed. Any subsystem
// logs through it on the main thread. The lines are Shift-JIS text. The application writes them
// to the day's log file at exit when the log chord is held (LogFileWriter).
class EngineLog {
public:
    static constexpr size_t kFormatBufferSize = 1020;

    // The one log of the process.
    static EngineLog& instance();

    // Adds "[source : line] message"; a line without a line feed gets one appended. Lines longer
    // than the 1020-byte format buffer are cut to fit it.
    void log(const std::string& message, const std::string& source, int line);
    // The same with an empty source and line 0.
    void log(const std::string& message);

    const std::deque<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

    // Called with each line as it is logged (the harness prints them to stdout).
    void setEcho(std::function<void(const std::string&)> echo) { echo_ = std::move(echo); }

    // Hands every queued line over and empties the queue (the log file takes them at exit).
    std::deque<std::string> takeLines() { return std::exchange(lines_, {}); }

private:
    void append(std::string line);

    std::deque<std::string> lines_;
    std::function<void(const std::string&)> echo_;
};

// Shorthands for EngineLog::instance().log(...).
inline void logLine(const std::string& message) {
    EngineLog::instance().log(message);
}
inline void logLine(const std::string& message, const std::string& source, int line) {
    EngineLog::instance().log(message, source, line);
}

// printf-style formatting into a std::string (the format may hold Shift-JIS bytes).
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace kagami
