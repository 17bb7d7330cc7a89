/*
 * Draws system-screen text from a Shift-JIS string: each line becomes code points, each code point
 * is rasterised once by the font face into a shared atlas texture, and each visible glyph is
 * queued as one textured quad. The atlas is packed in shelves left to right, top to bottom; when a
 * glyph no longer fits below the last shelf the whole atlas is cleared and the glyph cache
 * emptied. measure and drawText share that cache, so measuring can also fill the atlas.
 */
#include "render/system_font.h"

#include "platform/text_encoding.h"
#include "render/quad_batch.h"

#include <algorithm>
#include <vector>

namespace kagami {
namespace {

// The characters of one line of a Shift-JIS text, as code points (0 for no Unicode form).
std::vector<std::u32string> splitLines(const std::string& text, bool singleLine) {
    // Starts with one empty line, so an empty text gives one line and a text ending in a newline
    // gives a trailing empty line.
    std::vector<std::u32string> lines(1);
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // A lead byte that is the last byte has no partner and is converted on its own below.
        if (isSjisLeadByte(b) && i + 1 < text.size()) {
            lines.back().push_back(sjisCodeToUnicode(
                static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(text[i + 1]))));
            i += 2;
            continue;
        }
        // With singleLine a newline is converted like any other byte; a lone carriage return byte
        // is dropped.
        if (b == '\n' && !singleLine) {
            lines.emplace_back();
        } else if (b != '\r') {
            lines.back().push_back(sjisCodeToUnicode(b));
        }
        ++i;
    }
    return lines;
}

} // namespace

bool SystemFont::create(QuadBatch* batch, std::unique_ptr<FontFace> face, int cellHeight) {
    // These are kept before the atlas is made, so they are set even when create fails.
    batch_ = batch;
    face_ = std::move(face);
    cellHeight_ = cellHeight;
    quad_.setDevice(batch);
    if (!atlas_.Create(batch ? batch->renderer() : nullptr, kAtlasSize, kAtlasSize,
                       TextureFormat::A8R8G8B8)) {
        return false;
    }
    // Clears the new texture to transparent and empties the shelves.
    resetAtlas();
    return true;
}

void SystemFont::release() {
    atlas_.Release();
    // The cached atlas positions refer to the freed texture, so they are dropped; the shelves
    // restart in the next create.
    glyphs_.clear();
}

void SystemFont::resetAtlas() {
    // Quads already queued still read the old atlas: send them out first.
    if (batch_) {
        batch_->flush();
    }
    // Zeroed A8R8G8B8 pixels are fully transparent, so unused atlas areas draw nothing.
    const std::vector<uint8_t> clear(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
    atlas_.Upload(clear.data());
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
}

const SystemFont::Glyph& SystemFont::glyph(char32_t codePoint) {
    // Every code point is cached after its first lookup, including those that give no pixels, so a
    // failed rasterisation is not retried.
    if (auto it = glyphs_.find(codePoint); it != glyphs_.end()) {
        return it->second;
    }
    Glyph g;
    GlyphBitmap bitmap;
    // Code point 0 (a byte with no Unicode form) or a failed rasterisation leaves a glyph with no
    // advance and no quad.
    if (face_ && codePoint != 0 && face_->rasterize(codePoint, bitmap)) {
        g.advance = bitmap.advance;
        g.left = bitmap.left;
        g.top = bitmap.top;
        // A bitmap larger than the atlas is cut to the atlas size.
        const int w = std::min(bitmap.width, kAtlasSize);
        const int h = std::min(bitmap.rows, kAtlasSize);
        if (w > 0 && h > 0) {
            // Each glyph keeps one free pixel to its right and below its shelf, so sampling at its
            // edge does not pick up a neighbour; a glyph 12 wide at shelfX_ = kAtlasSize - 12
            // needs 13 columns and moves to the next shelf.
            if (shelfX_ + w + 1 > kAtlasSize) {
                shelfX_ = 0;
                shelfY_ += shelfHeight_ + 1;
                shelfHeight_ = 0;
            }
            // A glyph that does not fit below the last shelf starts a fresh atlas: queued quads go
            // out first, then the texture is cleared and every cached glyph forgotten.
            if (shelfY_ + h > kAtlasSize) {
                resetAtlas();
            }
            // White pixels with the coverage as alpha; the quad's colour tints them.
            std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
                    p[0] = p[1] = p[2] = 0xFF;
                    // Source rows are pitch bytes apart, while the uploaded rows are w pixels
                    // wide.
                    p[3] = bitmap.coverage[static_cast<size_t>(y) * bitmap.pitch + x];
                }
            }
            atlas_.UploadRect(pixels.data(), shelfX_, shelfY_, w, h);
            g.width = w;
            g.rows = h;
            const float size = kAtlasSize;
            // The coordinates span exactly the glyph's pixels: a glyph 10 wide at shelfX_ 20 in an
            // atlas of size S gets u from 20/S to 30/S.
            g.u0 = shelfX_ / size;
            g.v0 = shelfY_ / size;
            g.u1 = (shelfX_ + w) / size;
            g.v1 = (shelfY_ + h) / size;
            // The next glyph starts one pixel further on, and the shelf grows to its tallest
            // glyph.
            shelfX_ += w + 1;
            shelfHeight_ = std::max(shelfHeight_, h);
        }
    }
    // Stored after any resetAtlas above, so the new glyph survives the clear it caused.
    return glyphs_.emplace(codePoint, g).first->second;
}

