/*
 * Decides whether a SaveRecord may replace the live one. check tests the version first, then
 * gathers every 64-byte name field into one list and requires each to be NUL-terminated and to
 * pass plainName, then checks the comment's terminator and the integers used as indices. It stops
 * at the first failing field and writes that single reason to why.
 */
#include "save/save_record_check.h"

#include <cstring>
#include <vector>

namespace kagami {
namespace {

// The field holds its NUL terminator; the text before it is returned in text.
bool terminated(const SaveRecord& record, size_t offset, size_t size, std::string& text) {
    // Unlike SaveRecord::text, a field without a NUL is rejected here instead of being read whole.
    const uint8_t* field = record.bytes().data() + offset;
    const void* nul = std::memchr(field, 0, size);
    if (!nul) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(field),
                static_cast<size_t>(static_cast<const uint8_t*>(nul) - field));
    return true;
}

struct NameField {
    const char* what;
    size_t offset;
};

} // namespace

bool SaveRecordCheck::plainName(const std::string& name) {
    if (name.empty()) {
        return true;
    }
    if (name[0] == '\\' || name[0] == '/') {
        return false;
    }
    size_t componentStart = 0;
    // Looping one past the end with a '/' sentinel closes the last component, so "a/.." is caught
    // at i = 4 just as "../a" is at i = 2.
    for (size_t i = 0; i <= name.size(); ++i) {
        const unsigned char c = i < name.size() ? static_cast<unsigned char>(name[i]) : '/';
        // Only bytes below 0x20 and ':' are refused; bytes from 0x80 up, such as Shift-JIS
        // characters, pass.
        if (c < 0x20 || c == ':') {
            return false;
        }
        if (c == '\\' || c == '/') {
            // Only a component that is exactly ".." fails: "..a" passes, and so do the empty
            // components in "a//b".
            if (name.compare(componentStart, i - componentStart, "..") == 0) {
                return false;
            }
            componentStart = i + 1;
        }
    }
    return true;
}

bool SaveRecordCheck::check(const SaveRecord& record, std::string& why) {
    if (record.version() != SaveRecord::kVersion) {
        why = "version " + std::to_string(record.version());
        return false;
    }
    std::vector<NameField> names = {
        {"script name", SaveRecord::kScriptNameOffset},
        {"clickable definition name", SaveRecord::kClickableNameOffset},
        {"BGM name", SaveRecord::kBgmNameOffset},
    };
    static const char* const kCharacterFields[] = {"character name A0", "character name A1",
                                                   "character name B0", "character name B1",
                                                   "character name C0", "character name C1"};
    // Same position-major order as SaveRecord::characterName: A0 at 72, A1 at 136, up to C1 at
    // 392.
    for (size_t i = 0; i < 6; ++i) {
        names.push_back({kCharacterFields[i], SaveRecord::kCharacterNameOffset + i * 64});
    }
    names.push_back({"background name 0", SaveRecord::kBackgroundNameOffset});
    names.push_back({"background name 1", SaveRecord::kBackgroundNameOffset + 64});
    static const char* const kSeFields[] = {"SE path 0", "SE path 1", "SE path 2", "SE path 3",
                                            "SE path 4", "SE path 5", "SE path 6", "SE path 7"};
    for (size_t i = 0; i < SaveRecord::kSeSlots; ++i) {
        names.push_back({kSeFields[i], SaveRecord::kSePathOffset + i * SaveRecord::kNameSize});
    }
    for (const NameField& field : names) {
        std::string text;
        if (!terminated(record, field.offset, SaveRecord::kNameSize, text)) {
            why = std::string(field.what) + ": no terminator";
            return false;
        }
        if (!plainName(text)) {
            why = std::string(field.what) + ": not a plain relative name";
            return false;
        }
    }
    std::string comment;
    // The comment only has to be terminated inside its 63 bytes; its text is not checked as a
    // name.
    if (!terminated(record, SaveRecord::kCommentOffset, SaveRecord::kCommentSize, comment)) {
        why = "comment: no terminator";
        return false;
    }
    // The other name fields may be empty, but the script name may not.
    if (record.scriptName().empty()) {
        why = "script name: empty";
        return false;
    }
    // Only the lower bound is checked here; the upper bound needs the loaded script's token count.
    if (record.tokenPosition() < 0) {
        why = "token position " + std::to_string(record.tokenPosition());
        return false;
    }
    const int32_t background = record.backgroundShownChannel();
    if (background < 0 || background >= kChannels) {
        why = "background channel " + std::to_string(background);
        return false;
    }
    for (int p = 0; p < SaveRecord::kCharacterPositions; ++p) {
        const int32_t channel = record.characterShownChannel(p);
        const int32_t place = record.characterPosition(p);
        if (channel < 0 || channel >= kChannels) {
            why = "character channel " + std::to_string(channel);
            return false;
        }
        if (place < 0 || place >= kCharacterPlaces) {
            why = "character position " + std::to_string(place);
            return false;
        }
    }
    return true;
}

} // namespace kagami
