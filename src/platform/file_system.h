#pragma once

#include <cstdio>
#include <string>

namespace kagami {

// Where loose files beside the game are found. The game names them the Windows way, with
// backslashes and in any letter case ("SYSTEM\Logo.png"); these helpers find the file that
// name means on a case-sensitive file system. Called on the main thread when a file is opened.

// The directory of the running executable, without a trailing '/'. Empty when it cannot be
// found (resolveLoosePath then looks in the current directory).
std::string executableDirectory();

// Finds base + backslashName on disk. backslashName is split at '\' (and '/'); empty parts
// (a leading or doubled separator) are skipped. Each part matches a directory entry that is
// equal to it ignoring the case of Latin letters, or, for a part with Shift-JIS characters,
// equal to its UTF-8 form the same way. An exact match wins; among several case-insensitive
// matches the lowest in byte order wins. Returns the path as it exists on disk (base, '/', the
// entries' real names), or an empty string when some part has no match.
std::string resolveLoosePath(const std::string& base, const std::string& backslashName);

// Opens path for binary reading only when it is a regular file (links followed): a FIFO or a
// device put where a game file belongs would otherwise block the open or the reads for ever.
// Null when it cannot be opened or is something else (errno is then EINVAL).
std::FILE* openRegularFile(const std::string& path);

} // namespace kagami
