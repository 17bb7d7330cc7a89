/*
 * Reads PKD archives: a header of "PACK" and an entry count, then fixed-size scrambled directory
 * entries of name, size and offset, then file data. open loads the directory once into a map keyed
 * by upper-cased name. sizeOf, read and readAll look entries up through find, which hides entries
 * whose range lies outside the file. read reopens the archive on every call, retries opening,
 * seeking and reading, and unscrambles the data in the caller's buffer.
 */
#include "resource/pkd_archive.h"

#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "resource/byte_scramble.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

namespace kagami {
namespace {

constexpr int kReadAttempts = 10;
constexpr int kStepAttempts = 10;
constexpr auto kRetryPause = std::chrono::milliseconds(100);

// Assembles the value from bytes rather than casting memory, so the result does not depend on host
// byte order or alignment.
int32_t readLe32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) {
            std::fclose(f);
        }
    }
};

} // namespace

std::string PkdArchive::upperName(const std::string& name) {
    std::string out = name;
    for (size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        // A lead byte in the last position just ends the loop, since the skip moves past the end.
        if (isSjisLeadByte(b)) {
            // Trail bytes run 0x40-0xFC and so include a-z: "\x83\x41" and "\x83\x61" are two
            // different katakana and must stay two names.
            ++i;
        } else if (b >= 'a' && b <= 'z') {
            out[i] = static_cast<char>(b - 'a' + 'A');
        }
    }
    return out;
}

PkdArchive::DirectoryStatus PkdArchive::readDirectory(const std::string& path,
                                                      std::vector<PkdEntry>& out, int32_t& count) {
    out.clear();
    count = 0;
    std::unique_ptr<FILE, FileCloser> file(openRegularFile(path));
    if (!file) {
        return DirectoryStatus::CannotOpen;
    }
    uint8_t header[kHeaderSize];
    if (std::fread(header, 1, sizeof(header), file.get()) != sizeof(header) ||
        std::memcmp(header, "PACK", 4) != 0) {
        return DirectoryStatus::BadMagic;
    }
    // A negative count reads no entries and still gives Ok.
    count = readLe32(header + 4);

    // The file size bounds each entry's range when valid is set below.
    std::fseek(file.get(), 0, SEEK_END);
    const long fileSize = std::ftell(file.get());
    std::fseek(file.get(), static_cast<long>(kHeaderSize), SEEK_SET);

    for (int32_t i = 0; i < count; ++i) {
        uint8_t raw[kEntrySize];
        if (std::fread(raw, 1, kEntrySize, file.get()) != kEntrySize) {
            return DirectoryStatus::Truncated;
        }
        ByteScramble::applyInPlace(raw, kEntrySize);
        // A name with no terminator in its field is cut at 127 bytes.
        const size_t nameLength = strnlen(reinterpret_cast<const char*>(raw), kNameFieldSize - 1);
        PkdEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(raw), nameLength);
        entry.size = readLe32(raw + kNameFieldSize);
        entry.offset = readLe32(raw + kNameFieldSize + 4);
        // Summed in 64 bits, so an offset and size near the int32 limit cannot wrap to a small
        // value.
        entry.valid = entry.size >= 0 && entry.offset >= 0 &&
                      static_cast<int64_t>(entry.offset) + entry.size <= fileSize;
        out.push_back(std::move(entry));
    }
    return DirectoryStatus::Ok;
}

bool PkdArchive::open(const std::string& path) {
    // path_ is set and the map cleared even when opening fails, so a failed open leaves an empty
    // archive pointing at path.
    path_ = path;
    entries_.clear();
    entryCount_ = 0;
    std::vector<PkdEntry> directory;
    // entryCount_ keeps the header's count, which can exceed the map's size after truncation or
    // duplicate names.
    const DirectoryStatus status = readDirectory(path, directory, entryCount_);
    if (status == DirectoryStatus::CannotOpen || status == DirectoryStatus::BadMagic) {
        return false;
    }
    // A truncated directory keeps the entries read in full. A later entry with the same name
    // replaces an earlier one.
    for (PkdEntry& entry : directory) {
        entry.name = upperName(entry.name);
        std::string key = entry.name;
        entries_[std::move(key)] = std::move(entry);
    }
    return true;
}

const PkdEntry* PkdArchive::find(const std::string& name) const {
    // Upper-casing the query the same way as the keys gives the Latin-only case folding.
    auto it = entries_.find(upperName(name));
    if (it == entries_.end() || !it->second.valid) {
        return nullptr;
    }
    return &it->second;
}

int32_t PkdArchive::sizeOf(const std::string& name) const {
    const PkdEntry* entry = find(name);
    return entry ? entry->size : -1;
}

int32_t PkdArchive::read(const std::string& name, void* destination, size_t capacity) const {
    const PkdEntry* entry = find(name);
    // Capacity must hold the whole entry; a partial read is never made.
    if (!entry || static_cast<size_t>(entry->size) > capacity) {
        return -1;
    }
    const size_t size = static_cast<size_t>(entry->size);
    bool done = false;
    // Retries let a read survive slow or briefly unavailable media; a healthy disk needs one.
    for (int attempt = 0; attempt < kReadAttempts && !done; ++attempt) {
        std::unique_ptr<FILE, FileCloser> file(openRegularFile(path_));
        if (!file) {
            continue;
        }
        bool sought = false;
        for (int i = 0; i < kStepAttempts && !sought; ++i) {
            sought = std::fseek(file.get(), entry->offset, SEEK_SET) == 0;
            if (!sought) {
                std::this_thread::sleep_for(kRetryPause);
            }
        }
        if (!sought) {
            file.reset();
            std::this_thread::sleep_for(kRetryPause);
            continue;
        }
        for (int i = 0; i < kStepAttempts && !done; ++i) {
            if (size == 0) {
                done = true;
                break;
            }
            // Seeking again before every read attempt starts over at the entry after a short read
            // has moved the position.
            std::fseek(file.get(), entry->offset, SEEK_SET);
            done = std::fread(destination, 1, size, file.get()) == size;
            if (!done) {
                std::this_thread::sleep_for(kRetryPause);
            }
        }
        file.reset();
        if (!done) {
            std::this_thread::sleep_for(kRetryPause);
        }
    }
    if (!done) {
        return -1;
    }
    // Unscrambling runs once, over the full size, only after a complete read.
    ByteScramble::applyInPlace(destination, size);
    return entry->size;
}

bool PkdArchive::readAll(const std::string& name, std::vector<uint8_t>& out, size_t extra) const {
    int32_t size = sizeOf(name);
    if (size < 0) {
        return false;
    }
    // The buffer is zero-filled first, so the extra bytes after the data are zero; read gets the
    // whole buffer as its capacity and returns -1 after failed retries.
    out.assign(static_cast<size_t>(size) + extra, 0);
    return read(name, out.data(), out.size()) == size;
}

} // namespace kagami
