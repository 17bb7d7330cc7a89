// The glyph cells: grey levels and colour in A4R4G4B4, placement inside the cell, the cache,
// the special-glyph sheet and the text label's limits, on the real font path.
#include "platform/font_rasterizer.h"
#include "platform/text_encoding.h"
#include "render/font_choice.h"
#include "render/glyph_cache.h"
#include "render/quad_batch.h"
#include "render/text_label.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kagami {
namespace {

// The installed monospaced Japanese face, at the message window's cell height.
class GlyphCacheTest : public ::testing::Test {
protected:
    // With KAGAMI_FONT unset and no game folder, openMessageFace falls through to the installed
    // Japanese face at cell height 24. The cache borrows the raw face pointer. Because cache is
    // declared after face, it is destroyed first.
    void SetUp() override {
        unsetenv("KAGAMI_FONT");
        fonts = createFontRasterizer();
        face = openMessageFace(*fonts, "/nonexistent", 24);
        ASSERT_NE(face, nullptr) << "no Japanese font installed";
        cache.setFace(face.get());
    }

    // The bounding box of the ink of a cell (-1 when empty).
    struct Box {
        // The box starts inverted, so the first inked pixel sets all four edges. A cell with no
        // ink keeps right at -1.
        int left = 32, top = 32, right = -1, bottom = -1;
    };
    // A cell is 32 x 32 pixels, stored row by row. Any nonzero pixel counts as ink.
    static Box inkBox(const GlyphCache::Cell& cell) {
        Box box;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                if (cell[y * 32 + x] != 0) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
            }
        }
        return box;
    }
    // Converts the UTF-8 literal to Shift JIS, then reads the code of its first character. The
    // byte length that characterCode returns is not used.
    static uint16_t code(const char* utf8) {
        const std::string s = sjis(utf8);
        size_t length = 0;
        return GlyphCache::characterCode(s, length);
    }

    std::unique_ptr<FontRasterizer> fonts;
    std::unique_ptr<FontFace> face;
    GlyphCache cache;
};

TEST_F(GlyphCacheTest, CellHeightIsAscentPlusDescent) {
    EXPECT_EQ(face->ascent() + face->descent(), 24);
    EXPECT_GT(face->ascent(), face->descent());
}

// Every inked pixel keeps the colour's low 12 bits and puts the grey level, from 1 to 15, in the
// top 4 bits. 0xF123 is stored as 0x123, and colour 0 is stored as 0x001.
TEST_F(GlyphCacheTest, PixelsCarryLevelAndColour) {
    struct Case {
        uint16_t colour;
        uint16_t stored;
    };
    for (const Case& c :
         {Case{0xFFF, 0xFFF}, Case{0x0F80, 0xF80}, Case{0, 1}, Case{0xF123, 0x123}}) {
        SCOPED_TRACE(c.colour);
        bool special = true;
        // special starts true so the test shows that cell() writes false for an ordinary
        // character.
        const GlyphCache::Cell& cell = cache.cell(code("漢"), c.colour, special);
        EXPECT_FALSE(special);
        int inked = 0;
        int full = 0;
        for (uint16_t p : cell) {
            if (p == 0) {
                continue;
            }
            ++inked;
            EXPECT_EQ(p & 0x0FFF, c.stored);
            EXPECT_GE(p >> 12, 1);
            full += (p >> 12) == 15;
        }
        EXPECT_GT(inked, 40);
        EXPECT_GT(full, 10); // solid strokes reach the top level
    }
}

TEST_F(GlyphCacheTest, GlyphSitsInTheCellBelowItsAscent) {
    bool special = false;
    // A full-width box fills most of the em: it starts near the left and hangs from the ascent.
    const Box box = inkBox(cache.cell(code("■"), 0xFFF, special));
    EXPECT_GE(box.left, 0);
    EXPECT_LE(box.left, 4);
    EXPECT_LE(box.right, 24);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.bottom, 24);
    EXPECT_GT(box.right - box.left, 14);
    // A low mark (the ideographic full stop) lies in the lower half of the cell.
    const Box stop = inkBox(cache.cell(code("。"), 0xFFF, special));
    EXPECT_GT(stop.top, 12);
    EXPECT_LT(stop.right, 14);
}

