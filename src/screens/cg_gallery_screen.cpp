/*
 * Sets up the CG gallery's thumbnail pages each time the gallery is entered. It caps the list at
 * what the pages can hold and records, for each thumbnail, whether the unlock data makes it
 * visible. Paging, drawing and replay are left to ThumbnailPages, working from the kind described
 * here.
 */
#include "screens/cg_gallery_screen.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "screens/extra_mode_config.h"

#include <algorithm>
#include <utility>

namespace kagami {

const ThumbnailPages::Kind CgGalleryScreen::kKind = {
    "ＣＧモード",        "CONFIG\\CGMODE.png", "THUMB\\CGMODE\\%02d.png",
    "SCP\\CG\\%02d.scp", "CADV::CGMODE_Init",  ReplayOrigin::CgGallery,
};

void CgGalleryScreen::CGMODE_Init(const ExtraModeConfig& config, const UnlockData& unlock) {
    const int listed = static_cast<int>(config.thumbnails().size());
    constexpr int kHeld = ThumbnailPages::kSlots * ThumbnailPages::kMaxPages;
    if (listed > kHeld) {
        logLine(formatText(sjis("CGモード サムネイル %d枚のうち表示できるのは%d枚までです。"
                                "残りの%d枚は表示しません。"),
                           listed, kHeld, listed - kHeld));
    }
    // Only the first kHeld entries are kept, so each unlocked flag stays at the index of its
    // thumbnail in the list.
    const int count = std::min(listed, kHeld);
    std::vector<bool> unlocked(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        unlocked[static_cast<size_t>(i)] = config.thumbnailUnlocked(i, unlock);
    }
    pages_.setup(count, ThumbnailPages::kSlots, std::move(unlocked));
}

} // namespace kagami
