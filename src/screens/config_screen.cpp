/*
 * Runs the two-page configuration screen, whose option rows are laid out in the constant tables
 * kPage0 and kPage1. Each frame ConfigLogic hit-tests the cursor against the exit button, the page
 * tabs and the current page's buttons, then applies a decide or leaves on cancel. ConfigDraw
 * paints the panel, tabs, rows and a frame around the hovered item, marking the button whose
 * stored value matches the live setting. Hover state (hover_, hoveredRow_, hoveredButton_,
 * hoveredRect_, pendingPage_) is written by the hit test and read by both the logic and the
 * drawing. init must run before ConfigDraw can draw anything.
 */
#include "screens/config_screen.h"

#include "core/game_mode.h"
#include "core/triggered.h"
#include "platform/text_encoding.h"
#include "render/cdirect_line.h"
#include "render/system_fonts.h"
#include "resource/pkd_archive.h"
#include "save/system_data.h"

#include <algorithm>

namespace kagami {
namespace {

using S = ConfigScreen::Setting;

// Page 0: display and text; page 1: volumes.
const ConfigScreen::Row kPage0[] = {
    {"ウィンドウモード/フルスクリーンの切り替え",
     376,
     2,
     128,
     160,
     S::kWindowMode,
     {"ウィンドウモード", "フルスクリーン"},
     {1, 0}},
    {"テキスト表示スピード",
     56,
     8,
     48,
     80,
     S::kTextSpeed,
     {"1", "2", "3", "4", "5", "6", "7", "8"},
     {0, 1, 2, 3, 4, 5, 6, 7}},
    {"テキストスタイル",
     216,
     3,
     128,
     160,
     S::kTextStyle,
     {"装飾なし", "ドロップシャドウ", "縁取り"},
     {0, 1, 2}},
    {"オートクリックスピード",
     56,
     8,
     48,
     80,
     S::kAutoSpeed,
     {"1", "2", "3", "4", "5", "6", "7", "8"},
     {0, 1, 2, 3, 4, 5, 6, 7}},
    {"未読テキストのスキップ",
     376,
     2,
     128,
     160,
     S::kSkipUnread,
     {"スキップ解除", "未読でもスキップ"},
     {0, 1}},
    {"選択肢が来たときのオートクリックの設定",
     376,
     2,
     128,
     160,
     S::kKeepAutoOnChoice,
     {"解除", "継続"},
     {0, 1}},
    {"選択肢が来たときのスキップの設定",
     376,
     2,
     128,
     160,
     S::kKeepSkipOnChoice,
     {"解除", "継続"},
     {0, 1}},
    // "None" comes first on screen but stores 2.
    {"エフェクトスピード", 216, 3, 128, 160, S::kEffectSpeed, {"なし", "通常", "高速"}, {2, 0, 1}},
};

// Expands to the captions and values members of a volume Row: nine buttons, caption "ＯＦＦ" then 1
// to 8, storing 0 to 8, so a stored 0 selects the OFF button.
#define KAGAMI_VOLUME_BUTTONS                                                                      \
    {"ＯＦＦ", "1", "2", "3", "4", "5", "6", "7", "8"}, {                                          \
        0, 1, 2, 3, 4, 5, 6, 7, 8                                                                  \
    }

// Nine 40-pixel buttons every 71 pixels from x 56: button 8 spans x 624 to 664, inside the panel's
// right edge at 704.
const ConfigScreen::Row kPage1[] = {
    {"ＢＧＭ音量", 56, 9, 40, 71, S::kBgmVolume, KAGAMI_VOLUME_BUTTONS},
    {"ＳＥ音量", 56, 9, 40, 71, S::kSeVolume, KAGAMI_VOLUME_BUTTONS},
    {"ボイス音量", 56, 9, 40, 71, S::kVoiceVolume, KAGAMI_VOLUME_BUTTONS},
};

#undef KAGAMI_VOLUME_BUTTONS

// The bar and panel colours carry no alpha byte (the bar's alpha is set separately in ConfigDraw),
// while the *Argb text colours include one.
constexpr uint32_t kCurrentBar = 0xFFB060;
constexpr uint32_t kOtherBar = 0x8F8F8F;
constexpr uint32_t kPanelColor = 0x101830;
constexpr uint32_t kLabelArgb = 0xFFFFFFFF;
constexpr uint32_t kCaptionArgb = 0xFF000000;
constexpr uint32_t kHighlightArgb = 0xFFFFF0A0;
constexpr int kLabelLeft = 56;
constexpr int kLabelHeight = 24;
// The panel behind the rows, inside the screen's margins (the tabs and the exit button stand
// at the right edge, outside it).
constexpr ScreenRect kPanelRect{32, 24, 704, 576};

// Where the pictures lie in the sheet: the tab and the current tab 48 x 96 at (0, 0) and
// (48, 0), the exit button and the hovered exit button 64 x 64 at (96, 0) and (160, 0), the
// panel's 8 x 8 corner at (224, 0).
constexpr int kSheetSize = 256;

// Turns a setting into the number that Row::values stores, so currentButton can match it; booleans
// become 0 or 1. The window mode comes from the real display state, not from system data. The
// final -1 matches no row's values.
int32_t settingValue(S setting, const SystemData& s, bool windowed) {
    switch (setting) {
    case S::kWindowMode:
        return windowed ? 1 : 0;
    case S::kTextSpeed:
        return s.textSpeed();
    case S::kTextStyle:
        return s.textStyle();
    case S::kAutoSpeed:
        return s.autoSpeed();
    case S::kSkipUnread:
        return s.skipUnread() ? 1 : 0;
    case S::kKeepAutoOnChoice:
        return s.keepAutoOnChoice() ? 1 : 0;
    case S::kKeepSkipOnChoice:
        return s.keepSkipOnChoice() ? 1 : 0;
    case S::kEffectSpeed:
        return s.effectSpeed();
    case S::kBgmVolume:
        return s.bgmVolume();
    case S::kSeVolume:
        return s.seVolume();
    case S::kVoiceVolume:
        return s.voiceVolume();
    }
    return -1;
}

// Half-open rectangles: edges that only touch do not overlap, so a cursor square whose right edge
// equals a button's left misses it.
bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// Any page other than 0 reads as page 1.
int ConfigScreen::rowCount(int page) {
    return page == 0 ? static_cast<int>(std::size(kPage0)) : static_cast<int>(std::size(kPage1));
}

const ConfigScreen::Row& ConfigScreen::row(int page, int index) {
    return page == 0 ? kPage0[index] : kPage1[index];
}

// Row r's buttons sit at y 64 (r + 1), one row every 64 pixels. Example, page 0 row 1 (text speed)
// button 2: left = 56 + 80 * 2 = 216, top = 128, giving {216, 128, 264, 144}.
ScreenRect ConfigScreen::buttonRect(int page, int rowIndex, int button) {
    const Row& r = row(page, rowIndex);
    const int left = r.x0 + r.step * button;
    const int top = 64 * (rowIndex + 1);
    return {left, top, left + r.width, top + kButtonHeight};
}

ScreenRect ConfigScreen::tabRect(int tab) {
    const int top = kTabTop + kTabPitch * tab;
    return {kTabLeft, top, kTabLeft + kTabWidth, top + kTabHeight};
}

// A linear search over the row's values; -1 leaves every bar drawn in the other-bar colour. For
// the effect speed row, a stored 2 is found at button 0.
int ConfigScreen::currentButton(const Row& r, const SystemData& settings, bool windowed) {
    const int32_t value = settingValue(r.setting, settings, windowed);
    for (int b = 0; b < r.count; ++b) {
        if (r.values[b] == value) {
            return b;
        }
    }
    return -1;
}

// The pointers are stored before the null check so fonts and the line drawer stay usable even when
// drawing is disabled. A null batch_ is what makes ConfigDraw stop after updating the window-mode
// setting.
void ConfigScreen::init(QuadBatch* batch, Renderer* renderer, const PkdArchive* systemArchive,
                        SystemFonts* fonts, CDirectLine* line) {
    batch_ = batch;
    fonts_ = fonts;
    line_ = line;
    if (!batch || !renderer) {
        batch_ = nullptr;
        return;
    }
    // The bar is a 1 x 1 quad stretched by drawAt to each button's size, so one quad draws every
    // button.
    bar_.init(0, 0, 1, 1);
    bar_.setDevice(batch);
    // A failed load returns before the cuts; sheet_.ready() then keeps the tabs, exit button and
    // panel from drawing, while text and bars still appear.
    if (!systemArchive ||
        !sheet_.load(renderer, *systemArchive, kSheetName, kSheetSize, kSheetSize)) {
        return;
    }
    // Picture 0 is the normal state and picture 1 the current tab or hovered exit: tab i is cut
    // from x 48 i, exit i from x 96 + 64 i.
    for (int i = 0; i < 2; ++i) {
        sheet_.cut(tab_[i], batch, kTabWidth * i, 0, kTabWidth, kTabHeight);
        sheet_.cut(exit_[i], batch, 96 + 64 * i, 0, 64, 64);
    }
    sheet_.cut(corner_, batch, 224, 0, PanelPainter::kCorner, PanelPainter::kCorner);
    panel_.init(batch, &corner_);
}

void ConfigScreen::release() {
    sheet_.release();
    batch_ = nullptr;
}

// The page is deliberately kept; pendingPage_ is reset so a tab hovered on the last visit cannot
// switch pages before the cursor moves.
void ConfigScreen::enter(int32_t returnMode) {
    returnMode_ = returnMode;
    hover_ = Hover::kNone;
    hoveredRow_ = hoveredButton_ = -1;
    pendingPage_ = page_;
}

// The cursor square reaches from the cursor 8 pixels right and down, not centred on it. The first
// match wins, in the order exit, tabs, then the current page's rows top to bottom, so an overlap
// with two items picks the earlier one.
void ConfigScreen::hitTest(const FrameInput& frame) {
    hover_ = Hover::kNone;
    hoveredRow_ = hoveredButton_ = -1;
    const ScreenRect cursor{frame.cursorX, frame.cursorY, frame.cursorX + kHitSize,
                            frame.cursorY + kHitSize};
    if (overlaps(cursor, kExitRect)) {
        hover_ = Hover::kExit;
        hoveredRect_ = kExitRect;
        return;
    }
    for (int t = 0; t < kPageCount; ++t) {
        if (overlaps(cursor, tabRect(t))) {
            hover_ = Hover::kTab;
            pendingPage_ = t;
            hoveredRect_ = tabRect(t);
            return;
        }
    }
    for (int r = 0; r < rowCount(page_); ++r) {
        for (int b = 0; b < row(page_, r).count; ++b) {
            const ScreenRect rect = buttonRect(page_, r, b);
            if (overlaps(cursor, rect)) {
                hover_ = Hover::kOption;
                hoveredRow_ = r;
                hoveredButton_ = b;
                hoveredRect_ = rect;
                return;
            }
        }
    }
}

// Only one action per frame: after a decide the cancel is not tested. A decide over nothing
// (Hover::kNone) leaves the screen just as the exit button does.
void ConfigScreen::ConfigLogic(Host& host) {
    const FrameInput& frame = host.frame();
    if (frame.confirmOpen) {
        return;
    }
    hitTest(frame);
    // The null area means the decide counts wherever the cursor is; what it acts on comes from the
    // hit test above.
    if (host.Triggered(TriggerKind::kDecide, nullptr)) {
        switch (hover_) {
        case Hover::kTab:
            page_ = pendingPage_;
            break;
        case Hover::kOption: {
            const Row& r = row(page_, hoveredRow_);
            apply(host, r, r.values[hoveredButton_]);
            break;
        }
        case Hover::kExit:
        case Hover::kNone:
            leave(host);
            break;
        }
        return;
    }
    if (host.Triggered(TriggerKind::kCancel, nullptr)) {
        leave(host);
    }
}

// The window mode is never stored here: only a switch is requested, and only when the chosen mode
// differs from the real display, so clicking the already-current mode plays no sound. ConfigDraw
// later writes the real state into system data.
void ConfigScreen::apply(Host& host, const Row& r, int32_t value) {
    SystemData& s = host.systemData();
    if (r.setting == S::kWindowMode) {
        // The display switches at the end of the frame; the highlight follows the real state.
        if ((value != 0) != host.windowed()) {
            host.playSystemSound(kOkSound);
            host.requestDisplaySwitch();
        }
        return;
    }
    // Text style and volumes are pushed to the host right after being stored so they take effect
    // at once; the other settings only change system data.
    switch (r.setting) {
    case S::kWindowMode:
        break;
    case S::kTextSpeed:
        s.setTextSpeed(value);
        break;
    case S::kTextStyle:
        s.setTextStyle(value);
        host.applyTextStyle(value);
        break;
    case S::kAutoSpeed:
        s.setAutoSpeed(value);
        break;
    case S::kSkipUnread:
        s.setSkipUnread(value != 0);
        break;
    case S::kKeepAutoOnChoice:
        s.setKeepAutoOnChoice(value != 0);
        break;
    case S::kKeepSkipOnChoice:
        s.setKeepSkipOnChoice(value != 0);
        break;
    case S::kEffectSpeed:
        s.setEffectSpeed(value);
        break;
    case S::kBgmVolume:
        s.setBgmVolume(value);
        host.applyVolumes();
        break;
    case S::kSeVolume:
        s.setSeVolume(value);
        host.applyVolumes();
        break;
    case S::kVoiceVolume:
        s.setVoiceVolume(value);
        host.applyVolumes();
        break;
    }
    // After the store, so that a new effect volume is heard at once on this sound.
    host.playSystemSound(kOkSound);
}

// System data is written here, once per visit, so changes made on the screen reach the file only
// when it is left.
void ConfigScreen::leave(Host& host) {
    host.playSystemSound(kCancelSound);
    host.setMode(returnMode_);
    host.saveSystemData();
    hover_ = Hover::kNone;
    hoveredRow_ = hoveredButton_ = -1;
}

// The five points end where they start so the line strip closes the rectangle's outline.
void ConfigScreen::drawFrame(const ScreenRect& rect) {
    if (!line_) {
        return;
    }
    const auto l = static_cast<float>(rect.left);
    const auto t = static_cast<float>(rect.top);
    const auto r = static_cast<float>(rect.right);
    const auto b = static_cast<float>(rect.bottom);
    const QuadCorner points[] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
    line_->Draw(points, 5, kHighlightArgb);
}

// The current tab uses picture 1 and black text, the others picture 0 and white text.
void ConfigScreen::drawTab(int tab) {
    const ScreenRect rect = tabRect(tab);
    const bool current = tab == page_;
    if (sheet_.ready()) {
        tab_[current ? 1 : 0].drawAt(static_cast<float>(rect.left), static_cast<float>(rect.top),
                                     kTabWidth, kTabHeight);
    }
    if (!fonts_) {
        return;
    }
    // The tab's name stands upright, one character under the other.
    static const char* const kNames[kPageCount][4] = {{"テ", "キ", "ス", "ト"},
                                                      {"サ", "ウ", "ン", "ド"}};
    SystemFont& font = (*fonts_)[SystemFonts::kGothic18];
    for (int i = 0; i < 4; ++i) {
        // Four 20-pixel cells from 8 pixels below the tab's top: tab 0 (top 54) uses y 62 to 142,
        // inside its 96-pixel height.
        const int top = rect.top + 8 + 20 * i;
        font.drawText(sjis(kNames[tab][i]), {rect.left, top, rect.right, top + 20},
                      TextFormat::kCenter | TextFormat::kSingleLine | TextFormat::kNoClip,
                      current ? 0xFF000000 : 0xFFFFFFFF);
    }
}

// The window-mode writes run before the batch check so the setting follows the display even when
// nothing is drawn.
void ConfigScreen::ConfigDraw(Host& host) {
    const bool windowed = host.windowed();
    // The window-mode setting records the display as it is.
    host.systemData().setWindowModeByte(windowed);
    host.systemData().setWindowMode(windowed);
    if (!batch_) {
        return;
    }
    host.drawBackground();
    if (sheet_.ready()) {
        panel_.drawPanel192(static_cast<float>(kPanelRect.left), static_cast<float>(kPanelRect.top),
                            static_cast<float>(kPanelRect.right - kPanelRect.left),
                            static_cast<float>(kPanelRect.bottom - kPanelRect.top), kPanelColor);
    }
    for (int t = 0; t < kPageCount; ++t) {
        drawTab(t);
    }
    if (sheet_.ready()) {
        exit_[hover_ == Hover::kExit ? 1 : 0].drawAt(static_cast<float>(kExitRect.left),
                                                     static_cast<float>(kExitRect.top), 64, 64);
    }
    for (int r = 0; r < rowCount(page_); ++r) {
        const Row& option = row(page_, r);
        if (fonts_) {
            // The label's top 33 + 64 r sits above the row's buttons at 64 (r + 1): row 0's label
            // spans y 33 to 57 and its buttons 64 to 80.
            const int top = 33 + 64 * r;
            (*fonts_)[SystemFonts::kGothic20Bold].drawText(
                sjis(option.label), {kLabelLeft, top, kPanelRect.right, top + kLabelHeight},
                TextFormat::kLeft | TextFormat::kSingleLine | TextFormat::kNoClip, kLabelArgb);
        }
        const int current = currentButton(option, host.systemData(), windowed);
        for (int b = 0; b < option.count; ++b) {
            const ScreenRect rect = buttonRect(page_, r, b);
            bar_.setColor(b == current ? kCurrentBar : kOtherBar);
            bar_.setAlpha(255);
            bar_.drawAt(static_cast<float>(rect.left), static_cast<float>(rect.top),
                        static_cast<float>(option.width), kButtonHeight);
            if (fonts_) {
                (*fonts_)[SystemFonts::kGothic16].drawText(
                    sjis(option.captions[b]),
                    {rect.left, rect.top - 2, rect.right, rect.bottom + 2},
                    TextFormat::kCenter | TextFormat::kVCenter | TextFormat::kSingleLine |
                        TextFormat::kNoClip,
                    kCaptionArgb);
            }
        }
    }
    // Drawn last so the outline lies over the bars and captions.
    if (hover_ != Hover::kNone) {
        drawFrame(hoveredRect_);
    }
}

} // namespace kagami
