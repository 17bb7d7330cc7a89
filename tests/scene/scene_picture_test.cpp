// Runs the engine headless on small games whose pictures are made here (solid colours and
// coordinate-coded gradients) and checks its screenshots for what the character layer, the
// screen effects, the quake and the sprite animation must put on the screen.
#include "save/system_data.h"
#include "support/game_fixture.h"
#include "support/screen_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace kagami {
namespace {

using test::describe;
using test::GameFixture;
using test::mix;
using test::near;
using test::Rgb;
using test::ScreenPicture;

constexpr int kFrameMs = 10;
constexpr int kCharacterWidth = 512;
constexpr int kCharacterHeight = 600;

constexpr Rgb kBackground = {30, 60, 90};
constexpr Rgb kRed = {220, 20, 40};
constexpr Rgb kBlue = {20, 40, 230};
constexpr Rgb kGreen = {30, 200, 60};
constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kWhite = {255, 255, 255};

uint32_t argb(Rgb c, uint32_t alpha = 0xFF) {
    return alpha << 24 | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
           static_cast<uint32_t>(c.b);
}

// A character picture of one opaque colour; rows below `holeFrom` (when given) are clear.
std::string characterPng(Rgb colour, int holeFrom = kCharacterHeight) {
    return test::rgbaPng(kCharacterWidth, kCharacterHeight,
                         [&](int, int y) { return y >= holeFrom ? 0u : argb(colour); });
}

std::string backgroundPng(Rgb colour) {
    return test::rgbaPng(800, 600, [&](int, int) { return argb(colour); });
}

// Every pixel tells where it lies in the picture: x and y in the low bytes of G and R, their
// high bits in B.
std::string coordinatePng() {
    return test::rgbaPng(800, 600, [](int x, int y) {
        const Rgb c = {y & 0xFF, x & 0xFF, (y >> 8) * 16 + (x >> 8)};
        return argb(c);
    });
}

int pictureX(Rgb c) {
    return c.g + 256 * (c.b % 16);
}
int pictureY(Rgb c) {
    return c.r + 256 * (c.b / 16);
}

struct Scene {
    GameFixture::Entries backgrounds;
    GameFixture::Entries characters;
    std::vector<std::string> script;
    int effectSpeed = 0;
    int frameMs = kFrameMs;
};

struct SceneRun {
    std::map<int, ScreenPicture> shots;
    std::string log;
};

// Runs SCP\scene.scp with kFrameMs a frame and returns the screenshots taken after the given
// frames and the log.
SceneRun runScene(const Scene& scene, const std::vector<int>& frames, int lastFrame = 0) {
    GameFixture game("scenepicture");
    game.writeMinimalGame(
        {{"SCP\\scene.scp",
          [&] {
              std::string text;
              for (const std::string& line : scene.script) {
                  text += line + "\r\n";
              }
              return text;
          }()},
         {"SYSTEM\\blank.png", test::rgbaPng(800, 600, [](int, int) { return 0u; })}});
    game.writeArchive("bg.pkd", scene.backgrounds);
    game.writeArchive("chr.pkd", scene.characters);
    if (scene.effectSpeed != 0) {
        SystemData settings;
        settings.resetSystemData();
        settings.setEffectSpeed(scene.effectSpeed);
        EXPECT_TRUE(settings.save((game.dir() / SystemData::kFileName).string()));
    }
    int last = lastFrame;
    for (int frame : frames) {
        last = std::max(last, frame);
    }
    std::vector<std::string> args = {KAGAMI_ENGINE_PATH,  "--game",
                                     game.dir().string(), "--headless",
                                     "--start",           "scene",
                                     "--frame-ms",        std::to_string(scene.frameMs),
                                     "--frames",          std::to_string(last),
                                     "--log-stdout"};
    for (int frame : frames) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(frame) + ":" +
                       (game.dir() / ("shot" + std::to_string(frame) + ".png")).string());
    }
    const auto result = test::runProgram(args);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    SceneRun run;
    run.log = result.out;
    for (int frame : frames) {
        ScreenPicture shot =
            test::readScreenshot(game.dir() / ("shot" + std::to_string(frame) + ".png"));
        EXPECT_FALSE(shot.empty()) << "no screenshot of frame " << frame;
        if (!shot.empty()) {
            run.shots.emplace(frame, std::move(shot));
        }
    }
    return run;
}

