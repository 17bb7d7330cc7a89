#pragma once

#include "core/engine_log.h"

#include <string>

namespace kagami {

// Writes the in-memory log to the day's log file at exit: each line scrambled like the
// archives and appended to directory/"<prefix>_20YYMMDD.log".
class LogFileWriter {
public:
    static constexpr size_t kScrambleBufferSize = 2048;

    // Appends every queued line of log and empties it. A file that cannot be opened is silently
    // skipped. Lines longer than the 2048-byte scrambling buffer are cut to it.
    static void write(EngineLog& log, const std::string& directory, const std::string& prefix);

    // "<prefix>_20YYMMDD.log" for the current local date. The prefix is used as a plain file
    // name: each "/" in it becomes "_", so the file always lands in the directory given.
    static std::string fileNameForToday(const std::string& prefix);
};

} // namespace kagami
