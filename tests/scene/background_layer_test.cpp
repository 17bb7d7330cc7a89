/*
 * Drives BackgroundLayer, a two-channel background, through a recording renderer: pictures are
 * loaded from two archives into the hidden channel and brought on screen by a cut, a crossfade, a
 * directional scroll, a three-band tile wipe or a raster wave. The fixture fills both archives
 * with same-named solid-colour PNGs, creates the layer on a QuadBatch, a ticking clock and a
 * RasterWave, and clears the engine log. Each frame() runs update, then draw, then a batch flush,
 * so the renderer's recorded draw calls hold exactly one frame. drawnQuads picks a channel's quads
 * out of those calls by its atlas textures, and the tests read positions and alpha from their
 * vertices.
 */
#include "scene/background_layer.h"

#include "core/engine_log.h"
#include "platform/clock.h"
#include "platform/text_encoding.h"
#include "render/quad_batch.h"
#include "resource/pkd_archive.h"
#include "resource/png_encoder.h"
#include "scene/raster_wave.h"
#include "support/game_fixture.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace kagami {
namespace {

// Frame step for the timed loops; ends are expected within two such frames of the nominal
// duration.
constexpr int kFrameMs = 16;
// Quads one channel's grid draws when shown whole; the tests address tile quads as row * 50 +
// column.
constexpr int kTiles = BackgroundLayer::kCells;

// A clock that moves on at every read, so that every timed stretch of work takes some time.
class TickingClock : public Clock {
public:
    // Advancing 3 ms per read makes any span measured between two reads at least 3 ms, which the
    // uncached-load checks of diskMs and vramMs rely on; now_ is mutable because now() is const.
    uint32_t now() const override { return now_ += 3; }
    // Sleeping moves no time, so only reads advance the clock.
    void sleep(uint32_t) override {}

private:
    mutable uint32_t now_ = 0;
};

// A small square PNG of one opaque colour 0xRRGGBB.
std::string solidPng(uint32_t rgb) {
    constexpr int kSize = 20;
    std::vector<uint8_t> samples;
    for (int i = 0; i < kSize * kSize; ++i) {
        // Appends one RGBA texel per pixel: bits 16 to 23 of rgb as red, 8 to 15 as green, 0 to 7
        // as blue, alpha 255.
        samples.insert(samples.end(),
                       {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                        static_cast<uint8_t>(rgb), 0xFF});
    }
    PngEncoder::Format format;
    format.width = kSize;
    format.height = kSize;
    format.colourType = PngEncoder::kRgba;
    std::vector<uint8_t> out;
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(PngEncoder::encode(format, samples.data(), out))
        << "fixture PNG could not be written";
    return std::string(out.begin(), out.end());
}

// Each image name lies in both archives with a different colour, so the colour that arrives in
// the tiles tells which archive was read.
constexpr uint32_t kBgA = 0x102030;
constexpr uint32_t kBgBlank = 0x405060;
constexpr uint32_t kSystemA = 0x708090;
constexpr uint32_t kSystemBlank = 0xA0B0C0;

// 64 bytes before the extension, the last two one double-byte character.
const std::string kLongName = std::string(62, 'y') + "\x83\x41" + ".png";

// Per-frame timing of frameDelta milliseconds at the given effect speed, other fields left at
// their defaults.
SceneTiming timing(int32_t frameDelta, int32_t effectSpeed = SceneTiming::kEffectNormal) {
    SceneTiming t;
    t.frameDelta = frameDelta;
    t.effectSpeed = effectSpeed;
    return t;
}

// Advances the layer until a transition ends; false when none ends within a minute.
bool finishTransition(BackgroundLayer& layer, const SceneTiming& t) {
    // Counts frame time rather than calls, so the one-minute limit is the same for any positive
    // frameDelta.
    for (int passed = 0; passed < 60000; passed += t.frameDelta) {
        if (layer.update(t)) {
            return true;
        }
    }
    return false;
}

class BackgroundLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // bg.pkd holds a BG picture, a SYSTEM picture, a file that is not a PNG and the long
        // double-byte name; system.pkd repeats only the first two names, in other colours.
        game.writeArchive("bg.pkd", {{"BG\\a.png", solidPng(kBgA)},
                                     {"SYSTEM\\blank.png", solidPng(kBgBlank)},
                                     {"BG\\broken.png", "not a picture"},
                                     {"BG\\" + kLongName, solidPng(kBgA)}});
        game.writeArchive("system.pkd", {{"BG\\a.png", solidPng(kSystemA)},
                                         {"SYSTEM\\blank.png", solidPng(kSystemBlank)}});
        // Both archives must be open before create, which takes the system archive ahead of bg.
        ASSERT_TRUE(system.open((game.dir() / "system.pkd").string()));
        ASSERT_TRUE(bg.open((game.dir() / "bg.pkd").string()));
        ASSERT_TRUE(layer.create(&batch, &clock, &system, &bg, &wave));
        // Drops lines logged while creating the layer, so each test sees only its own.
        EngineLog::instance().clear();
    }

    std::vector<std::string> takeLog() {
        auto& log = EngineLog::instance();
        // Copies the lines out before clearing, since clear empties the log the iterators point
        // into.
        std::vector<std::string> lines(log.lines().begin(), log.lines().end());
        log.clear();
        return lines;
    }

    // The colour of the first pixel of the channel's picture, 0xRRGGBB.
    uint32_t firstPixel(int channel) {
        // Reads atlas 0's texture as the renderer recorded its upload; at() throws if that handle
        // was never uploaded.
        const auto& pixels = renderer.textures.at(layer.grid(channel).atlas(0).handle()).pixels;
        // Byte 2 is taken as red and byte 0 as blue, so the texture is expected in blue, green,
        // red order; a solidPng(0x102030) picture reads back as 0x102030.
        return static_cast<uint32_t>(pixels[2]) << 16 | pixels[1] << 8 | pixels[0];
    }

    // One frame of the scenario: the layer's clocks, then its drawing. True when a transition
    // ended.
    bool frame(const SceneTiming& t, float quakeX = 0, float quakeY = 0) {
        // Clears the recorded draws first, so drawnQuads and firstCallOf see this frame alone.
        renderer.draws.clear();
        const bool ended = layer.update(t);
        EXPECT_TRUE(layer.draw(quakeX, quakeY));
        EXPECT_TRUE(batch.flush());
        return ended;
    }

    // Runs frames until a transition ends and returns the frame time that passed, up to and
    // including the ending frame; -1 when nothing ended within `limitMs`.
    int runUntilEnd(SceneTiming t, int limitMs = 5000) {
        // passed starts at one frame, so the result includes the ending frame: a transition ending
        // on the third 16 ms frame returns 48.
        for (int passed = t.frameDelta; passed <= limitMs; passed += t.frameDelta) {
            if (frame(t)) {
                return passed;
            }
        }
        return -1;
    }

    // The quads drawn from the channel's atlases in the last frame, in drawing order.
    std::vector<std::array<QuadVertex, 4>> drawnQuads(int channel) {
        std::set<TextureHandle> atlases;
        for (int a = 0; a < layer.grid(channel).atlasCount(); ++a) {
            atlases.insert(layer.grid(channel).atlas(a).handle());
        }
        std::vector<std::array<QuadVertex, 4>> quads;
        for (const auto& call : renderer.draws) {
            // Calls bound to any other texture, such as the other channel's atlases, are skipped.
            if (atlases.count(call.texture) == 0) {
                continue;
            }
            // Draw calls carry four vertices per quad; a trailing group of fewer than four is left
            // out.
            for (size_t v = 0; v + 3 < call.vertices.size(); v += 4) {
                quads.push_back({call.vertices[v], call.vertices[v + 1], call.vertices[v + 2],
                                 call.vertices[v + 3]});
            }
        }
        return quads;
    }

    // Index of the first draw call of the last frame that used the channel's first atlas.
    int firstCallOf(int channel) {
        for (size_t i = 0; i < renderer.draws.size(); ++i) {
            if (renderer.draws[i].texture == layer.grid(channel).atlas(0).handle()) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Diffuse colour keeps alpha in its top byte.
    static uint32_t alphaOf(const QuadVertex& v) { return v.diffuse >> 24; }

    // Member order matters: renderer is built before the batch that points at it, and layer,
    // declared last, is destroyed first, while its batch, clock, archives and wave still exist.
    test::GameFixture game{"background"};
    test::RecordingRenderer renderer;
    QuadBatch batch{&renderer};
    TickingClock clock;
    RasterWave wave;
    PkdArchive system;
    PkdArchive bg;
    BackgroundLayer layer;
};

TEST_F(BackgroundLayerTest, LoaderReadsSystemPathsFromTheSystemArchiveAndTheRestFromBg) {
    struct Case {
        const char* path;
        bool loaded;
        uint32_t colour;
    };
    // Paths beginning with "SYSTEM\\" are expected to come from system.pkd and all others from
    // bg.pkd; a missing picture fails and leaves a black first pixel.
    const Case cases[] = {
        {"BG\\a.png", true, kBgA},
        {"SYSTEM\\blank.png", true, kSystemBlank},
        {"system\\blank.png", true, kBgBlank}, // the test is on "SYSTEM" as written
        {"BG\\missing.png", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Empties channel 0 so a previous case's picture cannot pass the colour check.
        layer.grid(0).clearImage();
        EXPECT_EQ(layer.loadBackground(0, c.path, /*scenarioMode=*/true), c.loaded);
        EXPECT_EQ(firstPixel(0), c.colour);
        // The channel records the requested path whether or not the load succeeded.
        EXPECT_EQ(layer.fileName(0), c.path);
    }

    // A saved game names both channels; the picture is rebuilt from them.
    EXPECT_TRUE(layer.restore(/*shownChannel=*/1, "a.png", ""));
    // restore shows the named channel, loads channel 0's saved name under BG from bg.pkd, and
    // leaves channel 1 without a file for its empty name.
    EXPECT_EQ(layer.current(), 1);
    EXPECT_EQ(firstPixel(0), kBgA);
    EXPECT_EQ(layer.savedName(0), "a.png");
    EXPECT_EQ(layer.fileName(1), "");
}

TEST_F(BackgroundLayerTest, CacheServesOnlyTheSamePathInTheSameChannelInScenarioMode) {
    struct Case {
        const char* first;
        const char* second;
        bool scenarioMode;
        bool swapBetween; // the second load goes to the other channel
        bool cached;
    };
    // A cache hit needs scenario mode, the byte-identical path and the same channel as the earlier
    // load; changing any one of them forces a fresh read.
    const Case cases[] = {
        {"a.png", "a.png", true, false, true},
        {"a.png", "a.png", false, false, false},
        {"a.png", "A.png", true, false, false}, // the archive finds it, the cache does not
        {"a.png", "a.png", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second << " scenario "
                                        << c.scenarioMode << " swap " << c.swapBetween);
        BackgroundLayer fresh;
        ASSERT_TRUE(fresh.create(&batch, &clock, &system, &bg, &wave));
        ASSERT_TRUE(fresh.commandLoad(c.first, c.scenarioMode).loaded);
        if (c.swapBetween) {
            // An instant change swaps the channels, so the second load lands in the channel that
            // did not take the first picture.
            fresh.commandChange(/*durationMs=*/0);
        }
        // commandLoad fills the channel that is not shown.
        const int channel = 1 - fresh.current();
        // Discards the first load's log lines and notes the upload count, so only the second load
        // is measured.
        takeLog();
        const int uploads = renderer.uploadCount;

        EXPECT_TRUE(fresh.commandLoad(c.second, c.scenarioMode).loaded);
        EXPECT_EQ(fresh.savedName(channel), c.second);
        const std::vector<std::string> log = takeLog();
        ASSERT_EQ(log.size(), 2u);
        // rfind at position 0 serves as a starts-with test on the log line.
        EXPECT_EQ(log.back().rfind(
                      formatText("[ : 0] @bg_load. channel%d : %s (DISK ", channel, c.second), 0),
                  0u)
            << log.back();
        if (c.cached) {
            EXPECT_EQ(log[0], "[ : 0] @bg_load PNG load cache.\n");
            EXPECT_EQ(log[1], formatText("[ : 0] @bg_load. channel%d : %s (DISK 0ms/VRAM 0ms)\n",
                                         channel, c.second));
            // A hit uploads nothing and reports zero for both times.
            EXPECT_EQ(renderer.uploadCount, uploads);
        } else {
            EXPECT_EQ(log[0].rfind("[ : 0] @bg_load load time. ", 0), 0u) << log[0];
            // The ticking clock makes both measured spans positive on a real read.
            EXPECT_GT(fresh.diskMs(), 0);
            EXPECT_GT(fresh.vramMs(), 0);
            // A real read uploads each of the channel's atlases once.
            EXPECT_EQ(renderer.uploadCount, uploads + fresh.grid(channel).atlasCount());
        }
    }
}

TEST_F(BackgroundLayerTest, CommandLoadLogsTheOutcomeAndNamesTheCgKey) {
    struct Case {
        std::string name;
        bool loaded;
        std::vector<std::string> log;
        std::string cgKey;
        bool marksCg;
        std::string savedName; // what channel 1 keeps for the save data afterwards
    };
    // Cases run in order on one layer, so the failed loads after "a.png" find its name still kept
    // for the save data. An empty expected prefix matches any line, so for those lines only the
    // count is checked.
    const Case cases[] = {
        {"a.png",
         true,
         {"[ : 0] @bg_load load time. ", "[ : 0] @bg_load. channel1 : a.png (DISK "},
         "a",
         true,
         "a.png"},
        {"broken.png",
         false,
         {formatText(
              "[CADV::SubBGLoadFromPNG : 0] %s\n",
              formatText(sjis("指定されたファイル %s のロードに失敗"), "BG\\broken.png").c_str()),
          "[ : 0] @bg_load failed. channel1 : broken.png\n"},
         "broken",
         true,
         "a.png"},
        {"Black.PNG",
         false,
         {"", "[ : 0] @bg_load failed. channel1 : Black.PNG\n"},
         "Black",
         false,
         "a.png"},
        {"blackout.x.png", false, {"", ""}, "blackout", true, "a.png"},
        {"noext", false, {"", ""}, "noext", true, "a.png"},
        // The save field keeps 63 bytes and never half a double-byte character.
        {kLongName,
         true,
         {"[ : 0] @bg_load load time. ", "[ : 0] @bg_load. channel1 : " + kLongName + " (DISK "},
         kLongName.substr(0, 64),
         true,
         std::string(62, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BackgroundLayer::LoadOutcome outcome = layer.commandLoad(c.name, true);
        EXPECT_EQ(outcome.loaded, c.loaded);
        // cgKey is the name up to its first dot, so "blackout.x.png" gives "blackout" and "noext"
        // stays whole, and it is filled in even when the load fails.
        EXPECT_EQ(outcome.cgKey, c.cgKey);
        EXPECT_EQ(outcome.marksCg, c.marksCg);
        // Failed or not, the path is what the channel's cache now names.
        EXPECT_EQ(layer.fileName(1), "BG\\" + c.name);
        // Only a successful load replaces the save name; the long name is cut to 62 bytes because
        // 63 would split the double-byte character at indexes 62 and 63.
        EXPECT_EQ(layer.savedName(1), c.savedName);
        // Loading never swaps the shown channel.
        EXPECT_EQ(layer.current(), 0);
        const std::vector<std::string> log = takeLog();
        ASSERT_EQ(log.size(), 2u);
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].rfind(c.log[i], 0), 0u) << log[i];
        }
    }
}

TEST_F(BackgroundLayerTest, ChangeCrossfadesForItsDurationScaledByTheSettings) {
    struct Case {
        const char* what;
        int32_t duration;
        int startCurrent;
        SceneTiming timing;
        bool waits;
        int endsAfterMs; // frame time passed until the end (within two frames); -1: never
    };
    // Timing at the 16 ms frame with the given effect speed and the skip, ending-sequence and
    // suspend switches.
    auto with = [](int32_t effectSpeed, bool skip, bool ending, bool suspended) {
        SceneTiming t = timing(kFrameMs, effectSpeed);
        t.skipMode = skip;
        t.endingSequence = ending;
        t.suspended = suspended;
        return t;
    };
    // From the expected ends: fast halves the 500 ms, none and skip end on the first frame, the
    // ending sequence runs at normal length whatever the speed and skip, and suspension stops the
    // clock altogether.
    const Case cases[] = {
        {"normal", 500, 0, with(0, false, false, false), true, 500},
        {"normal, channel 1 fades out", 500, 1, with(0, false, false, false), true, 500},
        // Channel 1 is left faded out; shown again by a cut it must be opaque.
        {"1 ms swaps at once", 1, 0, with(0, false, false, false), false, 0},
        {"fast", 500, 0, with(1, false, false, false), true, 250},
        {"none", 500, 0, with(2, false, false, false), true, 0},
        {"skip", 500, 1, with(0, true, false, false), true, 0},
        {"ending ignores setting and skip", 500, 0, with(2, true, true, false), true, 500},
        {"fast in the ending", 500, 0, with(1, false, true, false), true, 500},
        {"suspended", 500, 0, with(0, false, false, true), true, -1},
        {"0 ms swaps at once", 0, 1, with(0, false, false, false), false, 0},
        {"negative swaps at once", -30, 0, with(0, false, false, false), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases share one layer and run in order; a zero-length change is an instant cut, used to
        // reach the case's start channel.
        if (layer.current() != c.startCurrent) {
            layer.commandChange(0);
        }
        const int shown = c.startCurrent;
        const int incoming = 1 - shown;
        // A duration of 1 ms or less is expected to swap at once and return false, so the caller
        // does not wait.
        EXPECT_EQ(layer.commandChange(c.duration), c.waits);
        if (!c.waits) {
            EXPECT_EQ(layer.current(), incoming);
            EXPECT_FALSE(layer.crossfade().on);
            EXPECT_FALSE(frame(c.timing));
            // After a cut only the new channel is drawn, fully opaque even if it was last left
            // faded out.
            EXPECT_TRUE(drawnQuads(shown).empty());
            ASSERT_EQ(drawnQuads(incoming).size(), static_cast<size_t>(kTiles));
            EXPECT_EQ(alphaOf(drawnQuads(incoming)[0][0]), 255u);
            continue;
        }
        // Both channels are drawn, channel 0 below; channel 1 moves only one way.
        uint32_t previous = shown == 0 ? 0 : 255;
        int passed = 0;
        int endedAfter = -1;
        while (passed < 2000 && endedAfter < 0) {
            passed += kFrameMs;
            if (frame(c.timing)) {
                endedAfter = passed;
                break;
            }
            ASSERT_EQ(layer.current(), shown);
            ASSERT_EQ(drawnQuads(0).size(), static_cast<size_t>(kTiles));
            ASSERT_EQ(drawnQuads(1).size(), static_cast<size_t>(kTiles));
            // Channel 0's first draw call precedes channel 1's, whichever channel is shown.
            ASSERT_LT(firstCallOf(0), firstCallOf(1));
            const uint32_t upper = alphaOf(drawnQuads(1)[0][0]);
            // Channel 1's alpha rises when it fades in over channel 0 and falls when it is the one
            // fading out.
            EXPECT_TRUE(shown == 0 ? upper >= previous : upper <= previous) << passed;
            previous = upper;
        }
        if (c.endsAfterMs < 0) {
            EXPECT_EQ(endedAfter, -1);
            EXPECT_TRUE(layer.crossfade().on);
            // A suspended crossfade is finished at effect speed none, so the next case starts with
            // nothing running.
            ASSERT_TRUE(finishTransition(layer, timing(kFrameMs, SceneTiming::kEffectNone)));
            continue;
        }
        EXPECT_GE(endedAfter, c.endsAfterMs);
        // Two frames of slack: for "fast" an end anywhere from 250 to 282 ms passes.
        EXPECT_LE(endedAfter, c.endsAfterMs + 2 * kFrameMs);
        EXPECT_EQ(layer.current(), incoming);
        // The ending frame already shows the new picture alone and opaque.
        EXPECT_TRUE(drawnQuads(shown).empty());
        const auto quads = drawnQuads(incoming);
        ASSERT_EQ(quads.size(), static_cast<size_t>(kTiles));
        // The last vertex of the last tile checks that the whole picture, not only its first
        // corner, ends opaque.
        EXPECT_EQ(alphaOf(quads[kTiles - 1][3]), 255u);
    }

    // With nothing running the shown channel sits at the quake offset, and the layer forgets
    // the last-bound texture first, so its first atlas binds even when it was bound last.
    ASSERT_TRUE(layer.grid(layer.current()).tile(0).draw());
    ASSERT_TRUE(batch.flush());
    batch.resetBindCount();
    frame(timing(kFrameMs), /*quakeX=*/5, /*quakeY=*/-3);
    // One bind per atlas means atlas 0 was bound again even though it was bound last.
    EXPECT_EQ(batch.bindCount(), static_cast<uint64_t>(layer.grid(0).atlasCount()));
    const auto quads = drawnQuads(layer.current());
    ASSERT_EQ(quads.size(), static_cast<size_t>(kTiles));
    // Tile 0's first vertex sits exactly at the quake offset.
    EXPECT_EQ(quads[0][0].x, 5);
    EXPECT_EQ(quads[0][0].y, -3);
}

TEST_F(BackgroundLayerTest, ScrollPushesTheShownChannelOffByTheIncomingOne) {
    struct Point {
        float x, y;
    };
    struct Case {
        const char* direction;
        int startCurrent;
        // Tile 0 of the shown and of the incoming channel at 0, 500 and 1000 ms.
        Point shown[3];
        Point incoming[3];
    };
    // Expected tile 0 corners: horizontal scrolls travel 800 and vertical ones 600 over the 1000
    // ms, the shown channel leaving on the side opposite the one the incoming channel enters from.
    const Case cases[] = {
        {"left", 0, {{0, 0}, {-400, 0}, {-800, 0}}, {{800, 0}, {400, 0}, {0, 0}}},
        {"right", 1, {{0, 0}, {400, 0}, {800, 0}}, {{-800, 0}, {-400, 0}, {0, 0}}},
        {"up", 1, {{0, 0}, {0, -300}, {0, -600}}, {{0, 600}, {0, 300}, {0, 0}}},
        {"down", 0, {{0, 0}, {0, 300}, {0, 600}}, {{0, -600}, {0, -300}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        if (layer.current() != c.startCurrent) {
            layer.commandChange(0);
        }
        const int shown = c.startCurrent;
        const int incoming = 1 - shown;
        EXPECT_TRUE(layer.commandScroll(c.direction, /*durationMs=*/1000));
        EXPECT_TRUE(layer.holdsScript());
        // Frame deltas of 0, 500 and 500 ms sample the scroll at 0, 500 and 1000 ms elapsed; even
        // at 1000 ms the frame does not yet report an end.
        const int steps[3] = {0, 500, 500};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            ASSERT_FALSE(frame(timing(steps[i])));
            const auto old = drawnQuads(shown);
            const auto next = drawnQuads(incoming);
            ASSERT_EQ(old.size(), static_cast<size_t>(kTiles));
            ASSERT_EQ(next.size(), static_cast<size_t>(kTiles));
            EXPECT_EQ(old[0][0].x, c.shown[i].x);
            EXPECT_EQ(old[0][0].y, c.shown[i].y);
            EXPECT_EQ(next[0][0].x, c.incoming[i].x);
            EXPECT_EQ(next[0][0].y, c.incoming[i].y);
            // The shown picture stays opaque throughout; a scroll does not fade.
            EXPECT_EQ(alphaOf(old[0][0]), 255u);
        }
        EXPECT_TRUE(layer.commandSync()); // a scroll runs: wait for it
        // The frame after the full duration ends the scroll and swaps the shown channel.
        EXPECT_TRUE(frame(timing(kFrameMs)));
        EXPECT_EQ(layer.current(), incoming);
        EXPECT_FALSE(layer.holdsScript());
        EXPECT_FALSE(layer.commandSync()); // nothing runs: no wait, nothing held
        EXPECT_FALSE(layer.holdsScript());
    }
}

TEST_F(BackgroundLayerTest, ScrollEndsAfterItsDurationAndKeepsThePreviousDirection) {
    struct Case {
        const char* what;
        const char* earlier; // a scroll run to its end first, or null
        int32_t earlierDuration;
        const char* direction;
        int32_t duration;
        SceneTiming timing;
        BackgroundLayer::ScrollDirection expected;
        int endsAfterMs; // within two frames; -1: not within 5 s
    };
    using Dir = BackgroundLayer::ScrollDirection;
    auto with = [](int32_t effectSpeed, bool skip, bool ending, bool suspended) {
        SceneTiming t = timing(kFrameMs, effectSpeed);
        t.skipMode = skip;
        t.endingSequence = ending;
        t.suspended = suspended;
        return t;
    };
    // Fast halves the duration and still does so in the ending sequence, unlike the crossfade;
    // none and skip end at once; suspension never ends. An unknown or empty word keeps both the
    // direction and the duration of the earlier scroll, so the 100 ms and 0 ms asked for are
    // ignored.
    const Case cases[] = {
        {"normal", nullptr, 0, "left", 1000, with(0, false, false, false), Dir::Left, 1000},
        {"fast", nullptr, 0, "down", 1000, with(1, false, false, false), Dir::Down, 500},
        {"none", nullptr, 0, "right", 1000, with(2, false, false, false), Dir::Right, 0},
        {"skip", nullptr, 0, "up", 1000, with(0, true, false, false), Dir::Up, 0},
        {"fast in the ending", nullptr, 0, "left", 1000, with(1, false, true, false), Dir::Left,
         500},
        {"suspended", nullptr, 0, "left", 1000, with(0, false, false, true), Dir::Left, -1},
        {"zero duration", nullptr, 0, "left", 0, with(0, false, false, false), Dir::Left, 0},
        {"negative duration", nullptr, 0, "up", -5, with(0, false, false, false), Dir::Up, 0},
        {"unknown word keeps direction and speed", "down", 2000, "sideways", 100,
         with(0, false, false, false), Dir::Down, 2000},
        {"missing word keeps direction and speed", "left", 400, "", 0, with(0, false, false, false),
         Dir::Left, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh layer per case keeps one case's direction from leaking into the next.
        BackgroundLayer fresh;
        ASSERT_TRUE(fresh.create(&batch, &clock, &system, &bg, &wave));
        if (c.earlier != nullptr) {
            fresh.commandScroll(c.earlier, c.earlierDuration);
            // Runs the earlier scroll to its end, so its direction and duration are what the next
            // command inherits.
            ASSERT_TRUE(finishTransition(fresh, timing(kFrameMs)));
        }
        const int before = fresh.current();
        EXPECT_TRUE(fresh.commandScroll(c.direction, c.duration));
        // The direction is set at command time, before any frame runs.
        EXPECT_EQ(fresh.scroll().direction, c.expected);
        int endedAfter = -1;
        for (int passed = kFrameMs; passed <= 5000; passed += kFrameMs) {
            if (fresh.update(c.timing)) {
                endedAfter = passed;
                break;
            }
        }
        if (c.endsAfterMs < 0) {
            EXPECT_EQ(endedAfter, -1);
            // Suspended, the offset never leaves 0 and the script stays held.
            EXPECT_EQ(fresh.scroll().offset, 0);
            EXPECT_TRUE(fresh.holdsScript());
            continue;
        }
        EXPECT_GE(endedAfter, c.endsAfterMs);
        EXPECT_LE(endedAfter, c.endsAfterMs + 2 * kFrameMs);
        EXPECT_EQ(fresh.current(), 1 - before);
    }
}

TEST_F(BackgroundLayerTest, WipeClearsTheShownChannelTileByTileInThreeBands) {
    ASSERT_TRUE(layer.commandWipe3(/*durationMs=*/1000));
    // Frames of 0 and then 400 ms leave the wipe 400 ms in.
    ASSERT_FALSE(frame(timing(0)));
    ASSERT_FALSE(frame(timing(400)));

    // The incoming channel lies below, opaque; the shown one above it twice, with one alpha per
    // tile falling from its band's start level at 755 per second.
    EXPECT_LT(firstCallOf(1), firstCallOf(0));
    const auto below = drawnQuads(1);
    ASSERT_EQ(below.size(), static_cast<size_t>(kTiles));
    for (const auto& quad : below) {
        ASSERT_EQ(alphaOf(quad[0]), 255u);
    }
    const auto above = drawnQuads(0);
    // The shown channel is drawn twice, each copy with the same per-vertex alpha.
    ASSERT_EQ(above.size(), static_cast<size_t>(2 * kTiles));
    struct Cell {
        int column, row;
        bool middleBand;
    };
    // The sampled rows put 0 to 11 and 26 to 37 in the outer bands and 12 to 25 in the middle one.
    const Cell cells[] = {{0, 0, false},   {35, 3, false},  {30, 5, false}, {45, 11, false},
                          {0, 12, true},   {20, 12, true},  {25, 20, true}, {49, 25, true},
                          {10, 26, false}, {40, 30, false}, {45, 37, false}};
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        // lead is how far a tile's level starts above 255, ten per column, counted from the left
        // in the middle band and from the right in the outer bands.
        const int lead = c.middleBand ? c.column : 49 - c.column;
        // At 400 ms the level has fallen by 302: cell 20,12 gives 255 + 200 - 302 = 153, cell
        // 45,11 gives -7, clamped to 0, and cell 0,0 gives 443, clamped to 255.
        const double level = 255 + 10 * lead - 400 * 0.755;
        const double expected = std::clamp(level, 0.0, 255.0);
        const auto& quad = above[c.row * 50 + c.column];
        for (int v = 0; v < 4; ++v) {
            EXPECT_NEAR(alphaOf(quad[v]), expected, 1.0) << "vertex " << v;
            // The second copy, kTiles quads later, must match the first vertex for vertex.
            EXPECT_EQ(alphaOf(above[kTiles + c.row * 50 + c.column][v]), alphaOf(quad[v]));
        }
    }

    // At the end the new picture is shown alone and the old one's tiles are opaque again.
    EXPECT_GE(runUntilEnd(timing(kFrameMs)), 600);
    EXPECT_EQ(layer.current(), 1);
    EXPECT_TRUE(drawnQuads(0).empty());
    EXPECT_EQ(alphaOf(drawnQuads(1)[0][0]), 255u);
    // Tile 49, the first tile of row 0 to clear, has its alpha restored to 255.
    EXPECT_EQ(layer.grid(0).tile(49).alpha[0], 255);

    struct Case {
        const char* what;
        int32_t duration;
        SceneTiming timing;
        int endsAfterMs; // within two frames; -1: not within 5 s
    };
    SceneTiming skipping = timing(kFrameMs);
    skipping.skipMode = true;
    SceneTiming suspended = timing(kFrameMs);
    suspended.suspended = true;
    // Unlike the crossfade and the scroll, the wipe ignores effect speed and skip; only a zero or
    // negative duration ends it on the first frame.
    const Case cases[] = {
        {"normal", 1000, timing(kFrameMs), 1000},
        {"fast is ignored", 1000, timing(kFrameMs, SceneTiming::kEffectFast), 1000},
        {"none is ignored", 1000, timing(kFrameMs, SceneTiming::kEffectNone), 1000},
        {"skip is ignored", 1000, skipping, 1000},
        {"zero duration", 0, timing(kFrameMs), 0},
        {"negative duration", -1, timing(kFrameMs), 0},
        {"suspended", 1000, suspended, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BackgroundLayer fresh;
        ASSERT_TRUE(fresh.create(&batch, &clock, &system, &bg, &wave));
        EXPECT_TRUE(fresh.commandWipe3(c.duration));
        int endedAfter = -1;
        for (int passed = kFrameMs; passed <= 5000; passed += kFrameMs) {
            if (fresh.update(c.timing)) {
                endedAfter = passed;
                break;
            }
        }
        if (c.endsAfterMs < 0) {
            EXPECT_EQ(endedAfter, -1);
            // Suspended, tile 0's level stays at its start: 255 plus ten for each of its 49
            // columns of lead.
            EXPECT_EQ(fresh.wipe().cells[0], 255 + 490);
            continue;
        }
        EXPECT_GE(endedAfter, c.endsAfterMs);
        EXPECT_LE(endedAfter, c.endsAfterMs + 2 * kFrameMs);
        EXPECT_EQ(fresh.current(), 1);
        EXPECT_FALSE(fresh.wipe().on);
    }
}

TEST_F(BackgroundLayerTest, RasterDrawsOnlyTheShownChannelAsAWave) {
    layer.commandChange(0); // channel 1 shown
    // A full-height wave (8 px after ten seconds) at phase 0, a quarter turn per row.
    EXPECT_TRUE(layer.commandRaster(/*rowStep=*/90, /*amplitude=*/8, /*duration=*/10360, 0));
    EXPECT_TRUE(layer.rasterOn());
    // Ten seconds on the wave's own clock bring it to full amplitude without ending it, since
    // 10360 ms have not yet passed.
    EXPECT_FALSE(wave.update(timing(10000)));
    // A quake offset of 7, 7 is passed, but the expected positions carry none of it.
    ASSERT_FALSE(frame(timing(0), /*quakeX=*/7, /*quakeY=*/7));

    EXPECT_TRUE(drawnQuads(0).empty());
    const auto quads = drawnQuads(1);
    ASSERT_EQ(quads.size(), static_cast<size_t>(kTiles));
    // Row r's top edge is shifted by 8 times the sine of r quarter turns: 0, 8, 0, -8, 0; a quad's
    // bottom corners take the next row's shift, so tiles shear between rows.
    const float shift[] = {0, 8, 0, -8, 0, 8};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        // Column 3 spans x 48 to 64, and row r spans y 16r to 16r + 16.
        const auto& quad = quads[row * 50 + 3];
        EXPECT_NEAR(quad[0].x, 48 + shift[row], 1e-3);
        EXPECT_NEAR(quad[1].x, 64 + shift[row], 1e-3);
        EXPECT_NEAR(quad[2].x, 48 + shift[row + 1], 1e-3);
        EXPECT_NEAR(quad[3].x, 64 + shift[row + 1], 1e-3);
        EXPECT_EQ(quad[0].y, row * 16);
        EXPECT_EQ(quad[2].y, row * 16 + 16);
    }

    // Another 400 ms passes the 10360 ms duration, which ends the wave and turns raster off.
    EXPECT_TRUE(wave.update(timing(400)));
    EXPECT_FALSE(layer.rasterOn());
    frame(timing(0));
    // Back to plain drawing, column 1 of row 0 starts at x 16 with no shift.
    EXPECT_EQ(drawnQuads(1)[1][0].x, 16);
}

} // namespace
} // namespace kagami