// Every statement of these preludes ends the interpreter's frame, and frames count from 1: the
// background is on show after frame 2, so the scene's own commands start at frame 3.
std::vector<std::string> withBackground(std::vector<std::string> lines) {
    lines.insert(lines.begin(), {"@bg_load bg.png", "@bg_change 0"});
    return lines;
}

// The first column of row y (from the left) whose colour is near `colour`, -1 if none.
int firstColumn(const ScreenPicture& shot, int y, Rgb colour) {
    for (int x = 0; x < ScreenPicture::kWidth; ++x) {
        if (near(shot.at(x, y), colour, 2)) {
            return x;
        }
    }
    return -1;
}

// One past the last column of row y with that colour, -1 if none.
int endColumn(const ScreenPicture& shot, int y, Rgb colour) {
    for (int x = ScreenPicture::kWidth - 1; x >= 0; --x) {
        if (near(shot.at(x, y), colour, 2)) {
            return x + 1;
        }
    }
    return -1;
}

TEST(ScenePicture, SlideInAndMoveFollowTheSpeed) {
    // "left" starts at x = -512 and reaches position 2 (x = 144) after 656 / 8 x 10 = 820 ms;
    // the command's own frame (5) draws the start. "@chr_move" to position 0 (x = -86) then
    // covers 230 px in 28 x 10 = 280 ms.
    Scene scene;
    scene.backgrounds = {{"BG\\bg.png", backgroundPng(kBackground)}};
    scene.characters = {{"CHR\\red.png", characterPng(kRed)}};
    scene.script =
        withBackground({"@chr_load A,red.png", "@chr_slide_in A,left,2,8", "@chr_move A,0,8"});
    const int slideFrame = 4;
    struct Sample {
        int frame;
        int left; // expected x of the picture's left edge
    };
    const Sample samples[] = {
        {slideFrame + 20, -512 + 656 * 200 / 820},
        {slideFrame + 41, -512 + 656 * 410 / 820},
        {slideFrame + 70, -512 + 656 * 700 / 820},
        {slideFrame + 82, 144},
    };
    // The slide ends in the frame it arrives; the move's command runs in the next one.
    const int moveFrame = slideFrame + 83;
    const Sample moves[] = {{moveFrame + 14, 144 - 230 * 140 / 280}, {moveFrame + 40, -86}};
    std::vector<int> frames;
    for (const Sample& s : samples) {
        frames.push_back(s.frame);
    }
    for (const Sample& s : moves) {
        frames.push_back(s.frame);
    }
    SceneRun run = runScene(scene, frames);
    ASSERT_EQ(run.shots.size(), frames.size()) << run.log;
    std::vector<Sample> all(std::begin(samples), std::end(samples));
    all.insert(all.end(), std::begin(moves), std::end(moves));
    for (const Sample& s : all) {
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        const ScreenPicture& shot = run.shots[s.frame];
        // The right edge is always on screen.
        const int right = endColumn(shot, 300, kRed);
        EXPECT_NEAR(right, s.left + kCharacterWidth, 2);
        EXPECT_TRUE(near(shot.at(799, 300), kBackground, 0)) << describe(shot.at(799, 300));
    }
}

