/*
 * Keeps the process log as a queue of finished lines. Each entry is formatted into a fixed buffer,
 * handed to the echo callback when one is set, and then stored.
 */
#include "core/engine_log.h"

#include <cstdarg>
#include <cstdio>

namespace kagami {

EngineLog& EngineLog::instance() {
    static EngineLog log;
    return log;
}

void EngineLog::log(const std::string& message, const std::string& source, int line) {
    char buffer[kFormatBufferSize];
    // snprintf stops at the buffer size, so a longer entry is cut to 1019 bytes plus its
    // terminator.
    std::snprintf(buffer, sizeof(buffer), "[%s : %d] %s", source.c_str(), line, message.c_str());
    append(buffer);
}

void EngineLog::log(const std::string& message) {
    log(message, "", 0);
}

void EngineLog::append(std::string line) {
    // This looks for a line feed anywhere, not only at the end, so text already holding one gets
    // none added.
    if (line.find('\n') == std::string::npos) {
        line.push_back('\n');
    }
    if (echo_) {
        echo_(line);
    }
    lines_.push_back(std::move(line));
}

std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures, and it works on a copy because a va_list read once cannot be
    // read again. The extra byte is for the terminator and is dropped afterwards. A failed or
    // empty format gives an empty string.
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (needed > 0) {
        out.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(needed));
    }
    va_end(args);
    return out;
}

} // namespace kagami
