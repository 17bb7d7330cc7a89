/*
 * Turns raw samples into PNG bytes held in memory through libpng. encode points a row table into
 * the caller's samples, spaced rowBytes(format) apart, and turns flat R, G, B triples into a
 * palette. writeImage then sets the header, the compression level and the palette, and writes
 * everything; appendToVector collects the output in the caller's vector. libpng errors longjmp
 * back to writeImage's setjmp and come out as false. encodeBgra first reorders the engine's B, G,
 * R, A pixels into R, G, B[, A] samples and then calls encode.
 */
#include "resource/png_encoder.h"

#include <png.h>

namespace kagami {
namespace {

// Grey and palette types, and any unknown value, fall to the default of one sample per pixel.
int channelsOf(int colourType) {
    switch (colourType) {
    case PngEncoder::kRgb:
        return 3;
    case PngEncoder::kGreyAlpha:
        return 2;
    case PngEncoder::kRgba:
        return 4;
    default:
        return 1;
    }
}

void appendToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

// libpng reports errors by longjmp, so nothing here has a destructor.
bool writeImage(png_structp png, png_infop info, const PngEncoder::Format* format, png_bytepp rows,
                const png_color* palette, int paletteSize) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    // Any bad width, depth or colour type is reported by libpng here as an error, which makes
    // writeImage return false.
    png_set_IHDR(png, info, static_cast<png_uint_32>(format->width),
                 static_cast<png_uint_32>(format->height), format->bitDepth, format->colourType,
                 format->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A negative level leaves zlib's default in place.
    if (format->compressionLevel >= 0) {
        png_set_compression_level(png, format->compressionLevel);
    }
    if (paletteSize > 0) {
        png_set_PLTE(png, info, palette, paletteSize);
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

size_t PngEncoder::rowBytes(const Format& format) {
    const size_t bits =
        static_cast<size_t>(format.width) * channelsOf(format.colourType) * format.bitDepth;
    // Rounds up to whole bytes. For example, RGB 8-bit at width 10 gives 10 x 3 x 8 = 240 bits,
    // which is 30 bytes. A 4-bit palette image at width 5 gives 20 bits, and (20 + 7) / 8 = 3
    // bytes.
    return (bits + 7) / 8;
}

bool PngEncoder::encode(const Format& format, const uint8_t* samples, std::vector<uint8_t>& out,
                        const std::vector<uint8_t>& paletteRgb) {
    if (format.width <= 0 || format.height <= 0 || !samples || paletteRgb.size() > 256 * 3) {
        return false;
    }
    std::vector<png_color> palette;
    // One or two trailing bytes that do not make a full triple are dropped. With 5 bytes, only i =
    // 0 passes, because 3 + 2 < 5 is false.
    for (size_t i = 0; i + 2 < paletteRgb.size(); i += 3) {
        palette.push_back({paletteRgb[i], paletteRgb[i + 1], paletteRgb[i + 2]});
    }
    const size_t stride = rowBytes(format);
    std::vector<png_bytep> rows(static_cast<size_t>(format.height));
    for (size_t y = 0; y < rows.size(); ++y) {
        // The table points into samples without copying them; the cast is only there because
        // libpng's row type is not const.
        rows[y] = const_cast<png_bytep>(samples + y * stride);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Clearing out first means the result holds only this file. On failure, out may still hold the
    // bytes written before the error.
    out.clear();
    png_set_write_fn(png, &out, appendToVector, noFlush);
    // A null info skips writing, but the write struct is still destroyed below.
    const bool ok = info && writeImage(png, info, &format, rows.data(), palette.data(),
                                       static_cast<int>(palette.size()));
    png_destroy_write_struct(&png, &info);
    return ok;
}

bool PngEncoder::encodeBgra(int width, int height, const uint8_t* bgra, bool keepAlpha,
                            std::vector<uint8_t>& out) {
    if (width <= 0 || height <= 0 || !bgra) {
        return false;
    }
    const size_t channels = keepAlpha ? 4 : 3;
    const size_t pixels = static_cast<size_t>(width) * height;
    std::vector<uint8_t> samples(pixels * channels);
    // For example, B, G, R, A = 10, 20, 30, 40 becomes 30, 20, 10, plus 40 when keepAlpha is set.
    for (size_t i = 0; i < pixels; ++i) {
        samples[i * channels] = bgra[i * 4 + 2];
        samples[i * channels + 1] = bgra[i * 4 + 1];
        samples[i * channels + 2] = bgra[i * 4];
        if (keepAlpha) {
            samples[i * channels + 3] = bgra[i * 4 + 3];
        }
    }
    Format format;
    format.width = width;
    format.height = height;
    format.colourType = keepAlpha ? kRgba : kRgb;
    return encode(format, samples.data(), out);
}

} // namespace kagami
