#pragma once

#include <cstdint>
#include <string>

namespace kagami {

// The choices of the last "@select" or "@battle_select": their texts, targets and (timed
// choices) the largest $[99] for which each is offered, with the countdown and the time-out
// target. A target is "*label" or a script name without extension. Written by the choice
// commands; the choice screen shows it while the scenario waits for a choice.
struct ChoiceSet {
    static constexpr int kMaxChoices = 4;
    static constexpr int kTimeoutTarget = 4; // index of the time-out target

    std::string text[kMaxChoices]; // Shift-JIS
    std::string target[kMaxChoices + 1];
    int32_t value[kMaxChoices] = {};
    int count = kMaxChoices;
    bool timed = false;
    int32_t timeLimitMs = 0;
    // Counts the sets read: the screen starts afresh (cursor, clock, labels) when it changes.
    uint32_t generation = 0;
};

} // namespace kagami
