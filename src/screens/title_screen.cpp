/*
 * Runs the title screen as a state machine in state_: one frame starts the title music, menu
 * frames read input and draw the items, fade states darken the screen before a new game or a
 * special episode, and the enter states hand a game mode back. run drives every frame and returns
 * an Outcome for the caller to carry out. decide returns some outcomes at once; for the rest it
 * and runSpecialMenu only set state_ or specialOpen_, and later run calls turn that into an
 * outcome. An item whose picture fails to load is drawn as its text caption.
 */
#include "screens/title_screen.h"

#include "audio/sound_channels.h"
#include "core/engine_log.h"
#include "core/game_mode.h"
#include "core/input_devices.h"
#include "core/triggered.h"
#include "platform/key_codes.h"
#include "platform/text_encoding.h"
#include "render/quad_batch.h"
#include "render/system_font.h"
#include "resource/image_buffer.h"

#include <algorithm>

namespace kagami {
namespace {

constexpr const char* kSource = "CADV::TITLE_Init";
constexpr const char* kTitlePicture = "SYSTEM\\TITLE\\title.png";
constexpr const char* kTitleMusic = "title.ogg";
constexpr int kPictureColumns = 50;
constexpr int kPictureRows = 38;
// The item pictures sit in textures of 256 x 64.
constexpr int kItemTextureHeight = 64;
constexpr uint32_t kDimColor = 0x505050;
constexpr int32_t kDimAlpha = 160;
// The interface sound slot of the OK sound.
constexpr int kOkSound = 0;
// The pointer hovers a slot when a 4 x 4 square around it overlaps the slot.
constexpr int kPointerHalf = 2;

// The pointer counts as a 4 x 4 square, so it hovers a slot from just outside. For a slot whose
// left edge is 100, a pointer at x 99 hovers it (99 + 2 > 100) but one at x 98 does not.
bool overlaps(const ScreenRect& r, const FrameInput& frame) {
    return frame.cursorX + kPointerHalf > r.left && frame.cursorX - kPointerHalf < r.right &&
           frame.cursorY + kPointerHalf > r.top && frame.cursorY - kPointerHalf < r.bottom;
}

const char* caption(int item) {
    static const char* const kCaptions[TitleScreen::kSlotCount] = {
        sjis("はじめから"), sjis("つづきから"), sjis("ギャラリー"),
        sjis("思い出"),     sjis("サウンド"),   sjis("設定"),
        sjis("終了"),       sjis("特別編"),     sjis("ムービー"),
    };
    return kCaptions[item];
}

} // namespace

// Slots stack downward, kSlotPitch apart from kSlotTop; the special slots use the same pitch from
// their own origin.
ScreenRect TitleScreen::slotRect(int slot) {
    const int top = kSlotTop + kSlotPitch * slot;
    return {kSlotLeft, top, kSlotRight, top + kSlotHeight};
}

ScreenRect TitleScreen::specialRect(int slot) {
    const int top = kSpecialTop + kSlotPitch * slot;
    return {kSpecialLeft, top, kSpecialRight, top + kSlotHeight};
}

void TitleScreen::init(QuadBatch* batch, Renderer* renderer, const PkdArchive* system,
                       SystemFont* font) {
    batch_ = batch;
    font_ = font;
    if (!batch || !renderer || !system) {
        return;
    }
    panels_.create(batch, renderer);
    black_.init(0, 0, 800, 600);
    black_.setColor(0x000000);
    black_.setDevice(batch);
    // The picture object is created only while no load has succeeded, so a later init reuses a
    // loaded picture.
    if (!pictureLoaded_ && picture_.create(batch, kPictureColumns, kPictureRows)) {
        picture_.clearImage();
    }
    ImageBuffer image;
    // LoadPng reports success with 0. On failure pictureLoaded_ keeps its earlier value, and run
    // skips the backdrop unless some load has succeeded.
    if (image.LoadPng(kTitlePicture, *system) == 0) {
        pictureLoaded_ = picture_.loadImage(image.Pixels(), image.Width(), image.Height(),
                                            static_cast<int>(image.pitch()));
    } else {
        logLine(formatText(sjis("指定されたファイル %s のロードに失敗"), kTitlePicture), kSource,
                /*line=*/0);
    }
    // Item pictures are numbered from 0 like the items. Each is copied into the top-left corner of
    // a zero-filled kItemWidth x 64 sheet, clipped to kItemWidth x kItemHeight, and uploaded.
    for (int item = 0; item < kSlotCount; ++item) {
        const std::string name = formatText("SYSTEM\\TITLE\\%d.png", item);
        itemLoaded_[item] = false;
        ImageBuffer picture;
        ImageBuffer sheet;
        if (picture.LoadPng(name, *system) != 0) {
            // The items beyond the standing seven are optional.
            if (item < kStandingItems) {
                logLine(formatText(sjis("指定されたファイル %s のロードに失敗"), name.c_str()),
                        kSource, /*line=*/0);
            }
            continue;
        }
        ManagedTexture& texture = itemTextures_[item];
        // The texture is created once and reused by later inits. A failure to create it or the
        // sheet, or a failed upload, leaves itemLoaded_ false, and the item falls back to its
        // caption.
        if ((!texture.created() &&
             !texture.Create(renderer, kItemWidth, kItemTextureHeight, TextureFormat::A8R8G8B8)) ||
            !sheet.Create(kItemWidth, kItemTextureHeight)) {
            continue;
        }
        sheet.Fill(0);
        sheet.Blit(picture, 0, 0, std::min(picture.Width(), kItemWidth),
                   std::min(picture.Height(), kItemHeight), 0, 0);
        if (texture.Upload(sheet.Pixels()) != 0) {
            continue;
        }
        // The bottom texture coordinate kItemHeight / 64 samples only the rows the picture can
        // fill, so the spare rows of the 64-high texture never show.
        itemQuads_[item].initTextured(0, 0, kItemWidth, kItemHeight, 0, 0, 1,
                                      static_cast<float>(kItemHeight) / kItemTextureHeight,
                                      &texture);
        itemQuads_[item].setDevice(batch);
        itemLoaded_[item] = true;
    }
}

void TitleScreen::release() {
    picture_.release();
    for (ManagedTexture& texture : itemTextures_) {
        texture.Release();
    }
    panels_.release();
}

void TitleScreen::enter() {
    state_ = kStartMusic;
    fade_ = 0;
    specialOpen_ = false;
}

void TitleScreen::playTitleMusic(SoundChannels& sound) {
    StreamSound& bgm = sound.bgm();
    // Coming back to the title while its music is already playing keeps it going instead of
    // restarting it.
    if (bgm.isPlaying() && bgm.getName() == kTitleMusic) {
        return;
    }
    // The music is a loose file of the game directory; open refuses a channel still playing.
    bgm.stop();
    if (bgm.open(std::string("SOUND\\BGM\\") + kTitleMusic) == 0) {
        bgm.play(/*loop=*/true);
        // The channel flags are set only when the file opened; a failed open leaves the channel
        // stopped.
        sound.bgmPlaying = sound.bgmLoop = true;
    }
}

// The standing items always show, dimmed when not offered; the others show only when offered.
bool TitleScreen::drawn(int item, const Offers& offers) const {
    return item < kStandingItems || offers.item[item];
}

TitleScreen::Outcome TitleScreen::run(InputDevices& input, const FrameInput& frame,
                                      const Offers& offers, SoundChannels& sound) {
    // The backdrop is drawn first in every state, so the menu, the special panel and the fade all
    // paint over it.
    if (batch_ && pictureLoaded_) {
        picture_.draw(0, 0, 0);
    }
    if (state_ < kMenu) {
        state_ = kStartMusic;
    }
    Outcome outcome;
    switch (state_) {
    // The frame that starts the music draws the menu but takes no input; input begins on the next
    // frame.
    case kStartMusic:
        playTitleMusic(sound);
        state_ = kMenu;
        drawMenu(offers);
        break;
    // Input is read before drawing, so a new hover or key press shows in the same frame.
    case kMenu:
        outcome = specialOpen_ ? runSpecialMenu(input, frame, offers, sound)
                               : runMenu(input, frame, offers, sound);
        drawMenu(offers);
        if (specialOpen_) {
            drawSpecialMenu(offers);
        }
        break;
    case kFadeToNewGame:
    case kFadeToSpecial:
        drawMenu(offers);
        // fade_ grows with elapsed time and becomes the black overlay's alpha. Once it passes
        // kFadeEnd the outcome is returned, and again on each later call, since state_ stays in
        // the fade state. value carries specialNumber_ for a special episode.
        fade_ += kFadePerMs * static_cast<float>(frame.frameDelta);
        drawFade();
        if (fade_ > kFadeEnd) {
            outcome.action = state_ == kFadeToNewGame ? Action::StartNewGame : Action::StartSpecial;
            outcome.value = specialNumber_;
        }
        break;
    case kEnterGallery:
    case kEnterMemories:
    case kEnterMovieRoom:
    case kEnterSoundRoom: {
        const int32_t mode = state_ == kEnterGallery     ? GameMode::kCgGallery
                             : state_ == kEnterMemories  ? GameMode::kMemories
                             : state_ == kEnterMovieRoom ? GameMode::kMovieRoom
                                                         : GameMode::kSoundRoom;
        // Going back to kStartMusic means the next run call starts again from the music check and
        // the menu.
        state_ = kStartMusic;
        outcome = {Action::EnterMode, mode};
        break;
    }
    default:
        state_ = kStartMusic;
        break;
    }
    return outcome;
}

TitleScreen::Outcome TitleScreen::runMenu(InputDevices& input, const FrameInput& frame,
                                          const Offers& offers, SoundChannels& sound) {
    // The first slot the pointer overlaps becomes hovered, hidden slots included. A hidden slot is
    // never offered, so the decide below rejects it. hovered_ is not cleared when the pointer
    // leaves.
    if (frame.cursorInside) {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (overlaps(slotRect(slot), frame)) {
                hovered_ = slot;
                break;
            }
        }
    }
    // Up and Down step through the items shown, for a player on the keyboard.
    const int direction = input.KeyPressed(key::kUp) ? -1 : input.KeyPressed(key::kDown) ? 1 : 0;
    if (direction != 0 && !frame.confirmOpen) {
        int item = hovered_;
        // Steps in the chosen direction with wrap-around, skipping items not drawn; the kSlotCount
        // bound stops the search after one full turn.
        for (int tries = 0; tries < kSlotCount; ++tries) {
            item = (item + direction + kSlotCount) % kSlotCount;
            if (drawn(item, offers)) {
                hovered_ = item;
                break;
            }
        }
    }
    // A click decides on the slot it lands on; the keys decide on the item hovered last.
    const ScreenRect area = slotRect(hovered_);
    if (!Triggered(input, frame, TriggerKind::kDecide, &area)) {
        return {};
    }
    // A standing item shown dimmed still ignores the decide.
    if (!offers.item[hovered_]) {
        return {};
    }
    return decide(hovered_, sound);
}