TEST_F(GlyphCacheTest, SpacesAreEmpty) {
    bool special = false;
    for (const char* text : {"　", " "}) {
        SCOPED_TRACE(text);
        // A right edge of -1 means no ink, both for the full-width space and for the ASCII space.
        EXPECT_EQ(inkBox(cache.cell(code(text), 0xFFF, special)).right, -1);
    }
}

// Cells are cached by both character and colour. Repeating a pair costs no raster, while a new
// colour or a new character adds one.
TEST_F(GlyphCacheTest, RasterisesOncePerCharacterAndColour) {
    bool special = false;
    cache.cell(code("鏡"), 0xFFF, special);
    cache.cell(code("鏡"), 0xFFF, special);
    EXPECT_EQ(cache.rasterCount(), 1u);
    cache.cell(code("鏡"), 0xF00, special);
    EXPECT_EQ(cache.rasterCount(), 2u);
    cache.cell(code("館"), 0xFFF, special);
    EXPECT_EQ(cache.rasterCount(), 3u);
}

// The glyph is drawn at (20, 20) in a 40 x 40 target with 40 pixels per row. Its 32-pixel cell
// would reach column 51, so the target's edge has to cut it. Ink may appear only from (20, 20)
// onward.
TEST_F(GlyphCacheTest, RenderGlyphDrawsIntoATargetAndClips) {
    std::vector<uint16_t> target(40 * 40, 0);
    bool special = false;
    const std::string text = sjis("■");
    ASSERT_TRUE(cache.renderGlyph(target.data(), 40, 40, 40, text, 0xFFF, 20, 20, special));
    int outside = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            outside += (x < 20 || y < 20) && target[y * 40 + x] != 0;
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_NE(target[30 * 40 + 30], 0);
    // A lone lead byte is a character of its own and reads nothing past the text.
    EXPECT_TRUE(
        cache.renderGlyph(target.data(), 40, 40, 40, std::string("\x88"), 0xFFF, 0, 0, special));
    // Empty text draws nothing and returns false.
    EXPECT_FALSE(cache.renderGlyph(target.data(), 40, 40, 40, "", 0xFFF, 0, 0, special));
}

// A 128 x 128 4-bit BMP whose cell i holds level (i % 15) + 1 in its top-left pixel.
std::vector<uint8_t> specialSheet(uint16_t bitCount = 4, int32_t height = 128) {
    // The 118 header bytes are the 14-byte file header, the 40-byte info header and 16 four-byte
    // palette entries. The pixel data is 128 rows of 64 bytes. Width, height and bit count go at
    // offsets 18, 22 and 28 in little-endian order. The data keeps its 4-bit size even when
    // bitCount says otherwise.
    std::vector<uint8_t> bmp(118 + 8192, 0);
    auto put32 = [&bmp](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) {
            bmp[at + k] = static_cast<uint8_t>(v >> (8 * k));
        }
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(18, 128);
    put32(22, static_cast<uint32_t>(height));
    bmp[28] = static_cast<uint8_t>(bitCount);
    for (int i = 0; i < 16; ++i) {
        const int y = (i / 4) * 32; // top-down row of the cell's first line
        // A positive height stores rows bottom-up. For cell 5, y is 32, so the row is 127 - 32 =
        // 95 and the pixel sits at byte 118 + 95 * 64 + 16.
        const size_t row = height > 0 ? 127 - y : y;
        // In a 4-bit row the high nibble is the left pixel, so shifting by 4 sets the cell's
        // top-left pixel. Cell 15 wraps to level 1.
        bmp[118 + row * 64 + (i % 4) * 16] = static_cast<uint8_t>(((i % 15) + 1) << 4);
    }
    return bmp;
}

