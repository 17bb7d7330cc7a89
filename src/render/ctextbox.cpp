/*
 * Draws the message window: a background panel, up to three lines of Shift-JIS text revealed one
 * character at a time, a name plate, an animated cursor, and a tiled open or close animation.
 * create makes four textures and binds every quad to a region of them. setLine stores the page;
 * each advance renders the next glyph through the GlyphCache into a cell, the first 64 in the
 * glyph atlas and later ones in the text table, and records its position. draw replays all placed
 * glyphs each frame, and restore rebuilds a page by replaying advance.
 */
#include "render/ctextbox.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "render/glyph_cache.h"
#include "render/quad_batch.h"
#include "resource/image_buffer.h"
#include "resource/pkd_archive.h"

#include <algorithm>
#include <string_view>

namespace kagami {
namespace {

// UVs are texel positions divided by this, since every texture here is 256 x 256.
constexpr float kTextureSize = 256.0f;
constexpr int kGlyphAtlasCells = 64;
// Glyph cells 64 and up lie in the text table's first rows; from cell 90 on they would cover
// the cursor frames (row 3, cells 2 to 7), so a page places at most 90 characters, which is
// what three lines of 30 hold.
constexpr int kPlaceableGlyphs = 90;
constexpr int kNameRowY = 160;
constexpr uint16_t kStopMarker = 0x81A4; // "▽"
// After setCursorVisible the first cursor frame lasts 3 ms, and later ones 33 ms each.
constexpr int32_t kCursorFrameMs = 33;
constexpr int32_t kCursorFirstFrameMs = 3;

// All character counting and lookup in this file uses this test, so countCharacters and
// characterAt agree on where each character starts.
bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || b >= 0xE0;
}

// Character n (from 0) of a Shift-JIS text; empty beyond its end. A lead byte without its
// second byte is a character of one byte.
std::string_view characterAt(const std::string& text, int n) {
    // Walks from the start on every call, so the cost grows with n; a lead byte at the very end
    // counts as a one-byte character.
    size_t i = 0;
    for (int k = 0; i < text.size(); ++k) {
        const size_t length =
            isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        if (k == n) {
            return std::string_view(text).substr(i, length);
        }
        i += length;
    }
    return {};
}

// Two bytes make lead x 256 + trail (0x81, 0xA4 give 0x81A4); one byte gives its own value; an
// empty view gives 0.
uint16_t codeOf(std::string_view c) {
    return c.size() == 2 ? static_cast<uint16_t>(static_cast<unsigned char>(c[0]) << 8 |
                                                 static_cast<unsigned char>(c[1]))
           : c.empty()   ? 0
                         : static_cast<unsigned char>(c[0]);
}

int32_t shadowAlpha(int32_t alpha) {
    // Integer division truncates toward zero: alpha 255 gives 153, alpha 100 gives -93 + 153 = 60,
    // and alpha 0 gives 0.
    return (6 * alpha - 1530) / 10 + 153;
}

} // namespace

int32_t CTEXTBOX::speedDelay(int speed) {
    // Speeds outside 0 to 7 take the nearest table entry.
    return kSpeedDelayMs[std::clamp(speed, 0, 7)];
}

int CTEXTBOX::countCharacters(const std::string& text) {
    int count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        i += isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return count;
}

