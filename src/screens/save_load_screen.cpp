/*
 * Runs the save and load screen over the save slots, five to a page. enter picks the variant,
 * clears the per-visit state and re-reads the slot summaries and thumbnails. logic resolves, once
 * per frame, what the pointer is on, and then acts on a click or keyboard decide. A save is not
 * written there; it is flagged in saveRequested_ and written at the start of the next draw through
 * actions_.save, after which the summaries are read again. While the overwrite question is open,
 * logic hands all input to dialogLogic, whose Yes sets that same flag. draw also steps the fade of
 * the switch hint and reports whether it is still moving.
 */
#include "screens/save_load_screen.h"

#include "core/engine_log.h"
#include "core/input_devices.h"
#include "core/triggered.h"
#include "platform/key_codes.h"
#include "platform/renderer.h"
#include "platform/text_encoding.h"
#include "render/cdirect_line.h"
#include "render/system_fonts.h"
#include "resource/image_buffer.h"
#include "save/system_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kagami {
namespace {

// The parts sheet and thumbnail textures are all 256 x 256, and drawPart uses this value to scale
// pixels to texture coordinates.
constexpr int kSheet = 256;
constexpr uint32_t kSaveTint = 0xFF6060;
constexpr uint32_t kLoadTint = 0x6090FF;
constexpr uint32_t kCurrentPageTint = 0xFFD060;
constexpr uint32_t kHoverPageTint = 0xFF6060;
constexpr uint32_t kInertTint = 0x606060;
constexpr int kCellWidth = 340;
constexpr int kCellHeight = 120;

// Places of the pictures on the parts sheet (256 x 256).
struct Part {
    // Pixel position and size of one picture on the parts sheet.
    int u, v, w, h;
};
constexpr Part kPageButtonPart{0, 0, 32, 32};
constexpr Part kSwitchOnPart{32, 0, 32, 32};
constexpr Part kSwitchOffPart{64, 0, 32, 32};
constexpr Part kBackPart{0, 32, 64, 64};
constexpr Part kBackPointedPart{64, 32, 64, 64};
constexpr Part kYesPart{0, 96, 128, 32};
constexpr Part kYesPointedPart{128, 96, 128, 32};
constexpr Part kNoPart{0, 128, 128, 32};
constexpr Part kNoPointedPart{128, 128, 128, 32};

} // namespace

// Cells alternate two columns down three rows; cell 3 gives c = 1, r = 1, so the box is {407, 279,
// 761, 399}.
SaveLoadScreen::Box SaveLoadScreen::cellBox(int cell) {
    const int c = cell % 2;
    const int r = cell / 2;
    return {53 + 354 * c, 144 + 135 * r, 407 + 354 * c, 264 + 135 * r};
}

// The buttons run left to right, 32 px apart; index 2 gives {640, 512, 672, 544}.
SaveLoadScreen::Box SaveLoadScreen::pageBox(int index) {
    return {576 + 32 * index, 512, 608 + 32 * index, 544};
}

void SaveLoadScreen::init(QuadBatch* batch, Renderer* renderer, const PkdArchive* system,
                          SaveSlots* slots, SystemData* settings, SystemFonts* fonts,
                          CDirectLine* line) {
    slots_ = slots;
    settings_ = settings;
    fonts_ = fonts;
    line_ = line;
    batch_ = batch;
    // canDraw_ stays false when a device is missing, so draw only steps the hint and
    // uploadThumbnails does nothing.
    canDraw_ = false;
    if (!batch || !renderer || !system) {
        return;
    }
    quad_.setDevice(batch);
    fill_.setDevice(batch);
    // The two backgrounds are cut into tiles once; a missing picture leaves its grid empty.
    static const char* const kBackgrounds[2] = {"CONFIG\\load.png", "CONFIG\\save.png"};
    for (int i = 0; i < 2; ++i) {
        ImageBuffer image;
        // If a grid cannot be created, its picture is not loaded at all.
        if (!backgrounds_[i].create(batch, 50, 38)) {
            continue;
        }
        // A zero result from LoadPng is taken as success; any other value leaves the grid empty.
        if (image.LoadPng(kBackgrounds[i], *system) == 0) {
            backgrounds_[i].loadImage(image.Pixels(), image.Width(), image.Height(),
                                      static_cast<int>(image.pitch()));
        }
    }
    if (parts_.Create(renderer, kSheet, kSheet, TextureFormat::A8R8G8B8)) {
        ImageBuffer image;
        ImageBuffer sheet;
        if (image.LoadPng("CONFIG\\saveload_parts.png", *system) == 0 &&
            sheet.Create(kSheet, kSheet)) {
            sheet.Blit(image, 0, 0, std::min(image.Width(), kSheet),
                       std::min(image.Height(), kSheet), 0, 0);
            parts_.Upload(sheet.Pixels());
        }
    }
    for (ManagedTexture& texture : thumbnails_) {
        texture.Create(renderer, kSheet, kSheet, TextureFormat::A8R8G8B8);
    }
    // This is set even when some pictures failed to load, so the screen draws with whatever parts
    // it has.
    canDraw_ = true;
}

