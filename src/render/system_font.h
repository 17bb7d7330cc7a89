#pragma once

#include "platform/font_rasterizer.h"
#include "render/sprite_quad.h"
#include "resource/managed_texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace kagami {

class QuadBatch;

// Where a label goes in its rectangle (flags, combined with |).
namespace TextFormat {
constexpr uint32_t kLeft = 0x0;
constexpr uint32_t kCenter = 0x1;
constexpr uint32_t kRight = 0x2;
constexpr uint32_t kTop = 0x0;
constexpr uint32_t kVCenter = 0x4;
constexpr uint32_t kBottom = 0x8;
constexpr uint32_t kSingleLine = 0x20; // line feeds are not line breaks
constexpr uint32_t kNoClip = 0x100;    // glyphs beyond the rectangle are drawn too
} // namespace TextFormat

// A rectangle of the screen, edges in pixels (right and bottom exclusive).
struct TextRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// One face of the system screens' labels at one size and style: draws Shift-JIS strings into a
// rectangle with an alignment and a colour, each character a quad from the font's own glyph
// atlas (rendered on first use and kept). Owned by SystemFonts; main thread only.
class SystemFont {
public:
    SystemFont() = default;
    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;

    // face may be null (no font could be loaded): the font then draws nothing.
    bool create(QuadBatch* batch, std::unique_ptr<FontFace> face, int cellHeight);
    void release();

    // Draws text (Shift-JIS) in rect with the format flags and the colour 0xAARRGGBB.
    // Returns the height of the text drawn, 0 when nothing was drawn.
    int drawText(const std::string& text, const TextRect& rect, uint32_t format, uint32_t argb);
    // The width in pixels of one line of text.
    int measure(const std::string& text);

    int cellHeight() const { return cellHeight_; }
    bool ready() const { return face_ != nullptr && atlas_.created(); }

private:
    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        int width = 0, rows = 0, left = 0, top = 0, advance = 0;
    };
    static constexpr int kAtlasSize = 512;

    const Glyph& glyph(char32_t codePoint);
    void resetAtlas();

    QuadBatch* batch_ = nullptr;
    std::unique_ptr<FontFace> face_;
    int cellHeight_ = 0;
    ManagedTexture atlas_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    SpriteQuad quad_;
};

} // namespace kagami
