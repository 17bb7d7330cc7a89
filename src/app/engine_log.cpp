/*
 * Collects log lines in memory and optionally echoes each one as it arrives. writeFile later
 * appends the collected lines to a dated file, passing each through ByteScramble, and empties the
 * queue. formatText is the printf-style helper used to build the messages and the file name.
 */
#include "app/engine_log.h"

#include "resource/byte_scramble.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace kagami {

// A function-local static, so it is created on first use and shared by every caller.
EngineLog& EngineLog::instance() {
    static EngineLog log;
    return log;
}

void EngineLog::log(const std::string& message, const std::string& source, int line) {
    char buffer[kFormatBufferSize];
    // Output longer than kFormatBufferSize is cut to fit the buffer.
    std::snprintf(buffer, sizeof(buffer), "[%s : %d] %s", source.c_str(), line, message.c_str());
    append(buffer);
}

void EngineLog::log(const std::string& message) {
    log(message, "", 0);
}

void EngineLog::append(std::string line) {
    // A newline is added only when the text has none anywhere, so multi-line text is kept as it
    // is.
    if (line.find('\n') == std::string::npos) {
        line.push_back('\n');
    }
    if (echo_) {
        echo_(line);
    }
    lines_.push_back(std::move(line));
}

std::string EngineLog::fileNameForToday(const std::string& prefix) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, so subtracting 100 more leaves the two digits written after the
    // literal "20".
    return formatText("%s_20%02d%02d%02d.log", prefix.c_str(), local.tm_year + 1900 - 2000,
                      local.tm_mon + 1, local.tm_mday);
}

void EngineLog::writeFile(const std::string& directory, const std::string& prefix) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') {
        path.push_back('/');
    }
    path += fileNameForToday(prefix);
    FILE* file = std::fopen(path.c_str(), "a");
    // When the file cannot be opened, the queued lines stay for a later attempt.
    if (!file) {
        return;
    }
    char buffer[kScrambleBufferSize];
    while (!lines_.empty()) {
        const std::string& line = lines_.front();
        // A line longer than the buffer is written only up to the buffer's size.
        size_t length = std::min(line.size(), sizeof(buffer));
        std::memcpy(buffer, line.data(), length);
        ByteScramble::applyInPlace(buffer, length);
        std::fwrite(buffer, 1, length, file);
        lines_.pop_front();
    }
    std::fclose(file);
}

std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring call consumes its va_list, so it works on a copy and keeps args for the real
    // write.
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (needed > 0) {
        // The extra byte holds vsnprintf's terminator; the resize that follows drops it. A format
        // producing nothing, or an error, returns an empty string.
        out.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(needed));
    }
    va_end(args);
    return out;
}

} // namespace kagami
