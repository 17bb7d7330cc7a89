// The movie player and the movie commands on the recording renderer: texture sizes and the
// extent of the picture in them, frames arriving bottom row first at their times, the end of a
// movie, files that are refused, and the unlock, record and directory rules of "@movie_load".
#include "core/engine_log.h"
#include "movie/cmovie_texture.h"
#include "movie/movie_commands.h"
#include "movie/movie_layer.h"
#include "movie/movie_player.h"
#include "platform/text_encoding.h"
#include "platform/video_decoder.h"
#include "save/save_record.h"
#include "save/system_data.h"
#include "save/unlock_data.h"
#include "script/command_table.h"
#include "support/recording_renderer.h"
#include "support/test_command_context.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kagami {
namespace {

namespace fs = std::filesystem;

const fs::path kMovies = KAGAMI_MOVIE_DIR;

std::string logText() {
    std::string text;
    for (const std::string& line : EngineLog::instance().lines()) {
        text += sjisToUtf8(line) + "\n";
    }
    return text;
}

// The B, G, R of one texel of a texture of the recording renderer.
struct Bgr {
    int b, g, r;
};
Bgr texel(const test::RecordingRenderer& renderer, TextureHandle texture, int x, int y) {
    const auto& t = renderer.textures.at(texture);
    const uint8_t* p = &t.pixels[(static_cast<size_t>(y) * t.width + x) * 4];
    return {p[0], p[1], p[2]};
}
bool near(Bgr a, Bgr b) {
    return std::abs(a.b - b.b) <= 24 && std::abs(a.g - b.g) <= 24 && std::abs(a.r - b.r) <= 24;
}
std::string describe(Bgr c) {
    return "(r " + std::to_string(c.r) + ", g " + std::to_string(c.g) + ", b " +
           std::to_string(c.b) + ")";
}

TEST(MovieTexture, SizesArePowersOfTwoAtLeastTwo) {
    const struct {
        int video;
        int texture;
    } cases[] = {{1, 2},     {2, 2},      {3, 4},       {120, 128},   {240, 256},
                 {320, 512}, {600, 1024}, {1024, 1024}, {1080, 2048}, {1920, 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.video);
        EXPECT_EQ(CMovieTexture::textureSizeFor(c.video), c.texture);
    }
}

TEST(MoviePlayer, BuildOf320By240UsesTextures512By256) {
    test::RecordingRenderer renderer;
    EngineLog::instance().clear();
    MoviePlayer player;
    ASSERT_EQ(player.build({&renderer, nullptr}, (kMovies / "size320").string(), true, 99), 0);
    EXPECT_FLOAT_EQ(player.uMax(), 0.625f);
    EXPECT_FLOAT_EQ(player.vMax(), 0.9375f);
    ASSERT_EQ(renderer.textures.size(), 2u);
    for (const auto& [handle, texture] : renderer.textures) {
        EXPECT_EQ(texture.width, 512);
        EXPECT_EQ(texture.height, 256);
        EXPECT_EQ(texture.format, TextureFormat::X8R8G8B8);
    }
    EXPECT_NE(logText().find("movie texture size(512 x 256)"), std::string::npos) << logText();
}

TEST(MoviePlayer, FramesArriveBottomRowFirstAtTheirTimesAndTheMovieEnds) {
    test::RecordingRenderer renderer;
    MoviePlayer player;
    ASSERT_EQ(player.build({&renderer, nullptr}, (kMovies / "bands").string(), true, 99), 0);
    player.run();
    // Row 0 of the texture is the bottom of the picture; row 119 its top.
    const struct {
        int64_t atMs;
        Bgr top, middle, bottom;
    } steps[] = {
        {0, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}},
        {500, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}},
        {1100, {255, 255, 255}, {0, 0, 0}, {0, 255, 255}},
        {1900, {255, 255, 255}, {0, 0, 0}, {0, 255, 255}},
    };
    int64_t clock = 0;
    bool first = true;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.atMs);
        // 20 ms frames up to the step's time (the first update shows time 0).
        if (first) {
            player.update(0);
            first = false;
        }
        while (clock < step.atMs) {
            player.update(20);
            clock += 20;
        }
        EXPECT_EQ(player.clockMs(), step.atMs);
        const TextureHandle shown = player.currentTexture();
        const Bgr top = texel(renderer, shown, 80, 100);
        const Bgr middle = texel(renderer, shown, 80, 60);
        const Bgr bottom = texel(renderer, shown, 80, 20);
        EXPECT_TRUE(near(top, step.top)) << describe(top);
        EXPECT_TRUE(near(middle, step.middle)) << describe(middle);
        EXPECT_TRUE(near(bottom, step.bottom)) << describe(bottom);
        EXPECT_EQ(player.pollEnd(), 0);
    }
    for (int i = 0; i < 20 && player.pollEnd() == 0; ++i) {
        player.update(20);
    }
    EXPECT_EQ(player.pollEnd(), -1);
    EXPECT_GE(player.clockMs(), 1900);
    EXPECT_GE(player.framesShown(), 45u);
}

