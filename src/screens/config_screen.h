#pragma once

#include "core/frame_input.h"
#include "render/panel_painter.h"
#include "render/sprite_quad.h"
#include "screens/image_sheet.h"

#include <cstdint>
#include <string>

namespace kagami {

class CDirectLine;
class PkdArchive;
class QuadBatch;
class Renderer;
class SystemData;
class SystemFonts;

// The configuration screen (game mode 4): two pages of option rows that edit the settings of
// system.dat, most of them applied at once, and the file written once when the player leaves.
// Drawn over the current background with the system fonts and the "CONFIG\OPTION.png" sheet.
// Owned by the game object; the page shown is kept between visits. Main thread only.
class ConfigScreen {
public:
    // What the screen reaches of the game.
    class Host {
    public:
        virtual ~Host() = default;
        virtual const FrameInput& frame() const = 0;
        // The shared decide/cancel test (TriggerKind) on this frame's input.
        virtual bool Triggered(int kind, const ScreenRect* area) = 0;
        virtual SystemData& systemData() = 0;
        // The display as it really is now: true in a window, false full screen.
        virtual bool windowed() const = 0;
        // Asks for the window / full-screen switch at the end of this frame.
        virtual void requestDisplaySwitch() = 0;
        // Gives the message window a new text style (0 none, 1 drop shadow, 2 outline).
        virtual void applyTextStyle(int32_t style) = 0;
        // Gives every sound channel the level of its group's volume setting.
        virtual void applyVolumes() = 0;
        virtual void playSystemSound(int slot) = 0;
        // Draws the current background layer as it stands.
        virtual void drawBackground() = 0;
        virtual void setMode(int32_t mode) = 0;
        // Writes system.dat; a failure is the writer's to log.
        virtual void saveSystemData() = 0;
    };

    static constexpr const char* kSheetName = "CONFIG\\OPTION.png";
    static constexpr int kPageCount = 2;
    static constexpr int kMaxRows = 8;
    static constexpr int kMaxButtons = 9;
    static constexpr int kButtonHeight = 16;
    // The page tabs: x 720 to 768, tab t from y = 54 + 128 t, 96 high.
    static constexpr int kTabLeft = 720;
    static constexpr int kTabWidth = 48;
    static constexpr int kTabTop = 54;
    static constexpr int kTabPitch = 128;
    static constexpr int kTabHeight = 96;
    // The exit button.
    static constexpr ScreenRect kExitRect{720, 520, 784, 584};
    // The square around the cursor that the hit test uses.
    static constexpr int kHitSize = 8;
    static constexpr int kOkSound = 0;
    static constexpr int kCancelSound = 1;

    // What a row edits.
    enum class Setting {
        kWindowMode,
        kTextSpeed,
        kTextStyle,
        kAutoSpeed,
        kSkipUnread,
        kKeepAutoOnChoice,
        kKeepSkipOnChoice,
        kEffectSpeed,
        kBgmVolume,
        kSeVolume,
        kVoiceVolume,
    };
    // One option row: its label, where its buttons stand (n of them, each w wide, one every s
    // pixels from x0), what it edits and the caption and stored value of each button.
    struct Row {
        const char* label; // UTF-8; drawn in Shift-JIS
        int x0;
        int count;
        int width;
        int step;
        Setting setting;
        const char* captions[kMaxButtons];
        int32_t values[kMaxButtons];
    };

    // The rows of page p (0 or 1); rowCount(p) of them.
    static int rowCount(int page);
    static const Row& row(int page, int index);
    // The rectangle of button b of row r of page p (right and bottom exclusive).
    static ScreenRect buttonRect(int page, int row, int button);
    static ScreenRect tabRect(int tab);
    // The button of the row that holds the current setting, -1 when no button stores it.
    static int currentButton(const Row& row, const SystemData& settings, bool windowed);

    // Loads the sheet from the system archive and prepares the quads and captions. Without a
    // batch the screen runs its logic and draws nothing; a missing sheet is logged by the
    // loader and the screen is drawn without its pictures.
    void init(QuadBatch* batch, Renderer* renderer, const PkdArchive* systemArchive,
              SystemFonts* fonts, CDirectLine* line);
    void release();

    // Opens the screen: remembers where a leave goes and forgets the hovered item. The caller
    // sets the mode.
    void enter(int32_t returnMode);

    // The logic of one frame: the hit test, then a decide applies the hovered item and a cancel
    // leaves. Does nothing while the confirmation box is open.
    void ConfigLogic(Host& host);
    // The drawing of one frame; also copies the display's real state into the window-mode
    // setting.
    void ConfigDraw(Host& host);

    int page() const { return page_; }
    int32_t returnMode() const { return returnMode_; }
    int hoveredRow() const { return hoveredRow_; }
    int hoveredButton() const { return hoveredButton_; }

private:
    enum class Hover { kNone, kExit, kTab, kOption };

    void hitTest(const FrameInput& frame);
    void apply(Host& host, const Row& row, int32_t value);
    void leave(Host& host);
    void drawFrame(const ScreenRect& rect);
    void drawTab(int tab);

    int32_t returnMode_ = 0;
    int page_ = 0;
    int pendingPage_ = 0;
    Hover hover_ = Hover::kNone;
    int hoveredRow_ = -1;
    int hoveredButton_ = -1;
    ScreenRect hoveredRect_{};

    QuadBatch* batch_ = nullptr;
    SystemFonts* fonts_ = nullptr;
    CDirectLine* line_ = nullptr;
    ImageSheet sheet_;
    SpriteQuad tab_[2];
    SpriteQuad exit_[2];
    SpriteQuad corner_;
    SpriteQuad bar_;
    PanelPainter panel_;
};

} // namespace kagami