int SystemFont::measure(const std::string& text) {
    int widest = 0;
    // The widest line's sum of advances; newlines always split here, whatever format drawText is
    // given.
    for (const std::u32string& line : splitLines(text, false)) {
        int width = 0;
        for (char32_t c : line) {
            width += glyph(c).advance;
        }
        widest = std::max(widest, width);
    }
    return widest;
}

int SystemFont::drawText(const std::string& text, const TextRect& rect, uint32_t format,
                         uint32_t argb) {
    // An empty text draws nothing and reports height 0.
    if (!ready() || text.empty()) {
        return 0;
    }
    const auto lines = splitLines(text, (format & TextFormat::kSingleLine) != 0);
    // Every line, empty ones too, takes cellHeight_: three lines of 20 make a block 60 tall.
    const int height = cellHeight_ * static_cast<int>(lines.size());
    int y = rect.top;
    if (format & TextFormat::kBottom) {
        // kBottom wins over kVCenter; a 60-tall block centred in 100..200 starts at 120.
        y = rect.bottom - height;
    } else if (format & TextFormat::kVCenter) {
        y = rect.top + (rect.bottom - rect.top - height) / 2;
    }
    const bool clip = (format & TextFormat::kNoClip) == 0;
    quad_.setColor(argb & 0xFFFFFF);
    quad_.setAlpha(static_cast<int32_t>(argb >> 24));
    for (const std::u32string& line : lines) {
        int width = 0;
        for (char32_t c : line) {
            width += glyph(c).advance;
        }
        int x = rect.left;
        if (format & TextFormat::kRight) {
            // kRight wins over kCenter; the width is the sum of advances, as in measure.
            x = rect.right - width;
        } else if (format & TextFormat::kCenter) {
            x = rect.left + (rect.right - rect.left - width) / 2;
        }
        // Bitmaps hang from a baseline one ascent below the line's top; g.top is the height of the
        // bitmap's first row above it.
        const int baseline = y + face_->ascent();
        for (char32_t c : line) {
            const Glyph& g = glyph(c);
            if (g.width > 0) {
                // Clipping cuts the glyph's quad (and its texture rectangle) at the edges.
                float x0 = static_cast<float>(x + g.left);
                float y0 = static_cast<float>(baseline - g.top);
                float x1 = x0 + static_cast<float>(g.width);
                float y1 = y0 + static_cast<float>(g.rows);
                float u0 = g.u0, v0 = g.v0, u1 = g.u1, v1 = g.v1;
                if (clip) {
                    // Texture units per screen pixel, so cutting k pixels moves the texture edge
                    // by k * du.
                    const float du = (g.u1 - g.u0) / static_cast<float>(g.width);
                    const float dv = (g.v1 - g.v0) / static_cast<float>(g.rows);
                    const auto cut = [](float& lo, float& hi, float& tlo, float& thi, float d,
                                        float min, float max) {
                        // A glyph from x 95 to 105 in a rect starting at 100 loses its left 5
                        // pixels: x0 becomes 100 and u0 moves right by 5 * du.
                        if (lo < min) {
                            tlo += (min - lo) * d;
                            lo = min;
                        }
                        if (hi > max) {
                            thi -= (hi - max) * d;
                            hi = max;
                        }
                    };
                    cut(x0, x1, u0, u1, du, static_cast<float>(rect.left),
                        static_cast<float>(rect.right));
                    cut(y0, y1, v0, v1, dv, static_cast<float>(rect.top),
                        static_cast<float>(rect.bottom));
                }
                // A glyph wholly outside the rect ends with no width or height and is not queued.
                if (x1 > x0 && y1 > y0) {
                    // The quad's own rectangle is unused; drawAt gives the bounds.
                    quad_.initTextured(0, 0, 0, 0, u0, v0, u1, v1, &atlas_);
                    // initTextured reset colour to white and alpha to 255, so the text's are set
                    // again.
                    quad_.setColor(argb & 0xFFFFFF);
                    quad_.setAlpha(static_cast<int32_t>(argb >> 24));
                    quad_.drawAt(x0, y0, x1 - x0, y1 - y0);
                }
            }
            // Glyphs without pixels, such as spaces, and clipped glyphs still move the pen.
            x += g.advance;
        }
        y += cellHeight_;
    }
    // The whole block's height, even where clipping hid part of it.
    return height;
}

} // namespace kagami
