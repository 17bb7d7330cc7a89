// Movies in the running engine, headless: a movie of colour bands plays in the scenario with
// its pictures upright at their times and its tone in the recorded sound, then the script goes
// on; "-low_movie" takes the second directory; Esc or a right click stops the opening; broken
// and foreign files are refused and the script goes on as after a movie; the movie room plays
// only unlocked movies and comes back to its cards, and leaving it shows the title.
#include "save/system_data.h"
#include "support/game_fixture.h"
#include "support/screen_picture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace kagami {
namespace {

namespace fs = std::filesystem;
using test::GameFixture;
using test::near;
using test::Rgb;

const fs::path kMovies = KAGAMI_MOVIE_DIR;
constexpr const char* kMarker = "$[1] (0) -> (1)";

// The script that plays DATA\1\<name> and then marks that it went on.
std::string playScript(const std::string& name) {
    return "@movie_load " + name + ".mpg\r\n@movie_play\r\n$[1]++\r\n@wait 100000\r\n";
}

void placeMovie(const GameFixture& game, const char* movie, const char* directory,
                const char* name) {
    fs::create_directories(game.dir() / "DATA" / directory);
    fs::copy_file(kMovies / movie, game.dir() / "DATA" / directory / name,
                  fs::copy_options::overwrite_existing);
}

test::RunResult runEngine(const GameFixture& game, int frames,
                          const std::vector<std::string>& extra) {
    std::vector<std::string> args = {KAGAMI_ENGINE_PATH, "--game",   game.dir().string(),
                                     "--headless",       "--frames", std::to_string(frames),
                                     "--log-stdout"};
    args.insert(args.end(), extra.begin(), extra.end());
    return test::runProgram(args);
}

std::string shotArg(const GameFixture& game, int frame, const std::string& name) {
    return std::to_string(frame) + ":" + (game.dir() / name).string();
}

// The three band centres of the screen: top, middle, bottom.
void expectBands(const fs::path& shot, Rgb top, Rgb middle, Rgb bottom) {
    const test::ScreenPicture picture = test::readScreenshot(shot);
    ASSERT_FALSE(picture.empty()) << shot;
    const struct {
        int y;
        Rgb expected;
    } rows[] = {{100, top}, {300, middle}, {500, bottom}};
    for (const auto& row : rows) {
        for (int x : {40, 400, 760}) {
            const Rgb got = picture.at(x, row.y);
            EXPECT_TRUE(near(got, row.expected, 24))
                << shot.filename() << " at " << x << "," << row.y << ": " << test::describe(got)
                << " expected " << test::describe(row.expected);
        }
    }
}

// The left channel of a 16-bit stereo WAV written by --audio-out.
std::vector<int16_t> leftChannel(const fs::path& wav) {
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> left;
    for (size_t i = 44; i + 4 <= bytes.size(); i += 4) {
        left.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                            static_cast<uint8_t>(bytes[i + 1]) << 8));
    }
    return left;
}

struct Tone {
    double rms = 0;
    int crossings = 0; // sign changes
};
Tone toneBetween(const std::vector<int16_t>& samples, double fromSeconds, double toSeconds) {
    const size_t from = static_cast<size_t>(fromSeconds * 44100);
    const size_t to = std::min(samples.size(), static_cast<size_t>(toSeconds * 44100));
    Tone tone;
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
        if (i > from && (samples[i - 1] < 0) != (samples[i] < 0)) {
            ++tone.crossings;
        }
    }
    tone.rms = to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
    return tone;
}

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};
const Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kYellow{255, 255, 0};

