/*
 * Holds a table of 16-bit grey samples decoded from PNG. Loading reads the whole archive entry,
 * then hands the bytes to PngDecoder with the Grey16 layout. The decoder reports the image size
 * through a callback, Create allocates the table, and the decoder writes samples straight into it.
 * Any failure releases the table, so a failed load never leaves old or half-written samples
 * behind.
 */
#include "resource/grey_image16.h"

#include "resource/pkd_archive.h"
#include "resource/png_decoder.h"

#include <cassert>
#include <new>

namespace kagami {

static_assert(GreyImage16::kMaxDimension == PngDecoder::kMaxDimension);

bool GreyImage16::Create(int width, int height) {
    Release();
    if (width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension) {
        return false;
    }
    try {
        samples_.assign(static_cast<size_t>(width) * height * kBytesPerSample, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void GreyImage16::Release() {
    std::vector<uint8_t>().swap(samples_);
    width_ = 0;
    height_ = 0;
}

void GreyImage16::Fill(uint16_t value) {
    for (size_t i = 0; i < samples_.size(); i += kBytesPerSample) {
        // High byte first: 0x1234 is stored as 0x12 then 0x34, the order sample reads back.
        samples_[i] = static_cast<uint8_t>(value >> 8);
        samples_[i + 1] = static_cast<uint8_t>(value);
    }
}

int GreyImage16::LoadPng(const std::string& name, const PkdArchive& archive) {
    std::vector<uint8_t> file;
    try {
        if (!archive.readAll(name, file)) {
            Release();
            return -1;
        }
    } catch (const std::bad_alloc&) {
        Release();
        return -2;
    }
    return LoadPngData(file.data(), file.size());
}

int GreyImage16::LoadPngData(const uint8_t* data, size_t size) {
    // The callback returns null when Create refuses the size or memory runs out.
    const int result =
        PngDecoder::decode(data, size, PngDecoder::Layout::Grey16, [this](int width, int height) {
            return Create(width, height) ? samples_.data() : nullptr;
        });
    if (result != 0) {
        Release();
    }
    return result;
}

uint16_t GreyImage16::sample(int x, int y) const {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_ && "sample outside the table");
    const size_t at = (static_cast<size_t>(y) * width_ + x) * kBytesPerSample;
    return static_cast<uint16_t>(samples_[at] << 8 | samples_[at + 1]);
}

} // namespace kagami
