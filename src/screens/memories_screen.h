#pragma once

#include "screens/thumbnail_pages.h"

namespace kagami {

class ExtraModeConfig;
class UnlockData;

// The memories mode (game mode 9): pages of memory thumbnails, as many and as many a page as
// "CONFIG\OMOIDEMODE.TXT" says, memory i shown once its flag is set and replaying
// "SCP\OMOIDE\%02d.scp" when clicked. Owned by the game object; main thread only.
class MemoriesScreen {
public:
    static const ThumbnailPages::Kind kKind;

    void init(QuadBatch* batch, Renderer* renderer, const PkdArchive* systemArchive,
              const PkdArchive* thumbArchive, SystemFonts* fonts) {
        pages_.init(batch, renderer, systemArchive, thumbArchive, fonts);
    }
    void release() { pages_.release(); }

    // Entering the mode: the memories as unlocked now, from the page last shown. The counts of
    // the list file are taken as far as the screen can show them: a per-page count below 1 or
    // above a page's ten places, and a total below 0 or beyond the pages, are brought into
    // range with a log line.
    void OMOIDEMODE_Init(const ExtraModeConfig& config, const UnlockData& unlock);
    void OMOIDEMODE_Proc(ExtraModeHost& host) { pages_.logic(host); }
    void OMOIDEMODE_Draw() { pages_.draw(); }

    const ThumbnailPages& pages() const { return pages_; }

private:
    ThumbnailPages pages_{kKind};
};

} // namespace kagami
