// The configuration screen driven by clicks and keys on a thin host: what each button stores,
// what is applied at once, how the screen is left and what system.dat then holds.
#include "screens/config_screen.h"

#include "core/game_mode.h"
#include "core/input_devices.h"
#include "core/triggered.h"
#include "platform/key_codes.h"
#include "save/save_test_dir.h"
#include "save/system_data.h"
#include "support/fake_input.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace kagami {
namespace {

// A ConfigScreen::Host that records each call instead of acting on it. Counts, styles, volume
// triples, sounds and the mode are kept for the assertions. Triggered goes to the real
// kagami::Triggered on the fake devices, so hits follow the production rule. Only saveSystemData
// touches disk.
class TestHost : public ConfigScreen::Host {
public:
    explicit TestHost(std::string path) : path_(std::move(path)) {
        // Devices are bound to the fake key source here, before any frame polls them.
        devices.Init(&source);
        input.active = true;
    }

    const FrameInput& frame() const override { return input; }
    bool Triggered(int kind, const ScreenRect* area) override {
        return kagami::Triggered(devices, input, kind, area);
    }
    SystemData& systemData() override { return settings; }
    bool windowed() const override { return isWindowed; }
    void requestDisplaySwitch() override { ++switchRequests; }
    void applyTextStyle(int32_t style) override { appliedStyles.push_back(style); }
    void applyVolumes() override {
        // Takes a snapshot of all three volumes at each call, so the test sees what reached the
        // channels after each click, in order.
        appliedVolumes.push_back(
            {settings.bgmVolume(), settings.seVolume(), settings.voiceVolume()});
    }
    void playSystemSound(int slot) override { sounds.push_back(slot); }
    void drawBackground() override {}
    void setMode(int32_t m) override { mode = m; }
    // The only write of system.dat. Until it runs, savedBytes finds no file and returns an empty
    // vector.
    void saveSystemData() override { settings.save(path_); }

