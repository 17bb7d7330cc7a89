// The message window on the recording renderer: line and name limits, typing, stop markers,
// layout of glyphs and name, decoration passes, cursor frames, transitions and snapshots.
#include "core/engine_log.h"
#include "platform/font_rasterizer.h"
#include "platform/text_encoding.h"
#include "render/ctextbox.h"
#include "render/font_choice.h"
#include "render/glyph_cache.h"
#include "render/quad_batch.h"
#include "resource/pkd_archive.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace kagami {
namespace {

// One recorded quad. The alphas are the top bytes of vertex 0 and vertex 2's colours, so a
// vertical fade shows as two values.
struct DrawnQuad {
    TextureHandle texture;
    RenderBlend blend;
    float x, y, w, h;
    int alphaTop, alphaBottom;
};

class TextBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared so a font named in the environment cannot change glyph sizes; the nonexistent
        // path must still give a face, as asserted.
        unsetenv("KAGAMI_FONT");
        fonts = createFontRasterizer();
        face = openMessageFace(*fonts, "/nonexistent", 24);
        ASSERT_NE(face, nullptr);
        glyphs.setFace(face.get());
        // Cleared after the font is opened so the log holds only what the window itself writes
        // from here on.
        EngineLog::instance().clear();
        box.create(&batch, archive, &glyphs);
        box.setPosition(0, 444);
        // Every test starts from an empty page with the window at (0, 444).
        box.advance(CTEXTBOX::kResetPage);
    }

    // Every quad drawn by one draw of the window.
    std::vector<DrawnQuad> drawFrame(int32_t frameMs = 16) {
        // Earlier draws are dropped so only this frame's calls are split.
        renderer.draws.clear();
        box.draw(frameMs);
        // Flushed so quads still queued in the batch reach the recording renderer.
        batch.flush();
        std::vector<DrawnQuad> quads;
        for (const auto& call : renderer.draws) {
            // Four vertices per quad; the i + 3 bound skips a trailing group short of four.
            for (size_t i = 0; i + 3 < call.vertices.size(); i += 4) {
                const QuadVertex* v = &call.vertices[i];
                quads.push_back({call.texture, call.blend, v[0].x, v[0].y, v[1].x - v[0].x,
                                 v[2].y - v[0].y, static_cast<int>(v[0].diffuse >> 24),
                                 static_cast<int>(v[2].diffuse >> 24)});
            }
        }
        return quads;
    }

    static std::string repeat(const char* utf8, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            // sjis converts each copy, so n characters are n two-byte characters, not n bytes.
            s += sjis(utf8);
        }
        return s;
    }

    test::RecordingRenderer renderer;
    QuadBatch batch{&renderer};
    PkdArchive archive; // holds nothing: the window images fail to load
    std::unique_ptr<FontRasterizer> fonts;
    std::unique_ptr<FontFace> face;
    GlyphCache glyphs;
    CTEXTBOX box;
};

TEST_F(TextBoxTest, MissingImagesAreLoggedAndTheWindowGoesOn) {
    CTEXTBOX other;
    EngineLog::instance().clear();
    EXPECT_TRUE(other.create(&batch, archive, &glyphs));
    const auto& lines = EngineLog::instance().lines();
    // Each of the three images that fail to load gives one line, in load order, and create still
    // succeeds with style 1 and alpha 255.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[CTEXTBOX::Create : 0] textbox_bg1.png Load failed.\n");
    EXPECT_NE(lines[1].find("textbox_bg2.png Load failed."), std::string::npos);
    EXPECT_NE(lines[2].find("text_table1.png Load failed."), std::string::npos);
    EXPECT_EQ(other.style(), 1);
    EXPECT_EQ(other.alpha(), 255);
}

