#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

struct png_struct_def;
struct png_info_def;

namespace kagami {

// The one place the engine talks to libpng: decodes a whole PNG held in memory into a buffer the
// caller owns. libpng reports errors with longjmp; they are caught here and come back as a
// status, so a corrupt or truncated file never takes the game down. ImageBuffer and GreyImage16
// use one decoder per load, on the main thread.
class PngDecoder {
public:
    // Largest width or height accepted. The engine shows nothing larger (the screen is 800 x
    // 600, a texture at most 4096 wide), so a bigger header is taken as a broken or hostile file
    // and refused before any pixel memory is taken.
    static constexpr int kMaxDimension = 4096;

    enum class Status { Ok, Invalid, OutOfMemory };

    // The pixel layout the caller wants; each layout accepts only some kinds of PNG.
    enum class Layout {
        // Colour types RGB and RGBA, 8 or 16 bits per channel, interlaced or not: 4 bytes per
        // pixel B, G, R, A. RGB gets A = 255 (a tRNS chunk is ignored); 16-bit channels keep
        // their high byte.
        Bgra32,
        // Colour type grey with 16-bit samples only: 2 bytes per pixel, high byte first as the
        // file stores them.
        Grey16,
    };

    // data must stay valid for the decoder's life; nothing is read before readHeader.
    PngDecoder(const uint8_t* data, size_t size);
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    // Reads the signature and the header. Invalid when the data is not a PNG, is cut short, has
    // a size of 0 or above kMaxDimension, or is of a kind the layout does not accept.
    Status readHeader(Layout layout);

    // Valid after readHeader returned Ok.
    int width() const { return width_; }
    int height() const { return height_; }
    // Bytes of one decoded row (width x bytes per pixel of the layout).
    size_t rowBytes() const { return rowBytes_; }

    // The most memory libpng held at once during this decoder's work, in bytes. Ancillary
    // chunks are skipped unread, so this stays small whatever sizes a file claims.
    size_t peakLibraryBytes() const { return memory_.peak; }

    // Decodes the whole image into destination: height() rows of rowBytes() bytes, top down,
    // without padding. Only after readHeader returned Ok. Invalid when libpng finds the data
    // corrupt or cut short (destination may then hold part of the image); OutOfMemory when the
    // row table cannot be allocated.
    Status readImage(uint8_t* destination);

    // Decodes data in one go: allocate(width, height) makes room for the pixels and returns
    // where they go, or null when memory runs out. Returns 0, -1 (not a PNG of the layout, or
    // broken) or -2 (out of memory).
    static int decode(const uint8_t* data, size_t size, Layout layout,
                      const std::function<uint8_t*(int width, int height)>& allocate);

private:
    // Where libpng's read callback takes bytes from.
    struct MemorySource {
        const uint8_t* data = nullptr;
        size_t size = 0;
        size_t offset = 0;
    };

    // What libpng has allocated through this decoder.
    struct MemoryUse {
        size_t current = 0;
        size_t peak = 0;
    };

    // libpng's read callback over a MemorySource; reading past the end is a libpng error.
    static void readFromMemory(png_struct_def* png, unsigned char* out, size_t length);
    // libpng's allocator: plain malloc and free, counted in MemoryUse.
    static void* allocate(png_struct_def* png, size_t size);
    static void release(png_struct_def* png, void* block);

    MemorySource source_;
    MemoryUse memory_;
    png_struct_def* png_ = nullptr;
    png_info_def* info_ = nullptr;
    png_info_def* endInfo_ = nullptr;
    Layout layout_ = Layout::Bgra32;
    bool headerRead_ = false;
    bool hasAlpha_ = false;
    int width_ = 0;
    int height_ = 0;
    size_t rowBytes_ = 0;
};

} // namespace kagami
