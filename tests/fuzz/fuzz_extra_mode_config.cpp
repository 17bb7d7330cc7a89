// The extra-mode list files on arbitrary text: the same bytes serve as the gallery, memories
// and sound-room lists of a system archive, and the lookups the game makes run on the result.
#include "fuzz_support.h"

#include "resource/pkd_archive.h"
#include "resource/pkd_writer.h"
#include "save/unlock_data.h"
#include "screens/extra_mode_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kagami;
    const std::vector<uint8_t> text(data, data + size);
    PkdWriter writer;
    std::string error;
    for (const char* name : {ExtraModeConfig::kCgModePath, ExtraModeConfig::kMemoriesModePath,
                             ExtraModeConfig::kSoundModePath}) {
        writer.add(name, text, error);
    }
    const std::vector<uint8_t> bytes = writer.build();
    const std::string path = fuzz::writeScratchFile("system.pkd", bytes.data(), bytes.size());
    PkdArchive archive;
    if (!archive.open(path)) {
        std::abort(); // our own writer's archive must always open
    }
    ExtraModeConfig config;
    config.load(archive);

    UnlockData unlock;
    unlock.setCgFlag(0, true);
    for (int thumb = -1; thumb <= static_cast<int>(config.thumbnails().size()); ++thumb) {
        config.thumbnailUnlocked(thumb, unlock);
    }
    for (const std::string& name : config.cgList()) {
        config.cgIndexUpper(PkdArchive::upperName(name));
        config.cgIndexLower(name);
    }
    fuzz::dropLog();
    return 0;
}
