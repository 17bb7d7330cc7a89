// The script checker on arbitrary text: the same bytes serve as a script and as the three
// extra-mode lists of a system archive, and the whole game is checked.
#include "fuzz_support.h"

#include "lint/game_checker.h"
#include "resource/pkd_writer.h"
#include "screens/extra_mode_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kagami;
    const std::vector<uint8_t> text(data, data + size);
    PkdWriter writer;
    std::string error;
    for (const char* name : {"SCP\\main.scp", ExtraModeConfig::kCgModePath,
                             ExtraModeConfig::kMemoriesModePath, ExtraModeConfig::kSoundModePath}) {
        writer.add(name, text, error);
    }
    const std::vector<uint8_t> bytes = writer.build();
    fuzz::writeScratchFile("system.pkd", bytes.data(), bytes.size());
    GameChecker checker;
    if (!checker.run(fuzz::scratchDirectory().string())) {
        std::abort(); // our own writer's archive must always open
    }
    checker.report().text(checker.scriptCount());
    checker.report().json();
    fuzz::dropLog();
    return 0;
}
