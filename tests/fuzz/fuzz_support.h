#pragma once

// Shared pieces of the fuzz targets: a scratch directory on a memory file system for the readers
// that take a path, and a file there that holds the current input.

#include "core/engine_log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace kagami::fuzz {

// A directory of this process's own, on /dev/shm when there is one so that the engine's synced
// writes cost nothing; removed at exit. The first call creates it and makes it current.
inline const std::filesystem::path& scratchDirectory() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "kagami-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("kagami fuzz: mkdtemp");
            std::abort();
        }
        std::filesystem::path made(pattern);
        std::filesystem::current_path(made);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchDirectory(), ec);
        });
        return made;
    }();
    return dir;
}

// Replaces the file name in the scratch directory with the bytes given; returns its path.
inline std::string writeScratchFile(const std::string& name, const void* data, size_t size) {
    const std::filesystem::path path = scratchDirectory() / name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size)) {
        std::perror("kagami fuzz: writing the input");
        std::abort();
    }
    std::fclose(file);
    return path.string();
}

// The engine keeps every log line for the whole run; one input must not pile up behind the next.
inline void dropLog() {
    EngineLog::instance().clear();
}

} // namespace kagami::fuzz
