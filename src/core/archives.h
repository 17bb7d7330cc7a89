#pragma once

#include "resource/pkd_archive.h"

namespace kagami {

// The four archives of a game, opened at start-up and kept for the run.
struct Archives {
    PkdArchive system; // scripts, configuration, system and interface images
    PkdArchive thumb;  // gallery thumbnails
    PkdArchive bg;     // backgrounds
    PkdArchive chr;    // characters
};

} // namespace kagami
