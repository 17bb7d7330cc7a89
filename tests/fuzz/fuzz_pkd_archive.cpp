// The archive reader on arbitrary bytes: the directory as the game reads it and as the packing
// tool reads it, then every entry the directory names.
#include "fuzz_support.h"

#include "resource/pkd_archive.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kagami;
    const std::string path = fuzz::writeScratchFile("input.pkd", data, size);

    std::vector<PkdEntry> stored;
    int32_t count = 0;
    PkdArchive::readDirectory(path, stored, count);

    PkdArchive archive;
    if (archive.open(path)) {
        std::vector<uint8_t> bytes;
        for (const auto& [name, entry] : archive.entries()) {
            archive.readAll(name, bytes, 1);
            // A lookup by the stored spelling folds the same way.
            archive.sizeOf(name);
        }
        archive.sizeOf("SCP\\startup.scp");
    }
    fuzz::dropLog();
    return 0;
}