void SaveLoadScreen::release() {
    for (TileGrid& grid : backgrounds_) {
        grid.release();
    }
    parts_.Release();
    for (ManagedTexture& texture : thumbnails_) {
        texture.Release();
    }
    canDraw_ = false;
}

// page_ and cursor_ are not reset here, so a new visit opens on the page and item left last time.
void SaveLoadScreen::enter(bool isSave, int32_t returnMode) {
    isSave_ = isSave;
    returnMode_ = returnMode;
    saveRequested_ = false;
    overwriteDialogOpen_ = false;
    saveFailed_ = false;
    hintHovered_ = false;
    hintOpacity_ = 0;
    refreshSlots();
}

void SaveLoadScreen::refreshSlots() {
    if (slots_) {
        slots_->readSlotInfos();
    }
    uploadThumbnails();
}

void SaveLoadScreen::uploadThumbnails() {
    if (!slots_ || !canDraw_) {
        return;
    }
    // One buffer the size of a thumbnail is reused for every slot.
    std::vector<uint8_t> opaque(SaveThumbnail::kPixelBytes);
    for (int slot = 0; slot < SaveSlots::kCount; ++slot) {
        const SaveSlots::SlotInfo& info = slots_->info(slot);
        if (!info.valid) {
            continue;
        }
        // The file keeps a zero fourth byte; on screen the picture is opaque.
        std::memcpy(opaque.data(), info.thumbnail.pixels().data(), opaque.size());
        // Starting at byte 3 and stepping by 4 sets the fourth byte of each pixel.
        for (size_t i = 3; i < opaque.size(); i += 4) {
            opaque[i] = 0xFF;
        }
        // The thumbnail fills the top-left corner of its 256 x 256 texture; drawCell samples 0.625
        // x 0.46875 of it, which is 160 x 120 texels.
        thumbnails_[slot].UploadRect(opaque.data(), 0, 0, SaveThumbnail::kWidth,
                                     SaveThumbnail::kHeight);
    }
}

// The dialog and any pending save are dropped before the callback, so a save flagged earlier is
// never written after leaving.
void SaveLoadScreen::leave(int32_t mode) {
    overwriteDialogOpen_ = false;
    saveRequested_ = false;
    if (actions_.leave) {
        actions_.leave(mode);
    }
}

