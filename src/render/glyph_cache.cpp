/*
 * Makes 16-bit glyph cells for one- and two-byte Shift-JIS characters and caches them by character
 * code and stored colour. A cell comes either from a 4-bit special-glyph sheet read from a BMP or
 * from the font face. Each pixel is the stored colour plus an alpha level in the top four bits,
 * and 0 means transparent. Changing the face clears the whole cache, and so does reaching
 * kMaxEntries. Loading a sheet drops only the cells in the special range. renderGlyph copies a
 * cell's non-zero pixels into a caller's buffer.
 */
#include "render/glyph_cache.h"

#include "platform/font_rasterizer.h"
#include "platform/text_encoding.h"
#include "resource/pkd_archive.h"

#include <algorithm>
#include <cstring>

namespace kagami {
namespace {

uint32_t readLe32(const uint8_t* p) {
    // The top byte is cast to unsigned first, so shifting it into bit 31 does not overflow int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

void GlyphCache::setFace(FontFace* face) {
    face_ = face;
    entries_.clear();
}

// A first byte below 32 or above 125, with a second byte present, gives the two-byte code
// first<<8|second: bytes 0x82 0xA0 give 0x82A0 with length 2. Such a byte at the very end of the
// text stays a one-byte code. Empty text gives length 0, which renderGlyph treats as nothing to
// draw.
uint16_t GlyphCache::characterCode(std::string_view text, size_t& length) {
    if (text.empty()) {
        length = 0;
        return 0;
    }
    const auto first = static_cast<unsigned char>(text[0]);
    if ((first < 32 || first > 125) && text.size() >= 2) {
        length = 2;
        return static_cast<uint16_t>(first << 8 | static_cast<unsigned char>(text[1]));
    }
    length = 1;
    return first;
}

void GlyphCache::renderCell(uint16_t code, uint16_t colour, Entry& entry) {
    // The cell starts transparent. A full-width space, a missing face, an unmapped code or a
    // failed rasterization all leave an empty cell, and that cell is still cached.
    entry.pixels.fill(0);
    entry.special = false;
    const uint16_t stored = storedColour(colour);
    if (code == kFullWidthSpace) {
        return;
    }
    // Special codes use the sheet only when it has been loaded; otherwise they fall through to the
    // font.
    if (code >= kSpecialFirst && code <= kSpecialLast && specialLoaded()) {
        const int i = code - kSpecialFirst;
        // The sheet holds four cells across each band of 2048 bytes. i/4 picks the band and i%4 a
        // 16-byte column; for i = 5 the base is 2048 + 16 = 2064.
        const size_t base = static_cast<size_t>(i / 4) * 2048 + static_cast<size_t>(i % 4) * 16;
        for (int py = 0; py < kCellSize; ++py) {
            for (int px = 0; px < kCellSize; ++px) {
                const uint8_t byte = special_[base + py * kSpecialRowBytes + px / 2];
                // An even pixel takes the high nibble and an odd one the low. A nibble value of 0
                // stays transparent; any other value becomes the pixel's alpha level.
                const int v = (px % 2 == 0) ? byte >> 4 : byte & 0x0F;
                if (v != 0) {
                    entry.pixels[py * kCellSize + px] = static_cast<uint16_t>(stored + v * 0x1000);
                }
            }
        }
        entry.special = true;
        return;
    }
    if (!face_) {
        return;
    }
    const char32_t codePoint = sjisCodeToUnicode(code);
    if (codePoint == 0) {
        return;
    }
    GlyphBitmap bitmap;
    ++rasterCount_;
    if (!face_->rasterize(codePoint, bitmap)) {
        return;
    }
    // The bitmap's black box starts at its origin's x and hangs from the ascent line.
    const int ascent = face_->ascent();
    for (int j = 0; j < bitmap.rows; ++j) {
        // A bitmap whose top lies at the ascent starts at cell row 0. Rows and columns that fall
        // outside the cell are clipped.
        const int ty = ascent - bitmap.top + j;
        if (ty < 0 || ty >= kCellSize) {
            continue;
        }
        for (int k = 0; k < bitmap.width; ++k) {
            const int tx = bitmap.left + k;
            if (tx < 0 || tx >= kCellSize) {
                continue;
            }
            // 8-bit coverage to the 17 grey levels 0..16, rounded.
            const int coverage = bitmap.coverage[static_cast<size_t>(j) * bitmap.pitch + k];
            // Coverage 255 gives (4080+127)/255 = 16, which is then capped at 15, the most four
            // bits hold. Coverage 8 gives 1, and coverage 7 gives 0, which stays transparent.
            const int level = (coverage * 16 + 127) / 255;
            if (level != 0) {
                entry.pixels[ty * kCellSize + tx] =
                    static_cast<uint16_t>(stored + std::min(level, 15) * 0x1000);
            }
        }
    }
}

const GlyphCache::Cell& GlyphCache::cell(uint16_t code, uint16_t colour, bool& special) {
    // The code takes the high 16 bits and the stored colour the low 16, so one character in two
    // colours makes two entries.
    const uint32_t key = static_cast<uint32_t>(code) << 16 | storedColour(colour);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        // At capacity the whole map is cleared rather than one entry being evicted. A returned
        // reference therefore lasts only until a later call clears the map.
        if (entries_.size() >= kMaxEntries) {
            entries_.clear();
        }
        it = entries_.emplace(key, Entry{}).first;
        renderCell(code, colour, it->second);
    }
    special = it->second.special;
    return it->second.pixels;
}

bool GlyphCache::renderGlyph(uint16_t* target, int targetWidth, int targetHeight, int stride,
                             std::string_view character, uint16_t colour, int x, int row,
                             bool& special) {
    // Returns false only for empty text or a null target. special reports whether the cell came
    // from the sheet.
    special = false;
    size_t length = 0;
    const uint16_t code = characterCode(character, length);
    if (length == 0 || !target) {
        return false;
    }
    const Cell& pixels = cell(code, colour, special);
    for (int py = 0; py < kCellSize; ++py) {
        const int ty = row + py;
        if (ty < 0 || ty >= targetHeight) {
            continue;
        }
        for (int px = 0; px < kCellSize; ++px) {
            const int tx = x + px;
            const uint16_t p = pixels[py * kCellSize + px];
            if (p != 0 && tx >= 0 && tx < targetWidth) {
                target[static_cast<size_t>(ty) * stride + tx] = p;
            }
        }
    }
    return true;
}

bool GlyphCache::loadSpecialGlyphs(const std::string& name, const PkdArchive& archive) {
    std::vector<uint8_t> data;
    // A missing file clears the sheet but, unlike loadSpecialGlyphData, keeps the special cells
    // already cached.
    if (!archive.readAll("textbox\\" + name, data)) {
        special_.clear();
        return false;
    }
    return loadSpecialGlyphData(data.data(), data.size());
}

bool GlyphCache::loadSpecialGlyphData(const uint8_t* data, size_t size) {
    // The sheet is cleared before the data is checked, so a rejected file leaves special codes
    // rendered from the font.
    special_.clear();
    // Forget the special cells rendered so far, from the sheet or from the font.
    std::erase_if(entries_, [](const auto& item) {
        const uint16_t code = static_cast<uint16_t>(item.first >> 16);
        return code >= kSpecialFirst && code <= kSpecialLast;
    });
    // File header (14 bytes), info header (40), 16-entry palette (64), then the pixels.
    if (!data || size < kSpecialHeaderBytes + kSpecialPixelBytes || data[0] != 'B' ||
        data[1] != 'M') {
        return false;
    }
    // The bit count, width and height are read from the BMP info header. Only a 4-bit,
    // 128-pixel-square sheet is accepted, and the palette is skipped: nibbles are used directly as
    // alpha levels.
    const uint16_t bitCount = static_cast<uint16_t>(data[28] | data[29] << 8);
    const auto width = static_cast<int32_t>(readLe32(data + 18));
    const auto height = static_cast<int32_t>(readLe32(data + 22));
    if (bitCount != 4 || width != 128 || (height != 128 && height != -128)) {
        return false;
    }
    const uint8_t* pixels = data + kSpecialHeaderBytes;
    special_.resize(kSpecialPixelBytes);
    constexpr size_t kRows = kSpecialPixelBytes / kSpecialRowBytes;
    for (size_t r = 0; r < kRows; ++r) {
        // A positive height means rows bottom up.
        const size_t from = height > 0 ? kRows - 1 - r : r;
        std::memcpy(&special_[r * kSpecialRowBytes], pixels + from * kSpecialRowBytes,
                    kSpecialRowBytes);
    }
    return true;
}

} // namespace kagami