// A damaged or spliced file whose sound changes from two channels to one mid-stream: the sound
// of both halves comes out (the resampler once read the second channel of the mono blocks).
TEST(MovieDecoder, SoundThatChangesItsChannelsMidStreamPlaysOn) {
    std::unique_ptr<VideoDecoder> decoder = createVideoDecoder();
    std::string error;
    int code = 0;
    ASSERT_TRUE(decoder->open((kMovies / "spliced").string(), error, code)) << error;
    ASSERT_TRUE(decoder->hasAudio());
    VideoFrame frame;
    size_t frames = 0;
    size_t samples = 0;
    std::vector<int16_t> sound(2 * 4410);
    for (int64_t t = 0; t < 5000 && !decoder->drained(); t += 40) {
        frames += decoder->takeFrame(t, /*wait=*/true, frame) ? 1 : 0;
        samples += decoder->readAudio(sound.data(), 1764, /*wait=*/true);
    }
    EXPECT_TRUE(decoder->drained());
    // The second half's pictures start their times again, so some of them are passed over.
    EXPECT_GT(frames, 0u);
    // Two halves of 0.4 s each, give or take a block.
    EXPECT_GE(samples, static_cast<size_t>(0.75 * VideoDecoder::kAudioRate));
}

TEST(MoviePlayer, BrokenOrForeignFilesAreRefusedWithALogLine) {
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"no-such-movie", "cannot open"},
        {"garbage", "Invalid data"},
        {"mpeg2", "the video is not MPEG-1"},
        {"oversize", "frame size 2048 x 32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        test::RecordingRenderer renderer;
        EngineLog::instance().clear();
        MoviePlayer player;
        EXPECT_LT(player.build({&renderer, nullptr}, (kMovies / c.file).string(), true, 50), 0);
        const std::string log = logText();
        EXPECT_NE(log.find("Could not add source filter to graph!  hr=0x"), std::string::npos)
            << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_TRUE(renderer.textures.empty());
        // Nothing runs: updates and polls of a player that was not built do nothing.
        player.run();
        player.update(100);
        EXPECT_EQ(player.pollEnd(), 0);
    }
}

// "@movie_load" and friends through the command handlers, in a game directory of their own.
class MovieCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kagami-movie-XXXXXX";
        dir_ = mkdtemp(pattern);
        previous_ = fs::current_path();
        fs::current_path(dir_);
        fs::create_directories(dir_ / "DATA" / "1");
        fs::create_directories(dir_ / "DATA" / "2");
        settings.resetSystemData();
        MovieLayer::Links links;
        links.renderer = &renderer;
        links.settings = &settings;
        links.unlock = &unlock;
        links.record = &record;
        context.movieLayer.attach(links);
        EngineLog::instance().clear();
    }
    void TearDown() override {
        context.movieLayer.release();
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }
    void place(const char* movie, const char* directory, const char* name) {
        fs::copy_file(kMovies / movie, dir_ / "DATA" / directory / name);
    }
    // Runs the table's handler of command with the argument token that follows it.
    void run(const std::string& command, const std::string& argument = "") {
        context.load("t.scp", {argument.empty() ? "@end" : argument});
        const CommandEntry* entry = dispatchCommand(context.scenario, command);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->handler, nullptr);
        EXPECT_EQ(entry->handler(context, command), ScriptFlow::EndFrame);
    }

    fs::path dir_;
    fs::path previous_;
    test::RecordingRenderer renderer;
    SystemData settings;
    UnlockData unlock;
    SaveRecord record;
    test::TestCommandContext context;
};