void SaveLoadScreen::logic(InputDevices& input, const FrameInput& frame) {
    if (saveRequested_) {
        return; // the save of the previous decide is made in this frame's drawing step
    }
    if (overwriteDialogOpen_) {
        dialogLogic(input, frame);
        return;
    }
    const int x = frame.cursorX;
    const int y = frame.cursorY;
    // What the pointer is on; later tests win. A click counts only on what it is on, so a
    // click beside the cells never saves into (or loads) the slot last pointed at.
    int32_t pointed = 0;
    bool onSomething = false;
    if (frame.cursorInside) {
        // Tests run back, cells, switch, then pages, and a later hit replaces an earlier one in
        // pointed.
        if (kBackBox.contains(x, y)) {
            pointed = kBackButton;
            onSomething = true;
        }
        for (int cell = 0; cell < kCells; ++cell) {
            if (cellBox(cell).contains(x, y)) {
                pointed = cell;
                onSomething = true;
            }
        }
        // The switch exists only on the save variant, and hovering it is what makes draw fade the
        // hint in.
        hintHovered_ = isSave_ && kSwitchBox.contains(x, y);
        if (hintHovered_) {
            pointed = kConfirmSwitch;
            onSomething = true;
        }
        // Only the first kPages buttons are tested, so the fifth button drawn by draw can never be
        // pointed at.
        for (int i = 0; i < kPages; ++i) {
            if (pageBox(i).contains(x, y)) {
                pointed = kPageButton;
                hoveredPage_ = i;
                onSomething = true;
            }
        }
        // hoveredPage_ is kept only while a page button is under the pointer.
        if (pointed != kPageButton) {
            hoveredPage_ = -1;
        }
    } else {
        hintHovered_ = false;
    }
    // When the pointer is on nothing, cursor_ keeps its last value, so a keyboard decide acts on
    // the item last pointed at.
    if (onSomething) {
        cursor_ = pointed;
    }
    const ScreenRect keysOnly{-1, -1, 0, 0};
    // A click counts only on a hit this frame and only while the window is active and no confirm
    // dialog is open.
    const bool clicked = frame.leftClicked && onSomething && frame.active && !frame.confirmOpen;
    const bool decided = clicked || Triggered(input, frame, TriggerKind::kDecide, &keysOnly);
    if (decided) {
        // Any decide clears the failed-save message from before.
        saveFailed_ = false;
        switch (cursor_) {
        case kConfirmSwitch:
            if (settings_) {
                // The setting is flipped and marked changed; writing it out is left to SystemData.
                settings_->setConfirmOverwrite(!settings_->confirmOverwrite());
                settings_->markChanged();
            }
            break;
        case kPageButton:
            // The bounds check guards against a stale -1 in hoveredPage_ when the decide comes
            // from a key.
            if (hoveredPage_ >= 0 && hoveredPage_ < kPages) {
                page_ = hoveredPage_;
            }
            break;
        case kBackButton:
            if (actions_.cancelSound) {
                actions_.cancelSound();
            }
            leave(returnMode_);
            // Returning here skips the cancel test, so the back button leaves only once.
            return;
        default:
            // Only the cell values 0..4 reach decideSlot; the negative values are all handled
            // above.
            if (cursor_ >= 0 && cursor_ < kCells) {
                decideSlot(cursor_);
            }
            break;
        }
        return;
    }
    if (Triggered(input, frame, TriggerKind::kCancel, nullptr)) {
        if (actions_.cancelSound) {
            actions_.cancelSound();
        }
        leave(returnMode_);
    }
}

void SaveLoadScreen::decideSlot(int cell) {
    // A slot number is the page times five plus the cell, so page 2, cell 3 is slot 13.
    const int slot = page_ * kCells + cell;
    if (!SaveSlots::validSlot(slot) || !slots_) {
        return;
    }
    if (isSave_) {
        // Without settings, overwriting is always asked about.
        const bool confirm = settings_ == nullptr || settings_->confirmOverwrite();
        saveSlot_ = slot;
        // An empty slot, or an occupied one with the question turned off, is saved at once in the
        // next draw.
        if (confirm && slots_->info(slot).valid) {
            overwriteDialogOpen_ = true;
        } else {
            saveRequested_ = true;
        }
        return;
    }
    // Empty slots do nothing on the load variant.
    if (slots_->info(slot).valid && actions_.load) {
        // A load that fails leaves the screen as it is.
        actions_.load(slot);
    }
}

void SaveLoadScreen::dialogLogic(InputDevices& input, const FrameInput& frame) {
    const int x = frame.cursorX;
    const int y = frame.cursorY;
    bool onButton = false;
    // The Yes and No boxes do not overlap, so the order of these tests only decides which one is
    // set first.
    if (frame.cursorInside && kYesBox.contains(x, y)) {
        overwriteChoice_ = 0;
        onButton = true;
    } else if (frame.cursorInside && kNoBox.contains(x, y)) {
        overwriteChoice_ = 1;
        onButton = true;
    }
    bool decided = false;
    // Escape while active chooses No and closes the question in the same frame.
    if (frame.active && input.KeyPressed(key::kEscape)) {
        overwriteChoice_ = 1;
        decided = true;
    }
    const ScreenRect keysOnly{-1, -1, 0, 0};
    // A keyboard decide takes overwriteChoice_ as it stands, and the code shown never resets it
    // when the question opens, so it starts on the last answer given.
    decided = decided || (frame.leftClicked && onButton && frame.active && !frame.confirmOpen) ||
              Triggered(input, frame, TriggerKind::kDecide, &keysOnly);
    if (!decided) {
        return;
    }
    // The question closes on either answer, but only Yes (choice 0) flags the save.
    overwriteDialogOpen_ = false;
    if (overwriteChoice_ == 0) {
        saveRequested_ = true;
    }
}

