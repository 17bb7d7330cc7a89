#pragma once

#include <string>

namespace kagami {

class PkdArchive;

// The application settings of CONFIG\APPDATA.TXT in the system archive: the game's title
// (window caption, single-instance name, first word of the start-up line) and the log file's
// name prefix. Filled once at start-up.
struct AppConfig {
    static constexpr size_t kValueCapacity = 104; // values are cut to 103 bytes

    std::string title;
    std::string logPrefix;

    // Reads the file with the script token reader: APP_TITLE and LOG_PREFIX take the next
    // token as their value; a later key wins. False when the file is missing or empty.
    bool load(const PkdArchive& systemArchive);
};

} // namespace kagami
