/*
 * Turns an 800 x 600 BGRA screen read into the 160 x 120 save thumbnail and moves it to and from
 * its bitmap file. captureFrom fills the pixel buffer by point sampling, fileBytes wraps that
 * buffer in the header the class describes, and write hands those bytes to AtomicFile. read caps
 * how much of the file it takes in and then leaves every check to parse, which copies pixels only
 * after the header has passed, so a rejected file never touches the picture.
 */
#include "save/save_thumbnail.h"

#include "save/atomic_file.h"

#include <cstring>

namespace kagami {
namespace {

// 160 x 5 = 800 and 120 x 5 = 600, the screen the capture must match.
constexpr int kScreenWidth = SaveThumbnail::kWidth * SaveThumbnail::kStep;
constexpr int kScreenHeight = SaveThumbnail::kHeight * SaveThumbnail::kStep;
// The size field counts a plain 54-byte header, not the 57 bytes the pixels really follow.
constexpr uint32_t kSizeField = 54 + SaveThumbnail::kPixelBytes;

// Writes v least significant byte first; putLe32 does the same for four bytes.
void putLe16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void putLe32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

uint32_t le32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

uint16_t le16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

} // namespace

bool SaveThumbnail::captureFrom(const std::vector<uint8_t>& bgra) {
    // 800 x 600 x 4 = 1,920,000 bytes; any other size returns before the buffer is written.
    if (bgra.size() != static_cast<size_t>(kScreenWidth) * kScreenHeight * 4) {
        return false;
    }
    uint8_t* out = pixels_.data();
    for (int y = 0; y < kHeight; ++y) {
        // Thumbnail row y samples screen row y x 5; for y = 2 that row starts at 10 x 800 x 4 =
        // 32,000 bytes.
        const uint8_t* row = bgra.data() + static_cast<size_t>(y) * kStep * kScreenWidth * 4;
        for (int x = 0; x < kWidth; ++x) {
            // Column x samples screen pixel x x 5; for x = 3 that is pixel 15, 60 bytes into the
            // row.
            const uint8_t* p = row + static_cast<size_t>(x) * kStep * 4;
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            // The screen's alpha byte is dropped and stored as 0.
            out[3] = 0;
            out += 4;
        }
    }
    return true;
}

std::vector<uint8_t> SaveThumbnail::fileBytes() const {
    // Starting from zeros leaves the unset header fields and the three padding bytes 54 to 56 at
    // 0.
    std::vector<uint8_t> file(kFileSize, 0);
    uint8_t* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    putLe32(h + 2, kSizeField);
    putLe32(h + 10, static_cast<uint32_t>(kPixelOffset));
    putLe32(h + 14, 40);
    putLe32(h + 18, kWidth);
    putLe32(h + 22, kHeight);
    putLe16(h + 26, 1);
    putLe16(h + 28, 32);
    std::memcpy(h + kPixelOffset, pixels_.data(), kPixelBytes);
    return file;
}

bool SaveThumbnail::write(const std::string& path) const {
    const std::vector<uint8_t> file = fileBytes();
    return AtomicFile::writeUnsynced(path, file.data(), file.size());
}

bool SaveThumbnail::read(const std::string& path) {
    std::vector<uint8_t> bytes;
    uint64_t fileSize = 0;
    // A bitmap whose header puts its pixels further on is still read, within reason.
    constexpr size_t kMaxFile = kFileSize + 4096;
    // Anything but Ok, a missing file included, returns false before parse runs.
    if (AtomicFile::readBounded(path, kMaxFile, bytes, fileSize) != AtomicFile::ReadStatus::Ok) {
        return false;
    }
    return parse(bytes.data(), bytes.size());
}

bool SaveThumbnail::parse(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 54 || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    const uint32_t offset = le32(data + 10);
    // The info-header size must be at least 40, the width and height must be exactly 160 and 120,
    // there must be 32 bits a pixel, and compression must be 0.
    const bool layout = le32(data + 14) >= 40 && le32(data + 18) == kWidth &&
                        le32(data + 22) == kHeight && le16(data + 28) == 32 && le32(data + 30) == 0;
    // offset is checked against size before size - offset is taken, so the subtraction cannot
    // wrap. For the game's own file: 76,857 - 57 = 76,800, exactly kPixelBytes.
    if (!layout || offset < 54 || offset > size || size - offset < kPixelBytes) {
        return false;
    }
    std::memcpy(pixels_.data(), data + offset, kPixelBytes);
    return true;
}

} // namespace kagami
