/*
 * makeRoom drops the oldest page once 50 are counted; begin and setLine write into next(), and
 * commit counts it in, so an uncommitted page is overwritten by the next one.
 */
#include "script/text_history.h"

#include "platform/text_encoding.h"
#include "script/char_name_table.h"

#include <algorithm>
#include <cstring>

namespace kagami {

void TextHistory::makeRoom() {
    if (count_ >= kCapacity) {
        std::move(entries_ + 1, entries_ + kCapacity, entries_);
        entries_[kCapacity - 1] = Entry{};
        count_ = kCapacity - 1;
    }
}

void TextHistory::begin(const std::string& name, bool nameVisible) {
    Entry& e = next();
    e = Entry{};
    CharNameTable::copyName(e.name, name);
    e.nameVisible = nameVisible;
}

void TextHistory::setLine(int n, const std::string& text) {
    if (n < 0 || n > 2) {
        return;
    }
    // A line over 60 bytes is replaced whole, not cut; the copy below then leaves at least two
    // zero bytes at the slot's end.
    const std::string stored = text.size() > kMaxLineBytes ? sjis("◆文字数制限オーバー◆") : text;
    char(&slot)[kLineSlot] = next().lines[n];
    std::memset(slot, 0, kLineSlot);
    std::memcpy(slot, stored.data(), std::min(stored.size(), kMaxLineBytes));
}

void TextHistory::commit() {
    if (count_ < kCapacity) {
        ++count_;
    }
}

void TextHistory::clear() {
    std::fill(entries_, entries_ + kCapacity, Entry{});
    count_ = 0;
}

} // namespace kagami
