/*
 * Builds a PKD archive in memory, in the layout PkdArchive reads. add checks each name and keeps a
 * running data total so all offsets stay within signed 32 bits. build writes the header, then one
 * scrambled directory entry per file in add order, then each file's scrambled data directly after
 * the directory.
 */
#include "resource/pkd_writer.h"

#include "resource/byte_scramble.h"
#include "resource/pkd_archive.h"

#include <cstring>
#include <limits>
#include <utility>

namespace kagami {
namespace {

void writeLe32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

} // namespace

bool PkdWriter::add(std::string name, std::vector<uint8_t> data, std::string& error) {
    if (name.empty()) {
        error = "empty name";
        return false;
    }
    if (name.find('\0') != std::string::npos) {
        error = "name holds a NUL byte";
        return false;
    }
    if (name.size() > kMaxNameLength) {
        error = "name is " + std::to_string(name.size()) + " bytes long, the limit is " +
                std::to_string(kMaxNameLength);
        return false;
    }
    // Every offset and size is a signed 32-bit field, so the whole archive must stay below 2 GiB.
    constexpr size_t kLimit = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    // Counts the entry this call would add; with no files yet it is 8 + 136 = 144.
    const size_t directoryEnd =
        PkdArchive::kHeaderSize + (files_.size() + 1) * PkdArchive::kEntrySize;
    // Each test subtracts from the limit instead of adding, so the check itself cannot overflow
    // size_t.
    if (directoryEnd > kLimit || data.size() > kLimit - directoryEnd ||
        dataSize_ > kLimit - directoryEnd - data.size()) {
        error = "archive would exceed 2 GiB";
        return false;
    }
    dataSize_ += data.size();
    files_.push_back({std::move(name), std::move(data)});
    return true;
}

std::vector<uint8_t> PkdWriter::build() const {
    const size_t directoryEnd = PkdArchive::kHeaderSize + files_.size() * PkdArchive::kEntrySize;
    std::vector<uint8_t> out(directoryEnd + dataSize_, 0);

    // Magic and count are the only plain bytes of an archive.
    std::memcpy(out.data(), "PACK", 4);
    writeLe32(out.data() + 4, static_cast<uint32_t>(files_.size()));

    uint8_t* entry = out.data() + PkdArchive::kHeaderSize;
    // Example: files of 10 and 5 bytes give 8 + 2 x 136 = 280 directory bytes, offsets 280 and
    // 290, and 295 bytes in all.
    size_t offset = directoryEnd;
    for (const File& file : files_) {
        // The name field stays zero-filled after the name, which gives its terminator.
        std::memcpy(entry, file.name.data(), file.name.size());
        writeLe32(entry + PkdArchive::kNameFieldSize, static_cast<uint32_t>(file.data.size()));
        writeLe32(entry + PkdArchive::kNameFieldSize + 4, static_cast<uint32_t>(offset));
        // Each entry and each file's data are scrambled as separate spans from their own first
        // byte, the same spans PkdArchive unscrambles one by one.
        ByteScramble::applyInPlace(entry, PkdArchive::kEntrySize);
        entry += PkdArchive::kEntrySize;

        // An empty file copies nothing but still gets an entry, whose offset equals the next
        // file's.
        if (!file.data.empty()) {
            std::memcpy(out.data() + offset, file.data.data(), file.data.size());
            ByteScramble::applyInPlace(out.data() + offset, file.data.size());
        }
        offset += file.data.size();
    }
    return out;
}

} // namespace kagami
