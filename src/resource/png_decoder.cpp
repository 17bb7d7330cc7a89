#include "resource/png_decoder.h"

#include <png.h>

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace kagami {
namespace {

// libpng reports a fatal error by calling this and expects it never to return. It jumps back to
// the setjmp in readInfo or readRows. The message is dropped: a bad image is the caller's to
// log, under the file's name.
[[noreturn]] void onPngError(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}

// Warnings (bad ancillary chunks, odd colour profiles) do not stop a decode.
void onPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

struct HeaderFields {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
};

// The two functions below are the only places libpng may longjmp to. They keep no locals
// besides their arguments, none of which change after setjmp, and nothing in them has a
// destructor, so jumping back into them skips no C++ clean-up.

bool readInfo(png_structp png, png_infop info, HeaderFields* out) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    png_get_IHDR(png, info, &out->width, &out->height, &out->bitDepth, &out->colourType, nullptr,
                 nullptr, nullptr);
    return true;
}

bool readRows(png_structp png, png_infop info, png_infop endInfo, PngDecoder::Layout layout,
              bool hasAlpha, png_bytepp rows, size_t expectedRowBytes) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    if (layout == PngDecoder::Layout::Bgra32) {
        // libpng turns R, G, B(, A) into the engine's B, G, R, A as it reads, so the rows land
        // in their final form and no second pass over the pixels is needed.
        png_set_strip_16(png);
        png_set_bgr(png);
        if (!hasAlpha) {
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        }
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != expectedRowBytes) {
        return false;
    }
    png_read_image(png, rows);
    png_read_end(png, endInfo);
    return true;
}

// No single chunk the decoder keeps needs more than this; a larger claim is refused by libpng.
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;

// Each block libpng gets carries its size in front, so that freeing it can be counted.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

bool accepts(PngDecoder::Layout layout, int colourType, int bitDepth) {
    switch (layout) {
    case PngDecoder::Layout::Bgra32:
        return (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_RGB_ALPHA) &&
               (bitDepth == 8 || bitDepth == 16);
    case PngDecoder::Layout::Grey16:
        return colourType == PNG_COLOR_TYPE_GRAY && bitDepth == 16;
    }
    return false;
}

} // namespace

PngDecoder::PngDecoder(const uint8_t* data, size_t size) {
    source_.data = data;
    source_.size = size;
}

PngDecoder::~PngDecoder() {
    if (png_) {
        png_destroy_read_struct(&png_, &info_, &endInfo_);
    }
}

void PngDecoder::readFromMemory(png_structp png, png_bytep out, size_t length) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset) {
        png_error(png, "unexpected end of data");
    }
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

void* PngDecoder::allocate(png_structp png, size_t size) {
    auto* memory = static_cast<MemoryUse*>(png_get_mem_ptr(png));
    if (size > SIZE_MAX - kBlockHeader) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
    if (!block) {
        return nullptr;
    }
    std::memcpy(block, &size, sizeof(size));
    memory->current += size;
    if (memory->current > memory->peak) {
        memory->peak = memory->current;
    }
    return block + kBlockHeader;
}

void PngDecoder::release(png_structp png, void* pointer) {
    if (!pointer) {
        return;
    }
    auto* memory = static_cast<MemoryUse*>(png_get_mem_ptr(png));
    unsigned char* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
    size_t size = 0;
    std::memcpy(&size, block, sizeof(size));
    memory->current -= size;
    std::free(block);
}

PngDecoder::Status PngDecoder::readHeader(Layout layout) {
    assert(!png_ && "readHeader runs once per decoder");
    constexpr size_t kSignatureSize = 8;
    if (png_ || !source_.data || source_.size < kSignatureSize ||
        png_sig_cmp(source_.data, 0, kSignatureSize) != 0) {
        return Status::Invalid;
    }
    png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning,
                                    &memory_, allocate, release);
    if (!png_) {
        return Status::Invalid;
    }
    info_ = png_create_info_struct(png_);
    endInfo_ = png_create_info_struct(png_);
    if (!info_ || !endInfo_) {
        return Status::Invalid;
    }
    png_set_read_fn(png_, &source_, readFromMemory);
    // libpng refuses the header itself when it is larger than this, before anything is
    // allocated for the rows.
    png_set_user_limits(png_, kMaxDimension, kMaxDimension);
    // The engine reads no ancillary chunk (text, profiles, palettes of suggestions, Exif ...).
    // Kept, each would be read whole into memory of the size its header claims, so a file of
    // a hundred bytes could ask for gigabytes; told to keep none, libpng skips them unread.
    // A negative count means every chunk libpng knows except the critical ones and tRNS.
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png_, kMaxChunkBytes);

    HeaderFields header;
    if (!readInfo(png_, info_, &header)) {
        return Status::Invalid;
    }
    if (header.width == 0 || header.height == 0 || header.width > kMaxDimension ||
        header.height > kMaxDimension || !accepts(layout, header.colourType, header.bitDepth)) {
        return Status::Invalid;
    }
    layout_ = layout;
    hasAlpha_ = header.colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    width_ = static_cast<int>(header.width);
    height_ = static_cast<int>(header.height);
    // At most 4096 x 4 bytes a row and 4096 rows: no overflow in size_t.
    rowBytes_ = static_cast<size_t>(width_) * (layout == Layout::Bgra32 ? 4 : 2);
    headerRead_ = true;
    return Status::Ok;
}

PngDecoder::Status PngDecoder::readImage(uint8_t* destination) {
    assert(headerRead_ && destination && "readImage needs a header and a destination");
    if (!headerRead_ || !destination) {
        return Status::Invalid;
    }
    std::unique_ptr<png_bytep[]> rows(new (std::nothrow) png_bytep[height_]);
    if (!rows) {
        return Status::OutOfMemory;
    }
    for (int y = 0; y < height_; ++y) {
        rows[y] = destination + static_cast<size_t>(y) * rowBytes_;
    }
    headerRead_ = false; // libpng cannot be rewound: one image per decoder
    return readRows(png_, info_, endInfo_, layout_, hasAlpha_, rows.get(), rowBytes_)
               ? Status::Ok
               : Status::Invalid;
}

int PngDecoder::decode(const uint8_t* data, size_t size, Layout layout,
                       const std::function<uint8_t*(int width, int height)>& allocate) {
    PngDecoder decoder(data, size);
    if (decoder.readHeader(layout) != Status::Ok) {
        return -1;
    }
    uint8_t* destination = allocate(decoder.width(), decoder.height());
    if (!destination) {
        return -2;
    }
    switch (decoder.readImage(destination)) {
    case Status::Ok:
        return 0;
    case Status::OutOfMemory:
        return -2;
    case Status::Invalid:
        break;
    }
    return -1;
}

} // namespace kagami
