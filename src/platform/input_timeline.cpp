/*
 * Reads a scripted input timeline into events sorted by frame. parse takes a line at a time: it
 * cuts the comment, trims, reads the frame number and verb, and turns the rest into one event, or
 * two for key and click, whose up event comes a frame later. The first bad line ends parsing with
 * a message naming the source and line. A stable sort by frame at the end keeps file order within
 * a frame, which eventsAt relies on for its binary search.
 */
#include "platform/input_timeline.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace kagami {
namespace {

// Trims spaces, tabs and carriage returns, the last left by CRLF line endings; an all-blank string
// gives "".
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) {
        return "";
    }
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// True only when the whole string is a base-10 number: "12x" and "" fail, while "+5" passes. An
// out-of-range value comes back from strtol as LONG_MIN or LONG_MAX and still counts as parsed, so
// callers range-check or clamp it.
bool parseInt(const std::string& s, long& out) {
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return end && *end == '\0';
}

// Pointer positions far off the 800 x 600 screen mean the same as the edge of this range, and
// keeping them here leaves room for the differences the platform takes between two positions.
constexpr long kMaxPosition = 1 << 20;

// Clamps to plus or minus 1048576 pixels: "move 5000000 10" yields x = 1048576.
int clampPosition(long value) {
    return static_cast<int>(std::clamp(value, -kMaxPosition, kMaxPosition));
}

// The last frame an event can name: its key or button release still fits the frame counter.
constexpr long kMaxFrame = static_cast<long>(UINT32_MAX) - 1;

} // namespace

// Binary mode keeps the bytes as written; the carriage returns are then trimmed per line.
bool InputTimeline::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open input timeline " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), path, error);
}

bool InputTimeline::parse(const std::string& text, const std::string& sourceName,
                          std::string& error) {
    events_.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // Everything from the first '#' on is dropped; with no '#', find gives npos and substr
        // keeps the whole line.
        std::string line = trim(raw.substr(0, raw.find('#')));
        if (line.empty()) {
            continue;
        }
        auto fail = [&](const std::string& why) {
            error = sourceName + ":" + std::to_string(lineNo) + ": " + why + ": " + line;
            return false;
        };
        std::istringstream words(line);
        std::string frameText, verb;
        // A line holding only a frame number leaves verb empty and fails as an unknown event.
        words >> frameText >> verb;
        long frame = 0;
        // "0 key Space" fails, since frames count from 1.
        if (!parseInt(frameText, frame) || frame < 1 || frame > kMaxFrame) {
            return fail("the frame number must be a whole number from 1 to " +
                        std::to_string(kMaxFrame));
        }
        std::string rest;
        // The rest of the line is kept whole, so key names with spaces such as "Left Ctrl"
        // survive.
        std::getline(words, rest);
        rest = trim(rest);
        Event e;
        e.frame = static_cast<uint32_t>(frame);
        if (verb == "key" || verb == "keydown" || verb == "keyup") {
            SDL_Scancode sc = SDL_GetScancodeFromName(rest.c_str());
            if (sc == SDL_SCANCODE_UNKNOWN) {
                return fail("unknown key name");
            }
            e.scancode = sc;
            e.type = verb == "keyup" ? Event::Type::KeyUp : Event::Type::KeyDown;
            events_.push_back(e);
            // frame + 1 cannot overflow, as frames stop at kMaxFrame, one below the largest
            // uint32_t.
            if (verb == "key") {
                Event up = e;
                up.type = Event::Type::KeyUp;
                up.frame = e.frame + 1;
                events_.push_back(up);
            }
        } else if (verb == "move") {
            std::istringstream args(rest);
            std::string xs, ys, extra;
            args >> xs >> ys >> extra;
            long x = 0, y = 0;
            // "move 10" and "move 1 2 3" both fail: exactly two numbers are taken.
            if (!parseInt(xs, x) || !parseInt(ys, y) || !extra.empty()) {
                return fail("move takes two whole numbers");
            }
            e.type = Event::Type::Move;
            e.x = clampPosition(x);
            e.y = clampPosition(y);
            e.hasPosition = true;
            events_.push_back(e);
        } else if (verb == "click") {
            std::istringstream args(rest);
            std::string which, xs, ys, extra;
            args >> which >> xs >> ys >> extra;
            if (which != "left" && which != "right") {
                return fail("click takes left or right");
            }
            e.button = which == "left" ? 0 : 1;
            // The position is optional, but once x is given y must follow: "click left 5" fails
            // because ys is empty.
            if (!xs.empty()) {
                long x = 0, y = 0;
                if (!parseInt(xs, x) || !parseInt(ys, y) || !extra.empty()) {
                    return fail("click position takes two whole numbers");
                }
                e.x = clampPosition(x);
                e.y = clampPosition(y);
                e.hasPosition = true;
            }
            e.type = Event::Type::ButtonDown;
            events_.push_back(e);
            Event up = e;
            up.type = Event::Type::ButtonUp;
            up.frame = e.frame + 1;
            events_.push_back(up);
        } else if (verb == "wheel") {
            if (rest != "up" && rest != "down") {
                return fail("wheel takes up or down");
            }
            e.type = Event::Type::Wheel;
            // Up is +1, away from the player.
            e.wheel = rest == "up" ? 1 : -1;
            events_.push_back(e);
        } else if (verb == "close") {
            if (!rest.empty()) {
                return fail("close takes nothing");
            }
            e.type = Event::Type::Close;
            events_.push_back(e);
        } else {
            return fail("unknown event");
        }
    }
    // Stable, so events of the same frame keep file order, with an up event after anything written
    // for its frame earlier in the file.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    return true;
}

// lower_bound relies on the sort in parse; returns a copy, empty for a frame with no events.
std::vector<InputTimeline::Event> InputTimeline::eventsAt(uint32_t frame) const {
    std::vector<Event> out;
    auto it = std::lower_bound(events_.begin(), events_.end(), frame,
                               [](const Event& e, uint32_t f) { return e.frame < f; });
    for (; it != events_.end() && it->frame == frame; ++it) {
        out.push_back(*it);
    }
    return out;
}

} // namespace kagami
