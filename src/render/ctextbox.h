#pragma once

#include "render/sprite_quad.h"
#include "resource/managed_texture.h"

#include <cstdint>
#include <random>
#include <string>

namespace kagami {

class GlyphCache;
class PkdArchive;
class QuadBatch;

// The message window at the bottom of the screen: a translucent panel with up to three lines
// typed character by character, the speaker's name plate above it, the blinking click-wait
// cursor, the tiled open and close animations and the window fades. The text commands fill its
// lines and name; the scenario types it once per frame (advance) and draws it after the
// characters (draw). Created once by the game object at start-up; main thread only.
class CTEXTBOX {
public:
    static constexpr int kLines = 3;
    static constexpr int kMaxLineChars = 30;
    static constexpr int kMaxNameChars = 7;
    static constexpr int kNameQuads = 8;
    static constexpr int kMaxGlyphs = 96;
    static constexpr int kCursorFrames = 14;
    static constexpr int kBodyColumns = 25;
    static constexpr int kBodyRows = 4;
    static constexpr int kTileColumns = 50;
    static constexpr int kTileRows = 8;
    static constexpr int kTileCount = kTileColumns * kTileRows;
    static constexpr int kCell = 32;
    // Where the text starts inside the window, and the pitch of its characters.
    static constexpr int kTextLeft = 28;
    static constexpr int kTextTop = 12;
    static constexpr int kCharPitch = 24;
    static constexpr int kLinePitch = 32;
    // The character delay of each text-speed setting; 0 shows a page at once.
    static constexpr int32_t kSpeedDelayMs[8] = {250, 175, 100, 66, 33, 15, 5, 0};
    static constexpr int kInstantSpeed = 7;

    // advance modes and results.
    static constexpr int kResetPage = -1;
    static constexpr int kShowOne = 0;
    static constexpr int kShowAll = 1;
    static constexpr int kMore = 0;
    static constexpr int kPageComplete = 1;
    static constexpr int kStopped = 2;

    // Transition modes: close style 1, open style 1, close style 2, open style 2.
    static constexpr int kCloseNarrow = 0;
    static constexpr int kOpenNarrow = 1;
    static constexpr int kCloseShrink = 2;
    static constexpr int kOpenShrink = 3;

    // What a saved game and an interrupting menu keep of the window.
    struct Snapshot {
        std::string name;
        bool nameVisible = false;
        bool cursorVisible = false;
        uint16_t textColor = 0xFFF;
        std::string lines[kLines];
        int32_t stopCount = 0;
    };

    // The window's state between commands and frames, read and written by the text commands
    // and the scenario's per-frame procedure.
    struct Flow {
        bool windowClosed = false; // closed by a script command
        bool playerHidden = false; // hidden by the player
        bool noWait = false;       // the page was closed with "},nowait"
        int32_t charDelayMs = 0;   // from the text speed, set at every text statement
        int32_t countdown = 0;     // milliseconds until the next character
        int32_t textState = kMore; // the last advance result
        float fadeValue = 0;       // the running window fade
        int32_t resumeState = 0;   // ScriptWait to return to when the fade ends
    };

    CTEXTBOX() = default;
    CTEXTBOX(const CTEXTBOX&) = delete;
    CTEXTBOX& operator=(const CTEXTBOX&) = delete;

    // Loads "textbox\textbox_bg1.png", "textbox\textbox_bg2.png" and "textbox\text_table1.png"
    // from the system archive (a failed image is logged and stays empty), creates the glyph
    // atlas and builds every quad. glyphs renders the characters and must outlive the window.
    // False only when a texture cannot be created.
    bool create(QuadBatch* batch, const PkdArchive& system, GlyphCache* glyphs);
    // Gives the textures back to the device (at shutdown).
    void release();

    // Stores " " + text as line index (0..2) with its character count. Returns 0 when stored
    // as given, -1 for a bad index (nothing stored), -2 for a text of more than 30 characters
    // (the replacement text is stored instead).
    int setLine(int index, const std::string& text);

    // kResetPage clears the page; kShowOne shows the next character; kShowAll shows up to the
    // end of the page or the next "▽". Returns kMore, kPageComplete or kStopped (at a "▽").
    int advance(int mode);

    // More than 7 characters show the replacement text.
    void setName(const std::string& text);
    void setNameVisible(bool visible) { nameVisible_ = visible; }
    // The 12-bit colour 0x0RGB of characters placed from now on (the name too); 0 is kept as 1.
    void setTextColor(uint16_t color);
    void setAlpha(int32_t a);
    void setStyle(int32_t style);
    void setCursorVisible(bool visible);
    void setPosition(float left, float top);