TEST_F(MovieCommandTest, LoadUnlocksRoomMoviesAndRecordsTheBaseNameEvenWithoutTheFile) {
    run("@movie_load", "f3add.mpg");
    EXPECT_TRUE(unlock.movieFlag(2));
    EXPECT_FALSE(unlock.movieFlag(1));
    EXPECT_EQ(record.text(SaveRecord::kMovieNameOffset, SaveRecord::kMovieNameSize), "f3add");
    EXPECT_FALSE(context.movieLayer.hasPlayer());
    const std::string log = logText();
    EXPECT_NE(log.find("f3add.mpg[2] のムービーをオープンしました。"), std::string::npos) << log;
    EXPECT_NE(log.find("指定されたファイル(DATA\\1\\f3add)がありません。"), std::string::npos)
        << log;
    // The flag is on disk at once.
    UnlockData saved;
    ASSERT_TRUE(saved.load());
    EXPECT_TRUE(saved.movieFlag(2));
    // Names other than the nine unlock nothing.
    run("@movie_load", "F3ADD.MPG");
    run("@movie_load", "f10add.mpg");
    for (int i = 0; i < UnlockData::kMovieCount; ++i) {
        EXPECT_EQ(unlock.movieFlag(i), i == 2) << i;
    }
}

TEST_F(MovieCommandTest, TheQualitySettingChoosesTheDirectory) {
    place("bands", "2", "bands");
    const struct {
        bool highQuality;
        bool built;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highQuality);
        settings.setMovieHighQuality(c.highQuality);
        context.movieLayer.release();
        run("@movie_load", "bands.mpg");
        EXPECT_EQ(context.movieLayer.hasPlayer(), c.built);
    }
}

TEST_F(MovieCommandTest, PlayRunsTheLoadedMovieAndStopEndsOnlyAPlayingOne) {
    place("bands", "1", "bands");
    run("@movie_stop");
    run("@movie_load", "bands.mpg");
    ASSERT_TRUE(context.movieLayer.hasPlayer());
    // Stopping while nothing plays leaves the idle player in place.
    run("@movie_stop");
    EXPECT_TRUE(context.movieLayer.hasPlayer());
    EXPECT_FALSE(context.movieLayer.active());
    run("@movie_play");
    EXPECT_TRUE(context.movieLayer.playing());
    // The quad stands the bottom-first frames upright: the top of the screen samples vMax.
    const QuadVertex* quad = context.movieLayer.quad();
    EXPECT_FLOAT_EQ(quad[0].v, 120.0f / 128.0f);
    EXPECT_FLOAT_EQ(quad[2].v, 0.0f);
    EXPECT_FLOAT_EQ(quad[1].u, 160.0f / 256.0f);
    run("@movie_stop");
    EXPECT_FALSE(context.movieLayer.hasPlayer());
    EXPECT_FALSE(context.movieLayer.active());
}

TEST_F(MovieCommandTest, ALoadWithAMissingFileLeavesThePlayingMovie) {
    place("bands", "1", "bands");
    run("@movie_load", "bands.mpg");
    run("@movie_play");
    run("@movie_load", "missing.mpg");
    EXPECT_TRUE(context.movieLayer.playing());
    EXPECT_EQ(record.text(SaveRecord::kMovieNameOffset, SaveRecord::kMovieNameSize), "missing");
    // One with a file replaces it; the new one waits for "@movie_play".
    place("magenta", "1", "magenta");
    run("@movie_load", "magenta.mpg");
    EXPECT_TRUE(context.movieLayer.hasPlayer());
    EXPECT_FALSE(context.movieLayer.active());
}

} // namespace
} // namespace kagami
