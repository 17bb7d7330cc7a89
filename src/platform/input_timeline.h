#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kagami {

// A scripted list of input events by frame number, read from a text file: one event per line,
// '#' starts a comment.
//   <frame> key <name>        key down at that frame, up at the next
//   <frame> keydown <name> / <frame> keyup <name>
//   <frame> move <x> <y>      pointer to a logical position
//   <frame> click left|right [<x> <y>]   button down at that frame, up at the next
//   <frame> wheel up|down
//   <frame> close             the window's close button
// Key names are the desktop library's scancode names ("Space", "Left Ctrl", "Keypad 9",
// "PageUp"). Positions beyond a million pixels off the screen are taken as that far.
class InputTimeline {
public:
    struct Event {
        enum class Type { KeyDown, KeyUp, Move, ButtonDown, ButtonUp, Wheel, Close };
        uint32_t frame = 0;
        Type type = Type::KeyDown;
        int scancode = 0; // the desktop library's scancode, for key events
        int button = 0;   // 0 left, 1 right
        int x = 0;
        int y = 0;
        bool hasPosition = false;
        int wheel = 0; // +1 away from the player, -1 towards
    };

    // Parses the file; false with a message naming the file and line on any bad line.
    bool load(const std::string& path, std::string& error);
    // Parses text (tests).
    bool parse(const std::string& text, const std::string& sourceName, std::string& error);

    // The events due at frame, in file order (up events of "key"/"click" come a frame later).
    std::vector<Event> eventsAt(uint32_t frame) const;
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;
};

} // namespace kagami
