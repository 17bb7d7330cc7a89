#pragma once

#include <cstdint>
#include <string>

namespace kagami {

// The message history: the last 50 pages of the scenario, each with its speaker, its three
// lines and whether the name plate was shown. A text statement makes room, fills the next entry
// and commits it; the history screen reads it. Lives for the run; cleared when a game starts
// or is loaded. Main thread only.
class TextHistory {
public:
    static constexpr int kCapacity = 50;
    static constexpr size_t kNameBytes = 16;
    static constexpr size_t kLineSlot = 62;
    static constexpr size_t kMaxLineBytes = 60;

    struct Entry {
        char name[kNameBytes] = {};
        char lines[3][kLineSlot] = {};
        bool nameVisible = false;
    };

    // When the history is full, moves every entry up by one so that the next entry is the last.
    void makeRoom();
    // The entry the current text statement fills (the one after the last committed).
    Entry& next() { return entries_[count_ < kCapacity ? count_ : kCapacity - 1]; }
    // Starts the next entry: the speaker's name (cut to 15 bytes) and the plate flag, no lines.
    void begin(const std::string& name, bool nameVisible);
    // Line n (0..2) of the next entry; a line of more than 60 bytes is stored as the
    // replacement text. A bad index is ignored.
    void setLine(int n, const std::string& text);
    // Counts the next entry in (up to 50).
    void commit();
    void clear();

    int count() const { return count_; }
    const Entry& entry(int i) const { return entries_[i]; }

private:
    Entry entries_[kCapacity];
    int count_ = 0;
};

} // namespace kagami
