// Runs the engine headless on the demo game and looks at what the frame loop spends: pictures
// drawn only where they changed must equal pictures drawn whole, a still screen is presented
// once, and memory stays flat however many frames a run has.
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kagami {
namespace {

namespace fs = std::filesystem;
using test::GameFixture;
using test::runProgram;

const fs::path kDemoGame = fs::path(KAGAMI_BINARY_DIR) / "demo" / "game";

// A private copy of the demo's archives, so runs write their system files there.
void copyDemo(const GameFixture& game) {
    for (const char* name : {"system.pkd", "bg.pkd", "chr.pkd", "thumb.pkd"}) {
        fs::copy_file(kDemoGame / name, game.dir() / name, fs::copy_options::overwrite_existing);
    }
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> engineArgs(const GameFixture& game, const std::string& start, int frames) {
    return {KAGAMI_ENGINE_PATH, "--game", game.dir().string(), "--headless",
            "--start",          start,    "--frames",          std::to_string(frames),
            "--frame-stats"};
}

// The presents a run reports on its last line ("frames N presents P").
long presentsOf(const std::string& err) {
    const size_t at = err.rfind("presents ");
    return at == std::string::npos ? -1 : std::stol(err.substr(at + 9));
}

// Runs a program with its output discarded; returns its peak resident memory in KiB, -1 when
// it failed.
long peakMemoryKib(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::FILE* null = std::fopen("/dev/null", "w");
        dup2(fileno(null), 1);
        dup2(fileno(null), 2);
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
}

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kDemoGame / "system.pkd")) {
            GTEST_SKIP() << "the demo game is not built";
        }
    }
};

TEST_F(FrameLoopTest, TheTourDrawnByChangesEqualsTheTourDrawnWhole) {
    // Every background transition of the tour, each shot a few frames apart.
    constexpr int kFrames = 640;
    constexpr int kEvery = 16;
    std::vector<std::string> pictures[2];
    for (int whole = 0; whole < 2; ++whole) {
        GameFixture game(whole ? "tour-whole" : "tour-changes");
        copyDemo(game);
        auto args = engineArgs(game, "startup", kFrames);
        if (whole) {
            args.push_back("--full-redraw");
        }
        for (int frame = kEvery; frame <= kFrames; frame += kEvery) {
            args.insert(args.end(), {"--screenshot",
                                     std::to_string(frame) + ":" +
                                         (game.dir() / (std::to_string(frame) + ".png")).string()});
        }
        const auto run = runProgram(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (int frame = kEvery; frame <= kFrames; frame += kEvery) {
            pictures[whole].push_back(slurp(game.dir() / (std::to_string(frame) + ".png")));
        }
        if (whole) {
            // Drawn whole, every frame is shown.
            EXPECT_EQ(presentsOf(run.err), kFrames);
        } else {
            EXPECT_LT(presentsOf(run.err), kFrames);
        }
    }
    for (size_t i = 0; i < pictures[0].size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string((i + 1) * kEvery));
        ASSERT_FALSE(pictures[0][i].empty());
        EXPECT_TRUE(pictures[0][i] == pictures[1][i]);
    }
}

TEST_F(FrameLoopTest, AStillScreenPresentsNothingAfterItsPicture) {
    long presents[2] = {};
    const int frames[2] = {60, 600};
    for (int i = 0; i < 2; ++i) {
        GameFixture game("still");
        copyDemo(game);
        const auto run = runProgram(engineArgs(game, "bench_still", frames[i]));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        presents[i] = presentsOf(run.err);
    }
    EXPECT_GE(presents[0], 1);
    EXPECT_EQ(presents[1], presents[0]);
}

TEST_F(FrameLoopTest, HeadlessMemoryStaysFlatOverThousandsOfFrames) {
    // Drawn whole, every frame gives the device work to finish.
    long peak[2] = {};
    const int frames[2] = {300, 3000};
    for (int i = 0; i < 2; ++i) {
        GameFixture game("memory");
        copyDemo(game);
        auto args = engineArgs(game, "startup", frames[i]);
        args.push_back("--full-redraw");
        peak[i] = peakMemoryKib(args);
        ASSERT_GT(peak[i], 0);
    }
    // Unfinished frames once piled up in the driver: hundreds of MiB over such a run.
    EXPECT_LT(peak[1], peak[0] + peak[0] / 8)
        << "300 frames: " << peak[0] << " KiB, 3000 frames: " << peak[1] << " KiB";
}

} // namespace
} // namespace kagami
