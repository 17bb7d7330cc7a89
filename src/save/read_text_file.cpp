/*
 * Loads and saves read-text marks as a flat file of fixed-size records, each a name field followed
 * by a 32-bit line number, scrambled record by record with ByteScramble. load reads at most
 * kMaxRecords records through AtomicFile::readBounded and fills the map; save lays out every map
 * entry and replaces the file through AtomicFile::write. A failed read, a missing file included,
 * or a failed write logs the same message.
 */
#include "save/read_text_file.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "resource/byte_scramble.h"
#include "save/atomic_file.h"
#include "script/read_position_map.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace kagami {

// Line numbers are copied to and from the records in host order.
static_assert(std::endian::native == std::endian::little,
              "read-text records store little-endian integers");
// The line number therefore sits right after the name field and ends the record.
static_assert(ReadTextFile::kNameFieldSize + sizeof(int32_t) == ReadTextFile::kRecordSize);

namespace {

void logReadMarksLost() {
    logLine(sjis("text.datのopenに失敗しました。既読データーが失われます。"));
}

} // namespace

bool ReadTextFile::load(const std::string& path, ReadPositionMap& map) {
    // Cleared first, so the map is empty whenever load returns false.
    map.clear();
    std::vector<uint8_t> bytes;
    uint64_t fileSize = 0;
    if (AtomicFile::readBounded(path, kMaxRecords * kRecordSize, bytes, fileSize) !=
        AtomicFile::ReadStatus::Ok) {
        logReadMarksLost();
        return false;
    }
    // A file larger than the cap is read only up to kMaxRecords records, and the rest is ignored.
    if (fileSize > bytes.size()) {
        logLine(formatText(sjis("%sが大きすぎます。先頭の%zu件だけを読み込みます。"), path.c_str(),
                           bytes.size() / kRecordSize));
    }
    // A trailing partial record is dropped by the integer division.
    size_t count = bytes.size() / kRecordSize;
    for (size_t i = 0; i < count; ++i) {
        std::array<uint8_t, kRecordSize> record;
        std::memcpy(record.data(), bytes.data() + i * kRecordSize, kRecordSize);
        ByteScramble::applyInPlace(record.data(), record.size());
        const char* name = reinterpret_cast<const char*>(record.data());
        int32_t line;
        std::memcpy(&line, record.data() + kNameFieldSize, sizeof(line));
        // strnlen stops at the field's end when the name has no terminator inside it.
        map.set(std::string(name, strnlen(name, kNameFieldSize)), line);
    }
    return true;
}

bool ReadTextFile::save(const std::string& path, const ReadPositionMap& map) {
    // Zero-filled, so the name field past the name's bytes stays zero.
    std::vector<uint8_t> bytes(map.entries().size() * kRecordSize, 0);
    uint8_t* record = bytes.data();
    for (const auto& [name, line] : map.entries()) {
        // A longer name is cut at kMaxNameLength bytes.
        size_t length = std::min(name.size(), kMaxNameLength);
        std::memcpy(record, name.data(), length);
        int32_t value = line;
        std::memcpy(record + kNameFieldSize, &value, sizeof(value));
        ByteScramble::applyInPlace(record, kRecordSize);
        record += kRecordSize;
    }
    if (!AtomicFile::write(path, bytes.data(), bytes.size())) {
        logReadMarksLost();
        return false;
    }
    return true;
}

} // namespace kagami