TEST_F(TextBoxTest, LineLimits) {
    struct Case {
        int index;
        std::string text;
        int result;
        int stored; // characters stored, -1: nothing stored
    };
    // lineLength counts characters: 30 Shift-JIS characters take 60 bytes yet store 30. A 31st
    // character stores the leading space plus a 10-character replacement, 11 in all, and returns
    // -2. Indexes 3 and -1 are refused with -1.
    const Case cases[] = {
        {0, repeat("あ", 30), 0, 30},
        {1, repeat("あ", 31), -2, 11}, // the replacement text
        {2, std::string(30, 'a'), 0, 30},
        {2, std::string(31, 'a'), -2, 11},
        {3, "x", -1, -1},
        {-1, "x", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(box.setLine(c.index, c.text), c.result);
        if (c.stored >= 0) {
            EXPECT_EQ(box.lineLength(c.index), c.stored);
            EXPECT_EQ(box.line(c.index)[0], ' ');
            if (c.result == -2) {
                EXPECT_EQ(box.line(c.index).substr(1), sjis("◆文字数制限オーバー◆"));
            }
        }
    }
}

TEST_F(TextBoxTest, GlyphsLandInTheirCells) {
    box.setStyle(0);
    box.setLine(0, repeat("あ", 30));
    box.setLine(1, sjis("abcいう"));
    box.setLine(2, repeat("え", 2));
    EXPECT_EQ(box.advance(CTEXTBOX::kShowAll), CTEXTBOX::kPageComplete);
    ASSERT_EQ(box.glyphCount(), 34);
    const auto quads = drawFrame();
    std::vector<DrawnQuad> glyphQuads;
    for (const DrawnQuad& q : quads) {
        // The panel is drawn at (255 div 5) x 4; glyphs at the window alpha.
        if (q.w == 32 && q.h == 32 && q.y >= 456 && q.alphaTop == 255) {
            glyphQuads.push_back(q);
        }
    }
    ASSERT_EQ(glyphQuads.size(), 34u);
    struct Case {
        int glyph, column, line;
    };
    // Half-width letters take no room: line 1 starts with "い" in column 0.
    for (const Case& c : {Case{0, 0, 0}, Case{29, 29, 0}, Case{30, 0, 1}, Case{31, 1, 1},
                          Case{32, 0, 2}, Case{33, 1, 2}}) {
        SCOPED_TRACE(c.glyph);
        // Glyph 29 lands at 28 + 24 x 29 = 724, and glyph 33 at 52 across and 456 + 64 = 520 down.
        EXPECT_EQ(glyphQuads[c.glyph].x, 28 + 24 * c.column);
        EXPECT_EQ(glyphQuads[c.glyph].y, 456 + 32 * c.line);
    }
}

TEST_F(TextBoxTest, DecorationPasses) {
    struct Case {
        int style;
        int darken;
        std::vector<std::pair<float, float>> offsets;
    };
    // Styles 0, 1 and 2 give none, one and four darkening shadows; each shadow comes before the
    // glyph itself.
    const Case cases[] = {
        {0, 0, {}},
        {1, 1, {{2, 2}}},
        {2, 4, {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        box.advance(CTEXTBOX::kResetPage);
        box.setStyle(c.style);
        box.setLine(0, sjis("あ"));
        box.advance(CTEXTBOX::kShowAll);
        const auto quads = drawFrame();
        std::vector<DrawnQuad> glyph;
        for (const DrawnQuad& q : quads) {
            // Catches the first glyph and its shadows, offset by at most 2 pixels from (28, 456).
            if (q.w == 32 && q.y >= 450 && q.y <= 460 && q.x <= 30) {
                glyph.push_back(q);
            }
        }
        ASSERT_EQ(glyph.size(), c.offsets.size() + 1);
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_EQ(glyph[i].blend, RenderBlend::Darken);
            EXPECT_EQ(glyph[i].x, 28 + c.offsets[i].first);
            EXPECT_EQ(glyph[i].y, 456 + c.offsets[i].second);
            EXPECT_EQ(glyph[i].alphaTop, 153); // the shadow alpha at full window alpha
        }
        EXPECT_EQ(glyph.back().blend, RenderBlend::Normal);
        EXPECT_EQ(glyph.back().alphaTop, 255);
    }
}

TEST_F(TextBoxTest, StopMarkerStopsAndTypingGoesOn) {
    box.setLine(0, sjis("ああ▽いい"));
    // A single step places the first glyph; the cursor is at 24 x 1 + 40.
    EXPECT_EQ(box.advance(CTEXTBOX::kShowOne), CTEXTBOX::kMore);
    EXPECT_EQ(box.cursorX(), 24 * 1 + 40);
    // The marker counts as a glyph: typing stops with three placed, and the marker holds column 2.
    EXPECT_EQ(box.advance(CTEXTBOX::kShowAll), CTEXTBOX::kStopped);
    EXPECT_EQ(box.glyphCount(), 3);
    EXPECT_EQ(box.stopCount(), 1);
    EXPECT_EQ(box.cursorX(), 24 * 2 + 40); // at the marker's own place
    EXPECT_EQ(box.cursorY(), 444 + 10);
    EXPECT_EQ(box.advance(CTEXTBOX::kShowAll), CTEXTBOX::kPageComplete);
    EXPECT_EQ(box.glyphCount(), 5);
    // After the marker the last glyph sits in column 4, and the page end counts as a second stop.
    EXPECT_EQ(box.glyphX(4), 24 * 4);
    EXPECT_EQ(box.stopCount(), 2);
    EXPECT_EQ(box.currentLine(), -1);
    // A finished page stays finished.
    EXPECT_EQ(box.advance(CTEXTBOX::kShowOne), CTEXTBOX::kPageComplete);
}

TEST_F(TextBoxTest, EmptyLinesKeepTheColumn) {
    // A page whose first line is empty starts on line 1.
    box.setLine(1, sjis("あ"));
    EXPECT_EQ(box.advance(CTEXTBOX::kShowOne), CTEXTBOX::kMore);
    EXPECT_EQ(box.glyphY(0), 32);
    EXPECT_EQ(box.glyphX(0), 0);
}

TEST_F(TextBoxTest, NameLimitsAndCentring) {
    struct Case {
        std::string name;
        int length;
        float firstX;
    };
    // Names of up to 7 characters are kept. At 8 or more characters, ASCII included, the name
    // becomes an 8-character replacement. The first x moves left as the name grows, with 28 pixels
    // between glyphs.
    const Case cases[] = {
        {sjis("あ"), 1, 88},
        {repeat("あ", 7), 7, 16},
        {repeat("あ", 8), 8, 4}, // "◆文字数オーバー", 8 characters
        {"ABCDEFGHIJ", 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        box.setName(c.name);
        box.setNameVisible(true);
        EXPECT_EQ(box.nameLength(), c.length);
        if (c.length == 8) {
            EXPECT_EQ(box.name(), sjis("◆文字数オーバー"));
        }
        const auto quads = drawFrame();
        std::vector<DrawnQuad> name;
        for (const DrawnQuad& q : quads) {
            // Name glyphs sit at y 407; Normal blend skips any shadows.
            if (q.w == 32 && q.y == 407 && q.blend == RenderBlend::Normal) {
                name.push_back(q);
            }
        }
        ASSERT_EQ(static_cast<int>(name.size()), c.length);
        EXPECT_EQ(name[0].x, c.firstX);
        EXPECT_EQ(name.back().x, c.firstX + 28 * (c.length - 1));
    }
}

TEST_F(TextBoxTest, CursorFramesTurnEvery33Ms) {
    box.setCursorVisible(true);
    EXPECT_EQ(box.cursorFrame(), 0);
    drawFrame(2);
    EXPECT_EQ(box.cursorFrame(), 0);
    // 4 ms have passed, past the 3 ms the first frame lasts.
    drawFrame(2); // the first frame lasts 3 ms
    EXPECT_EQ(box.cursorFrame(), 1);
    // Each 33 ms draw turns one frame: from 1, thirteen turns reach 14, which wraps to 0.
    for (int i = 0; i < 13; ++i) {
        drawFrame(33);
    }
    EXPECT_EQ(box.cursorFrame(), 0); // wraps from 13 to 0
}

TEST_F(TextBoxTest, TransitionTileTiming) {
    struct Case {
        int mode;
        bool close;
    };
    // Modes 0 and 2 close, starting every tile at level 255 and drawing them from the first frame.
    // Modes 1 and 3 open from level 0 and draw nothing at first.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.mode);
        // A fixed seed makes the random delays repeatable.
        box.seedTransitions(7);
        box.startTransition(c.mode);
        ASSERT_TRUE(box.transitionActive());
        for (int r = 0; r < CTEXTBOX::kTileRows; ++r) {
            // Closing starts with row 0 and opening with row 7, each row's delays spread over 64
            // ms.
            const int first = 64 * (c.close ? r : 7 - r);
            for (int col = 0; col < CTEXTBOX::kTileColumns; ++col) {
                EXPECT_GE(box.tileDelay(r, col), first);
                EXPECT_LE(box.tileDelay(r, col), first + 63);
                EXPECT_EQ(box.tileLevel(r, col), c.close ? 255 : 0);
            }
        }
        // At 16 ms a frame the last delay (at most 511 ms) runs out by frame 33, and a level
        // crosses the 255 range in 8 frames more.
        int frames = 0;
        std::vector<DrawnQuad> first = drawFrame(16);
        ++frames;
        EXPECT_EQ(first.size(), c.close ? 400u : 0u);
        // The 100-frame bound ends the loop if the transition never finishes.
        while (box.transitionActive() && frames < 100) {
            drawFrame(16);
            ++frames;
        }
        EXPECT_FALSE(box.transitionActive());
        EXPECT_GE(frames, 33);
        EXPECT_LE(frames, 43);
    }
}

TEST_F(TextBoxTest, DeformedTilesAreAdditive) {
    box.seedTransitions(1);
    // Seed 1 fixes which row 0 delays are drawn.
    box.startTransition(CTEXTBOX::kCloseNarrow);
    // Row 0 delays are below 64 ms: after 5 frames of 16 ms its tiles are deforming.
    for (int i = 0; i < 5; ++i) {
        drawFrame(16);
    }
    const auto quads = drawFrame(16);
    int additive = 0;
    for (const DrawnQuad& q : quads) {
        if (q.blend == RenderBlend::Additive) {
            ++additive;
            EXPECT_LE(q.w, 16); // narrowed
            EXPECT_GE(q.h, 16); // stretched
            EXPECT_LE(q.alphaTop, 127);
            // Narrowed and stretched tiles are drawn additively, fading from at most 127 at the
            // top to 170 at the bottom.
            EXPECT_EQ(q.alphaBottom, 170); // (255 div 3) x 2
        }
    }
    EXPECT_GT(additive, 0);
}

TEST_F(TextBoxTest, FadesStepByTheFrameTime) {
    box.flow.fadeValue = 255;
    int frames = 0;
    // stepFade returns true once the fade reaches its end; 16 units a step leave 15 after 15
    // steps, and the 16th step clamps to 0 and returns true.
    while (!box.stepFade(16, /*fadeIn=*/false, /*perMs=*/1)) {
        ++frames;
    }
    EXPECT_EQ(frames, 15); // 255 / 16
    EXPECT_EQ(box.alpha(), 0);
    box.flow.fadeValue = 0;
    // 100 ms at 2 per ms reaches 200; the next step would pass 255, so it is clamped and ends the
    // fade.
    EXPECT_FALSE(box.stepFade(100, true, 2));
    EXPECT_EQ(box.alpha(), 200);
    EXPECT_TRUE(box.stepFade(100, true, 2));
    EXPECT_EQ(box.alpha(), 255);
}

TEST_F(TextBoxTest, SnapshotRestoresThePage) {
    // 0x0F80 and 0xF80 are the same value, so the colour comes back unchanged.
    box.setTextColor(0x0F80);
    box.setName(sjis("茜"));
    box.setNameVisible(true);
    box.setLine(0, sjis("一行目▽続き"));
    box.setLine(1, sjis("二行目"));
    box.advance(CTEXTBOX::kShowAll);
    const CTEXTBOX::Snapshot saved = box.snapshot();
    const int placed = box.glyphCount();

    // The page, name and visibility are all cleared before restoring, so each check proves the
    // snapshot brought it back.
    box.advance(CTEXTBOX::kResetPage);
    box.setName("");
    box.setNameVisible(false);
    box.restore(saved);
    EXPECT_EQ(box.glyphCount(), placed);
    EXPECT_EQ(box.stopCount(), 1);
    EXPECT_TRUE(box.nameVisible());
    EXPECT_EQ(box.name(), sjis("茜"));
    EXPECT_EQ(box.textColor(), 0xF80);
    // The restored line keeps the leading space that setLine adds.
    EXPECT_EQ(box.line(1), std::string(" ") + sjis("二行目"));
}

TEST_F(TextBoxTest, SpeedTable) {
    const int32_t expected[] = {250, 175, 100, 66, 33, 15, 5, 0};
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(CTEXTBOX::speedDelay(s), expected[s]);
    }
    // Speeds outside 0..7 are clamped to the table's ends, the slowest and the fastest.
    EXPECT_EQ(CTEXTBOX::speedDelay(-3), 250);
    EXPECT_EQ(CTEXTBOX::speedDelay(12), 0);
}

} // namespace
} // namespace kagami