TEST_F(GlyphCacheTest, SpecialGlyphsComeFromTheSheet) {
    bool special = false;
    // Without a sheet the code is an ordinary character of the font.
    cache.cell(0x8745, 0xFFF, special);
    EXPECT_FALSE(special);

    const std::vector<uint8_t> sheet = specialSheet();
    ASSERT_TRUE(cache.loadSpecialGlyphData(sheet.data(), sheet.size()));
    for (int i : {0, 5, 15}) {
        SCOPED_TRACE(i);
        const GlyphCache::Cell& cell =
            cache.cell(static_cast<uint16_t>(0x8740 + i), 0xABC, special);
        EXPECT_TRUE(special);
        // Code 0x8740 + i takes sheet cell i. Its level goes into the top nibble over the colour:
        // for i = 5, 0xABC + 6 * 0x1000 = 0x6ABC. cell[1] is 0 because only the top-left pixel of
        // the sheet cell was set.
        EXPECT_EQ(cell[0], 0xABC + ((i % 15) + 1) * 0x1000);
        EXPECT_EQ(cell[1], 0);
    }
}

// A good sheet is loaded before each bad one, so specialLoaded being false shows that a refused
// load also drops the sheet already held. The short file of 4000 bytes is smaller than 118 + 8192.
TEST_F(GlyphCacheTest, WrongSheetsAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    std::vector<uint8_t> shortFile = specialSheet();
    shortFile.resize(4000);
    std::vector<uint8_t> notBmp = specialSheet();
    notBmp[0] = 'P';
    const Case cases[] = {{"8 bits", specialSheet(8)},
                          {"1 bit", specialSheet(1)},
                          {"64 rows", specialSheet(4, 64)},
                          {"cut short", shortFile},
                          {"not a BMP", notBmp}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> good = specialSheet();
        ASSERT_TRUE(cache.loadSpecialGlyphData(good.data(), good.size()));
        EXPECT_FALSE(cache.loadSpecialGlyphData(c.data.data(), c.data.size()));
        EXPECT_FALSE(cache.specialLoaded());
    }
    // A top-down sheet reads the same.
    const std::vector<uint8_t> topDown = specialSheet(4, -128);
    EXPECT_TRUE(cache.loadSpecialGlyphData(topDown.data(), topDown.size()));
}

// 63 characters give 63 quads. 64 characters give charCount -1 and no quads. The quads are counted
// as vertices divided by 4, summed over every call.
TEST_F(GlyphCacheTest, LabelShowsUpTo63Characters) {
    test::RecordingRenderer renderer;
    QuadBatch batch(&renderer);
    TextLabel label;
    ASSERT_TRUE(label.create(&batch, &cache));
    struct Case {
        int characters;
        int count;
    };
    for (const Case& c : {Case{63, 63}, Case{64, -1}, Case{1, 1}}) {
        SCOPED_TRACE(c.characters);
        std::string text;
        for (int i = 0; i < c.characters; ++i) {
            text += sjis("あ");
        }
        label.setText(text);
        EXPECT_EQ(label.charCount(), c.count);
        renderer.draws.clear();
        label.render();
        label.draw(100, 200);
        batch.flush();
        size_t quads = 0;
        for (const auto& call : renderer.draws) {
            quads += call.vertices.size() / 4;
        }
        EXPECT_EQ(quads, c.count > 0 ? static_cast<size_t>(c.count) : 0u);
    }
    label.setText(std::string("ab\x05"
                              "cd"));
    // A count of 2 shows that the characters after the 0x05 byte are not counted.
    EXPECT_EQ(label.charCount(), 2);
    EXPECT_EQ(label.width(), 56);
}

} // namespace
} // namespace kagami
