/*
 * Resolves a game path without regard to case through resolveLoosePath and opens it with stdio; a
 * leading "/" is split off and resolved from the filesystem root.
 */
#include "audio/sound_file.h"

#include "platform/file_system.h"

namespace kagami {

std::FILE* openSoundFile(const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    const std::string resolved =
        path[0] == '/' ? resolveLoosePath("/", path.substr(1)) : resolveLoosePath("", path);
    // A path that does not resolve gives null before fopen is tried.
    if (resolved.empty()) {
        return nullptr;
    }
    return std::fopen(resolved.c_str(), "rb");
}

void soundDebugOutput(const char* text) {
    std::fputs(text, stderr);
}

} // namespace kagami
