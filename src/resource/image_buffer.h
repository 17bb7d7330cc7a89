#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kagami {

class PkdArchive;

// Decoded 32-bit pixels in memory: 4 bytes a pixel in the order B, G, R, A, rows from the top of
// the image down, no padding between rows. Every PNG the game shows is decoded into one; the
// layers, screens and save thumbnails own theirs and reuse them from load to load, on the main
// thread.
class ImageBuffer {
public:
    static constexpr int kBitsPerPixel = 32;
    static constexpr int kBytesPerPixel = 4;
    // Largest width or height a buffer takes (the same limit as the PNG decoder).
    static constexpr int kMaxDimension = 4096;

    ImageBuffer() = default;
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;
    ImageBuffer(ImageBuffer&&) = default;
    ImageBuffer& operator=(ImageBuffer&&) = default;

    // Frees any previous pixels and allocates width x height pixels, all bytes zero. A size of 0
    // gives an empty buffer. False, with the buffer left empty, when a size is negative or above
    // kMaxDimension or memory runs out.
    bool Create(int width, int height);

    // Frees the pixels; width, height and byteSize become 0.
    void Release();

    // Decodes the PNG entry `name` of archive into this buffer. Only RGB and RGBA images are
    // taken (8 or 16 bits a channel, interlaced or not); RGB gets alpha 255. Returns 0 on
    // success; -1 when the entry is missing, the data is not a PNG or is corrupt or cut short,
    // the image is palette, grey or grey with alpha, or a side exceeds kMaxDimension; -2 when
    // memory runs out. On any failure the buffer is left empty. Logs nothing: the caller names
    // the file in its own log line.
    int LoadPng(const std::string& name, const PkdArchive& archive);

    // The same for a loose file beside the executable. name is the game's form, with
    // backslashes ("SYSTEM\logo.png"); each part is matched without regard to Latin letter case.
    // A file that does not exist gives -1.
    int LoadPngFile(const std::string& name);

    // The same for a PNG already in memory (what the two loaders above end in).
    int LoadPngData(const uint8_t* data, size_t size);

    // Sets every pixel to colour, given as 0xAARRGGBB (stored as the bytes B, G, R, A).
    void Fill(uint32_t colour);

    // Copies a width x height rectangle from source at (srcX, srcY) to this buffer at
    // (dstX, dstY), row by row, without blending. All or nothing: when the rectangle does not lie
    // wholly inside both buffers (or a size is negative) nothing is copied and false is
    // returned; there is no clipping. source may be this buffer.
    bool Blit(const ImageBuffer& source, int dstX, int dstY, int width, int height, int srcX,
              int srcY);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // byteSize() bytes, or null when the buffer is empty.
    uint8_t* Pixels() { return pixels_.empty() ? nullptr : pixels_.data(); }
    const uint8_t* Pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }
    // width x height x 4.
    uint32_t byteSize() const { return static_cast<uint32_t>(pixels_.size()); }
    // Bytes from one row to the next (width x 4).
    size_t pitch() const { return static_cast<size_t>(width_) * kBytesPerPixel; }

    // A name the owner may keep with the pixels (the file last loaded, for its log lines);
    // empty unless set. Loading does not change it.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    std::vector<uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    std::string name_;
};

} // namespace kagami
