/*
 * Appends the log's pending lines to a daily file named from a prefix, passing each line through
 * ByteScramble before writing it.
 */
#include "app/log_file_writer.h"

#include "resource/byte_scramble.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace kagami {

std::string LogFileWriter::fileNameForToday(const std::string& rawPrefix) {
    // The prefix comes from the game's configuration and names a file beside the executable,
    // never a path: a "/" in it could lead anywhere ("../../..").
    std::string prefix = rawPrefix;
    // For example, "logs/game" becomes "logs_game".
    std::replace(prefix.begin(), prefix.end(), '/', '_');
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The name is the prefix, an underscore, "20" with the two-digit year, then month and day,
    // from local time.
    return formatText("%s_20%02d%02d%02d.log", prefix.c_str(), local.tm_year + 1900 - 2000,
                      local.tm_mon + 1, local.tm_mday);
}

void LogFileWriter::write(EngineLog& log, const std::string& directory, const std::string& prefix) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') {
        path.push_back('/');
    }
    path += fileNameForToday(prefix);
    FILE* file = std::fopen(path.c_str(), "a");
    // When the file cannot be opened, nothing is written and takeLines is not called.
    if (!file) {
        return;
    }
    char buffer[kScrambleBufferSize];
    for (const std::string& line : log.takeLines()) {
        // A line longer than the buffer is written only up to kScrambleBufferSize bytes.
        const size_t length = std::min(line.size(), sizeof(buffer));
        std::memcpy(buffer, line.data(), length);
        ByteScramble::applyInPlace(buffer, length);
        std::fwrite(buffer, 1, length, file);
    }
    std::fclose(file);
}

} // namespace kagami