bool CTEXTBOX::loadImage(ManagedTexture& texture, const char* name, bool fourBit) {
    ImageBuffer image;
    // LoadPng returns 0 on success; archive names are joined with a backslash.
    if (image.LoadPng(std::string("textbox\\") + name, *archive_) != 0) {
        return false;
    }
    // The image goes into the texture's top-left corner; what lies beyond 256 is cut.
    const int w = std::min(image.Width(), 256);
    const int h = std::min(image.Height(), 256);
    const uint8_t* src = image.Pixels();
    // Keeps the top four bits of each byte: bytes 0x12, 0x34, 0x56, 0x78 at offsets 0 to 3 pack to
    // 0x7531, with offset 3 in the top nibble.
    if (fourBit) {
        std::vector<uint16_t> pixels(256 * 256, 0);
        for (int yy = 0; yy < h; ++yy) {
            for (int xx = 0; xx < w; ++xx) {
                const uint8_t* p = src + (static_cast<size_t>(yy) * image.Width() + xx) * 4;
                pixels[yy * 256 + xx] = static_cast<uint16_t>((p[3] >> 4) << 12 | (p[2] >> 4) << 8 |
                                                              (p[1] >> 4) << 4 | p[0] >> 4);
            }
        }
        return texture.Upload(pixels.data()) == 0;
    }
    // The buffer is zero-filled, so texels the image does not cover are all zero.
    std::vector<uint8_t> pixels(256 * 256 * 4, 0);
    for (int yy = 0; yy < h; ++yy) {
        // A destination row is 256 texels of 4 bytes, which is 1024 bytes.
        std::copy_n(src + static_cast<size_t>(yy) * image.Width() * 4, w * 4, &pixels[yy * 1024]);
    }
    return texture.Upload(pixels.data()) == 0;
}

// Returns whether the four textures were made; a PNG that fails to load is only logged. Quads are
// bound either way, and batch_ must be set first because bindWindowPixels and bindGlyphCell read
// it.
bool CTEXTBOX::create(QuadBatch* batch, const PkdArchive& system, GlyphCache* glyphs) {
    batch_ = batch;
    glyphs_ = glyphs;
    archive_ = &system;
    Renderer* renderer = batch ? batch->renderer() : nullptr;
    bool ok = windowImage_[0].Create(renderer, 256, 256, TextureFormat::A8R8G8B8) &&
              windowImage_[1].Create(renderer, 256, 256, TextureFormat::A8R8G8B8) &&
              textTable_.Create(renderer, 256, 256, TextureFormat::A4R4G4B4) &&
              glyphAtlas_.Create(renderer, 256, 256, TextureFormat::A4R4G4B4);
    if (ok) {
        // The atlas and table start blank. The table PNG is then loaded over the table, and
        // advance(kResetPage) below blanks the glyph cells in it again.
        const std::vector<uint16_t> empty(256 * 256, 0);
        glyphAtlas_.Upload(empty.data());
        textTable_.Upload(empty.data());
        if (!loadImage(windowImage_[0], "textbox_bg1.png", false)) {
            logLine("textbox_bg1.png Load failed.", "CTEXTBOX::Create", 0);
        }
        if (!loadImage(windowImage_[1], "textbox_bg2.png", false)) {
            logLine("textbox_bg2.png Load failed.");
        }
        if (!loadImage(textTable_, "text_table1.png", true)) {
            logLine("text_table1.png Load failed.");
        }
    }

    // The body quads tile the window in kCell squares, each mapped through bindWindowPixels to the
    // matching pixels of the window images.
    for (int r = 0; r < kBodyRows; ++r) {
        for (int c = 0; c < kBodyColumns; ++c) {
            SpriteQuad& quad = body_[r * kBodyColumns + c];
            bindWindowPixels(quad, c * kCell, r * kCell, kCell, kCell);
        }
    }
    for (int r = 0; r < kTileRows; ++r) {
        for (int c = 0; c < kTileColumns; ++c) {
            // The transition tiles cover the same window in 16-pixel squares.
            bindWindowPixels(tiles_[r * kTileColumns + c].quad, c * 16, r * 16, 16, 16);
        }
    }
    for (int i = 0; i < kMaxGlyphs; ++i) {
        bindGlyphCell(glyphQuads_[i], i);
    }
    // Name quad c shows the text table cell at column c of the row starting at y 160, which
    // setName fills.
    for (int c = 0; c < kNameQuads; ++c) {
        nameQuads_[c].setDevice(batch);
        nameQuads_[c].initTextured(0, 0, kCell, kCell, c * kCell / kTextureSize,
                                   kNameRowY / kTextureSize, (c + 1) * kCell / kTextureSize,
                                   (kNameRowY + kCell) / kTextureSize, &textTable_);
    }
    plate_.setDevice(batch);
    // A 224 x 48 piece of the second window image, from (32, 128) to (256, 176).
    plate_.initTextured(0, 0, 224, 48, 32 / kTextureSize, 128 / kTextureSize, 256 / kTextureSize,
                        176 / kTextureSize, &windowImage_[1]);
    for (int f = 0; f < kCursorFrames; ++f) {
        // Frames 0..5 are cells 2..7 of row 3, frames 6..13 cells 0..7 of row 4.
        const int cell = 3 * 8 + 2 + f;
        const float u = (cell % 8) * kCell / kTextureSize;
        const float v = (cell / 8) * kCell / kTextureSize;
        cursor_[f].setDevice(batch);
        cursor_[f].initTextured(0, 0, kCell, kCell, u, v, u + kCell / kTextureSize,
                                v + kCell / kTextureSize, &textTable_);
    }
    // Style 1 gives a drop shadow by default. The page is reset last because the reset uploads
    // into the textures made above.
    style_ = 1;
    alpha_ = 255;
    advance(kResetPage);
    return ok;
}

