/*
 * Keeps a pixel canvas in memory with bottom-up rows, and reads and writes it as an uncompressed
 * BMP file. Row(y) maps a top-based row to its stored position. SaveBmp builds the headers with
 * little-endian helpers, writes to a temporary file and renames it into place. LoadBmp validates
 * the header fields and the file length before it replaces the canvas.
 */
#include "resource/cdib.h"

#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/text_encoding.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace kagami {
namespace {

constexpr uint16_t kBmpMagic = 0x4D42; // "BM" read as a little-endian 16-bit value
// The size field counts a plain 54-byte header although the pixels start at 57.
constexpr uint32_t kSizeFieldHeader = 54;
constexpr uint32_t kCompressionNone = 0;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

void putLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

uint16_t getLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t getLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

bool CDIB::CreateCanvas(int width, int height) {
    Release();
    // Release runs first, so a refused size also leaves the canvas empty.
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) {
        return false;
    }
    try {
        // Rows are packed with no padding, and SaveBmp writes the same layout back.
        bits_.assign(static_cast<size_t>(width) * height * (kBitCount / 8), 0);
    } catch (const std::bad_alloc&) {
        showMessageBox("", sjis("リソース不足のため、BITMAP SECTIONが作成出来ません"));
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void CDIB::Release() {
    std::vector<uint8_t>().swap(bits_);
    width_ = 0;
    height_ = 0;
}

uint8_t* CDIB::Row(int y) {
    assert(y >= 0 && y < height_ && "row outside the canvas");
    // Stored rows are bottom-up, so with height 4, y = 0 is stored row 3 and y = 3 is stored row
    // 0.
    return bits_.data() + static_cast<size_t>(height_ - 1 - y) * width_ * (kBitCount / 8);
}

bool CDIB::SaveBmp(const std::string& path) const {
    if (bits_.empty()) {
        return false;
    }
    uint8_t header[kPixelOffset] = {};
    putLe16(header, kBmpMagic);
    putLe32(header + 2, ByteSize() + kSizeFieldHeader);
    putLe32(header + 10, static_cast<uint32_t>(kPixelOffset));
    uint8_t* info = header + kFileHeaderSize;
    putLe32(info, static_cast<uint32_t>(kInfoHeaderSize));
    putLe32(info + 4, static_cast<uint32_t>(width_));
    putLe32(info + 8, static_cast<uint32_t>(height_));
    putLe16(info + 12, /*planes=*/1);
    putLe16(info + 14, kBitCount);
    // The rest of the info header and the three bytes after it stay zero.

    const std::string temporary = path + ".tmp";
    // Writing to path + ".tmp" first means the target file is only replaced after a complete
    // write.
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool written = std::fwrite(header, 1, sizeof(header), file) == sizeof(header) &&
                   std::fwrite(bits_.data(), 1, bits_.size(), file) == bits_.size();
    // A failing fclose can mean buffered data was never written, so it counts as a failed write.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool CDIB::LoadBmp(const std::string& path) {
    std::unique_ptr<FILE, FileCloser> file(openRegularFile(path));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) {
        return false;
    }
    const long fileSize = std::ftell(file.get());
    uint8_t header[kFileHeaderSize + kInfoHeaderSize];
    // A failed ftell returns -1, which is below the header size, so it is refused here too.
    if (fileSize < static_cast<long>(sizeof(header)) || std::fseek(file.get(), 0, SEEK_SET) != 0 ||
        std::fread(header, 1, sizeof(header), file.get()) != sizeof(header)) {
        return false;
    }
    const uint8_t* info = header + kFileHeaderSize;
    const uint32_t pixelOffset = getLe32(header + 10);
    const uint32_t infoSize = getLe32(info);
    // Width and height are signed in the file; a negative height (top-down rows) is not a
    // canvas file and is refused with the other odd sizes.
    const int64_t width = static_cast<int32_t>(getLe32(info + 4));
    const int64_t height = static_cast<int32_t>(getLe32(info + 8));
    if (getLe16(header) != kBmpMagic || infoSize < kInfoHeaderSize ||
        getLe16(info + 14) != kBitCount || getLe32(info + 16) != kCompressionNone || width <= 0 ||
        height <= 0 || width > kMaxDimension || height > kMaxDimension ||
        pixelOffset < sizeof(header)) {
        return false;
    }
    // Computed in 64 bits, so width x height x bytes per pixel cannot overflow before it is
    // checked against the file size.
    const int64_t byteSize = width * height * (kBitCount / 8);
    if (static_cast<int64_t>(pixelOffset) + byteSize > fileSize ||
        std::fseek(file.get(), static_cast<long>(pixelOffset), SEEK_SET) != 0) {
        return false;
    }
    std::vector<uint8_t> bits;
    try {
        bits.resize(static_cast<size_t>(byteSize));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (std::fread(bits.data(), 1, bits.size(), file.get()) != bits.size()) {
        return false;
    }
    // The canvas changes only on full success; any earlier return leaves the previous pixels and
    // size untouched.
    bits_ = std::move(bits);
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    return true;
}

} // namespace kagami
