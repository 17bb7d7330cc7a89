#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kagami {

class FontFace;
class PkdArchive;

// Renders the game's characters into 32 x 32 cells of 16-bit A4R4G4B4 pixels, the form the
// message window, the name plate and the choice labels draw from: the message font's grey
// levels (0..16, 16 kept as 15) in the top four bits and the 12-bit text colour below, or a
// character of the special-glyph sheet a script loaded. A character is rasterised once per
// (character, colour) and kept while the game shows it; the callers upload only the cell.
// Owned by the game object (one for the message window, shared by the labels); main thread.
class GlyphCache {
public:
    static constexpr int kCellSize = 32;
    using Cell = std::array<uint16_t, kCellSize * kCellSize>;

    // The full-width space and the range of the special glyphs.
    static constexpr uint16_t kFullWidthSpace = 0x8140;
    static constexpr uint16_t kSpecialFirst = 0x8740;
    static constexpr uint16_t kSpecialLast = 0x874F;
    // The special-glyph sheet: a 128 x 128, 4-bit BMP; 16 cells of 32 x 32 in rows of four.
    static constexpr size_t kSpecialHeaderBytes = 118;
    static constexpr size_t kSpecialPixelBytes = 8192;
    static constexpr size_t kSpecialRowBytes = 64;

    // face may be null (no font could be loaded): characters then render empty.
    explicit GlyphCache(FontFace* face = nullptr) : face_(face) {}
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // Changes the face; forgets what was rendered with the old one.
    void setFace(FontFace* face);
    FontFace* face() const { return face_; }

    // The code of the character at the start of text and its length in bytes (1 or 2). A byte
    // below 32 or above 125 starts a two-byte character; when its second byte is missing the
    // code is the lone byte. An empty text gives code 0, length 0.
    static uint16_t characterCode(std::string_view text, size_t& length);

    // The 12-bit colour as it is stored in a cell: colour & 0xFFF, with 0 kept as 1.
    static uint16_t storedColour(uint16_t colour) {
        const uint16_t c = colour & 0x0FFF;
        return c == 0 ? 1 : c;
    }

    // Renders the character at the start of `character` into target (targetWidth x
    // targetHeight pixels, rows `stride` pixels apart) with its cell's top-left corner at
    // (x, row); pixels beyond the target are dropped, uncovered pixels left as they are.
    // special is set when the character came from the special-glyph sheet (the callers raise
    // those by 8 pixels). The full-width space renders nothing. False for an empty text.
    bool renderGlyph(uint16_t* target, int targetWidth, int targetHeight, int stride,
                     std::string_view character, uint16_t colour, int x, int row, bool& special);

    // The cell of one character code in one colour, rendered on first use.
    const Cell& cell(uint16_t code, uint16_t colour, bool& special);

    // Loads the special-glyph sheet "textbox\" + name from the archive. False, keeping no
    // sheet, when the entry cannot be read or is not a 128 x 128 BMP of 4 bits a pixel.
    bool loadSpecialGlyphs(const std::string& name, const PkdArchive& archive);
    // The same for a BMP file already in memory.
    bool loadSpecialGlyphData(const uint8_t* data, size_t size);
    bool specialLoaded() const { return !special_.empty(); }

    // How many characters were rasterised from the font (for tests and benchmarks).
    uint64_t rasterCount() const { return rasterCount_; }

private:
    struct Entry {
        Cell pixels;
        bool special = false;
    };
    // Cells kept at once; the game shows at most a page, a name and four labels.
    static constexpr size_t kMaxEntries = 1024;

    void renderCell(uint16_t code, uint16_t colour, Entry& entry);

    FontFace* face_ = nullptr;
    std::vector<uint8_t> special_; // 8192 bytes, rows top down, or empty
    std::unordered_map<uint32_t, Entry> entries_;
    uint64_t rasterCount_ = 0;
};

} // namespace kagami
