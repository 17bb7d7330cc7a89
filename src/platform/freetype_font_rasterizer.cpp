// The font seam over FreeType (rasterising) and fontconfig (finding installed fonts).
#include "platform/font_rasterizer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kagami {
namespace {

// Owns the FT_Face and releases it in the destructor. Copying is deleted so that the face is freed
// exactly once.
class FreeTypeFace : public FontFace {
public:
    FreeTypeFace(FT_Face face, std::string fileName, const FontStyle& style)
        : face_(face), fileName_(std::move(fileName)), style_(style) {}
    ~FreeTypeFace() override { FT_Done_Face(face_); }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    // Sizes the face so that the cell (Windows ascent + descent, as the desktop's own text
    // layout measures a line) is style.cellHeight pixels tall.
    bool setSize() {
        // These values are in font units. The descender is negative, so it is negated into a
        // downward distance.
        double up = face_->ascender;
        double down = -face_->descender;
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
            os2 && os2->usWinAscent + os2->usWinDescent > 0) {
            up = os2->usWinAscent;
            down = os2->usWinDescent;
        }
        // As a fallback, the em is split 88/12, or 1000 units are assumed when the face reports no
        // em size.
        if (up + down <= 0 || face_->units_per_EM == 0) {
            up = face_->units_per_EM ? face_->units_per_EM * 0.88 : 880;
            down = face_->units_per_EM ? face_->units_per_EM * 0.12 : 120;
        }
        const double cell = style_.cellHeight;
        const double em = face_->units_per_EM ? face_->units_per_EM : up + down;
        // The size is given in 26.6 points at 72 dpi, so points equal pixels. Example: cell 24, em
        // 2048, up 1854, down 434 gives 24*64*2048/2288 ≈ 1374.9, rounded to 1375, an em of about
        // 21.5 px.
        const auto size26 = static_cast<FT_F26Dot6>(std::lround(cell * 64.0 * em / (up + down)));
        if (FT_Set_Char_Size(face_, 0, size26, 72, 72) != 0) {
            return false;
        }
        // Continuing the example, round(24*1854/2288) = 19 ascent and 5 descent. Because descent
        // is the remainder, the two always sum to cellHeight.
        ascent_ = static_cast<int>(std::lround(cell * up / (up + down)));
        descent_ = style_.cellHeight - ascent_;
        return true;
    }

    int ascent() const override { return ascent_; }
    int descent() const override { return descent_; }
    bool hasGlyph(char32_t codePoint) const override {
        return FT_Get_Char_Index(face_, codePoint) != 0;
    }
    const std::string& fileName() const override { return fileName_; }

    bool rasterize(char32_t codePoint, GlyphBitmap& out) override {
        out = GlyphBitmap{};
        // A code point the face lacks yields index 0, so the missing-glyph box is rasterised
        // rather than failing. hasGlyph is how callers tell the difference.
        const FT_UInt index = FT_Get_Char_Index(face_, codePoint);
        // Outlines only: the grey levels must come from the anti-aliased outline even where a
        // face also carries small bitmaps.
        if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
            return false;
        }
        FT_GlyphSlot slot = face_->glyph;
        // Emboldening and slanting alter the outline in the slot, so they must run after loading
        // and before rendering.
        if (style_.bold) {
            FT_GlyphSlot_Embolden(slot);
        }
        if (style_.italic) {
            FT_GlyphSlot_Oblique(slot);
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
            return false;
        }
        const FT_Bitmap& bitmap = slot->bitmap;
        out.width = static_cast<int>(bitmap.width);
        out.rows = static_cast<int>(bitmap.rows);
        out.pitch = out.width;
        out.left = slot->bitmap_left;
        out.top = slot->bitmap_top;
        // The advance is in 26.6 fixed point, and adding 32 rounds it to the nearest pixel. For
        // example, (1000+32)>>6 = 16 for 15.625 px.
        out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        out.coverage.assign(static_cast<size_t>(out.width) * out.rows, 0);
        for (int r = 0; r < out.rows; ++r) {
            // A negative pitch means rows are stored bottom-up from the start of the buffer, so
            // output row r is read from stored row rows-1-r.
            const unsigned char* src =
                bitmap.pitch >= 0
                    ? bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch
                    : bitmap.buffer + static_cast<ptrdiff_t>(out.rows - 1 - r) * -bitmap.pitch;
            uint8_t* dst = &out.coverage[static_cast<size_t>(r) * out.width];
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                // Grey levels are rescaled to 0–255. With 256 grays the scale is identity; with
                // 128 grays, level 127 becomes 255.
                const int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
                for (int k = 0; k < out.width; ++k) {
                    dst[k] = static_cast<uint8_t>(src[k] * 255 / levels);
                }
            } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                for (int k = 0; k < out.width; ++k) {
                    // In MONO mode each byte holds eight pixels, most significant bit first.
                    // Column 10, for example, is bit 0x20 of byte 1.
                    dst[k] = (src[k >> 3] & (0x80 >> (k & 7))) ? 255 : 0;
                }
            } else {
                // Any other pixel mode is refused, and the partly filled image is cleared.
                out = GlyphBitmap{};
                return false;
            }
        }
        return true;
    }

