/*
 * Sets up the memories pages from the list file's counts and the unlock flags. The per-page count
 * and the total are clamped to what the pages and flags can hold, each clamp logged. The unlock
 * state of each memory is read once here and handed to the thumbnail pages, which then run the
 * mode's logic and drawing.
 */
#include "screens/memories_screen.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "save/unlock_data.h"
#include "screens/extra_mode_config.h"

#include <algorithm>

namespace kagami {

const ThumbnailPages::Kind MemoriesScreen::kKind = {
    "思い出モード",          "CONFIG\\OMOIDEMODE.png", "THUMB\\OMOIDEMODE\\%02d.png",
    "SCP\\OMOIDE\\%02d.scp", "CADV::OMOIDEMODE_Init",  ReplayOrigin::Memories,
};

void MemoriesScreen::OMOIDEMODE_Init(const ExtraModeConfig& config, const UnlockData& unlock) {
    // The file's numbers are taken as written; the pages divide by the per-page count.
    const int perPageListed = config.memoriesPerPage();
    // A listed 0 becomes 1 and a listed count above kSlots becomes kSlots.
    const int perPage = std::clamp(perPageListed, 1, ThumbnailPages::kSlots);
    if (perPage != perPageListed) {
        logLine(formatText(sjis("思いでモード 1ページの表示サムネイル数 %d枚は範囲外です。%d枚に"
                                "します。"),
                           perPageListed, perPage));
    }
    // Memory i is flag i + 1; the flags and the pages bound the total.
    const int held = std::min(perPage * ThumbnailPages::kMaxPages, UnlockData::kMemoryCount - 1);
    const int totalListed = config.memoriesThumbnailCount();
    // A negative listed total becomes 0; one beyond held is cut to held.
    const int total = std::clamp(totalListed, 0, held);
    if (total != totalListed) {
        logLine(formatText(sjis("思いでモード 全サムネイル枚数 %d枚は範囲外です。%d枚にします。"),
                           totalListed, total));
    }
    std::vector<bool> unlocked(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) {
        // Flag 0 is never read, which is why held allows only kMemoryCount - 1 memories.
        unlocked[static_cast<size_t>(i)] = unlock.memoryFlag(i + 1);
    }
    // The flags are moved in; later flag changes reach the pages only on the next init.
    pages_.setup(total, perPage, std::move(unlocked));
}

} // namespace kagami