    test::FakeInput source;
    InputDevices devices;
    FrameInput input;
    SystemData settings;
    bool isWindowed = true;
    int switchRequests = 0;
    std::vector<int32_t> appliedStyles;
    std::vector<std::array<int32_t, 3>> appliedVolumes;
    std::vector<int> sounds;
    // Starts in config mode, so a test sees a change only when the screen calls setMode.
    int32_t mode = GameMode::kConfig;

private:
    std::string path_;
};

class ConfigScreenTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir.valid());
        // Starts from the defaults that the button test counts on (text 5, auto 3, volumes 8).
        // enter records the scenario as the mode to go back to.
        host.settings.resetSystemData();
        screen.enter(GameMode::kScenario);
    }

    // One frame with the cursor at (x, y), a left click when asked, and these keys held.
    void frame(int x, int y, bool click, std::initializer_list<uint8_t> keys = {}) {
        // All keys are released first so nothing stays held from the previous frame. Then only the
        // listed keys are set.
        std::fill(std::begin(host.source.keys), std::end(host.source.keys), 0);
        for (uint8_t k : keys) {
            host.source.keys[k] = 0x80;
        }
        // Polled after the keys are set and before ConfigLogic, so the screen sees this frame's
        // keys.
        host.devices.PollKeyboard();
        host.input.cursorX = x;
        host.input.cursorY = y;
        host.input.leftClicked = click;
        // Logic then draw makes one frame. The click is cleared afterwards so it lasts a single
        // frame. rightClicked is left for callers to clear.
        screen.ConfigLogic(host);
        screen.ConfigDraw(host);
        host.input.leftClicked = false;
    }
    void clickRect(const ScreenRect& r) {
        // Hit testing uses an 8-pixel square reaching right and down from the cursor, so aiming 4
        // pixels up and left of the middle centres that square. For example, text speed button 0
        // (56..104, 128..144) gives a cursor of (76, 132) and a square of 76..84 by 132..140.
        frame((r.left + r.right) / 2 - 4, (r.top + r.bottom) / 2 - 4, true);
    }
    void clickButton(int page, int row, int button) {
        // A tab is clicked only when the page differs, because a button click on another page
        // would miss.
        if (screen.page() != page) {
            clickRect(ConfigScreen::tabRect(page));
        }
        // In a helper, a failed ASSERT returns from the helper only, and the calling test goes on.
        ASSERT_EQ(screen.page(), page);
        clickRect(ConfigScreen::buttonRect(page, row, button));
    }
    std::vector<uint8_t> savedBytes() {
        std::ifstream in(dir.path("system.dat"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    SaveTestDir dir;
    // dir is declared before host, so it is built first; host's initializer reads dir.path.
    TestHost host{dir.path("system.dat")};
    ConfigScreen screen;
};

// Reads four bytes in host byte order with no size check. Callers assert bytes.size() ==
// SystemData::kSize first.
int32_t int32At(const std::vector<uint8_t>& bytes, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// isFlag settings are compared as one byte and the others as 32-bit ints. The stored value is not
// always the button index: effect button 0 stores 2 and button 2 stores 1.
TEST_F(ConfigScreenTest, EachButtonStoresItsValueAndSystemDatHoldsItAfterLeaving) {
    struct Case {
        const char* name;
        int page, row, button;
        size_t offset;
        bool isFlag;
        int32_t stored;
    };
    // Starting from the defaults (text 5, auto 3, style 1, effect 0, volumes 8, switches 0).
    const Case cases[] = {
        {"text speed 3", 0, 1, 2, SystemData::kTextSpeedOffset, false, 2},
        {"text style none", 0, 2, 0, SystemData::kTextStyleOffset, false, 0},
        {"text style outline", 0, 2, 2, SystemData::kTextStyleOffset, false, 2},
        {"auto speed 8", 0, 3, 7, SystemData::kAutoSpeedOffset, false, 7},
        {"skip unread", 0, 4, 1, SystemData::kSkipUnreadOffset, true, 1},
        {"keep auto at a choice", 0, 5, 1, SystemData::kKeepAutoOnChoiceOffset, true, 1},
        {"keep skip at a choice", 0, 6, 1, SystemData::kKeepSkipOnChoiceOffset, true, 1},
        {"effect none stores 2", 0, 7, 0, SystemData::kEffectSpeedOffset, false, 2},
        {"effect fast stores 1", 0, 7, 2, SystemData::kEffectSpeedOffset, false, 1},
        {"BGM off", 1, 0, 0, SystemData::kBgmVolumeOffset, false, 0},
        {"SE 4", 1, 1, 4, SystemData::kSeVolumeOffset, false, 4},
        {"voice 1", 1, 2, 1, SystemData::kVoiceVolumeOffset, false, 1},
    };
    for (const Case& c : cases) {
        clickButton(c.page, c.row, c.button);
    }
    // Exactly one OK sound per button click and none for the tab click that opens page 1.
    EXPECT_EQ(host.sounds, std::vector<int>(std::size(cases), ConfigScreen::kOkSound));
    // Only the two text style clicks applied a style, in click order.
    EXPECT_EQ(host.appliedStyles, (std::vector<int32_t>{0, 2}));
    // Each volume reached the channels at once, as clicked.
    ASSERT_EQ(host.appliedVolumes.size(), 3u);
    // After BGM off the other channels are still 8. After SE 4 and voice 1 the last snapshot is
    // {0, 4, 1}.
    EXPECT_EQ(host.appliedVolumes[0], (std::array<int32_t, 3>{0, 8, 8}));
    EXPECT_EQ(host.appliedVolumes[2], (std::array<int32_t, 3>{0, 4, 1}));
    EXPECT_TRUE(savedBytes().empty()) << "nothing is written before leaving";
    EXPECT_EQ(host.mode, GameMode::kConfig);

    // Leaving plays the cancel sound, returns to the scenario set by SetUp and writes system.dat.
    clickRect(ConfigScreen::kExitRect);
    EXPECT_EQ(host.mode, GameMode::kScenario);
    EXPECT_EQ(host.sounds.back(), ConfigScreen::kCancelSound);
    const std::vector<uint8_t> bytes = savedBytes();
    ASSERT_EQ(bytes.size(), SystemData::kSize);
    std::vector<const Case*> last(SystemData::kSize, nullptr);
    for (const Case& c : cases) {
        // Setting text style twice leaves 2, and effect twice leaves 1.
        last[c.offset] = &c; // a later click on the same setting wins
    }
    for (const Case* c : last) {
        if (!c) {
            continue;
        }
        SCOPED_TRACE(c->name);
        EXPECT_EQ(c->isFlag ? bytes[c->offset] : int32At(bytes, c->offset), c->stored);
    }
    // What the screen does not offer keeps its value.
    EXPECT_EQ(int32At(bytes, SystemData::kMovieVolumeOffset), 8);
}

// speed goes up each round, so each way out must write a fresh value: text speed button n stores
// n.
TEST_F(ConfigScreenTest, EveryWayOutSavesAndGoesBackWhereTheScreenWasOpened) {
    struct Case {
        const char* name;
        int32_t from;
        std::function<void(ConfigScreenTest&)> leave;
    };
    const Case cases[] = {
        {"exit button", GameMode::kTitle,
         [](ConfigScreenTest& t) { t.clickRect(ConfigScreen::kExitRect); }},
        {"escape", GameMode::kScenario,
         [](ConfigScreenTest& t) { t.frame(10, 10, false, {key::kEscape}); }},
        {"right click", GameMode::kTitle,
         [](ConfigScreenTest& t) {
             // frame clears only leftClicked, so the right click is set and cleared around it.
             t.host.input.rightClicked = true;
             t.frame(400, 580, false);
             t.host.input.rightClicked = false;
         }},
        {"click on nothing", GameMode::kScenario,
         [](ConfigScreenTest& t) { t.frame(10, 590, true); }},
    };
    int32_t speed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.enter(c.from);
        // Reset because the previous round's setMode left its origin mode here.
        host.mode = GameMode::kConfig;
        clickButton(0, 1, speed);
        EXPECT_EQ(host.mode, GameMode::kConfig);
        c.leave(*this);
        EXPECT_EQ(host.mode, c.from);
        EXPECT_EQ(host.sounds.back(), ConfigScreen::kCancelSound);
        const std::vector<uint8_t> bytes = savedBytes();
        ASSERT_EQ(bytes.size(), SystemData::kSize);
        EXPECT_EQ(int32At(bytes, SystemData::kTextSpeedOffset), speed);
        ++speed;
    }
}

// One plain frame copies the host's window state into windowModeByte. Button 0 is current when
// windowed. Clicking the current button does nothing and plays no sound; clicking the other one
// asks once for a switch and stays on the screen.
TEST_F(ConfigScreenTest, WindowModeFollowsTheDisplayAndOnlyTheOtherButtonAsksForASwitch) {
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed);
        host.isWindowed = windowed;
        host.switchRequests = 0;
        host.sounds.clear();
        frame(10, 590, false);
        EXPECT_EQ(host.settings.windowModeByte(), windowed);
        const int current = windowed ? 0 : 1;
        clickButton(0, 0, current);
        EXPECT_EQ(host.switchRequests, 0);
        EXPECT_TRUE(host.sounds.empty());
        clickButton(0, 0, 1 - current);
        EXPECT_EQ(host.switchRequests, 1);
        EXPECT_EQ(host.mode, GameMode::kConfig);
    }
}

