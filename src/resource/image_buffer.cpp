/*
 * Decodes PNGs into BGRA pixel buffers and copies rectangles between them. All three loaders end
 * in LoadPngData; the archive and loose-file loaders first read the whole file into a vector.
 * PngDecoder, with the Bgra32 layout, asks for the image size through a callback, Create
 * allocates, and the decoder writes the rows into pixels_. Every failure path calls Release, so a
 * failed load leaves an empty buffer rather than the previous image.
 */
#include "resource/image_buffer.h"

#include "platform/file_system.h"
#include "resource/pkd_archive.h"
#include "resource/png_decoder.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace kagami {
namespace {

// Keeps Create's limit equal to the decoder's, so no size the decoder accepts is refused by
// Create's range check.
static_assert(ImageBuffer::kMaxDimension == PngDecoder::kMaxDimension);

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Reads a whole file into out: 0, -1 when it cannot be opened or read, -2 out of memory.
int readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    std::unique_ptr<FILE, FileCloser> file(openRegularFile(path));
    // The size is found by seeking to the end; a file that opens but cannot seek is treated as
    // unreadable.
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) {
        return -1;
    }
    const long size = std::ftell(file.get());
    // Archive entries are limited to int32 sizes; a loose image gets the same limit.
    if (size < 0 || size > std::numeric_limits<int32_t>::max() ||
        std::fseek(file.get(), 0, SEEK_SET) != 0) {
        return -1;
    }
    try {
        out.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return -2;
    }
    // A short read, such as a file that shrank after ftell, gives -1.
    return std::fread(out.data(), 1, out.size(), file.get()) == out.size() ? 0 : -1;
}

} // namespace

bool ImageBuffer::Create(int width, int height) {
    Release();
    if (width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension) {
        return false;
    }
    try {
        pixels_.assign(static_cast<size_t>(width) * height * kBytesPerPixel, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void ImageBuffer::Release() {
    // Give the memory back, not just the size: buffers are long-lived and reused.
    std::vector<uint8_t>().swap(pixels_);
    width_ = 0;
    height_ = 0;
}

int ImageBuffer::LoadPng(const std::string& name, const PkdArchive& archive) {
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

int ImageBuffer::LoadPngFile(const std::string& name) {
    const std::string path = resolveLoosePath(executableDirectory(), name);
    std::vector<uint8_t> file;
    // An empty resolved path gives -1 without opening anything.
    const int result = path.empty() ? -1 : readWholeFile(path, file);
    if (result != 0) {
        Release();
        return result;
    }
    return LoadPngData(file.data(), file.size());
}

int ImageBuffer::LoadPngData(const uint8_t* data, size_t size) {
    const int result =
        PngDecoder::decode(data, size, PngDecoder::Layout::Bgra32, [this](int width, int height) {
            return Create(width, height) ? pixels_.data() : nullptr;
        });
    if (result != 0) {
        Release();
    }
    return result;
}

void ImageBuffer::Fill(uint32_t colour) {
    // Example: 0x80FF0000 becomes the bytes 0x00, 0x00, 0xFF, 0x80.
    const uint8_t bgra[kBytesPerPixel] = {
        static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
        static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)};
    for (size_t i = 0; i < pixels_.size(); i += kBytesPerPixel) {
        std::memcpy(&pixels_[i], bgra, kBytesPerPixel);
    }
}

bool ImageBuffer::Blit(const ImageBuffer& source, int dstX, int dstY, int width, int height,
                       int srcX, int srcY) {
    // 64-bit sums: a huge width must not wrap around into range.
    auto fits = [](int64_t pos, int64_t size, int64_t limit) {
        return pos >= 0 && size >= 0 && pos + size <= limit;
    };
    // Example: in a 100-pixel-wide buffer, dstX 90 with width 20 reaches 110 and is refused rather
    // than clipped.
    if (!fits(dstX, width, width_) || !fits(dstY, height, height_) ||
        !fits(srcX, width, source.width_) || !fits(srcY, height, source.height_)) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * kBytesPerPixel;
    // Checked after the bounds, so an empty rectangle at a valid position returns true without
    // touching pixels, whose data may be null.
    if (rowBytes == 0 || height == 0) {
        return true;
    }
    // Only a copy within the same buffer to a lower destination row needs reversing; overlap
    // inside a single row is left to memmove.
    const bool overlapsDownward = &source == this && dstY > srcY;
    // Example: srcY 0, dstY 1, height 3 copies rows 2, 1, 0, so row 2 reaches row 3 before row 1
    // overwrites it.
    for (int i = 0; i < height; ++i) {
        // Copying within one buffer to a lower row goes bottom up, so no source row is
        // overwritten before it is read.
        const int row = overlapsDownward ? height - 1 - i : i;
        const uint8_t* from =
            source.pixels_.data() +
            (static_cast<size_t>(srcY + row) * source.width_ + srcX) * kBytesPerPixel;
        uint8_t* to =
            pixels_.data() + (static_cast<size_t>(dstY + row) * width_ + dstX) * kBytesPerPixel;
        std::memmove(to, from, rowBytes);
    }
    return true;
}

} // namespace kagami
