// Checking a generated game of 200 scripts of 120 lines each (texts, pictures, sounds, choices,
// jumps and if blocks), archives read from disk as kagami-lint reads them. The whole check
// should stay well under a second.

#include "lint/game_checker.h"
#include "platform/text_encoding.h"
#include "resource/pkd_writer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kagami {
namespace {

namespace fs = std::filesystem;

// One game folder is generated per benchmark run: a system archive holding a config entry and
// kScripts scripts, small picture archives, an empty thumbnail archive and two loose sound files.
// Each iteration then checks the whole folder with a newly constructed GameChecker, and the run is
// skipped unless all kScripts scripts are found with no errors.
constexpr int kScripts = 200;

std::string script(int n) {
    std::string text = "@def_text {\r\n0 Akane FFFF on\r\n1 Ren 0FCC on\r\n}\r\n";
    for (int scene = 0; scene < 10; ++scene) {
        const std::string label = "scene" + std::to_string(scene);
        text += label +
                ":\r\n@bg_load room.png\r\n@bg_change 500\r\n@chr_load A,akane.png\r\n"
                "@chr_fade_in A,300\r\n@se_load 0,door.wav\r\n@se_play 0\r\n"
                "@text,0,v01 {\r\n" +
                std::string(sjis("テキストの一行目です。\r\n二行目。")) +
                "\r\n}\r\n"
                "if( $[1] == " +
                std::to_string(scene) + " ){\r\n$[2]++\r\n}else{\r\n$FAV[1] = 3\r\n}\r\n";
    }
    // The choice and the load both name the next script and wrap at the end: for n = 199, (199 +
    // 1) % 200 = 0, so every name refers to a script the archive holds.
    text += "@select {\r\nLeft,*scene3\r\nNext,s" + std::to_string((n + 1) % kScripts) +
            "\r\n}\r\n@load s" + std::to_string((n + 1) % kScripts) + "\r\n";
    return text;
}

class GeneratedGame {
public:
    GeneratedGame() {
        std::string pattern = (fs::temp_directory_path() / "kagami-lint-bench-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        PkdWriter system;
        std::string error;
        auto bytes = [](const std::string& text) {
            return std::vector<uint8_t>(text.begin(), text.end());
        };
        system.add("CONFIG\\APPDATA.TXT", bytes("APP_TITLE Bench\r\n"), error);
        for (int n = 0; n < kScripts; ++n) {
            system.add("SCP\\s" + std::to_string(n) + ".scp", bytes(script(n)), error);
        }
        write("system.pkd", system.build());
        PkdWriter bg;
        // The picture contents are placeholder bytes; the benchmark needs the check to report no
        // error for them, since any error skips the run.
        bg.add("BG\\room.png", bytes("png"), error);
        write("bg.pkd", bg.build());
        PkdWriter chr;
        chr.add("CHR\\akane.png", bytes("png"), error);
        write("chr.pkd", chr.build());
        // An archive with no entries is still written, so the file is present in the folder the
        // checker reads.
        write("thumb.pkd", PkdWriter().build());
        // These names match the sound and voice the scripts use; the parent folders are made first
        // because std::ofstream does not create them.
        for (const char* loose : {"SOUND/SE/door.wav", "SOUND/VOICE/v01.ogg"}) {
            fs::create_directories((fs::path(dir_) / loose).parent_path());
            std::ofstream(fs::path(dir_) / loose) << "x";
        }
    }
    ~GeneratedGame() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing from the
        // destructor.
        fs::remove_all(dir_, ec);
    }
    const std::string& dir() const { return dir_; }

private:
    void write(const std::string& name, const std::vector<uint8_t>& data) {
        std::ofstream out(fs::path(dir_) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
    }
    std::string dir_;
};

void BM_Lint200Scripts(benchmark::State& state) {
    GeneratedGame game;
    for (auto _ : state) {
        // Constructed inside the loop, so every timed check starts from a newly made checker and
        // includes its construction.
        GameChecker checker;
        if (!checker.run(game.dir()) || checker.scriptCount() != kScripts ||
            checker.report().errorCount() != 0) {
            // The report text becomes the skip message, so a failed run shows the problems found.
            state.SkipWithError(checker.report().text(checker.scriptCount()).c_str());
            break;
        }
        benchmark::DoNotOptimize(checker.report().problems().size());
    }
    state.counters["scripts"] = kScripts;
}

BENCHMARK(BM_Lint200Scripts)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kagami

BENCHMARK_MAIN();