TEST(MovieRun, BandsPlayUprightAtTheirTimesWithTheirToneThenTheScriptGoesOn) {
    GameFixture game("movie");
    game.writeMinimalGame({{"SCP\\main.scp", playScript("bands")}});
    placeMovie(game, "bands", "1", "bands");
    // The movie starts in frame 2 (after "@movie_load" ended frame 1); frames are 16 ms apart.
    const auto run =
        runEngine(game, 200,
                  {"--start", "main", "--screenshot", shotArg(game, 30, "a.png"), "--screenshot",
                   shotArg(game, 100, "b.png"), "--audio-out", (game.dir() / "out.wav").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectBands(game.dir() / "a.png", kRed, kGreen, kBlue);     // 448 ms
    expectBands(game.dir() / "b.png", kWhite, kBlack, kYellow); // 1568 ms
    EXPECT_NE(run.out.find(kMarker), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("movie texture size(256 x 128)"), std::string::npos) << run.out;

    // The 1 kHz tone while the movie plays (two sign changes a cycle), quiet after it.
    const std::vector<int16_t> left = leftChannel(game.dir() / "out.wav");
    const Tone during = toneBetween(left, 0.3, 1.5);
    EXPECT_GT(during.rms, 1000);
    EXPECT_NEAR(during.crossings, 2400, 100);
    EXPECT_LT(toneBetween(left, 2.4, 3.1).rms, 50);

    // Shortly before its end the movie still holds the script; the coverage report lists it.
    const std::string coverage = (game.dir() / "coverage.json").string();
    const auto early = runEngine(game, 110, {"--start", "main", "--coverage", coverage});
    ASSERT_EQ(early.exitCode, 0) << early.err;
    EXPECT_EQ(early.out.find(kMarker), std::string::npos) << early.out;
    std::ifstream report(coverage);
    const std::string json((std::istreambuf_iterator<char>(report)), {});
    EXPECT_NE(json.find(R"("movies": ["bands)"), std::string::npos) << json;
}

TEST(MovieRun, TheSoundtrackPlaysAtTheMovieVolumeSetting) {
    // Setting 8 is level 99 (-0.2 dB), 4 is level 61 (-9.9 dB), 0 is level 1 (-92 dB).
    const struct {
        int setting;
        double gain;
    } cases[] = {{8, 0.977}, {4, 0.320}, {0, 0.0}};
    double full = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        GameFixture game("movievolume");
        game.writeMinimalGame({{"SCP\\main.scp", playScript("bands")}});
        placeMovie(game, "bands", "1", "bands");
        SystemData data;
        data.resetSystemData();
        data.setMovieVolume(c.setting);
        ASSERT_TRUE(data.save((game.dir() / "system.dat").string()));
        const auto run = runEngine(
            game, 80, {"--start", "main", "--audio-out", (game.dir() / "out.wav").string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const double rms = toneBetween(leftChannel(game.dir() / "out.wav"), 0.3, 1.2).rms;
        if (c.setting == 8) {
            full = rms / c.gain;
            EXPECT_GT(rms, 1000);
        } else {
            EXPECT_NEAR(rms / full, c.gain, 0.02);
        }
    }
}

TEST(MovieRun, LowMovieTakesTheSecondDirectory) {
    const struct {
        bool low;
        Rgb top;
    } cases[] = {{false, kRed}, {true, {255, 0, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.low);
        GameFixture game("lowmovie");
        game.writeMinimalGame({{"SCP\\main.scp", playScript("bands")}});
        placeMovie(game, "bands", "1", "bands");
        placeMovie(game, "magenta", "2", "bands");
        std::vector<std::string> args = {"--start", "main", "--screenshot",
                                         shotArg(game, 20, "a.png")};
        if (c.low) {
            args.push_back("-low_movie");
        }
        const auto run = runEngine(game, 20, args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const test::ScreenPicture picture = test::readScreenshot(game.dir() / "a.png");
        ASSERT_FALSE(picture.empty());
        EXPECT_TRUE(near(picture.at(400, 100), c.top, 24)) << test::describe(picture.at(400, 100));
    }
}

TEST(MovieRun, EscOrARightClickStopsTheOpeningMovie) {
    const struct {
        const char* name;
        const char* timeline;
        bool stopped;
    } cases[] = {
        {"nothing", "", false},
        {"Esc", "20 key Escape\n", true},
        {"right click inside", "20 click right 400 300\n", true},
        {"left click", "20 click left 400 300\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture game("opening");
        game.writeMinimalGame();
        placeMovie(game, "bands", "1", "opening");
        const fs::path timeline = game.dir() / "input.txt";
        std::ofstream(timeline) << c.timeline;
        const auto run = runEngine(game, 40,
                                   {"--input", timeline.string(), "--screenshot",
                                    shotArg(game, 15, "before.png"), "--screenshot",
                                    shotArg(game, 40, "after.png")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        expectBands(game.dir() / "before.png", kRed, kGreen, kBlue);
        if (c.stopped) {
            // The title follows, with nothing of the movie left on screen.
            expectBands(game.dir() / "after.png", kBlack, kBlack, kBlack);
        } else {
            expectBands(game.dir() / "after.png", kRed, kGreen, kBlue);
        }
    }
}

TEST(MovieRun, BrokenOrForeignFilesAreRefusedAndTheScriptGoesOn) {
    const struct {
        const char* movie; // null: no file
        bool refused;
    } cases[] = {
        {nullptr, false},   {"garbage", true},    {"mpeg2", true},
        {"oversize", true}, {"truncated", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie ? c.movie : "missing");
        GameFixture game("broken");
        game.writeMinimalGame({{"SCP\\main.scp", playScript("clip")}});
        if (c.movie) {
            placeMovie(game, c.movie, "1", "clip");
        }
        const auto run = runEngine(game, 100, {"--start", "main"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(kMarker), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Could not add source filter to graph!") != std::string::npos,
                  c.refused)
            << run.out;
    }
}

TEST(MovieRun, TheMovieRoomPlaysOnlyUnlockedMoviesAndReturnsToItsCardsThenTheTitle) {
    GameFixture game("movieroom");
    // The title is all green, so that it is told apart from the room and the movies.
    game.writeMinimalGame({{"SYSTEM\\TITLE\\title.png", test::solidPng(0, 255, 0)}});
    // Movie 1 (magenta) is there but locked; movie 2 (the bands) is unlocked.
    placeMovie(game, "magenta", "1", "f1add");
    placeMovie(game, "bands", "1", "f2add");
    std::vector<uint8_t> unlock(161, 0);
    unlock[131 + 1] = 1;
    game.writeFile("data.dat", unlock);
    // The title's ninth item enters the room, whose cards show from frame 4. Card 0 is
    // centred at (152, 172), card 1 at (400, 172). The bands play from frame 8, are ended by Esc
    // at 40, play again from 50 to their end (2 s, about frame 175), and Esc on the cards
    // leaves for the title.
    const fs::path timeline = game.dir() / "input.txt";
    std::ofstream(timeline) << "2 click left 150 528\n"
                               "5 click left 152 172\n"
                               "8 click left 400 172\n"
                               "40 key Escape\n"
                               "50 click left 400 172\n"
                               "200 key Escape\n";
    std::vector<std::string> args = {"--input", timeline.string(), "--audio-out",
                                     (game.dir() / "out.wav").string()};
    const struct {
        int frame;
        const char* name;
    } shots[] = {{7, "locked.png"},  {30, "playing.png"}, {45, "stopped.png"},
                 {100, "again.png"}, {195, "ended.png"},  {210, "title.png"}};
    for (const auto& shot : shots) {
        args.insert(args.end(), {"--screenshot", shotArg(game, shot.frame, shot.name)});
    }
    const auto run = runEngine(game, 210, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const auto picture = [&](const char* name) { return test::readScreenshot(game.dir() / name); };
    const Rgb kMagenta{255, 0, 255};
    const Rgb kCardsBackdrop{0x0A, 0x0C, 0x18};
    for (const char* name : {"locked.png", "stopped.png", "ended.png"}) {
        SCOPED_TRACE(name);
        const test::ScreenPicture cards = picture(name);
        ASSERT_FALSE(cards.empty());
        EXPECT_TRUE(near(cards.at(10, 300), kCardsBackdrop, 4))
            << test::describe(cards.at(10, 300));
        EXPECT_FALSE(near(cards.at(400, 300), kMagenta, 60)) << test::describe(cards.at(400, 300));
    }
    expectBands(game.dir() / "playing.png", kRed, kGreen, kBlue);
    expectBands(game.dir() / "again.png", kRed, kGreen, kBlue);
    const test::ScreenPicture title = picture("title.png");
    ASSERT_FALSE(title.empty());
    EXPECT_TRUE(near(title.at(700, 50), kGreen, 4)) << test::describe(title.at(700, 50));

    // The tone only while the bands play: from frame 8 (128 ms) to the Esc at 640 ms.
    const std::vector<int16_t> left = leftChannel(game.dir() / "out.wav");
    EXPECT_LT(toneBetween(left, 0.0, 0.11).rms, 50);
    const Tone during = toneBetween(left, 0.2, 0.6);
    EXPECT_GT(during.rms, 1000);
    EXPECT_NEAR(during.crossings, 800, 40);
    EXPECT_LT(toneBetween(left, 0.68, 0.78).rms, 50);
}

} // namespace
} // namespace kagami
