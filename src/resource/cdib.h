#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kagami {

// A 32-bit drawing canvas in memory with its own BMP file form: save thumbnails are drawn into
// one and written with SaveBmp, and glyphs are rasterised into one. The bits hold 4 bytes a
// pixel (B, G, R and a fourth byte left as drawn), bottom row first as the BMP file stores them.
// Owned by the save screens and the glyph cache; used on the main thread.
//
// File layout (little-endian):
//   0   "BM"
//   2   width x height x 4 + 54 (the size as if the pixels followed a plain 54-byte header)
//   6   0
//   10  57, the offset of the pixels
//   14  a 43-byte block: the 40-byte info header (size 40, width, height, planes 1, 32 bits a
//       pixel, everything else 0) and three zero bytes
//   57  the bits, width x height x 4 bytes
class CDIB {
public:
    static constexpr int kBitCount = 32;
    static constexpr size_t kFileHeaderSize = 14;
    static constexpr size_t kInfoHeaderSize = 40;
    static constexpr size_t kInfoBlockSize = 43;
    static constexpr size_t kPixelOffset = kFileHeaderSize + kInfoBlockSize; // 57
    // Largest width or height LoadBmp believes.
    static constexpr int kMaxDimension = 4096;

    CDIB() = default;
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    // Releases any previous canvas and creates a width x height one with all bits zero. False
    // when a size is not in 1..kMaxDimension; when memory runs out it also shows the "out of
    // resources" message box.
    bool CreateCanvas(int width, int height);

    // Frees the bits; width, height and byte size become 0.
    void Release();

    // Writes the canvas to path in the layout above, through a temporary file renamed over
    // path, so a failed write never leaves a cut-short file. False (and path untouched) when
    // there is no canvas or the file cannot be written.
    bool SaveBmp(const std::string& path) const;

    // Reads a file in the layout above into a new canvas of the file's size. False, with the
    // canvas left as it was, when the file is missing or empty, is not a 32-bit uncompressed
    // bottom-up BMP, has a size outside 1..kMaxDimension, or is too short for its pixel offset
    // and size. The fourth byte of each pixel is read as stored.
    bool LoadBmp(const std::string& path);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // width x height x 4.
    uint32_t ByteSize() const { return static_cast<uint32_t>(bits_.size()); }
    // The bits, bottom row first; null without a canvas.
    uint8_t* Bits() { return bits_.empty() ? nullptr : bits_.data(); }
    const uint8_t* Bits() const { return bits_.empty() ? nullptr : bits_.data(); }
    // Row y counted from the top of the picture (so the last row of the bits for y = 0).
    uint8_t* Row(int y);

private:
    std::vector<uint8_t> bits_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace kagami
