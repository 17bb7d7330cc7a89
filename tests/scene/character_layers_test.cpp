// The character layer, the screen effects, the quake and the sprite animation on the recording
// renderer: the script commands' log lines through the interpreter, and the clocks of every
// transition frame by frame.
#include "scene/character_layers.h"

#include "core/engine_log.h"
#include "platform/clock.h"
#include "platform/text_encoding.h"
#include "render/quad_batch.h"
#include "resource/pkd_archive.h"
#include "save/save_record.h"
#include "scene/animation_state.h"
#include "scene/quake.h"
#include "scene/raster_wave.h"
#include "scene/screen_effect.h"
#include "script/interpreter.h"
#include "support/game_fixture.h"
#include "support/recording_renderer.h"
#include "support/screen_picture.h"
#include "support/test_command_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kagami {
namespace {

// A clock that never moves: every timing figure in the log is 0.
class StillClock : public Clock {
public:
    // now() returns one fixed value, so every difference of two readings is zero, and sleep()
    // returns at once, so no test ever waits on real time.
    uint32_t now() const override { return 5000; }
    void sleep(uint32_t) override {}
};

// At 10 ms a frame, a 1000 ms transition spans 100 frames at normal speed, which is where the
// frame counts in the tests below come from.
constexpr int kFrameMs = 10;

// Only the frame time and the effect speed are set here; tests that need skip, the ending sequence
// or suspension set those fields on the returned copy.
SceneTiming timing(int32_t frameDelta = kFrameMs, int32_t effectSpeed = 0) {
    SceneTiming t;
    t.frameDelta = frameDelta;
    t.effectSpeed = effectSpeed;
    return t;
}

std::string smallPng(uint32_t argb) {
    return test::rgbaPng(20, 20, [argb](int, int) { return argb; });
}

class CharacterLayersTest : public ::testing::Test {
protected:
    // The archive must be written and opened before layers.create, which takes it; the log is
    // cleared after create so its start-up line never reaches a test's takeLog. broken.png holds
    // plain text, so loading it must fail.
    void SetUp() override {
        game.writeArchive("chr.pkd", {{"CHR\\a.png", smallPng(0xFF102030)},
                                      {"CHR\\b.png", smallPng(0xFF405060)},
                                      {"CHR\\broken.png", "not a picture"}});
        ASSERT_TRUE(archive.open((game.dir() / "chr.pkd").string()));
        ASSERT_TRUE(layers.create(&batch, &clock, &archive, &wave, &animation, &record));
        EngineLog::instance().clear();
        ASSERT_TRUE(effects.create(&batch));
        context.characterLayers = &layers;
        context.screenEffect = &effects;
        context.quakeEffect = &quake;
        context.animationState = &animation;
        context.raster = &wave;
    }

    // Copies and clears the log, so each call returns only the lines logged since the previous
    // call.
    std::vector<std::string> takeLog() {
        auto& log = EngineLog::instance();
        std::vector<std::string> lines(log.lines().begin(), log.lines().end());
        log.clear();
        return lines;
    }

    // Runs frames until the layer reports an end; the number of frames, -1 past limit.
    int framesUntilEnd(const SceneTiming& t, int limit = 1000) {
        // Each frame updates before it draws, and the count includes the frame whose update
        // reports the end.
        for (int frame = 1; frame <= limit; ++frame) {
            const bool ended = layers.update(t);
            layers.draw(0, 0, false);
            if (ended) {
                return frame;
            }
        }
        return -1;
    }

    // Loads a picture into a slot's hidden channel and shows it at once.
    void showPicture(int slot, const std::string& name) {
        // The picture lands in the slot's hidden channel; swapScreen makes that channel the shown
        // one.
        ASSERT_TRUE(layers.commandLoad(slot, name));
        layers.swapScreen(slot);
        layers.setVisible(slot, true);
    }

