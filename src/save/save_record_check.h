#pragma once

#include "save/save_record.h"

#include <string>

namespace kagami {

// The checks a record read from outside (a slot file, an old rollback entry) passes before it
// is copied over the live record: the version, every name field terminated inside its field and
// a plain relative name, and the integers the restore uses as indices inside their ranges.
// The script's token count is checked by the caller once the script is loaded. Stateless.
class SaveRecordCheck {
public:
    // Shown channels (backgrounds, characters) and character position indices.
    static constexpr int32_t kChannels = 2;
    static constexpr int32_t kCharacterPlaces = 5;

    // True when the record may be restored; otherwise why holds a short English reason naming
    // the field ("background name 1: ..").
    static bool check(const SaveRecord& record, std::string& why);

    // Whether name (the bytes of one field up to its NUL) is a plain relative name: empty, or
    // not starting with a separator, holding no ':' (drive), no control byte and no ".."
    // component. Every 0x5C and 0x2F byte counts as a separator, also a Shift-JIS trail byte,
    // because the file layer turns each of them into a directory separator.
    static bool plainName(const std::string& name);
};

} // namespace kagami
