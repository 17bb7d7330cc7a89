/*
 * Keeps one caption's text and draws it from its own 16-bit glyph atlas. setText stores and counts
 * the characters, render paints them into the atlas through the GlyphCache, and draw places one
 * quad per character, so render must follow setText before drawing.
 */
#include "render/text_label.h"

#include "render/glyph_cache.h"
#include "render/quad_batch.h"

#include <string_view>
#include <vector>

namespace kagami {

bool TextLabel::create(QuadBatch* batch, GlyphCache* glyphs) {
    batch_ = batch;
    glyphs_ = glyphs;
    const bool ok =
        atlas_.Create(batch ? batch->renderer() : nullptr, 256, 256, TextureFormat::A4R4G4B4);
    // Quad i samples cell (i mod 8, i div 8), one eighth of the atlas each way; i = 10 gives u
    // 0.25 to 0.375 and v 0.125 to 0.25.
    for (int i = 0; i <= kMaxChars; ++i) {
        quads_[i].setDevice(batch);
        quads_[i].initTextured(0, 0, kCell, kCell, (i % 8) / 8.0f, (i / 8) / 8.0f,
                               (i % 8 + 1) / 8.0f, (i / 8 + 1) / 8.0f, &atlas_);
    }
    return ok;
}

void TextLabel::setText(const std::string& text) {
    text_.clear();
    int count = 0;
    std::string_view rest = text;
    while (!rest.empty() && static_cast<unsigned char>(rest[0]) >= 20) {
        size_t length = 0;
        GlyphCache::characterCode(rest, length);
        text_.append(rest.substr(0, length));
        rest.remove_prefix(length);
        ++count;
    }
    // A refused text is still stored, but a count of -1 makes render and draw skip it and width()
    // return 0.
    count_ = count > kMaxChars ? -1 : count;
}

void TextLabel::render() {
    // The buffer starts zeroed on every call, so old glyphs vanish and an empty text uploads a
    // blank atlas.
    std::vector<uint16_t> pixels(256 * 256, 0);
    if (count_ > 0 && glyphs_) {
        std::string_view rest = text_;
        for (int i = 0; i < count_ && !rest.empty(); ++i) {
            size_t length = 0;
            GlyphCache::characterCode(rest, length);
            if (rest[0] != ' ') {
                bool special = false;
                glyphs_->renderGlyph(pixels.data(), 256, 256, 256, rest.substr(0, length),
                                     textColor_, (i % 8) * kCell, (i / 8) * kCell, special);
            }
            rest.remove_prefix(length);
        }
    }
    atlas_.Upload(pixels.data());
}

void TextLabel::draw(float x, float y) {
    for (int i = 0; i < count_; ++i) {
        quads_[i].setAlpha(alpha_);
        quads_[i].setColor(color_);
        // Cells are 32 pixels wide but placed 28 apart, so neighbours overlap by 4 pixels;
        // character 3 starts at x + 84.
        quads_[i].drawAt(x + static_cast<float>(kPitch * i), y, kCell, kCell);
    }
}

} // namespace kagami