void CTEXTBOX::release() {
    windowImage_[0].Release();
    windowImage_[1].Release();
    textTable_.Release();
    glyphAtlas_.Release();
}

void CTEXTBOX::bindWindowPixels(SpriteQuad& quad, int wx, int wy, int w, int h) {
    // The 800 x 128 window lies in the two images as four 256-wide strips: x 0-255 and
    // 256-511 in the top and bottom halves of the first, 512-767 and 768-799 in the second.
    const int strip = wx / 256;
    const ManagedTexture& image = windowImage_[strip / 2];
    const int tx = wx - strip * 256;
    const int ty = wy + (strip % 2) * 128;
    quad.setDevice(batch_);
    quad.initTextured(0, 0, static_cast<float>(w), static_cast<float>(h), tx / kTextureSize,
                      ty / kTextureSize, (tx + w) / kTextureSize, (ty + h) / kTextureSize, &image);
}

void CTEXTBOX::bindGlyphCell(SpriteQuad& quad, int cell) {
    // Each texture holds an 8 x 8 grid of cells: cell 70 is cell 6 of the text table, column 6 of
    // its top row.
    const ManagedTexture& texture = cell < kGlyphAtlasCells ? glyphAtlas_ : textTable_;
    const int n = cell % kGlyphAtlasCells;
    quad.setDevice(batch_);
    quad.initTextured(0, 0, kCell, kCell, (n % 8) / 8.0f, (n / 8) / 8.0f, (n % 8 + 1) / 8.0f,
                      (n / 8 + 1) / 8.0f, &texture);
}

void CTEXTBOX::uploadCell(int cell, const uint16_t* pixels) {
    ManagedTexture& texture = cell < kGlyphAtlasCells ? glyphAtlas_ : textTable_;
    const int n = cell % kGlyphAtlasCells;
    // Uses the same cell layout as bindGlyphCell, so a quad bound to cell n shows what was
    // uploaded to cell n.
    texture.UploadRect(pixels, (n % 8) * kCell, (n / 8) * kCell, kCell, kCell);
}

// Returns -1 for an index outside 0 to kLines-1, -2 when the text was too long and the fixed
// notice text was stored instead, and 0 otherwise. The stored line gets a leading space;
// lineLength_ counts the characters without it.
int CTEXTBOX::setLine(int index, const std::string& text) {
    if (index < 0 || index >= kLines) {
        return -1;
    }
    int result = 0;
    std::string stored = text;
    if (countCharacters(text) > kMaxLineChars) {
        stored = sjis("◆文字数制限オーバー◆");
        result = -2;
    }
    lines_[index] = " " + stored;
    lineLength_[index] = countCharacters(stored);
    return result;
}

