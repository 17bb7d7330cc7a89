// Reading a long script: cutting about 1 MB of typical lines into tokens, reading every token as
// the interpreter does, and finding a label at the far end as a jump does.

#include "platform/text_encoding.h"
#include "script/script_reader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace kagami {
namespace {

// About 1 MB: scenes of pictures, sounds, a text page and an if block, each behind a label.
const std::string& longScript() {
    static const std::string text = [] {
        std::string out;
        for (int scene = 0; out.size() < (1u << 20); ++scene) {
            out += "scene" + std::to_string(scene) +
                   ":\r\n@bg_load room.png\r\n@bg_change 500\r\n@chr_load A,akane.png\r\n"
                   "\r\n// the door opens\r\n@se_load 0,door.wav\r\n@se_play 0\r\n"
                   "@text,0,v01 {\r\n" +
                   std::string(sjis("テキストの一行目です。\r\n二行目。")) +
                   "\r\n}\r\nif( $[1] == 3 ){\r\n$[2]++\r\n}\r\n";
        }
        out += "last:\r\n@exit\r\n";
        return out;
    }();
    return text;
}

void BM_LoadScript(benchmark::State& state) {
    ScriptReader reader;
    for (auto _ : state) {
        reader.LoadFromText("SCP\\long.scp", longScript());
        benchmark::DoNotOptimize(reader.TokenCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * longScript().size()));
}
BENCHMARK(BM_LoadScript)->Unit(benchmark::kMillisecond);

void BM_ReadEveryToken(benchmark::State& state) {
    ScriptReader reader;
    reader.LoadFromText("SCP\\long.scp", longScript());
    for (auto _ : state) {
        reader.Seek(0);
        size_t bytes = 0;
        for (std::string token = reader.NextToken(); token != ScriptReader::kEndOfStream;
             token = reader.NextToken()) {
            bytes += token.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * reader.TokenCount());
}
BENCHMARK(BM_ReadEveryToken)->Unit(benchmark::kMillisecond);

void BM_FindLabelAtTheEnd(benchmark::State& state) {
    ScriptReader reader;
    reader.LoadFromText("SCP\\long.scp", longScript());
    for (auto _ : state) {
        reader.Seek(0);
        benchmark::DoNotOptimize(reader.FindLabel("*last", /*clickableMode=*/false));
    }
}
BENCHMARK(BM_FindLabelAtTheEnd)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kagami

BENCHMARK_MAIN();
