#pragma once

#include "core/frame_input.h"
#include "render/sprite_quad.h"
#include "screens/extra_mode_frame.h"
#include "screens/image_sheet.h"
#include "script/scenario_state.h"

#include <string>
#include <vector>

namespace kagami {

class ExtraModeHost;
class PkdArchive;
class QuadBatch;
class Renderer;
class SystemFonts;

// The pages of thumbnails shared by the CG gallery and the memories mode: up to ten 160 x 120
// thumbnails a page in rows of 4, 4 and 2, a page counter, one button per page and the exit
// button. An unlocked thumbnail shows its picture (or a "missing" box when the picture cannot be
// read), a locked one the placeholder; clicking an unlocked one replays its scene. Owned by the
// screen that uses it; main thread only.
class ThumbnailPages {
public:
    static constexpr int kSlots = 10;
    // The page buttons stand left of the exit button: three fit.
    static constexpr int kMaxPages = 3;
    static constexpr int kThumbWidth = 160;
    static constexpr int kThumbHeight = 120;
    static constexpr int kPageButtonSize = 32;
    static constexpr ScreenRect kExitRect = ExtraModeFrame::kExitRect;
    static constexpr int kOkSound = 0;
    static constexpr int kCancelSound = ExtraModeFrame::kCancelSound;

    enum class Slot { kEmpty, kLocked, kShown, kMissing };

    // What differs between the two modes.
    struct Kind {
        const char* title;         // UTF-8, drawn at the top
        const char* sheetName;     // the screen's sheet in the system archive
        const char* thumbPattern;  // "THUMB\...\%02d.png", numbered from 1
        const char* scriptPattern; // "SCP\...\%02d.scp", numbered from 1
        const char* textureSource; // the log source of a texture that cannot be created
        ReplayOrigin origin;
    };

    static ScreenRect slotRect(int slot);
    static ScreenRect pageButtonRect(int page);

    explicit ThumbnailPages(const Kind& kind) : kind_(kind) {}

    // Keeps the drawing device, the archives and the fonts; loads the screen's sheet and the
    // placeholder. Without a batch the pages run their logic and draw nothing.
    void init(QuadBatch* batch, Renderer* renderer, const PkdArchive* systemArchive,
              const PkdArchive* thumbArchive, SystemFonts* fonts);
    void release();

    // Builds the pages: count thumbnails (at most kSlots * kMaxPages), perPage a page (1 to
    // kSlots), unlocked[i] telling whether thumbnail i shows; then shows the first page.
    void setup(int count, int perPage, std::vector<bool> unlocked);
    // Shows page p (0-based): loads the pictures of its unlocked thumbnails.
    void showPage(int page);

    // One frame: a click on an unlocked thumbnail replays it, on a page button shows that page;
    // the exit button or a cancel goes back to the title. Nothing while the confirmation box is
    // open.
    void logic(ExtraModeHost& host);
    void draw();

    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    int count() const { return count_; }
    int perPage() const { return perPage_; }
    Slot slot(int s) const { return slots_[s]; }

private:
    void drawText(int font, const std::string& sjisText, const ScreenRect& rect, uint32_t argb);

    Kind kind_;
    QuadBatch* batch_ = nullptr;
    Renderer* renderer_ = nullptr;
    const PkdArchive* thumbArchive_ = nullptr;
    SystemFonts* fonts_ = nullptr;
    ImageSheet sheet_;
    ImageSheet placeholder_;
    ImageSheet thumbs_[kSlots];
    SpriteQuad thumbQuad_[kSlots];
    SpriteQuad placeholderQuad_;
    ExtraModeFrame frame_;
    SpriteQuad frameQuad_;

    int count_ = 0;
    int perPage_ = kSlots;
    int pageCount_ = 1;
    int page_ = 0;
    std::vector<bool> unlocked_;
    Slot slots_[kSlots] = {};
    int hoveredSlot_ = -1;
};

} // namespace kagami