    // Declaration order matters: batch takes &renderer, so renderer comes first, and layers keeps
    // pointers to the members above it, which are therefore destroyed after it.
    test::GameFixture game{"chrlayers"};
    PkdArchive archive;
    StillClock clock;
    test::RecordingRenderer renderer;
    QuadBatch batch{&renderer};
    RasterWave wave;
    AnimationState animation;
    SaveRecord record;
    CharacterLayers layers;
    ScreenEffect effects;
    Quake quake;
    test::TestCommandContext context;
};

TEST_F(CharacterLayersTest, CommandsLogTheirLinesByteForByte) {
    // The first line only gives the others their line numbers.
    context.load("t",
                 {"@chr_show A", "@chr_load A,a.png", "@chr_load A,a.png", "@chr_load B,broken.png",
                  "@chr_load D,a.png", "@chr_swap_screen X", "@chr_change A,-5",
                  "@anime_load 3,b.png", "@anime_load 4,b.png", "@anime_set 1,1",
                  "@anime_set 0,0,2000", "@chr_slide_in A,left,7,8", "@effect_quake diag,100"});
    for (int i = 0; i < 12; ++i) {
        RunScript(context);
    }
    // Lines are counted from 0 here and printed one higher, so at(1, ...) gives "[t : 2] ...".
    auto at = [](int line, const std::string& message) {
        return "[t : " + std::to_string(line + 1) + "] " + message + "\n";
    };
    // The error line is built in Shift JIS: file name, 1-based line number, the command text, then
    // the reason.
    auto error = [&](int line, const std::string& command, const char* reason) {
        return at(line,
                  formatText(sjis("(t.SCP)%d行目 : error : '%s' :　"), line + 1, command.c_str()) +
                      sjis(reason));
    };
    // The second load of a.png into A hits the cache and logs that first; broken.png logs the
    // decoder's failure before the command's own failure line; the bad swap argument logs two
    // errors.
    const std::vector<std::string> expected = {
        at(1, "@chr_load. no(0) channel(1) : a.png (DISK 0ms/VRAM 0ms)"),
        at(2, "@chr_load PNG load cache."),
        at(2, "@chr_load. no(0) channel(1) : a.png (DISK 0ms/VRAM 0ms)"),
        "[CADV::SubChrLoadFromPNG : 0] PNG Load failed. -> CHR\\broken.png\n",
        at(3, "@chr_load failed. no(1) channel(1) : broken.png"),
        error(4, "@chr_load D,a.png", "コマンド引数に問題があります。"),
        error(5, "@chr_swap_screen X", "コマンド引数に問題があります。"),
        error(5, "@chr_swap_screen X", "引数に指定できる数値は、(0-2)の間です。"),
        error(6, "@chr_change A,-5", "数値が異常です"),
        at(7, "@anime_load. ANIME_NO(3) [CHR(2) BUFFER(1)] : b.png"),
        error(8, "@anime_load 4,b.png", "数値が異常です"),
        at(9, sjis("@anim_set failed : [引数エラー] : @anime_set 1,1 ")),
        at(10, "@anime_set : No[0]Pat[0]Wait[2000]"),
        error(11, "@chr_slide_in A,left,7,8", "数値が異常です"),
        error(12, "@effect_quake diag,100", "コマンド引数に問題があります。"),
    };
    // The whole log is compared, so order and any extra line count.
    EXPECT_EQ(takeLog(), expected);
    // The rejected slide and quake started nothing; the names went into the record.
    EXPECT_FALSE(layers.slideRunning());
    EXPECT_FALSE(quake.active());
    // Names are kept by slot and channel: anime number 3 went to CHR(2) BUFFER(1), and the failed
    // broken.png load into slot 1 left its name empty.
    EXPECT_EQ(record.characterName(0, 1), "a.png");
    EXPECT_EQ(record.characterName(2, 1), "b.png");
    EXPECT_EQ(record.characterName(1, 1), "");
}

TEST_F(CharacterLayersTest, StartUpResetsTheSlotsAndLogsTheTime) {
    CharacterLayers fresh;
    ASSERT_TRUE(fresh.create(&batch, &clock, &archive, &wave, &animation, &record));
    EXPECT_EQ(takeLog(), std::vector<std::string>{"[ : 0] CHR_INIT 0 ms\n"});
    for (int i = 0; i < CharacterLayers::kSlots; ++i) {
        EXPECT_FALSE(fresh.slot(i).visible);
        EXPECT_EQ(fresh.slot(i).current, 0);
        EXPECT_EQ(fresh.slot(i).position, 0);
        EXPECT_TRUE(fresh.slot(i).shadowFlag);
    }
    // A CharacterLayers that has already been created refuses a second create.
    EXPECT_FALSE(fresh.create(&batch, &clock, &archive, &wave, &animation, &record));
}

TEST_F(CharacterLayersTest, SlideInMovesAtItsSpeedAndEndsAtThePosition) {
    // 656 px at 8 px per 10 ms: 820 ms; the position is start + distance x elapsed / duration.
    ASSERT_TRUE(layers.commandLoad(0, "a.png"));
    // With integer division, frame 41 gives -512 + 656 x 410 / 820 = -184; frame 82 reaches -512 +
    // 656 = 144.
    ASSERT_TRUE(layers.commandSlideIn(0, CharacterLayers::Direction::Left, 2, 8));
    for (int frame = 0; frame <= 82; ++frame) {
        const bool ended = layers.update(timing());
        EXPECT_EQ(layers.drawn(0).x, static_cast<float>(-512 + 656 * frame * 10 / 820))
            << "frame " << frame;
        EXPECT_EQ(ended, frame == 82);
    }
    // The slide-in ends with the loaded channel, 1, as the shown one.
    EXPECT_EQ(layers.slot(0).current, 1);
    EXPECT_FALSE(layers.slideRunning());
}

TEST_F(CharacterLayersTest, ClocksFollowTheEffectSpeedSkipAndEnding) {
    // A 1000 ms change takes 1.5 s: double speed halves it, "none" and skip end it at once,
    // and in the ending sequence it runs on plain time whatever the setting.
    struct Case {
        const char* name;
        int32_t effectSpeed;
        bool skip;
        bool ending;
        int frames;
    };
    // The normal figure is 1000 ms of fade-in plus 500 ms of fade-out, both at 10 ms a frame;
    // "ending, none" keeps the full 150 although the speed says none.
    const Case cases[] = {{"normal", 0, false, false, 150},
                          {"fast", 1, false, false, 75},
                          {"none", 2, false, false, 2},
                          {"skip", 0, true, false, 2},
                          {"ending, none", 2, false, true, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same layers object serves every case, so each case loads its pictures afresh.
        showPicture(0, "a.png");
        ASSERT_TRUE(layers.commandLoad(0, "b.png"));
        ASSERT_TRUE(layers.commandChange(0, 1000));
        SceneTiming t = timing(kFrameMs, c.effectSpeed);
        t.skipMode = c.skip;
        t.endingSequence = c.ending;
        EXPECT_EQ(framesUntilEnd(t), c.frames);
    }
}

TEST_F(CharacterLayersTest, ChangeFadesTheNewPictureInThenTheOldOneOut) {
    showPicture(0, "a.png");
    ASSERT_TRUE(layers.commandLoad(0, "b.png"));
    ASSERT_TRUE(layers.commandChange(0, 1000));
    struct Step {
        int frame;
        int32_t newAlpha;
        int32_t oldAlpha;
    };
    // The value checked after update number frame + 1 matches the clock at frame x 10 ms: at 40,
    // 255 x 400 / 1000 = 102; at 125, 250 ms into the 500 ms fade-out, 255 - 127.5 = 127; at 149,
    // 255 x 10 / 500 = 5.
    const Step steps[] = {
        {0, 0, 255}, {40, 102, 255}, {100, 255, 255}, {125, 255, 127}, {149, 255, 5}};
    // frame carries over between steps, so updates accumulate rather than restarting.
    int frame = 0;
    for (const Step& s : steps) {
        for (; frame <= s.frame; ++frame) {
            layers.update(timing());
        }
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        EXPECT_EQ(layers.drawn(0).overlayAlpha, s.newAlpha);
        EXPECT_NEAR(layers.drawn(0).alpha, s.oldAlpha, 1);
    }
}

TEST_F(CharacterLayersTest, FadesFollowTheFormulaAndFadeOutHides) {
    showPicture(0, "a.png");
    ASSERT_TRUE(layers.commandFadeOut(1, 1000));
    for (int frame = 1; frame <= 100; ++frame) {
        layers.update(timing());
        // 255 - 0.255 x elapsed, the clock moving before the drawing; below 1 it is 0.
        const int expected = std::max(0, static_cast<int>(255.0f - 0.255f * frame * kFrameMs));
        EXPECT_NEAR(layers.drawn(0).alpha, expected, 1) << "frame " << frame;
    }
    // After the 100 frames the fade has reached 0, so the very next update reports the end.
    EXPECT_EQ(framesUntilEnd(timing()), 1);
    EXPECT_FALSE(layers.slot(0).visible);
    // "@chr_show" shows the same channel at full alpha again.
    layers.setVisible(0, true);
    layers.update(timing());
    EXPECT_EQ(layers.drawn(0).alpha, 255);
    EXPECT_EQ(layers.drawn(0).channel, 1);
}

TEST_F(CharacterLayersTest, ZeroDurationsAndSpeedsEndOnTheNextFrame) {
    struct Case {
        const char* name;
        bool (*start)(CharacterLayers&);
    };
    // Zero and negative durations or speeds are both covered; the cases run in turn on one object,
    // so each must leave nothing busy for the next.
    const Case cases[] = {
        {"change", [](CharacterLayers& l) { return l.commandChange(0, 0); }},
        {"fade in", [](CharacterLayers& l) { return l.commandFadeIn(7, 0); }},
        {"fade out", [](CharacterLayers& l) { return l.commandFadeOut(3, -4); }},
        {"turn", [](CharacterLayers& l) { return l.commandTurn(1, 0); }},
        {"slide in",
         [](CharacterLayers& l) {
             return l.commandSlideIn(0, CharacterLayers::Direction::Top, 1, 0);
         }},
        {"slide out",
         [](CharacterLayers& l) {
             return l.commandSlideOut(0, CharacterLayers::Direction::Right, -3);
         }},
        {"move", [](CharacterLayers& l) { return l.commandMove(0, 4, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.start(layers));
        EXPECT_LE(framesUntilEnd(timing()), 2);
        EXPECT_FALSE(layers.busy());
    }
}

TEST_F(CharacterLayersTest, TurnNarrowsThenWidensAndEnds) {
    showPicture(0, "a.png");
    ASSERT_TRUE(layers.commandLoad(0, "b.png"));
    ASSERT_TRUE(layers.commandTurn(1, 500));
    // a.png is shown in channel 1, b.png waits in channel 0.
    layers.update(timing());
    // The first update still shows the old picture at full width, the clock reading as one frame
    // behind.
    EXPECT_FLOAT_EQ(layers.drawn(0).scale, 1.0f);
    EXPECT_EQ(layers.drawn(0).channel, 1);
    for (int i = 0; i < 37; ++i) {
        layers.update(timing());
    }
    // 370 ms of 500: the new picture, widened to 0.48 of its width.
    EXPECT_EQ(layers.drawn(0).channel, 0);
    // 38 updates read as 370 ms: the second half runs from 250 to 500 ms, so the new picture is
    // (370 - 250) / 250 = 0.48 of its width.
    EXPECT_NEAR(layers.drawn(0).scale, 0.48f, 0.001f);
    // 38 + 13 = 51 updates: the clock reaches 500 ms and the next update reports the end.
    EXPECT_EQ(framesUntilEnd(timing()), 13);
    EXPECT_EQ(layers.slot(0).current, 0);
    EXPECT_FALSE(layers.turnRunning());
}

TEST_F(CharacterLayersTest, SuspendedFramesStandStill) {
    ASSERT_TRUE(layers.commandLoad(0, "a.png"));
    ASSERT_TRUE(layers.commandFadeIn(1, 100));
    SceneTiming held = timing();
    held.suspended = true;
    for (int i = 0; i < 50; ++i) {
        // A suspended frame neither advances the clock nor reports an end.
        EXPECT_FALSE(layers.update(held));
    }
    EXPECT_EQ(layers.slot(0).fade.elapsed, 0);
    // Ten frames reach the 100 ms, and an eleventh reports the end.
    EXPECT_EQ(framesUntilEnd(timing()), 11);
}

TEST_F(CharacterLayersTest, ClearingAChannelForgetsItsCacheAndSavedName) {
    showPicture(0, "a.png");
    ASSERT_TRUE(layers.commandLoad(0, "b.png"));
    layers.swapScreen(0);
    ASSERT_TRUE(layers.commandSlideOut(0, CharacterLayers::Direction::Left, 1000));
    EXPECT_GT(framesUntilEnd(timing()), 0);
    // b.png slid out of channel 0; channel 1, which held a.png, is cleared and shown, and
    // loading a.png into it again decodes it.
    EXPECT_EQ(layers.slot(0).current, 1);
    EXPECT_EQ(record.characterName(0, 1), "");
    EXPECT_EQ(record.characterName(0, 0), "b.png");
    takeLog();
    layers.swapScreen(0);
    ASSERT_TRUE(layers.commandLoad(0, "a.png"));
    const auto log = takeLog();
    ASSERT_EQ(log.size(), 1u);
    // The full load line with no "PNG load cache." line shows the cleared channel's cache entry is
    // gone.
    EXPECT_EQ(log[0], "[ : 0] @chr_load. no(0) channel(1) : a.png (DISK 0ms/VRAM 0ms)\n");
}

TEST_F(CharacterLayersTest, SnapshotAndRestoreCarryTheSlots) {
    showPicture(1, "a.png");
    layers.setPosition(1, 3);
    // The alpha set on grid 0 must come back as the snapshot's alpha of channel 0, while channel 1
    // keeps its default 255.
    layers.slot(1).grids[0].setAlpha(77);
    layers.snapshot(record);
    EXPECT_EQ(record.characterShownChannel(1), 1);
    EXPECT_EQ(record.characterPosition(1), 3);
    EXPECT_TRUE(record.characterVisible(1));
    EXPECT_EQ(record.characterAlpha(1, 0), 77);
    EXPECT_EQ(record.characterAlpha(1, 1), 255);

    CharacterLayers other;
    ASSERT_TRUE(other.create(&batch, &clock, &archive, &wave, &animation, &record));
    EXPECT_TRUE(other.restore(record));
    EXPECT_EQ(other.slot(1).current, 1);
    EXPECT_EQ(other.slot(1).position, 3);
    EXPECT_TRUE(other.slot(1).visible);
    EXPECT_EQ(other.slot(1).fileName[1], "CHR\\a.png");
    EXPECT_FALSE(other.slot(0).visible);
}

TEST(ScreenEffect, BlackFadeReachesFullAtItsDurationAndStays) {
    ScreenEffect effect;
    effect.startFade(EffectKind::kBlackOut, 1000);
    struct Step {
        int frame;
        int32_t value;
    };
    // The value drawn in a frame is the one the previous frame left.
    int ended = -1;
    for (int frame = 1; frame <= 200; ++frame) {
        if (effect.frame(timing()).ended) {
            EXPECT_EQ(ended, -1) << "the end is reported once";
            ended = frame;
        }
        // For example, frame 50 gives 500 x 0.256 = 128; frame 100 gives 256, the cap.
        EXPECT_EQ(effect.value(), std::min(256, static_cast<int>(frame * kFrameMs * 0.256f)))
            << frame;
    }
    // The value reaches 256 in frame 100 and the end is reported in the next frame; the black-out
    // stays active afterwards.
    EXPECT_EQ(ended, 101);
    EXPECT_TRUE(effect.active());
    // Double speed halves it; skip changes nothing.
    ScreenEffect fast;
    fast.startFade(EffectKind::kWhiteIn, 1000);
    int frames = 0;
    while (!fast.frame(timing(kFrameMs, 1)).ended && frames < 500) {
        ++frames;
    }
    // frames counts only the calls that did not end, so the white-in ends on call 52; unlike the
    // black-out, it is no longer active.
    EXPECT_EQ(frames, 51);
    EXPECT_FALSE(fast.active());
}

TEST(ScreenEffect, WipesWaitForTheirOwnEndAndAWipeOutStaysBlack) {
    ScreenEffect effect;
    // A fade that already ended leaves its value past 255; the wipe must not end with it.
    effect.startFade(EffectKind::kWhiteOut, 0);
    // A zero-length fade run for three frames leaves its value past 255 before the wipe starts.
    for (int i = 0; i < 3; ++i) {
        effect.frame(timing());
    }
    effect.startWipe(EffectKind::kWipeOut, 500);
    int frame = 0;
    ScreenEffect::Outcome outcome;
    while (!(outcome = effect.frame(timing())).ended && frame < 1000) {
        ++frame;
    }
    EXPECT_EQ(frame, 51);
    EXPECT_TRUE(outcome.emptyScene);
    // A finished wipe-out turns into a black-out, asks for an empty scene, and never reports an
    // end again.
    EXPECT_EQ(effect.kind(), EffectKind::kBlackOut);
    EXPECT_GT(effect.value(), 255);
    EXPECT_TRUE(effect.active());
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(effect.frame(timing()).ended);
    }
}

TEST(ScreenEffect, PageCellsStartAlongTheDiagonal) {
    ScreenEffect effect;
    effect.startWipe(EffectKind::kPageIn, 1000);
    EXPECT_FLOAT_EQ(effect.cell(0, 0), 255);
    // The cells checked fit 255 + 10 x (column + row): 49 + 37 = 86 gives 1115.
    EXPECT_FLOAT_EQ(effect.cell(49, 37), 1115);
    effect.startWipe(EffectKind::kWipeOut, 1000);
    // The wipe-out's cells checked fit -10 x (49 - column) in row 0 and -10 x column in row 12, so
    // 0 at (49, 0) and at (0, 12).
    EXPECT_FLOAT_EQ(effect.cell(0, 0), -490);
    EXPECT_FLOAT_EQ(effect.cell(0, 12), 0);
    EXPECT_FLOAT_EQ(effect.cell(49, 0), 0);
}

TEST(Quake, OffsetStaysWithinEightPixelsAndEndsEvenWhenSkipping) {
    for (Quake::Direction direction : {Quake::Direction::Vertical, Quake::Direction::Horizontal}) {
        Quake quake;
        quake.start(direction, 1000);
        SceneTiming t = timing(7);
        t.skipMode = true;
        // Skip and "none" speed are both set, yet the quake still runs its full duration.
        t.effectSpeed = 2;
        int frames = 0;
        while (!quake.update(t) && frames < 1000) {
            ++frames;
            const int32_t offset =
                direction == Quake::Direction::Vertical ? quake.offsetY() : quake.offsetX();
            EXPECT_LE(std::abs(offset), 8);
            EXPECT_EQ(direction == Quake::Direction::Vertical ? quake.offsetX() : quake.offsetY(),
                      0);
            // border fills the strip's rectangle and returns whether there is one: 32 pixels high
            // or wide when the offset is negative, else as wide as the offset.
            int32_t x, y, w, h;
            if (quake.border(x, y, w, h)) {
                EXPECT_TRUE(offset < 0
                                ? (direction == Quake::Direction::Vertical ? h : w) == 32
                                : (direction == Quake::Direction::Vertical ? h : w) == offset);
            }
        }
        EXPECT_EQ(frames, 143); // ceil(1000 / 7)
        EXPECT_FALSE(quake.active());
    }
    Quake none;
    none.start(Quake::Direction::Vertical, 0);
    // A zero-length quake ends on its first update.
    EXPECT_TRUE(none.update(timing()));
}

TEST_F(CharacterLayersTest, AnimationSequenceLoopsPausesAndWraps) {
    animation.init(layers);
    EXPECT_FALSE(layers.slot(1).visible);
    // init hides slot 1 and sets slot 2's channel 1 alpha to 0.
    EXPECT_EQ(layers.slot(2).channelAlpha(1), 0);
    animation.set(0, 0, 100);
    animation.set(1, 1, 50);
    // Entry 2 with buffer -1 marks the end of the sequence, after which it loops back to entry 0.
    animation.set(2, -1, 0);
    layers.setPosition(1, 3);
    animation.start(layers);
    // start copies slot 1's position to slot 2.
    EXPECT_EQ(layers.slot(2).position, 3);
    std::vector<int> shown;
    for (int i = 0; i < 20; ++i) {
        animation.update(kFrameMs);
        shown.push_back(animation.shownBuffer());
    }
    // Entry 0 gives way after more than 100 ms, entry 1 after more than 50.
    const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(shown, expected);
    // A pause freezes the entry; play gives it its full wait again.
    animation.pause();
    for (int i = 0; i < 50; ++i) {
        animation.update(kFrameMs);
    }
    // After 50 paused updates, entry 0 is still current.
    EXPECT_EQ(animation.current(), 0);
    animation.play();
    for (int i = 0; i < 10; ++i) {
        animation.update(kFrameMs);
        EXPECT_EQ(animation.current(), 0);
    }
    // Without an end marker the sequence wraps after entry 31.
    AnimationState full;
    // With every wait at 0, each 1 ms update moves on one entry, so kEntries updates come back to
    // entry 0.
    for (int e = 0; e < AnimationState::kEntries; ++e) {
        full.set(e, e % 4, 0);
    }
    full.start(layers);
    for (int i = 0; i < AnimationState::kEntries; ++i) {
        full.update(1);
    }
    EXPECT_EQ(full.current(), 0);
}

} // namespace
} // namespace kagami