// Load, Config and Quit go back to the caller at once; the other items only change state, and run
// returns their outcome later. kGallery, for example, sets kEnterGallery, and the next run returns
// EnterMode with GameMode::kCgGallery.
TitleScreen::Outcome TitleScreen::decide(int item, SoundChannels& sound) {
    // The OK sound plays for every decided item, including kSpecial, which only opens the submenu.
    sound.systemSound(kOkSound).play(/*loop=*/false);
    switch (item) {
    case kNewGame:
        fade_ = 0;
        state_ = kFadeToNewGame;
        return {};
    case kLoad:
        return {Action::Load, 0};
    case kGallery:
        state_ = kEnterGallery;
        return {};
    case kMemories:
        state_ = kEnterMemories;
        return {};
    case kSoundRoom:
        state_ = kEnterSoundRoom;
        return {};
    case kConfig:
        return {Action::Config, 0};
    case kQuit:
        return {Action::Quit, 0};
    case kSpecial:
        specialOpen_ = true;
        return {};
    case kMovieRoom:
        state_ = kEnterMovieRoom;
        return {};
    default:
        return {};
    }
}

TitleScreen::Outcome TitleScreen::runSpecialMenu(InputDevices& input, const FrameInput& frame,
                                                 const Offers& offers, SoundChannels& sound) {
    if (frame.cursorInside) {
        for (int slot = 0; slot < kSpecialCount; ++slot) {
            if (overlaps(specialRect(slot), frame)) {
                specialHovered_ = slot;
                break;
            }
        }
    }
    if (input.KeyPressed(key::kUp)) {
        specialHovered_ = (specialHovered_ + kSpecialCount - 1) % kSpecialCount;
    }
    if (input.KeyPressed(key::kDown)) {
        specialHovered_ = (specialHovered_ + 1) % kSpecialCount;
    }
    // Cancel closes only the submenu; the title menu takes input again from the next frame.
    if (Triggered(input, frame, TriggerKind::kCancel, nullptr)) {
        specialOpen_ = false;
        return {};
    }
    const ScreenRect area = specialRect(specialHovered_);
    if (!Triggered(input, frame, TriggerKind::kDecide, &area) || !offers.special[specialHovered_]) {
        return {};
    }
    sound.systemSound(kOkSound).play(/*loop=*/false);
    specialOpen_ = false;
    // Special episodes are numbered from 1: the second slot gives 2, which run passes out as the
    // Outcome's value once the fade ends.
    specialNumber_ = specialHovered_ + 1;
    fade_ = 0;
    state_ = kFadeToSpecial;
    return {};
}