TEST(ScenePicture, ChangeCrossfadesThenDropsTheOldPicture) {
    // The new picture (blue, clear below row 500) fades in over 1000 ms; the old one (red)
    // stays beneath it at full alpha until then and fades out in the next 500 ms, so in the
    // clear rows red gives way to the background.
    Scene scene;
    scene.backgrounds = {{"BG\\bg.png", backgroundPng(kBackground)}};
    scene.characters = {{"CHR\\red.png", characterPng(kRed)},
                        {"CHR\\blue.png", characterPng(kBlue, /*holeFrom=*/500)}};
    scene.script = withBackground(
        {"@chr_load A,red.png", "@chr_fade_in A,0", "@chr_load A,blue.png", "@chr_change A,1000"});
    // Frame 6 (the command) draws the new picture at alpha 0 and each later one after 10 ms
    // more; the old picture's half starts once the new one is opaque.
    const int command = 6;
    struct Sample {
        int step;
        double blue; // cover of the new picture in the opaque rows
        double red;  // cover of the old picture in the clear rows
    };
    const Sample samples[] = {{0, 0.0, 1.0},   {50, 0.5, 1.0},  {100, 1.0, 1.0},
                              {125, 1.0, 0.5}, {150, 1.0, 0.0}, {160, 1.0, 0.0}};
    std::vector<int> frames;
    for (const Sample& s : samples) {
        frames.push_back(command + s.step);
    }
    SceneRun run = runScene(scene, frames);
    ASSERT_EQ(run.shots.size(), frames.size()) << run.log;
    const int x = 100; // inside position 0's picture (x -86 to 426)
    for (const Sample& s : samples) {
        SCOPED_TRACE("step " + std::to_string(s.step));
        const ScreenPicture& shot = run.shots[command + s.step];
        const Rgb opaque = shot.at(x, 200);
        const Rgb expectOpaque = mix(kBlue, kRed, s.blue);
        EXPECT_TRUE(near(opaque, expectOpaque, 4))
            << describe(opaque) << " expected " << describe(expectOpaque);
        const Rgb clear = shot.at(x, 550);
        const Rgb expectClear = mix(kRed, kBackground, s.red);
        EXPECT_TRUE(near(clear, expectClear, 4))
            << describe(clear) << " expected " << describe(expectClear);
    }
}

TEST(ScenePicture, FadeInFollowsTheFormulaAtEachEffectSpeed) {
    // alpha = 255 x elapsed / duration, the clock moving on before each drawing: the command's
    // frame shows 10 ms. Fast doubles the clock; "none" ends the fade in the command's frame.
    struct Case {
        int effectSpeed;
        int msPerFrame;
    };
    const Case cases[] = {{0, kFrameMs}, {1, 2 * kFrameMs}, {2, 1000}};
    const int steps[] = {0, 20, 49, 99, 101};
    const int command = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE("effect speed " + std::to_string(c.effectSpeed));
        Scene scene;
        scene.backgrounds = {{"BG\\bg.png", backgroundPng(kBackground)}};
        scene.characters = {{"CHR\\red.png", characterPng(kRed)}};
        scene.effectSpeed = c.effectSpeed;
        scene.script = withBackground({"@chr_load A,red.png", "@chr_fade_in A,1000"});
        std::vector<int> frames;
        for (int step : steps) {
            frames.push_back(command + step);
        }
        SceneRun run = runScene(scene, frames);
        ASSERT_EQ(run.shots.size(), frames.size()) << run.log;
        for (int step : steps) {
            SCOPED_TRACE("step " + std::to_string(step));
            const int elapsed = std::min(1000, (step + 1) * c.msPerFrame);
            const int alpha = 255 * elapsed / 1000;
            const Rgb expected = mix(kRed, kBackground, alpha / 255.0);
            const Rgb actual = run.shots[command + step].at(100, 300);
            EXPECT_TRUE(near(actual, expected, 3))
                << describe(actual) << " expected " << describe(expected);
        }
    }
}