// kResetPage clears the page and returns kMore. Any other mode reveals the next shown character
// and returns kMore; with kShowAll it keeps revealing until a stop marker (kStopped) or the end of
// the page (kPageComplete).
int CTEXTBOX::advance(int mode) {
    if (mode == kResetPage) {
        line_ = 0;
        charIndex_ = 0;
        glyphCount_ = 0;
        stopCount_ = 0;
        column_ = 0;
        for (int i = 0; i < kLines; ++i) {
            lines_[i].clear();
            lineLength_[i] = 0;
        }
        const GlyphCache::Cell empty{};
        // Only the cells a page can use are blanked, so the cursor frames in the text table are
        // left alone.
        for (int cell = 0; cell < kPlaceableGlyphs; ++cell) {
            uploadCell(cell, empty.data());
        }
        cursorX_ = 40;
        cursorY_ = static_cast<int32_t>(y_) + 10;
        return kMore;
    }
    // line_ is -1 once the page has run out, and further calls change nothing.
    if (line_ < 0) {
        return kPageComplete;
    }
    for (;;) {
        if (charIndex_ >= lineLength_[line_]) {
            charIndex_ = 0;
            const bool leftEmpty = lineLength_[line_] == 0;
            ++line_;
            // column_ is reset only when a line with characters ends; an empty line keeps the
            // column, though it still moves later glyphs one kLinePitch down.
            if (!leftEmpty) {
                column_ = 0;
            }
            if (line_ >= kLines) {
                line_ = -1;
                // Reaching the end of the page also counts as a stop, which matters when restore
                // replays stops.
                ++stopCount_;
                return kPageComplete;
            }
            continue;
        }
        // The stored line starts with a space; the text's characters follow it.
        const std::string_view character = characterAt(lines_[line_], charIndex_ + 1);
        uint16_t code = codeOf(character);
        if (character.size() < 2) {
            // One-byte characters (ASCII, half-width kana) are neither shown nor given room.
            ++charIndex_;
            continue;
        }
        const bool marker = code == kStopMarker;
        if (marker) {
            // The stop marker takes the room of a full-width space and ends this call with
            // kStopped.
            code = GlyphCache::kFullWidthSpace;
            ++stopCount_;
        }
        // Past 90 glyphs, or without a glyph cache, characters still move the column and cursor
        // but get no cell.
        if (glyphCount_ < kPlaceableGlyphs && glyphs_) {
            bool special = false;
            const GlyphCache::Cell& pixels = glyphs_->cell(code, textColor_, special);
            uploadCell(glyphCount_, pixels.data());
            glyphX_[glyphCount_] = static_cast<int32_t>(column_ * kCharPitch);
            // Glyphs the cache marks as special sit 8 pixels higher.
            glyphY_[glyphCount_] = kLinePitch * line_ - (special ? 8 : 0);
            ++glyphCount_;
        }
        column_ += 1;
        ++charIndex_;
        // After a marker the cursor sits on the marker's own column; otherwise it sits one column
        // past the last glyph.
        const int32_t cursorColumn = static_cast<int32_t>(marker ? column_ - 1 : column_);
        cursorX_ = kCharPitch * cursorColumn + 40;
        cursorY_ = static_cast<int32_t>(y_) + kLinePitch * line_ + 10;
        if (marker) {
            return kStopped;
        }
        if (mode != kShowAll) {
            return kMore;
        }
    }
}

