// "@bg_sync" after a scroll that has already ended, seen on the screen: the new picture stays.
// Read literally, the sync rules would start the finished scroll's state again and bring the old
// picture back; the engine takes a finished scroll as already in step.
#include "resource/image_buffer.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kagami {
namespace {

using test::GameFixture;
using test::runProgram;

// The colour of one pixel of a screenshot as 0xRRGGBB; 0xFFFFFFFF when it cannot be read.
uint32_t pixelAt(const std::filesystem::path& png, int x, int y) {
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ImageBuffer image;
    if (image.LoadPngData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) != 0) {
        return 0xFFFFFFFF;
    }
    const uint8_t* p = image.Pixels() + (static_cast<size_t>(y) * image.Width() + x) * 4;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

TEST(BackgroundSync, AfterAFinishedScrollTheNewPictureStays) {
    GameFixture game("bgsync");
    // 100 ms a frame: the scroll ends within three frames, the sync comes about ten frames
    // later, and the last screenshots are taken well after it.
    game.writeMinimalGame({{"SCP\\scene.scp", "@bg_load old.png\r\n@bg_change 0\r\n"
                                              "@bg_load new.png\r\n@bg_scroll left,200\r\n"
                                              "@wait 1000\r\n@bg_sync\r\n@wait 3000\r\n"}});
    game.writeArchive("bg.pkd", {{"BG\\old.png", test::solidPng(200, 40, 10)},
                                 {"BG\\new.png", test::solidPng(20, 100, 240)}});
    const int frames[] = {12, 22, 30, 40};
    std::vector<std::string> args = {
        KAGAMI_ENGINE_PATH, "--game", game.dir().string(), "--headless", "--start",     "scene",
        "--frame-ms",       "100",    "--frames",          "40",         "--log-stdout"};
    for (int frame : frames) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(frame) + ":" +
                       (game.dir() / (std::to_string(frame) + ".png")).string());
    }
    const auto run = runProgram(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (int frame : frames) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const auto shot = game.dir() / (std::to_string(frame) + ".png");
        for (auto [x, y] : {std::pair{0, 0}, std::pair{400, 300}, std::pair{799, 599}}) {
            EXPECT_EQ(pixelAt(shot, x, y), 0x1464F0u) << x << ", " << y;
        }
    }
}

} // namespace
} // namespace kagami