// Overlap is strict on each edge. x 49 reaches 57, past 56, so it hits; x 48 reaches 56 and
// misses; x 104 starts at the right edge and misses. Rows go the same way: y 121 hits and y 120
// misses.
TEST_F(ConfigScreenTest, HitTestUsesAnEightPixelSquareAtTheCursor) {
    // Text speed button 0 spans x 56..104, y 128..144; the square reaches 8 pixels right and
    // down from the cursor.
    struct Case {
        int x, y;
        int row, button;
    };
    const Case cases[] =
        {
            {49, 130, 1, 0},    {48, 130, -1, -1}, {103, 143, 1, 0},
            {104, 130, -1, -1}, {60, 121, 1, 0},   {60, 120, -1, -1},
            {60, 144, -1, -1},  {136, 130, 1, 1},  {730, 60, -1, -1}, // a tab, not a row
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        frame(c.x, c.y, false);
        EXPECT_EQ(screen.hoveredRow(), c.row);
        EXPECT_EQ(screen.hoveredButton(), c.button);
    }
    // The page is kept between visits.
    clickRect(ConfigScreen::tabRect(1));
    // enter keeps the page that was last shown.
    screen.enter(GameMode::kTitle);
    EXPECT_EQ(screen.page(), 1);
}

TEST_F(ConfigScreenTest, NothingHappensWhileTheConfirmationBoxIsOpen) {
    // With the box open, the click and Escape are both ignored: text speed stays at its default of
    // 5, the mode stays, and no sound plays.
    host.input.confirmOpen = true;
    clickRect(ConfigScreen::buttonRect(0, 1, 0));
    frame(10, 10, false, {key::kEscape});
    EXPECT_EQ(host.settings.textSpeed(), 5);
    EXPECT_EQ(host.mode, GameMode::kConfig);
    EXPECT_TRUE(host.sounds.empty());
}

TEST(ConfigScreenLayout, CurrentButtonMapsStoredValuesBack) {
    SystemData s;
    s.resetSystemData();
    s.setEffectSpeed(1);
    // The inverse of storing: effect value 1 maps to button 2 and value 2 to button 0.
    EXPECT_EQ(ConfigScreen::currentButton(ConfigScreen::row(0, 7), s, true), 2);
    s.setEffectSpeed(2);
    EXPECT_EQ(ConfigScreen::currentButton(ConfigScreen::row(0, 7), s, true), 0);
    // A value no button stores (a hand-edited file) highlights nothing.
    s.setTextSpeed(42);
    EXPECT_EQ(ConfigScreen::currentButton(ConfigScreen::row(0, 1), s, true), -1);
    // With false as the third argument, the window row reports button 1, the button the window
    // test treats as current when not windowed.
    EXPECT_EQ(ConfigScreen::currentButton(ConfigScreen::row(0, 0), s, false), 1);
    EXPECT_EQ(ConfigScreen::rowCount(0), 8);
    EXPECT_EQ(ConfigScreen::rowCount(1), 3);
    const ScreenRect voice8 = ConfigScreen::buttonRect(1, 2, 8);
    // Buttons on a row are 71 pixels apart from x 56, so button 8 starts at 624.
    EXPECT_EQ(voice8.left, 56 + 71 * 8);
    EXPECT_EQ(voice8.top, 192);
}

} // namespace
} // namespace kagami