    // Starts an open or close animation (mode 0..3; others are ignored).
    void startTransition(int mode);
    bool transitionActive() const { return transition_; }
    // Seeds the source of the tiles' random delays (tests).
    void seedTransitions(uint32_t seed) { random_.seed(seed); }

    // One step of a window fade of perMs alpha per millisecond on flow.fadeValue: fading out
    // ends at 0, fading in when the value passes 256 (the alpha is then 255). True when done.
    bool stepFade(int32_t frameMs, bool fadeIn, int perMs);

    Snapshot snapshot() const;
    void restore(const Snapshot& saved);

    // Draws the window for this frame and advances the animations by frameMs.
    void draw(int32_t frameMs);

    // The delay of a text speed (clamped to 0..7).
    static int32_t speedDelay(int speed);
    // Characters of a Shift-JIS text: a byte 0x81..0x9F or 0xE0..0xFF starts a two-byte one.
    static int countCharacters(const std::string& text);

    Flow flow;

    // Read by the commands and tests.
    int32_t alpha() const { return alpha_; }
    int32_t style() const { return style_; }
    bool nameVisible() const { return nameVisible_; }
    bool cursorVisible() const { return cursorVisible_; }
    int32_t cursorFrame() const { return cursorFrame_; }
    int32_t cursorX() const { return cursorX_; }
    int32_t cursorY() const { return cursorY_; }
    int32_t glyphCount() const { return glyphCount_; }
    int32_t glyphX(int i) const { return glyphX_[i]; }
    int32_t glyphY(int i) const { return glyphY_[i]; }
    int32_t stopCount() const { return stopCount_; }
    int32_t currentLine() const { return line_; }
    const std::string& line(int i) const { return lines_[i]; }
    int32_t lineLength(int i) const { return lineLength_[i]; }
    const std::string& name() const { return name_; }
    int32_t nameLength() const { return nameLength_; }
    uint16_t textColor() const { return textColor_; }
    float x() const { return x_; }
    float y() const { return y_; }
    int32_t tileDelay(int row, int column) const {
        return tiles_[row * kTileColumns + column].delay;
    }
    int32_t tileLevel(int row, int column) const {
        return tiles_[row * kTileColumns + column].level;
    }

private:
    struct TransitionTile {
        int32_t delay = 0;
        int32_t level = 0;
        SpriteQuad quad;
    };

    // The texture and rectangle of a block of window pixels (x 0..799, y 0..127) in the two
    // window images; the block must not cross a 256-pixel column.
    void bindWindowPixels(SpriteQuad& quad, int wx, int wy, int w, int h);
    void bindGlyphCell(SpriteQuad& quad, int cell);
    void uploadCell(int cell, const uint16_t* pixels);
    void drawGlyphQuad(SpriteQuad& quad, float gx, float gy, int32_t windowAlpha);
    void drawTransition(int32_t frameMs);
    void drawDeformed(TransitionTile& tile, int row, int column, int32_t tileAlpha);
    bool loadImage(ManagedTexture& texture, const char* name, bool fourBit);

    QuadBatch* batch_ = nullptr;
    GlyphCache* glyphs_ = nullptr;
    const PkdArchive* archive_ = nullptr;
    ManagedTexture windowImage_[2];
    ManagedTexture textTable_;
    ManagedTexture glyphAtlas_;

    float x_ = 0;
    float y_ = 0;
    int32_t alpha_ = 255;
    int32_t style_ = 1;
    std::string lines_[kLines];
    int32_t lineLength_[kLines] = {};
    int32_t line_ = -1;
    int32_t charIndex_ = 0;
    int32_t glyphCount_ = 0;
    float column_ = 0;
    int32_t glyphX_[kMaxGlyphs] = {};
    int32_t glyphY_[kMaxGlyphs] = {};
    uint16_t textColor_ = 0xFFF;
    int32_t stopCount_ = 0;
    std::string name_;
    int32_t nameLength_ = 0;
    bool nameSpecial_[kNameQuads] = {};
    bool nameVisible_ = false;
    bool cursorVisible_ = false;
    int32_t cursorFrame_ = 0;
    int32_t cursorTimer_ = 0;
    int32_t cursorX_ = 0;
    int32_t cursorY_ = 0;
    bool transition_ = false;
    int32_t transitionMode_ = 0;
    std::minstd_rand random_{20071206u};

    SpriteQuad body_[kBodyRows * kBodyColumns];
    TransitionTile tiles_[kTileCount];
    SpriteQuad glyphQuads_[kMaxGlyphs];
    SpriteQuad nameQuads_[kNameQuads];
    SpriteQuad plate_;
    SpriteQuad cursor_[kCursorFrames];
};

} // namespace kagami
