#include "resource/pkd_archive.h"

#include "resource/byte_scramble.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace kagami {
namespace {

constexpr int kReadAttempts = 10;
constexpr int kStepAttempts = 10;
constexpr auto kRetryPause = std::chrono::milliseconds(100);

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
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

bool PkdArchive::open(const std::string& path) {
    path_ = path;
    entries_.clear();
    entryCount_ = 0;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return false;
    }
    uint8_t header[8];
    if (std::fread(header, 1, sizeof(header), file.get()) != sizeof(header) ||
        std::memcmp(header, "PACK", 4) != 0) {
        return false;
    }
    entryCount_ = readLe32(header + 4);

    std::fseek(file.get(), 0, SEEK_END);
    const long fileSize = std::ftell(file.get());
    std::fseek(file.get(), 8, SEEK_SET);

    for (int32_t i = 0; i < entryCount_; ++i) {
        uint8_t raw[kEntrySize];
        if (std::fread(raw, 1, kEntrySize, file.get()) != kEntrySize) {
            // A directory shorter than its count: keep what was read whole.
            break;
        }
        ByteScramble::applyInPlace(raw, kEntrySize);
        // A name with no terminator in its field is cut at 127 bytes.
        size_t nameLength = strnlen(reinterpret_cast<const char*>(raw), kNameFieldSize - 1);
        PkdEntry entry;
        entry.name = upperName(std::string(reinterpret_cast<const char*>(raw), nameLength));
        entry.size = readLe32(raw + 128);
        entry.offset = readLe32(raw + 132);
        entry.valid = entry.size >= 0 && entry.offset >= 0 &&
                      static_cast<int64_t>(entry.offset) + entry.size <= fileSize;
        entries_[entry.name] = entry;
    }
    return true;
}

const PkdEntry* PkdArchive::find(const std::string& name) const {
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
    if (!entry || static_cast<size_t>(entry->size) > capacity) {
        return -1;
    }
    const size_t size = static_cast<size_t>(entry->size);
    bool done = false;
    // Retries let a read survive slow or briefly unavailable media; a healthy disk needs one.
    for (int attempt = 0; attempt < kReadAttempts && !done; ++attempt) {
        std::unique_ptr<FILE, FileCloser> file(std::fopen(path_.c_str(), "rb"));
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
    ByteScramble::applyInPlace(destination, size);
    return entry->size;
}

bool PkdArchive::readAll(const std::string& name, std::vector<uint8_t>& out, size_t extra) const {
    int32_t size = sizeOf(name);
    if (size < 0) {
        return false;
    }
    out.assign(static_cast<size_t>(size) + extra, 0);
    return read(name, out.data(), out.size()) == size;
}

} // namespace kagami