void CTEXTBOX::setName(const std::string& text) {
    // A name that is too long becomes a fixed notice text. nameLength_ is capped at kNameQuads,
    // and every name cell is rewritten, those beyond the name with a blank cell.
    name_ = countCharacters(text) > kMaxNameChars ? std::string(sjis("◆文字数オーバー")) : text;
    nameLength_ = std::min(countCharacters(name_), kNameQuads);
    const GlyphCache::Cell empty{};
    for (int c = 0; c < kNameQuads; ++c) {
        nameSpecial_[c] = false;
        const uint16_t* pixels = empty.data();
        if (c < nameLength_ && glyphs_) {
            uint16_t code = codeOf(characterAt(name_, c));
            if (code == kStopMarker) {
                code = GlyphCache::kFullWidthSpace;
            }
            pixels = glyphs_->cell(code, textColor_, nameSpecial_[c]).data();
        }
        textTable_.UploadRect(pixels, c * kCell, kNameRowY, kCell, kCell);
    }
}

void CTEXTBOX::setTextColor(uint16_t color) {
    // The colour is kept in the stored form that GlyphCache::cell is given when glyphs are
    // rendered.
    textColor_ = GlyphCache::storedColour(color);
}

void CTEXTBOX::setAlpha(int32_t a) {
    alpha_ = std::clamp(a, 0, 255);
}

void CTEXTBOX::setStyle(int32_t style) {
    style_ = std::clamp(style, 0, 2);
}

void CTEXTBOX::setCursorVisible(bool visible) {
    cursorVisible_ = visible;
    // Restarts the cursor timer so the current frame lasts kCursorFirstFrameMs before the next one
    // shows.
    cursorTimer_ = kCursorFirstFrameMs;
}

void CTEXTBOX::setPosition(float left, float top) {
    x_ = left;
    y_ = top;
}

void CTEXTBOX::startTransition(int mode) {
    // Modes outside the range kCloseNarrow to kOpenShrink are ignored.
    if (mode < kCloseNarrow || mode > kOpenShrink) {
        return;
    }
    const bool close = mode == kCloseNarrow || mode == kCloseShrink;
    std::uniform_int_distribution<int32_t> jitter(0, 63);
    for (int r = 0; r < kTileRows; ++r) {
        for (int c = 0; c < kTileColumns; ++c) {
            TransitionTile& tile = tiles_[r * kTileColumns + c];
            // The top row closes first and the bottom row opens first.
            tile.level = close ? 255 : 0;
            // Each row waits 64 ms longer than the one before it, plus 0 to 63 ms of jitter: on a
            // close, a tile in row 2 waits 128 to 191 ms.
            tile.delay = 64 * (close ? r : kTileRows - 1 - r) + jitter(random_);
        }
    }
    transitionMode_ = mode;
    transition_ = true;
}

bool CTEXTBOX::stepFade(int32_t frameMs, bool fadeIn, int perMs) {
    // fadeValue moves by frameMs x perMs per call. With perMs 2 and 16 ms frames, a fade-in from 0
    // reaches 256 after eight calls and finishes on the ninth, at 288. True means the fade is
    // done.
    const float step = static_cast<float>(frameMs) * static_cast<float>(perMs);
    if (fadeIn) {
        flow.fadeValue += step;
        if (flow.fadeValue > 256.0f) {
            setAlpha(255);
            return true;
        }
        setAlpha(static_cast<int32_t>(flow.fadeValue));
        return false;
    }
    flow.fadeValue -= step;
    if (flow.fadeValue <= 0.0f) {
        flow.fadeValue = 0.0f;
        setAlpha(0);
        return true;
    }
    setAlpha(static_cast<int32_t>(flow.fadeValue));
    return false;
}

CTEXTBOX::Snapshot CTEXTBOX::snapshot() const {
    Snapshot s;
    s.name = name_;
    s.nameVisible = nameVisible_;
    s.cursorVisible = cursorVisible_;
    s.textColor = textColor_;
    for (int i = 0; i < kLines; ++i) {
        // The leading space added by setLine is removed, so restore can hand the lines back to
        // setLine.
        s.lines[i] = lines_[i].empty() ? std::string() : lines_[i].substr(1);
    }
    s.stopCount = stopCount_;
    return s;
}

