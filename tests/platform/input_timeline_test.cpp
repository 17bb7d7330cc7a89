/*
 * Tests that InputTimeline turns a text script of frame-numbered lines into per-frame events,
 * ignoring comments and blank lines. As the expectations show, "key" gives a KeyDown on its frame
 * and a KeyUp on the next, "click" gives a ButtonDown and then a ButtonUp a frame later, and
 * "keydown" gives only a press. Events on one frame keep script order, with carried-over releases
 * listed first. On a bad line, parse fails with an error that starts with the given source name
 * and the line number.
 */
#include "platform/input_timeline.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace kagami {
namespace {

using Type = InputTimeline::Event::Type;

TEST(InputTimeline, EventsLandOnTheirFrames) {
    InputTimeline timeline;
    std::string error;
    ASSERT_TRUE(timeline.parse("# comment\n"
                               "3 key Space\n"
                               "2 keydown Left Ctrl   # held\n"
                               "5 click right 10 20\n"
                               "5 move 1 2\n"
                               "6 wheel down\n"
                               "\n"
                               "7 close\n",
                               "t", error))
        << error;
    struct Expected {
        uint32_t frame;
        std::vector<Type> types;
    };
    // Frame 1 is empty; frame 4 holds only the release of the Space pressed on frame 3, and frame
    // 6 lists the click's release before the wheel.
    const Expected expected[] = {
        {1, {}},
        {2, {Type::KeyDown}},
        {3, {Type::KeyDown}},
        {4, {Type::KeyUp}},
        {5, {Type::ButtonDown, Type::Move}},
        {6, {Type::ButtonUp, Type::Wheel}},
        {7, {Type::Close}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.frame);
        const auto events = timeline.eventsAt(e.frame);
        ASSERT_EQ(events.size(), e.types.size());
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].type, e.types[i]);
        }
    }
    // A key name of two words, "Left Ctrl", must still map to one scancode even with a trailing
    // comment after extra spaces.
    EXPECT_EQ(timeline.eventsAt(2)[0].scancode, SDL_SCANCODE_LCTRL);
    const auto click = timeline.eventsAt(5)[0];
    EXPECT_EQ(click.button, 1);
    EXPECT_TRUE(click.hasPosition);
    EXPECT_EQ(click.x, 10);
    EXPECT_EQ(click.y, 20);
    // "wheel down" is stored as -1.
    EXPECT_EQ(timeline.eventsAt(6)[1].wheel, -1);
}

TEST(InputTimeline, BadLinesNameTheirLine) {
    const char* const cases[] = {
        "0 key Space", "x key Space",      "3 key Nonsense", "3 click middle", "3 click left 10",
        "3 move 1",    "3 wheel sideways", "3 close now",    "3 jump",
    };
    for (const char* line : cases) {
        SCOPED_TRACE(line);
        InputTimeline timeline;
        std::string error;
        EXPECT_FALSE(timeline.parse(std::string("1 key Space\n") + line + "\n", "in.txt", error));
        // rfind with position 0 only matches at the start, so this checks that the error begins
        // with the prefix.
        EXPECT_EQ(error.rfind("in.txt:2: ", 0), 0u) << error;
    }
}

} // namespace
} // namespace kagami
