#pragma once

#include <cstddef>
#include <string>

namespace kagami {

class ReadPositionMap;

// Stores the read-text map in "text.dat": one 36-byte record per entry, in the map's order,
// each byte scrambled. Loaded once when the game object initialises; saved at the title, on
// quitting through the menu and when the window closes. Stateless; main thread.
//
// Record: the script name in a 32-byte field, NUL-terminated, the rest of the field zero; then
// the line number as a little-endian int32. There is no header; a trailing partial record is
// ignored.
class ReadTextFile {
public:
    static constexpr const char* kFileName = "text.dat";
    static constexpr size_t kRecordSize = 36;
    static constexpr size_t kNameFieldSize = 32;
    // The longest name a record holds with its terminating NUL.
    static constexpr size_t kMaxNameLength = kNameFieldSize - 1;
    // A game has a few hundred scripts; anything past this many records is not read.
    static constexpr size_t kMaxRecords = 65536;

    // Empties map, then sets map[name] = line for every whole record of the file at path, in
    // file order, so a later record of the same name wins. A name runs to the first NUL of its
    // field; a field with no NUL gives all 32 bytes. When the file cannot be opened or read,
    // logs that the read marks are lost and returns false with map empty.
    static bool load(const std::string& path, ReadPositionMap& map);

    // Replaces the file at path with one record per entry of map. A name longer than
    // kMaxNameLength bytes is cut to its first kMaxNameLength bytes so that a record never
    // spills out of its field (two names alike in those bytes then load as one, the later
    // record winning). When the file cannot be written, logs that the read marks are lost,
    // leaves the old file as it was and returns false.
    static bool save(const std::string& path, const ReadPositionMap& map);
};

} // namespace kagami