private:
    FT_Face face_;
    std::string fileName_;
    FontStyle style_;
    int ascent_ = 0;
    int descent_ = 0;
};

class FreeTypeRasterizer : public FontRasterizer {
public:
    FreeTypeRasterizer() {
        // Either library may fail to start on its own; matchFile, openFace and the destructor each
        // check the member they use.
        libraryReady_ = FT_Init_FreeType(&library_) == 0;
        config_ = FcInitLoadConfigAndFonts();
    }
    ~FreeTypeRasterizer() override {
        if (config_) {
            FcConfigDestroy(config_);
        }
        if (libraryReady_) {
            FT_Done_FreeType(library_);
        }
    }
    FreeTypeRasterizer(const FreeTypeRasterizer&) = delete;
    FreeTypeRasterizer& operator=(const FreeTypeRasterizer&) = delete;

    std::string matchFile(const std::string& pattern, std::u32string_view mustCover) override {
        if (!config_) {
            return {};
        }
        FcPattern* request = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
        if (!request) {
            return {};
        }
        // These substitution steps fill in defaults that the request must carry before FcFontMatch
        // can compare fonts against it.
        FcConfigSubstitute(config_, request, FcMatchPattern);
        FcDefaultSubstitute(request);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config_, request, &result);
        FcPatternDestroy(request);
        if (!match) {
            return {};
        }
        std::string file;
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
            file = reinterpret_cast<const char*>(path);
        }
        FcCharSet* charset = nullptr;
        if (!file.empty() && !mustCover.empty()) {
            // A match with no character set cannot prove its coverage, so it is rejected like a
            // font that lacks a character.
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) != FcResultMatch) {
                file.clear();
            } else {
                for (char32_t c : mustCover) {
                    if (!FcCharSetHasChar(charset, c)) {
                        file.clear();
                        break;
                    }
                }
            }
        }
        FcPatternDestroy(match);
        return file;
    }

    std::unique_ptr<FontFace> openFace(const std::string& fileName, const FontStyle& style,
                                       std::string& error) override {
        if (!libraryReady_) {
            error = "the font library did not start";
            return nullptr;
        }
        // A cell height must lie between 1 and 256 pixels.
        if (style.cellHeight <= 0 || style.cellHeight > 256) {
            error = "bad cell height";
            return nullptr;
        }
        FT_Face face = nullptr;
        if (const FT_Error e = FT_New_Face(library_, fileName.c_str(), 0, &face); e != 0) {
            error = "cannot read the font file (FreeType error " + std::to_string(e) + ")";
            return nullptr;
        }
        // A bitmap-only face cannot be scaled to an arbitrary cell height.
        if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            error = "not an outline font";
            return nullptr;
        }
        auto result = std::make_unique<FreeTypeFace>(face, fileName, style);
        // On failure, returning drops result, and its destructor frees the face.
        if (!result->setSize()) {
            error = "cannot size the font";
            return nullptr;
        }
        return result;
    }

private:
    FT_Library library_ = nullptr;
    bool libraryReady_ = false;
    FcConfig* config_ = nullptr;
};

} // namespace

std::unique_ptr<FontRasterizer> createFontRasterizer() {
    return std::make_unique<FreeTypeRasterizer>();
}

} // namespace kagami