TEST(ScenePicture, FadesToBlackAndWhite) {
    // The fade's level is elapsed x 256 / duration for black and x 255 / duration for white,
    // drawn before the clock moves on: the command's frame draws 0, frame n after it n x 10
    // ms. Black is full at 1000 ms and stays; a fade in brings the scene back.
    struct Case {
        const char* command;
        Rgb colour;
        double span;
    };
    const Case cases[] = {{"@effect_black_out 1000", kBlack, 256},
                          {"@effect_white_out 1000", kWhite, 255}};
    const int command = 3;
    const int steps[] = {0, 25, 50, 99, 100, 101, 150};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Scene scene;
        scene.backgrounds = {{"BG\\bg.png", backgroundPng(kBackground)}};
        scene.script = withBackground({c.command, "@wait 300"});
        std::vector<int> frames;
        for (int step : steps) {
            frames.push_back(command + step);
        }
        SceneRun run = runScene(scene, frames);
        ASSERT_EQ(run.shots.size(), frames.size()) << run.log;
        for (int step : steps) {
            SCOPED_TRACE("step " + std::to_string(step));
            const int level = static_cast<int>(step * kFrameMs * c.span / 1000.0);
            const Rgb expected = mix(c.colour, kBackground, std::min(255, level) / 255.0);
            const Rgb actual = run.shots[command + step].at(400, 300);
            EXPECT_TRUE(near(actual, expected, 2))
                << describe(actual) << " expected " << describe(expected);
        }
        EXPECT_TRUE(near(run.shots[command + 100].at(0, 0), c.colour, 0));
    }
}

TEST(ScenePicture, PageWipeUncoversFromTheTopLeft) {
    // The page wipe in brings the hidden background (blue) forward under black and uncovers it
    // diagonally: a cell's level starts at 255 + 10 x (row + column) and falls by 1135 over the
    // duration, so the top-left cell clears first and the bottom-right one last.
    Scene scene;
    scene.backgrounds = {{"BG\\bg.png", backgroundPng(kBackground)},
                         {"BG\\blue.png", backgroundPng(kBlue)}};
    scene.script = withBackground({"@bg_load blue.png", "@effect_page_in 1000", "@wait 100"});
    const int command = 4;
    // A cell's level falls by 11.35 a frame, the command's own first: the bottom-right cell
    // (1115) clears after 99 frames.
    const int steps[] = {0, 30, 90, 101};
    std::vector<int> frames;
    for (int step : steps) {
        frames.push_back(command + step);
    }
    SceneRun run = runScene(scene, frames);
    ASSERT_EQ(run.shots.size(), frames.size()) << run.log;
    struct Expect {
        int step;
        Rgb topLeft;
        Rgb bottomRight;
        int tolerance; // the first frame has already let a little through
    };
    const Expect expects[] = {{0, kBlack, kBlack, 12},
                              {30, kBlue, kBlack, 2},
                              {90, kBlue, mix(kBlack, kBlue, (1115 - 11.35 * 91) / 255), 3},
                              {101, kBlue, kBlue, 2}};
    for (const Expect& e : expects) {
        SCOPED_TRACE("step " + std::to_string(e.step));
        const ScreenPicture& shot = run.shots[command + e.step];
        EXPECT_TRUE(near(shot.at(1, 1), e.topLeft, e.tolerance)) << describe(shot.at(1, 1));
        EXPECT_TRUE(near(shot.at(798, 598), e.bottomRight, e.tolerance))
            << describe(shot.at(798, 598));
    }
    // On the way the wipe's edge is a diagonal: along the top row it lies further right than
    // along a lower row.
    const ScreenPicture& half = run.shots[command + 30];
    EXPECT_GT(firstColumn(half, 8, kBlack), firstColumn(half, 400, kBlack));
}

