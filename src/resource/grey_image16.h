#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kagami {

class PkdArchive;

// A table of 16-bit samples decoded from a 16-bit greyscale PNG: one sample a pixel, 2 bytes
// each, high byte first as the file stores them, rows top down. Owned by the effect that uses
// the table; loaded on the main thread.
//
// Only grey PNGs with 16-bit samples are taken. An 8-bit (or lower) grey image is refused
// with -1 rather than widened to 16 bits: every table of the game is made with 16-bit samples,
// so a coarser file is a wrong export, and a refused load shows in the caller's log where a
// quietly widened one would not.
class GreyImage16 {
public:
    static constexpr int kBytesPerSample = 2;
    static constexpr int kMaxDimension = 4096;

    GreyImage16() = default;
    GreyImage16(const GreyImage16&) = delete;
    GreyImage16& operator=(const GreyImage16&) = delete;

    // Frees any previous samples and allocates width x height samples, all 0. False, with the
    // table left empty, when a size is negative or above kMaxDimension or memory runs out.
    bool Create(int width, int height);

    // Frees the samples; width, height and byteSize become 0.
    void Release();

    // Sets every sample to value.
    void Fill(uint16_t value);

    // Decodes the PNG entry `name` of archive. 0 on success; -1 when the entry is missing, the
    // data is not a PNG or is corrupt or cut short, or the image is not grey with 16-bit
    // samples; -2 when memory runs out. On failure the table is left empty.
    int LoadPng(const std::string& name, const PkdArchive& archive);

    // The same for a PNG already in memory.
    int LoadPngData(const uint8_t* data, size_t size);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // byteSize() bytes, or null when the table is empty.
    const uint8_t* Pixels() const { return samples_.empty() ? nullptr : samples_.data(); }
    // width x height x 2.
    uint32_t byteSize() const { return static_cast<uint32_t>(samples_.size()); }

    // The sample at (x, y), which must lie inside the table.
    uint16_t sample(int x, int y) const;

private:
    std::vector<uint8_t> samples_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace kagami
