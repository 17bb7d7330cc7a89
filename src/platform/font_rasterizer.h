#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kagami {

// The coverage image of one rasterised character: 8-bit coverage (0 none, 255 full), `rows`
// rows of `width` bytes, `pitch` bytes apart. left is the distance from the pen position to the
// first column, top the distance from the baseline up to the first row (positive upwards), the
// way an outline's black box is placed.
struct GlyphBitmap {
    int width = 0;
    int rows = 0;
    int pitch = 0;
    int left = 0;
    int top = 0;
    int advance = 0; // pen advance in whole pixels
    std::vector<uint8_t> coverage;
};

// Size and style of a face as the game asks for it. cellHeight is the height of a character
// cell in pixels (ascent + descent), not the em size.
struct FontStyle {
    int cellHeight = 24;
    bool bold = false;
    bool italic = false;
};

// One opened font file at one size. Owned by whoever opened it; main thread only.
class FontFace {
public:
    virtual ~FontFace() = default;

    // Pixels above the baseline at this size (the cell's top lies ascent pixels above it).
    virtual int ascent() const = 0;
    virtual int descent() const = 0;
    // True when the face has a real glyph for the code point (not the missing-glyph box).
    virtual bool hasGlyph(char32_t codePoint) const = 0;
    // Rasterises one character with anti-aliasing. False (out emptied) when the face cannot.
    // A character without ink (a space) succeeds with an empty image and its advance.
    virtual bool rasterize(char32_t codePoint, GlyphBitmap& out) = 0;
    // The file the face was read from.
    virtual const std::string& fileName() const = 0;
};

// The seam to the font library: finds installed fonts and opens font files. One per process,
// made at start-up (createFontRasterizer) and kept for the run.
class FontRasterizer {
public:
    virtual ~FontRasterizer() = default;

    // The file of the installed font that best matches a pattern in the font-configuration
    // syntax (":lang=ja:spacing=mono", "IPAPGothic", "Liberation Sans:bold"), or an empty
    // string when none does or the best match lacks a glyph for some character of mustCover.
    virtual std::string matchFile(const std::string& pattern, std::u32string_view mustCover) = 0;

    // Opens a font file at a style; null (with a reason in error) when it cannot be read.
    virtual std::unique_ptr<FontFace> openFace(const std::string& fileName, const FontStyle& style,
                                               std::string& error) = 0;
};

// The FreeType and fontconfig implementation. Never null; a rasterizer whose library could not
// start finds and opens nothing.
std::unique_ptr<FontRasterizer> createFontRasterizer();

} // namespace kagami
