#pragma once

#include "render/sprite_quad.h"
#include "resource/managed_texture.h"

#include <cstdint>
#include <string>

namespace kagami {

class GlyphCache;
class QuadBatch;

// A one-line caption drawn from glyph cells (the choice labels and similar): up to 63
// Shift-JIS characters rendered into its own 8 x 8-cell atlas, drawn 28 pixels apart with one
// alpha and one modulation colour. Owned by the screen that shows it; created at start-up,
// rendered when its text changes, drawn every frame on the main thread.
class TextLabel {
public:
    static constexpr int kMaxChars = 63;
    static constexpr int kCell = 32;
    static constexpr int kPitch = 28;

    TextLabel() = default;
    TextLabel(const TextLabel&) = delete;
    TextLabel& operator=(const TextLabel&) = delete;

    // Creates the atlas and the 64 quads. glyphs must outlive the label.
    bool create(QuadBatch* batch, GlyphCache* glyphs);
    void release() { atlas_.Release(); }

    // Stores the text; more than 63 characters are refused (nothing is shown, count -1). A byte
    // below 20 ends the text.
    void setText(const std::string& text);
    void setTextColor(uint16_t color) { textColor_ = color; }
    void setAlpha(int32_t a) { alpha_ = a; }
    void setColor(uint32_t rgb) { color_ = rgb & 0xFFFFFF; }

    // Clears the atlas and renders character i into cell i; one-byte spaces leave their cell
    // empty but keep their place.
    void render();
    // Draws character i at (x + 28 i, y), 32 x 32.
    void draw(float x, float y);

    int32_t charCount() const { return count_; }
    int32_t width() const { return count_ > 0 ? kPitch * count_ : 0; }
    const std::string& text() const { return text_; }

private:
    QuadBatch* batch_ = nullptr;
    GlyphCache* glyphs_ = nullptr;
    ManagedTexture atlas_;
    SpriteQuad quads_[kMaxChars + 1];
    std::string text_;
    int32_t count_ = 0;
    uint16_t textColor_ = 0xFFF;
    int32_t alpha_ = 255;
    uint32_t color_ = 0xFFFFFF;
};

} // namespace kagami
