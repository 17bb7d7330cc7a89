/*
 * Exercises InputDevices over a FakeInput source, whose key bytes and wheel value the tests set
 * before each poll. It also tests the Triggered rule, which turns one frame's clicks, cursor
 * position and latched key presses into a decide or cancel answer. TriggeredTest's press leaves a
 * key down for exactly one poll, so only its latched press remains for Triggered to read.
 */
#include "core/input_devices.h"
#include "core/triggered.h"
#include "platform/key_codes.h"
#include "support/fake_input.h"

#include <gtest/gtest.h>

namespace kagami {
namespace {

using test::FakeInput;

TEST(InputDevices, PressIsSeenOnceAndReleaseBetweenPollsIsLost) {
    FakeInput source;
    InputDevices input;
    ASSERT_TRUE(input.Init(&source));
    // The set high bit, 0x80, marks the key as down.
    source.keys[key::kSpace] = 0x80;
    input.PollKeyboard();
    EXPECT_TRUE(input.KeyHeld(key::kSpace));
    EXPECT_TRUE(input.KeyPressed(key::kSpace));
    // KeyPressed consumes the press it reports.
    EXPECT_FALSE(input.KeyPressed(key::kSpace)) << "only the first asker sees a press";
    input.PollKeyboard();
    EXPECT_FALSE(input.KeyPressed(key::kSpace)) << "held is not pressed again";
    source.keys[key::kSpace] = 0;
    input.PollKeyboard();
    EXPECT_FALSE(input.KeyHeld(key::kSpace));
    // An unreadable keyboard leaves every flag as it was.
    source.keys[key::kReturn] = 0x80;
    source.readable = false;
    input.PollKeyboard();
    // With readable false the poll takes no new state, so Return, although set down, still reads
    // as not held.
    EXPECT_FALSE(input.KeyHeld(key::kReturn));
}

TEST(InputDevices, WheelCountsOncePerFiveFrames) {
    FakeInput source;
    InputDevices input;
    input.Init(&source);
    int notches = 0;
    for (int frame = 0; frame < 10; ++frame) {
        source.mouse.wheel = 120;
        input.PollMouse();
        notches += input.Wheel();
    }
    // Ten polls, each with a wheel value of 120, give two notches: one per five polls.
    EXPECT_EQ(notches, 2);
    source.mouse.wheel = 10; // below the threshold
    for (int frame = 0; frame < 6; ++frame) {
        input.PollMouse();
    }
    source.mouse.wheel = 10;
    input.PollMouse();
    // Wheel values of 10 stay under the threshold, so this seventh poll still reports no notch.
    EXPECT_EQ(input.Wheel(), 0);
}

class TriggeredTest : public ::testing::Test {
protected:
    void SetUp() override {
        input.Init(&source);
        frame.active = true;
    }
    void press(uint8_t code) {
        source.keys[code] = 0x80;
        input.PollKeyboard();
        // Clearing the key after the poll means the next poll sees it released, while the press
        // stays latched.
        source.keys[code] = 0;
    }
    FakeInput source;
    InputDevices input;
    FrameInput frame;
};

TEST_F(TriggeredTest, DecideAndCancelRules) {
    // A click at x 100 counts as outside, so the box's first edge is excluded; the two rectangles
    // after it select mouse-only and keys-only triggering.
    const ScreenRect box{100, 100, 200, 200};
    const ScreenRect mouseOnly{0, 0, -1, -1};
    const ScreenRect keysOnly{-1, -1, 0, 0};
    struct Case {
        const char* name;
        int kind;
        const ScreenRect* area;
        int x, y;
        bool left, right;
        uint8_t key;
        bool inside;
        bool confirm;
        bool expected;
    };
    // kind 0 decides and 1 cancels; -1 decides even with the confirmation box open, and 2 gives
    // false whatever the input.
    const Case cases[] = {
        {"click inside area decides", 0, &box, 150, 150, true, false, 0, true, false, true},
        {"click on the border is outside", 0, &box, 100, 150, true, false, 0, true, false, false},
        {"space decides anywhere", 0, &box, 10, 10, false, false, key::kSpace, true, false, true},
        {"right click cancels", 1, nullptr, 10, 10, false, true, 0, true, false, true},
        {"escape cancels", 1, nullptr, 10, 10, false, false, key::kEscape, true, false, true},
        {"backspace does not cancel normally", 1, nullptr, 0, 0, false, false, key::kBackspace,
         true, false, false},
        {"backspace cancels keys-only", 1, &keysOnly, 0, 0, false, false, key::kBackspace, true,
         false, true},
        {"keys-only ignores clicks", 0, &keysOnly, 0, 0, true, false, 0, true, false, false},
        {"mouse-only ignores keys", 0, &mouseOnly, 0, 0, false, false, key::kReturn, true, false,
         false},
        {"outside the window a click does nothing", 0, nullptr, 0, 0, true, false, 0, false, false,
         false},
        {"outside the window space decides", 0, nullptr, 0, 0, false, false, key::kSpace, false,
         false, true},
        {"confirmation box blocks decide", 0, nullptr, 0, 0, true, false, 0, true, true, false},
        {"kind -1 decides under the box", -1, nullptr, 0, 0, true, false, 0, true, true, true},
        {"other kinds are false", 2, nullptr, 0, 0, true, true, key::kSpace, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.cursorX = c.x;
        frame.cursorY = c.y;
        frame.leftClicked = c.left;
        frame.rightClicked = c.right;
        frame.cursorInside = c.inside;
        frame.confirmOpen = c.confirm;
        if (c.key) {
            press(c.key);
        }
        EXPECT_EQ(Triggered(input, frame, c.kind, c.area), c.expected);
        // Any press Triggered left unconsumed is dropped here by polling and asking KeyPressed
        // once, so it cannot leak into the next case.
        input.PollKeyboard(); // drop whatever press is left
        input.KeyPressed(c.key);
    }
}

TEST_F(TriggeredTest, AltReturnNeverDecides) {
    source.keys[key::kLeftAlt] = 0x80;
    source.keys[key::kReturn] = 0x80;
    input.PollKeyboard();
    frame.leftClicked = true;
    // Alt+Return blocks the decision even when a left click comes in the same frame.
    EXPECT_FALSE(Triggered(input, frame, TriggerKind::kDecide, nullptr));
}

TEST_F(TriggeredTest, InactiveWindowIgnoresEverything) {
    frame.active = false;
    frame.leftClicked = true;
    press(key::kSpace);
    EXPECT_FALSE(Triggered(input, frame, TriggerKind::kDecide, nullptr));
}

} // namespace
} // namespace kagami
