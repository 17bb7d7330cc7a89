#pragma once

#include <cstdio>
#include <string>

namespace kagami {

// Opens a loose sound file for reading ("rb"). Game paths use backslashes in any letter case
// ("SOUND\BGM\a.ogg", or an absolute game directory followed by such a name); each part is
// matched on disk without regard to case. Null when the file is not there.
std::FILE* openSoundFile(const std::string& path);

// Diagnostics of the sound loops (thread start and stop handshakes). They go to the process's
// error output, not to the game log, which belongs to the main thread.
void soundDebugOutput(const char* text);

} // namespace kagami
