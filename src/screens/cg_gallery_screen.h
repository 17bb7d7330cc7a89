#pragma once

#include "screens/thumbnail_pages.h"

namespace kagami {

class ExtraModeConfig;
class UnlockData;

// The CG gallery (game mode 8): pages of the thumbnails of "CONFIG\CGMODE.TXT", each shown
// once the first CG of its list has been seen, each replaying "SCP\CG\%02d.scp" when clicked.
// Owned by the game object; main thread only.
class CgGalleryScreen {
public:
    static const ThumbnailPages::Kind kKind;

    void init(QuadBatch* batch, Renderer* renderer, const PkdArchive* systemArchive,
              const PkdArchive* thumbArchive, SystemFonts* fonts) {
        pages_.init(batch, renderer, systemArchive, thumbArchive, fonts);
    }
    void release() { pages_.release(); }

    // Entering the gallery: the thumbnails as unlocked now, from the page last shown. A list
    // longer than the pages hold keeps what fits and logs the rest.
    void CGMODE_Init(const ExtraModeConfig& config, const UnlockData& unlock);
    void CGMODE_Proc(ExtraModeHost& host) { pages_.logic(host); }
    void CGMODE_Draw() { pages_.draw(); }

    const ThumbnailPages& pages() const { return pages_; }

private:
    ThumbnailPages pages_{kKind};
};

} // namespace kagami
