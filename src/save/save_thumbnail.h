#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kagami {

// The 160 x 120 picture beside each save slot: every fifth pixel of the 800 x 600 screen, no
// filtering, and its bitmap file. The file is a 32-bit bitmap whose first row is the top of the
// screen (a standard viewer shows it upside down; the game reads it back the same way):
//   0   "BM"
//   2   76854 (54 + 160 x 120 x 4, three bytes less than the file)
//   6   0
//   10  57, the offset of the pixels
//   14  the 40-byte info header: size 40, width 160, height 120, planes 1, 32 bits a pixel,
//       everything else 0
//   54  three zero bytes
//   57  120 rows of 160 pixels: blue, green, red, 0
// Owned by the save screen (the capture) and the slot summaries; main thread only.
class SaveThumbnail {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;
    static constexpr int kStep = 5;
    static constexpr size_t kPixelBytes = static_cast<size_t>(kWidth) * kHeight * 4;
    static constexpr size_t kPixelOffset = 57;
    static constexpr size_t kFileSize = kPixelOffset + kPixelBytes;

    // A black picture.
    SaveThumbnail() : pixels_(kPixelBytes, 0) {}

    // Takes every fifth pixel of an 800 x 600 screen read (B, G, R, A, rows top down). False,
    // with the picture unchanged, when bgra is not that size.
    bool captureFrom(const std::vector<uint8_t>& bgra);

    // The whole file in the layout above.
    std::vector<uint8_t> fileBytes() const;
    // Writes the file through a temporary file renamed over path, without syncing it: a save
    // syncs its record right after, and a thumbnail lost to a power cut only shows black. False
    // when it cannot be written; the file at path is then as it was.
    bool write(const std::string& path) const;
    // Reads a file in the layout above; the pixels are taken from the offset its header gives.
    // False, with the picture unchanged, for a missing file or one that is not a 160 x 120
    // 32-bit uncompressed bitmap holding all its pixels.
    bool read(const std::string& path);
    // The same from bytes in memory.
    bool parse(const uint8_t* data, size_t size);

    // B, G, R, 0 per pixel, top row first, 640 bytes a row.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    void clear() { pixels_.assign(kPixelBytes, 0); }

private:
    std::vector<uint8_t> pixels_;
};

} // namespace kagami