void CTEXTBOX::restore(const Snapshot& saved) {
    // The colour comes first so setName renders its glyphs in it; the page is reset before the
    // lines are stored, since a reset clears them.
    setTextColor(saved.textColor);
    setName(saved.name);
    setNameVisible(saved.nameVisible);
    advance(kResetPage);
    for (int i = 0; i < kLines; ++i) {
        setLine(i, saved.lines[i]);
    }
    // Each kShowAll run stops at one marker or at the page end, so replaying stopCount runs (at
    // least one, at most kMaxGlyphs) reveals the page up to the same point.
    const int32_t runs = std::clamp<int32_t>(saved.stopCount, 1, kMaxGlyphs);
    for (int32_t i = 0; i < runs; ++i) {
        advance(kShowAll);
    }
    setCursorVisible(saved.cursorVisible);
}

void CTEXTBOX::drawGlyphQuad(SpriteQuad& quad, float gx, float gy, int32_t windowAlpha) {
    // Style 1 adds one darkened copy 2 pixels down and right, style 2 adds four diagonal copies as
    // an outline, and style 0 adds none; the glyph itself is drawn on top with the normal blend.
    if (style_ == 1 || style_ == 2) {
        quad.setBlend(BlendMode::Darken);
        quad.setAlpha(shadowAlpha(windowAlpha));
        if (style_ == 1) {
            quad.drawAt(gx + 2, gy + 2, kCell, kCell);
        } else {
            quad.drawAt(gx - 1, gy - 1, kCell, kCell);
            quad.drawAt(gx + 1, gy - 1, kCell, kCell);
            quad.drawAt(gx - 1, gy + 1, kCell, kCell);
            quad.drawAt(gx + 1, gy + 1, kCell, kCell);
        }
    }
    // The blend is set back on every call because the same quad was just used for the shadow.
    quad.setBlend(BlendMode::Normal);
    quad.setAlpha(windowAlpha);
    quad.drawAt(gx, gy, kCell, kCell);
}

void CTEXTBOX::draw(int32_t frameMs) {
    if (transition_) {
        drawTransition(frameMs);
    } else if (!flow.windowClosed && alpha_ > 0) {
        // The division comes first: alpha 255 gives 204, and alpha 254 gives 200.
        const int32_t panelAlpha = (alpha_ / 5) * 4;
        for (int r = 0; r < kBodyRows; ++r) {
            for (int c = 0; c < kBodyColumns; ++c) {
                SpriteQuad& quad = body_[r * kBodyColumns + c];
                quad.setAlpha(panelAlpha);
                quad.drawAt(x_ + c * kCell, y_ + r * kCell, kCell, kCell);
            }
        }
        for (int i = 0; i < glyphCount_; ++i) {
            drawGlyphQuad(glyphQuads_[i], x_ + kTextLeft + glyphX_[i], y_ + kTextTop + glyphY_[i],
                          alpha_);
        }
        if (nameVisible_) {
            plate_.setAlpha(panelAlpha);
            plate_.drawAt(0, 396, 224, 48);
            for (int c = 0; c < nameLength_; ++c) {
                // Each character fewer than kMaxNameChars moves the name 12 pixels right;
                // characters are 28 pixels apart.
                const float nx =
                    static_cast<float>(16 + 12 * (kMaxNameChars - nameLength_) + 28 * c);
                // Special glyphs sit 8 pixels higher, as in the body text.
                drawGlyphQuad(nameQuads_[c], nx, nameSpecial_[c] ? 399.0f : 407.0f, alpha_);
            }
        }
    }
    // The cursor is drawn and animated even during a transition or with the window closed; its
    // frame changes when the timer runs out.
    if (cursorVisible_) {
        SpriteQuad& frame = cursor_[cursorFrame_];
        frame.setAlpha(alpha_);
        frame.drawAt(static_cast<float>(cursorX_), static_cast<float>(cursorY_), kCell, kCell);
        cursorTimer_ -= frameMs;
        if (cursorTimer_ <= 0) {
            cursorTimer_ = kCursorFrameMs;
            cursorFrame_ = (cursorFrame_ + 1) % kCursorFrames;
        }
    }
}