TEST(ScenePicture, ThreeBandWipeOutCoversThenEmptiesTheScene) {
    // The outer bands cover from the right edge, the middle band from the left; at the end
    // the scene behind is emptied and the screen stays black.
    Scene scene;
    scene.backgrounds = {{"BG\\bg.png", backgroundPng(kBackground)}};
    scene.characters = {{"CHR\\red.png", characterPng(kRed)}};
    scene.script = withBackground({"@chr_load A,red.png", "@chr_fade_in A,0",
                                   "@effect_wipe3_out 1000", "@effect_black_in 0", "@wait 200"});
    const int command = 5;
    const int half = command + 50;
    const int after = command + 130;
    SceneRun run = runScene(scene, {half, after});
    ASSERT_EQ(run.shots.size(), 2u) << run.log;
    const ScreenPicture& mid = run.shots[half];
    // Outer band row 50: covered at the right, not at the left; middle band row 300 the
    // other way round.
    EXPECT_TRUE(near(mid.at(790, 50), kBlack, 2)) << describe(mid.at(790, 50));
    EXPECT_FALSE(near(mid.at(10, 50), kBlack, 2));
    EXPECT_TRUE(near(mid.at(10, 300), kBlack, 2)) << describe(mid.at(10, 300));
    EXPECT_FALSE(near(mid.at(790, 300), kBlack, 2));
    // After the black fade in: the blank background and no character.
    const ScreenPicture& end = run.shots[after];
    EXPECT_TRUE(near(end.at(100, 300), kBlack, 0)) << describe(end.at(100, 300));
    EXPECT_TRUE(near(end.at(700, 300), kBlack, 0)) << describe(end.at(700, 300));
}

TEST(ScenePicture, QuakeShiftsByAtMostEightPixelsWithABlackBand) {
    // The background codes its own coordinates, so the shift at the screen's centre is exact;
    // the band covers what the shift uncovers.
    struct Case {
        const char* command;
        bool vertical;
    };
    const Case cases[] = {{"@effect_quake ver,1000", true}, {"@effect_quake hor,1000", false}};
    const int command = 3;
    std::vector<int> frames;
    for (int step = 0; step <= 104; step += 8) {
        frames.push_back(command + step);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Scene scene;
        scene.backgrounds = {{"BG\\bg.png", coordinatePng()}};
        scene.script = withBackground({c.command, "@wait 100"});
        SceneRun run = runScene(scene, frames);
        ASSERT_EQ(run.shots.size(), frames.size()) << run.log;
        int moved = 0;
        for (int frame : frames) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const ScreenPicture& shot = run.shots[frame];
            const Rgb centre = shot.at(400, 300);
            const int offset = c.vertical ? 300 - pictureY(centre) : 400 - pictureX(centre);
            EXPECT_LE(std::abs(offset), 8);
            // The swing shrinks linearly: never beyond 8 x the time left.
            const int step = frame - command;
            EXPECT_LE(std::abs(offset), std::max(0.0, 8.0 * (1.0 - step * kFrameMs / 1000.0)) + 1);
            if (offset != 0) {
                ++moved;
                // The uncovered edge is black.
                const int edgeX = c.vertical ? 400 : (offset > 0 ? 0 : 799);
                const int edgeY = c.vertical ? (offset > 0 ? 0 : 599) : 300;
                EXPECT_TRUE(near(shot.at(edgeX, edgeY), kBlack, 0))
                    << "offset " << offset << " edge " << describe(shot.at(edgeX, edgeY));
            }
            if (step >= 101) {
                EXPECT_EQ(offset, 0);
            }
        }
        EXPECT_GT(moved, 3);
    }
}

TEST(ScenePicture, CharacterRasterWavesTheCharacterOnly) {
    // After 1900 ms the wave is 20 x 0.19 = 3.8 px high: the character's left edge moves from
    // row to row while the background's rows stay put.
    Scene scene;
    scene.backgrounds = {{"BG\\bg.png", coordinatePng()}};
    scene.characters = {{"CHR\\red.png", characterPng(kRed)}};
    scene.script = withBackground({"@chr_load A,red.png", "@chr_swap_screen A", "@chr_setpos A,2",
                                   "@chr_show A", "@chr_raster 10,20,3000,0"});
    const int frame = 4 + 190;
    SceneRun run = runScene(scene, {frame});
    ASSERT_EQ(run.shots.size(), 1u) << run.log;
    const ScreenPicture& shot = run.shots[frame];
    int lowest = 800;
    int highest = -1;
    for (int y = 8; y < 600; y += 16) {
        const int edge = firstColumn(shot, y, kRed);
        lowest = std::min(lowest, edge);
        highest = std::max(highest, edge);
        if (!test::underButtonBar(760, y)) {
            EXPECT_EQ(pictureX(shot.at(760, y)), 760) << "the background moved at row " << y;
        }
    }
    EXPECT_GE(highest - lowest, 4);
    EXPECT_LE(highest - lowest, 10);
    EXPECT_NEAR((highest + lowest) / 2.0, 144, 3);
}