void TitleScreen::drawMenu(const Offers& offers) {
    if (!batch_) {
        return;
    }
    for (int item = 0; item < kSlotCount; ++item) {
        if (!drawn(item, offers)) {
            continue;
        }
        const bool offered = offers.item[item];
        // Only a standing item can be drawn while not offered, so only such items are dimmed; an
        // offered item is lit while hovered.
        const uint32_t color = !offered ? kDimColor : item == hovered_ ? kHoverColor : kItemColor;
        const ScreenRect slot = slotRect(item);
        if (itemLoaded_[item]) {
            SpriteQuad& quad = itemQuads_[item];
            quad.setColor(color);
            quad.setAlpha(offered ? 255 : kDimAlpha);
            quad.drawAt(static_cast<float>(slot.left), static_cast<float>(slot.top), kItemWidth,
                        kItemHeight);
        } else if (font_) {
            // The caption is indented 16 pixels, and its colour is made fully opaque by setting
            // the alpha byte.
            font_->drawText(caption(item), {slot.left + 16, slot.top, slot.right, slot.bottom},
                            TextFormat::kLeft | TextFormat::kVCenter | TextFormat::kSingleLine,
                            0xFF000000u | color);
        }
    }
}

void TitleScreen::drawSpecialMenu(const Offers& offers) {
    const ScreenRect first = specialRect(0);
    const ScreenRect last = specialRect(kSpecialCount - 1);
    // One panel runs from the first special slot's top to the last one's bottom, behind all the
    // captions.
    panels_.painter().drawPanel(static_cast<float>(first.left), static_cast<float>(first.top),
                                static_cast<float>(first.right - first.left),
                                static_cast<float>(last.bottom - first.top), 0x101830, 224);
    for (int slot = 0; slot < kSpecialCount; ++slot) {
        const ScreenRect r = specialRect(slot);
        const uint32_t color = !offers.special[slot]     ? kDimColor
                               : slot == specialHovered_ ? kHoverColor
                                                         : kItemColor;
        if (font_) {
            // Each caption is the special item's caption followed by the 1-based slot number.
            font_->drawText(formatText("%s %d", caption(kSpecial), slot + 1),
                            {r.left, r.top, r.right, r.bottom},
                            TextFormat::kCenter | TextFormat::kVCenter | TextFormat::kSingleLine,
                            0xFF000000u | color);
        }
    }
}

void TitleScreen::drawFade() {
    if (!batch_) {
        return;
    }
    // fade_ is a float that keeps growing while the fade lasts, so it is capped at 255 before it
    // becomes the overlay's alpha.
    black_.setAlpha(std::min(static_cast<int32_t>(fade_), 255));
    black_.drawAt(0, 0, 800, 600);
}

} // namespace kagami