void CTEXTBOX::drawDeformed(TransitionTile& tile, int row, int column, int32_t tileAlpha) {
    // d is 0 at level 255 and falls to about -15.9 at level 0. In narrow mode at level 127, d is
    // -8: the tile is 8 wide and 48 tall, moved 4 right and 16 up, so its centre stays where the
    // 16-pixel tile's centre was.
    const float d = static_cast<float>(tile.level - 255) / 16.0f;
    const float baseX = static_cast<float>(16 * column);
    const float baseY = y_ + static_cast<float>(16 * row);
    float left, top, w, h;
    if (transitionMode_ == kCloseNarrow || transitionMode_ == kOpenNarrow) {
        // Narrows and stretches.
        left = baseX - d / 2;
        top = baseY + 2 * d;
        w = 16 + d;
        h = 16 - 4 * d;
    } else {
        // Shrinks towards its centre.
        left = baseX - 2 * d;
        top = baseY - d;
        w = 16 + 2 * d;
        h = 16 + 2 * d;
    }
    SpriteQuad& quad = tile.quad;
    quad.setBlend(BlendMode::Additive);
    // Vertices 0 and 1 get 127 at full level and 0 at level 0; vertices 2 and 3 keep the tile
    // alpha.
    const int32_t topAlpha = 127 - (255 - tile.level) / 2;
    quad.setVertexAlpha(0, topAlpha);
    quad.setVertexAlpha(1, topAlpha);
    quad.setVertexAlpha(2, tileAlpha);
    quad.setVertexAlpha(3, tileAlpha);
    quad.drawAt(left, top, w, h);
}

void CTEXTBOX::drawTransition(int32_t frameMs) {
    // Alpha 255 gives 170.
    const int32_t tileAlpha = (alpha_ / 3) * 2;
    const bool closing = transitionMode_ == kCloseNarrow || transitionMode_ == kCloseShrink;
    int drawn = 0;
    int normal = 0;
    for (int r = 0; r < kTileRows; ++r) {
        for (int c = 0; c < kTileColumns; ++c) {
            TransitionTile& tile = tiles_[r * kTileColumns + c];
            auto drawNormal = [&] {
                tile.quad.setBlend(BlendMode::Normal);
                tile.quad.setAlpha(tileAlpha);
                tile.quad.drawAt(static_cast<float>(16 * c), y_ + static_cast<float>(16 * r), 16,
                                 16);
            };
            // Closing: a tile stays whole while its delay runs, then deforms as its level falls 2
            // per ms (about eight 16 ms frames from 255 to 0), and is no longer drawn at 0.
            // Opening: a tile is hidden during its delay, deforms as its level climbs, then is
            // drawn whole.
            if (closing) {
                if (tile.delay >= 0) {
                    drawNormal();
                    tile.delay -= frameMs;
                    ++drawn;
                } else if (tile.level > 0) {
                    tile.level = std::max(0, tile.level - 2 * frameMs);
                    drawDeformed(tile, r, c, tileAlpha);
                    ++drawn;
                }
            } else if (tile.delay >= 0) {
                tile.delay -= frameMs;
            } else if (tile.level <= 254) {
                tile.level = std::min(255, tile.level + 2 * frameMs);
                drawDeformed(tile, r, c, tileAlpha);
                ++drawn;
            } else {
                drawNormal();
                ++drawn;
                ++normal;
            }
        }
    }
    // A close ends when no tile was drawn this frame; an open ends when every tile was drawn
    // whole.
    if ((closing && drawn == 0) || (!closing && normal == kTileCount)) {
        transition_ = false;
    }
}

} // namespace kagami