TEST(ScenePicture, AnimationShowsEachEntryForItsWait) {
    // Entries (0, 0, 2000), (1, 1, 100), (2, -1, 0): buffer 0 (red) stays a little over two
    // seconds, buffer 1 (green) a little over 100 ms, then red again; the sequence clock moves
    // on by the frame time (20 ms here) before the script of each frame runs, and an entry
    // gives way once more than its wait has passed: red for 101 frames, green for 6.
    Scene scene;
    scene.frameMs = 20;
    scene.backgrounds = {{"BG\\bg.png", backgroundPng(kBackground)}};
    scene.characters = {{"CHR\\red.png", characterPng(kRed)},
                        {"CHR\\green.png", characterPng(kGreen)}};
    scene.script =
        withBackground({"@chr_setpos B,2", "@anime_init", "@anime_load 0,red.png",
                        "@anime_load 1,green.png", "@anime_set 0,0,2000", "@anime_set 1,1,100",
                        "@anime_set 2,-1,0", "@anime_start", "@chr_fade_in B,0"});
    const int start = 6; // the frame of "@anime_start"
    struct Sample {
        int step;
        Rgb colour;
    };
    const Sample samples[] = {{10, kRed},  {100, kRed}, {101, kGreen}, {106, kGreen},
                              {107, kRed}, {207, kRed}, {208, kGreen}, {214, kRed}};
    std::vector<int> frames;
    for (const Sample& s : samples) {
        frames.push_back(start + s.step);
    }
    SceneRun run = runScene(scene, frames);
    ASSERT_EQ(run.shots.size(), frames.size()) << run.log;
    for (const Sample& s : samples) {
        SCOPED_TRACE("step " + std::to_string(s.step));
        const Rgb actual = run.shots[start + s.step].at(400, 300);
        EXPECT_TRUE(near(actual, s.colour, 0)) << describe(actual);
    }
}

TEST(ScenePicture, TurnEndsAfterItsDuration) {
    // Halfway through the turn the picture has narrowed to nothing; then the new one widens,
    // and after 500 ms the script goes on.
    Scene scene;
    scene.backgrounds = {{"BG\\bg.png", backgroundPng(kBackground)}};
    scene.characters = {{"CHR\\red.png", characterPng(kRed)},
                        {"CHR\\blue.png", characterPng(kBlue)}};
    scene.script = withBackground({"@chr_load A,red.png", "@chr_fade_in A,0",
                                   "@chr_load A,blue.png", "@chr_turn A,500", "@after_turn"});
    const int command = 6;
    SceneRun run = runScene(scene, {command + 10, command + 49, command + 52});
    ASSERT_EQ(run.shots.size(), 3u) << run.log;
    // Position 0 stands from -86 to 426, centre 170.
    const ScreenPicture& narrowing = run.shots[command + 10];
    EXPECT_NEAR(endColumn(narrowing, 300, kRed) - firstColumn(narrowing, 300, kRed), 512 * 0.6, 3);
    const ScreenPicture& widening = run.shots[command + 49];
    EXPECT_NEAR(endColumn(widening, 300, kBlue), 170 + 256 * 0.96, 3);
    const ScreenPicture& done = run.shots[command + 52];
    EXPECT_EQ(endColumn(done, 300, kBlue), 426);
    EXPECT_NE(run.log.find("(@after_turn)"), std::string::npos) << run.log;
}

} // namespace
} // namespace kagami
