// Saving and loading one slot: the save takes every fifth pixel of an 800 x 600 screen read and
// writes the thumbnail and the record (each synced to disk and renamed into place); the load
// reads the record, checks it, and reads every slot summary with its thumbnail, as the load
// screen does. The directory is a fresh one under the system's temporary folder (or
// KAGAMI_BENCH_DIR), so the numbers include that disk's sync time.

#include "save/save_record.h"
#include "save/save_slots.h"
#include "save/save_thumbnail.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace kagami {
namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path dir;
    Scratch() {
        const char* base = std::getenv("KAGAMI_BENCH_DIR");
        std::string pattern =
            ((base ? fs::path(base) : fs::temp_directory_path()) / "kagami-save-bench-XXXXXX")
                .string();
        if (mkdtemp(pattern.data())) {
            dir = pattern;
        }
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

SaveRecord busyRecord() {
    SaveRecord record;
    record.setScriptName("SCP\\a01.scp");
    record.setTokenPosition(1234);
    record.setBackgroundName(0, "hall.png");
    for (int p = 0; p < SaveRecord::kCharacterPositions; ++p) {
        record.setCharacterName(p, 0, "akane_normal.png");
        record.setCharacterPosition(p, p);
    }
    for (int i = 0; i < SaveRecord::kLocalCount; ++i) {
        record.setLocalVar(i, i * 7);
    }
    return record;
}

std::vector<uint8_t> noiseScreen() {
    std::vector<uint8_t> screen(800 * 600 * 4);
    std::mt19937 random(7);
    for (uint8_t& b : screen) {
        b = static_cast<uint8_t>(random());
    }
    return screen;
}

void BM_SaveSlot(benchmark::State& state) {
    Scratch scratch;
    SaveSlots slots((scratch.dir / "SAVE").string());
    const SaveRecord record = busyRecord();
    const std::vector<uint8_t> screen = noiseScreen();
    SaveThumbnail thumbnail;
    for (auto _ : state) {
        thumbnail.captureFrom(screen);
        if (!slots.write(3, record, thumbnail)) {
            state.SkipWithError("save failed");
            break;
        }
    }
}

void BM_LoadSlot(benchmark::State& state) {
    Scratch scratch;
    SaveSlots slots((scratch.dir / "SAVE").string());
    SaveThumbnail thumbnail;
    thumbnail.captureFrom(noiseScreen());
    slots.write(3, busyRecord(), thumbnail);
    SaveRecord record;
    for (auto _ : state) {
        if (slots.read(3, record) != SaveSlots::ReadStatus::Ok) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(record.bytes().data());
    }
}

// The load screen's refresh: 20 summaries, all slots used.
void BM_ReadSlotInfos(benchmark::State& state) {
    Scratch scratch;
    SaveSlots slots((scratch.dir / "SAVE").string());
    SaveThumbnail thumbnail;
    thumbnail.captureFrom(noiseScreen());
    for (int slot = 0; slot < SaveSlots::kCount; ++slot) {
        slots.write(slot, busyRecord(), thumbnail);
    }
    for (auto _ : state) {
        slots.readSlotInfos();
        benchmark::DoNotOptimize(slots.info(19).valid);
    }
}

BENCHMARK(BM_SaveSlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSlotInfos)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kagami

BENCHMARK_MAIN();