void SaveLoadScreen::drawPart(int u, int v, int w, int h, float x, float y, uint32_t rgb) {
    // Texture coordinates are pixel positions divided by 256; kYesPart gives u 0..0.5 and v
    // 0.375..0.5.
    const float s = 1.0f / kSheet;
    quad_.initTextured(x, y, static_cast<float>(w), static_cast<float>(h), u * s, v * s,
                       (u + w) * s, (v + h) * s, &parts_);
    // The device, color and alpha are set again for each part because quad_ is shared with the
    // thumbnails.
    quad_.setDevice(batch_);
    quad_.setColor(rgb);
    quad_.setAlpha(255);
    quad_.draw();
}

void SaveLoadScreen::drawFrame(float left, float top, float right, float bottom, uint32_t argb) {
    if (!line_) {
        return;
    }
    // The fifth point repeats the first, so the line strip closes the rectangle.
    const QuadCorner points[5] = {
        {left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    line_->Draw(points, 5, argb);
}

void SaveLoadScreen::drawCell(int cell) {
    const int slot = page_ * kCells + cell;
    const float x = static_cast<float>(cellLeft(cell));
    const float y = static_cast<float>(cellTop(cell));
    const uint32_t tint = isSave_ ? kSaveTint : kLoadTint;
    // The cell is filled with the variant's tint at alpha 96 and then outlined in the same tint,
    // fully opaque.
    fill_.init(x, y, kCellWidth, kCellHeight);
    fill_.setDevice(batch_);
    fill_.setColor(tint);
    fill_.setAlpha(96);
    fill_.draw();
    drawFrame(x, y, x + kCellWidth, y + kCellHeight, 0xFF000000 | tint);
    // slots_ is used unchecked; draw reaches here only after testing it for null.
    const SaveSlots::SlotInfo& info = slots_->info(slot);
    // The text column starts 170 px right of the cell's left edge, beside the thumbnail.
    const int textLeft = cellLeft(cell) + 1 + 169;
    const int top = cellTop(cell);
    if (info.valid) {
        quad_.initTextured(x + 1, y, SaveThumbnail::kWidth, SaveThumbnail::kHeight, 0, 0, 0.625f,
                           0.46875f, &thumbnails_[slot]);
        quad_.setDevice(batch_);
        quad_.setColor(0xFFFFFF);
        quad_.setAlpha(255);
        quad_.draw();
    }
    if (fonts_) {
        const TextRect rect{textLeft, top + 9, textLeft + 150, top + 129};
        (*fonts_)[SystemFonts::kGothic14].drawText(info.valid ? info.text : "-- NO DATA --", rect,
                                                   TextFormat::kLeft | TextFormat::kTop,
                                                   0xFF000000);
    }
}

bool SaveLoadScreen::draw(int32_t frameDelta) {
    // The pending save runs before anything is drawn, so actions_.save can render and capture the
    // game picture first; the summaries are re-read whether or not it worked.
    if (saveRequested_) {
        saveRequested_ = false;
        const bool saved = actions_.save && actions_.save(saveSlot_);
        saveFailed_ = !saved;
        refreshSlots();
    }
    // The hint fades in while the pointer is on the switch and out more slowly after.
    const float before = hintOpacity_;
    if (hintHovered_) {
        // The fade runs on frame time: with a frameDelta of 16 it rises 8 a frame and reaches 255
        // in 32 frames, then falls 3.2 a frame and takes 80 frames to clear.
        hintOpacity_ = std::min(255.0f, hintOpacity_ + static_cast<float>(frameDelta) * 0.5f);
    } else {
        hintOpacity_ = std::max(0.0f, hintOpacity_ - static_cast<float>(frameDelta) * 0.2f);
    }
    // The result stays true while the fade has not reached its end, even with a frameDelta of
    // zero, and also in the frame it reaches its end.
    const bool fading = (hintHovered_ && hintOpacity_ < 255.0f) ||
                        (!hintHovered_ && hintOpacity_ > 0.0f) || before != hintOpacity_;
    // Without devices or slots, the fade state still advances, but nothing is drawn.
    if (!canDraw_ || !slots_) {
        return fading;
    }
    backgrounds_[isSave_ ? 1 : 0].draw(0, 0, 255);
    for (int cell = 0; cell < kCells; ++cell) {
        drawCell(cell);
    }
    // The white frame marks only a cell; the other cursor values are shown by their own pictures.
    if (cursor_ >= 0 && cursor_ < kCells) {
        const float x = static_cast<float>(cellLeft(cursor_) + 1);
        const float y = static_cast<float>(cellTop(cursor_));
        drawFrame(x, y, x + kCellWidth, y + kCellHeight, 0xFFFFFFFF);
    }
    if (isSave_) {
        // Without settings, the switch shows as on, matching decideSlot.
        const bool on = settings_ == nullptr || settings_->confirmOverwrite();
        const Part& part = on ? kSwitchOnPart : kSwitchOffPart;
        drawPart(part.u, part.v, part.w, part.h, kSwitchBox.left, kSwitchBox.top, 0xFFFFFF);
        if (hintOpacity_ > 0.0f) {
            // Opacity is cut to an integer; the backing box uses three quarters of it, so 255
            // gives alpha 191.
            const auto alpha = static_cast<int32_t>(hintOpacity_);
            fill_.init(97, 566, 264, 24);
            fill_.setDevice(batch_);
            fill_.setColor(0x101828);
            fill_.setAlpha(alpha * 3 / 4);
            fill_.draw();
            if (fonts_) {
                const char* hint =
                    on ? "セーブ時に上書き確認をします。" : "セーブ時に上書き確認を行いません。";
                (*fonts_)[SystemFonts::kGothic14].drawText(
                    sjis(hint), TextRect{101, 570, 357, 586}, TextFormat::kLeft | TextFormat::kTop,
                    static_cast<uint32_t>(alpha) << 24 | 0xFFFFFF);
            }
        }
    }
    for (int i = 0; i < kPageButtons; ++i) {
        const Box box = pageBox(i);
        // The fifth button has no slots behind it: drawn dimmed, it answers nothing.
        const uint32_t tint = i >= kPages         ? kInertTint
                              : i == page_        ? kCurrentPageTint
                              : i == hoveredPage_ ? kHoverPageTint
                                                  : 0xFFFFFF;
        drawPart(kPageButtonPart.u, kPageButtonPart.v, 32, 32, box.left, box.top, tint);
        if (fonts_ && i < kPages) {
            (*fonts_)[SystemFonts::kSans12].drawText(
                std::to_string(i + 1), TextRect{box.left, box.top, box.right, box.bottom},
                TextFormat::kCenter | TextFormat::kVCenter | TextFormat::kSingleLine, 0xFF000000);
        }
    }
    // The pointed picture of the back button follows cursor_, so a key user sees it as well.
    const Part& back = cursor_ == kBackButton ? kBackPointedPart : kBackPart;
    drawPart(back.u, back.v, back.w, back.h, kBackBox.left, kBackBox.top, 0xFFFFFF);
    if (saveFailed_ && fonts_) {
        (*fonts_)[SystemFonts::kGothic16].drawText(
            sjis("セーブデーターの保存に失敗しました。"), TextRect{240, 520, 560, 544},
            TextFormat::kCenter | TextFormat::kSingleLine, 0xFFFF4040);
    }
    // The question is drawn last, so it covers the cells and buttons beneath it.
    if (overwriteDialogOpen_) {
        fill_.init(240, 236, 320, 128);
        fill_.setDevice(batch_);
        fill_.setColor(0x101018);
        fill_.setAlpha(224);
        fill_.draw();
        drawFrame(240, 236, 560, 364, 0xFFC0C8E0);
        if (fonts_) {
            (*fonts_)[SystemFonts::kGothic16].drawText(
                sjis("上書きセーブしますか？"), TextRect{240, 268, 560, 300},
                TextFormat::kCenter | TextFormat::kVCenter | TextFormat::kSingleLine, 0xFFFFFFFF);
        }
        // Choice 0 is Yes and 1 is No; only the chosen button shows its pointed picture.
        const Part& yes = overwriteChoice_ == 0 ? kYesPointedPart : kYesPart;
        const Part& no = overwriteChoice_ == 1 ? kNoPointedPart : kNoPart;
        drawPart(yes.u, yes.v, yes.w, yes.h, kYesBox.left, kYesBox.top, 0xFFFFFF);
        drawPart(no.u, no.v, no.w, no.h, kNoBox.left, kNoBox.top, 0xFFFFFF);
    }
    return fading;
}

} // namespace kagami
