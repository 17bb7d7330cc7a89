// The three system files on arbitrary bytes: the first byte chooses "system.dat", "data.dat" or
// "text.dat", the rest is the file. A loaded file is written back, as the game would.
#include "fuzz_support.h"

#include "save/read_text_file.h"
#include "save/system_data.h"
#include "save/unlock_data.h"
#include "script/read_position_map.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kagami;
    if (size == 0) {
        return 0;
    }
    const uint8_t which = data[0] % 3;
    ++data;
    --size;
    switch (which) {
    case 0: {
        const std::string path = fuzz::writeScratchFile(SystemData::kFileName, data, size);
        SystemData system;
        if (system.load(path)) {
            system.save(path);
        } else {
            system.resetSystemData();
        }
        break;
    }
    case 1: {
        const std::string path = fuzz::writeScratchFile(UnlockData::kFileName, data, size);
        UnlockData unlock;
        if (unlock.load(path)) {
            unlock.save(path);
        }
        break;
    }
    default: {
        const std::string path = fuzz::writeScratchFile(ReadTextFile::kFileName, data, size);
        ReadPositionMap map;
        if (ReadTextFile::load(path, map)) {
            ReadTextFile::save(path, map);
        }
        break;
    }
    }
    // Files set aside as damaged would pile up; each input starts from a clean directory.
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratchDirectory())) {
        std::filesystem::remove(entry.path());
    }
    fuzz::dropLog();
    return 0;
}
