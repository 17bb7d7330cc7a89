// A save slot on arbitrary bytes. The first two bytes give an offset into a good record, the
// rest is laid over it from there (so that most inputs keep the exact size a slot must have);
// the record is read as a slot, summarised, and restored as far as the checks let it. The whole
// input is also read as a thumbnail file.
#include "fuzz_support.h"

#include "save/save_record.h"
#include "save/save_record_check.h"
#include "save/save_slots.h"
#include "save/save_thumbnail.h"

#include <algorithm>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kagami;
    SaveThumbnail thumbnail;
    thumbnail.parse(data, size);
    if (size < 2) {
        return 0;
    }
    SaveRecord record;
    record.setScriptName("SCP\\a01.scp");
    record.setBackgroundName(0, "hall.png");
    const size_t offset = (static_cast<size_t>(data[0]) << 8 | data[1]) % SaveRecord::kSize;
    const size_t count = std::min(size - 2, SaveRecord::kSize - offset);
    std::copy(data + 2, data + 2 + count, record.bytes().begin() + static_cast<long>(offset));

    const std::filesystem::path dir = fuzz::scratchDirectory() / "SAVE";
    std::filesystem::create_directories(dir);
    SaveSlots slots(dir.string());
    fuzz::writeScratchFile("SAVE/0.dat", record.bytes().data(), SaveRecord::kSize);
    fuzz::writeScratchFile("SAVE/0.bmp", data, size);
    SaveRecord loaded;
    if (slots.read(0, loaded) == SaveSlots::ReadStatus::Ok) {
        // Everything the restore reads of a checked record.
        for (int p = 0; p < SaveRecord::kCharacterPositions; ++p) {
            for (int c = 0; c < SaveRecord::kChannels; ++c) {
                (void)loaded.characterName(p, c);
            }
        }
        (void)loaded.comment();
    }
    slots.readSlotInfo(0);
    std::string why;
    (void)SaveRecordCheck::check(record, why);
    fuzz::dropLog();
    return 0;
}
