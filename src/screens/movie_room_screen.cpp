/*
 * Shows the nine movies as cards in a grid of three columns and lets the player play the ones
 * whose unlock flag is set. MOVIEMODE_Init sets each card's state from the unlock data.
 * MOVIEMODE_Proc maps the cursor to a hovered card and, on a decide, either leaves through the
 * exit button or passes the card to choose, which checks the file and asks the host to play it.
 * The result is stored back in the card as kMissing or kBroken. MOVIEMODE_Draw hands the frame to
 * the host's movie while one plays, and otherwise draws the cards. init must run first; with a
 * null batch_ the logic runs but nothing is drawn.
 */
#include "screens/movie_room_screen.h"

#include "core/engine_log.h"
#include "core/triggered.h"
#include "platform/text_encoding.h"
#include "render/system_fonts.h"
#include "resource/pkd_archive.h"
#include "save/unlock_data.h"
#include "screens/extra_mode_host.h"

namespace kagami {
namespace {

constexpr uint32_t kBackdrop = 0x0A0C18;
constexpr uint32_t kHoverRim = 0xFFC880;
constexpr uint32_t kCardColor = 0x2C3A68;
constexpr uint32_t kLockedColor = 0x303030;
// How far the hover rim stands out around a card.
constexpr int kRim = 4;

} // namespace

// Column is index mod 3 and row is index div 3; index 4 gives left 40 + 248 = 288 and top 112 +
// 132 = 244, so the rect is {288, 244, 512, 364}.
ScreenRect MovieRoomScreen::cardRect(int index) {
    const int left = kCardLeft + kCardPitchX * (index % kColumns);
    const int top = kCardTop + kCardPitchY * (index / kColumns);
    return {left, top, left + kCardWidth, top + kCardHeight};
}

std::string MovieRoomScreen::movieName(int index) {
    // The name is one-based, so index 0 gives "f1add" and index 8 gives "f9add".
    return formatText("f%dadd", index + 1);
}

// index must lie in 0..kMovieCount-1, because it indexes the table directly.
const char* MovieRoomScreen::title(int index) {
    static const char* const kTitles[kMovieCount] = {
        "はじまりの色", "朝の坂道", "放課後の約束", "夏祭りの夜",   "雨のバス停",
        "星を数えて",   "冬の手紙", "さよならの駅", "エンディング",
    };
    return sjis(kTitles[index]);
}

void MovieRoomScreen::init(QuadBatch* batch, Renderer* renderer, const PkdArchive* systemArchive,
                           SystemFonts* fonts) {
    batch_ = batch;
    fonts_ = fonts;
    // Any missing device leaves batch_ null, so drawCards is never reached; fonts_ is still kept.
    if (!batch || !renderer || !systemArchive) {
        batch_ = nullptr;
        return;
    }
    frame_.init(batch);
    // Below the exit button the sheet holds the unlocked and the locked card (224 x 120) at
    // (0, 64) and (224, 64).
    if (sheet_.load(renderer, *systemArchive, kSheetName, kSheetWidth, kSheetHeight)) {
        // If the sheet fails to load, the quads stay uncut and drawCards falls back on plain boxes
        // through sheet_.ready().
        frame_.cutExitButton(sheet_, batch);
        sheet_.cut(cardQuad_[0], batch, 0, 64, kCardWidth, kCardHeight);
        sheet_.cut(cardQuad_[1], batch, kCardWidth, 64, kCardWidth, kCardHeight);
    }
}

void MovieRoomScreen::release() {
    sheet_.release();
    // Nulling batch_ makes later draw calls skip the cards.
    batch_ = nullptr;
}

void MovieRoomScreen::MOVIEMODE_Init(const UnlockData& unlock) {
    for (int i = 0; i < kMovieCount; ++i) {
        // Every entry rebuilds all cards, so a kMissing or kBroken state from an earlier visit is
        // cleared here.
        cards_[static_cast<size_t>(i)] = unlock.movieFlag(i) ? Card::kReady : Card::kLocked;
    }
    hovered_ = -1;
    frame_.clearHover();
}

void MovieRoomScreen::MOVIEMODE_Proc(ExtraModeHost& host) {
    const FrameInput& frame = host.frame();
    // Hover and clicks are ignored while the confirm dialog is open or a movie runs, so hovered_
    // keeps its last value.
    if (frame.confirmOpen || host.moviePlaying()) {
        return;
    }
    hovered_ = -1;
    // The pitch exceeds the card size by 24 px across and 12 px down, so the cards never overlap
    // and at most one can be hovered.
    for (int i = 0; i < kMovieCount; ++i) {
        if (cardRect(i).containsStrictly(frame.cursorX, frame.cursorY)) {
            hovered_ = i;
        }
    }
    const bool onExit = frame_.hoverExit(frame.cursorX, frame.cursorY);
    const ScreenRect mouseOnly{0, 0, -1, -1};
    // A decide ends the frame's input, so a cancel in the same frame is not also handled.
    if (host.Triggered(TriggerKind::kDecide, &mouseOnly)) {
        if (onExit) {
            ExtraModeFrame::leave(host);
        } else if (hovered_ >= 0) {
            choose(hovered_, host);
        }
        return;
    }
    if (host.Triggered(TriggerKind::kCancel, nullptr)) {
        ExtraModeFrame::leave(host);
    }
}

void MovieRoomScreen::choose(int index, ExtraModeHost& host) {
    Card& card = cards_[static_cast<size_t>(index)];
    // Only locked cards are refused; a missing or broken card is checked again on every click.
    if (card == Card::kLocked) {
        return;
    }
    // The path is the host's movie directory followed by the name, e.g. index 2 appends "f3add".
    const std::string path = host.movieDirectory() + movieName(index);
    if (!host.movieExists(path)) {
        logLine(formatText(sjis("指定されたファイル(%s)がありません。"), path.c_str()), kProcSource,
                0);
        // The card keeps kMissing until the next MOVIEMODE_Init or a later successful choose.
        card = Card::kMissing;
        return;
    }
    // The OK sound plays before the player is asked, so it sounds even when the file is refused.
    host.playSystemSound(kOkSound);
    // A file the player refuses has been logged by the player; the room stays on its cards.
    card = host.playMovie(path) ? Card::kReady : Card::kBroken;
}

void MovieRoomScreen::MOVIEMODE_Draw(ExtraModeHost& host) {
    if (host.moviePlaying()) {
        // The host advances the movie here; if it stops during this call, control falls through to
        // the cards in the same frame.
        host.runMovie();
        if (host.moviePlaying()) {
            return;
        }
        // The movie has ended in this frame: the cards cover its last picture at once.
    }
    if (batch_) {
        drawCards();
    }
}

void MovieRoomScreen::drawCards() {
    // The backdrop covers the full 800 x 600 screen before anything else.
    frame_.drawBox({0, 0, 800, 600}, kBackdrop);
    if (fonts_) {
        (*fonts_)[SystemFonts::kGothic20Bold].drawText(
            sjis("ムービーモード"), {kCardLeft, 60, 760, 92},
            TextFormat::kLeft | TextFormat::kSingleLine, 0xFFFFFFFF);
    }
    for (int i = 0; i < kMovieCount; ++i) {
        const Card card = cards_[static_cast<size_t>(i)];
        const ScreenRect r = cardRect(i);
        const bool locked = card == Card::kLocked;
        // The rim box is drawn first and 4 px larger on each side, so the card drawn over it
        // leaves only a 4 px border; locked cards get none.
        if (i == hovered_ && !locked) {
            frame_.drawBox({r.left - kRim, r.top - kRim, r.right + kRim, r.bottom + kRim},
                           kHoverRim);
        }
        if (sheet_.ready()) {
            // Quad 0 is the unlocked picture and quad 1 the locked one, as cut in init.
            cardQuad_[locked ? 1 : 0].drawAt(static_cast<float>(r.left), static_cast<float>(r.top),
                                             kCardWidth, kCardHeight);
        } else {
            frame_.drawBox(r, locked ? kLockedColor : kCardColor);
        }
        // Without fonts, only the boxes and pictures are drawn.
        if (!fonts_) {
            continue;
        }
        const uint32_t single = TextFormat::kSingleLine;
        const uint32_t dim = 0xFF909090;
        // The number in the top left corner, inside the film's perforated edge.
        (*fonts_)[SystemFonts::kGothic14].drawText(
            formatText("%02d", i + 1), {r.left + 10, r.top + 16, r.right, r.top + 34},
            TextFormat::kLeft | single, locked ? dim : 0xFFFFFFFF);
        // Locked cards show just their number, with no title or status.
        if (locked) {
            continue;
        }
        const TextRect middle{r.left + 8, r.top + 20, r.right - 8, r.bottom - 20};
        (*fonts_)[SystemFonts::kGothic18].drawText(
            title(i), middle, TextFormat::kCenter | TextFormat::kVCenter | single,
            card == Card::kReady ? 0xFFFFFFFF : dim);
        // Missing and broken cards get a dimmed status line along the bottom under their dimmed
        // title.
        if (card != Card::kReady) {
            (*fonts_)[SystemFonts::kGothic12].drawText(
                card == Card::kMissing ? sjis("ファイルがありません") : sjis("再生できません"),
                {r.left + 8, r.bottom - 40, r.right - 10, r.bottom - 22},
                TextFormat::kRight | single, dim);
        }
    }
    // The exit button is drawn last, so it lies above the cards.
    frame_.drawExitButton(sheet_.ready(), kCardColor);
}

} // namespace kagami
