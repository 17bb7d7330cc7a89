/*
 * Turns variable reference text into a bank and an index checked against that bank's size. It also
 * reads, writes and logs the variables through the spans the banks view. parseReference is the
 * only place indexes are range-checked; value and setValue go through slot, which only asserts, so
 * they must get references that parseReference returned Ok.
 */
#include "script/variable_banks.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "script/script_number.h"

#include <cassert>

namespace kagami {

VariableBanks::ParseStatus VariableBanks::parseReference(std::string_view token,
                                                         const std::string& source, int line,
                                                         Reference& out) {
    Bank bank = Bank::Local;
    // Prefix only: "$FAVX[2]" is still a favour reference, and any token without either prefix,
    // "$[3]" or "x[3]", is local.
    if (token.starts_with("$FAV")) {
        bank = Bank::Favour;
    } else if (token.starts_with("$SYS")) {
        bank = Bank::System;
    }

    // A "[" at offset 0 does not count: the bank name always comes first.
    size_t open = token.size() > 1 ? token.find('[', 1) : std::string_view::npos;
    if (open == std::string_view::npos) {
        logLine(sjis("スクリプト変数に[がありません。"), source, line);
        return ParseStatus::Rejected;
    }
    // The index text runs to the first "]" after "["; anything after that "]" is ignored, so
    // "$[3]x" reads index 3.
    size_t close = token.find(']', open + 1);
    if (close == std::string_view::npos) {
        logLine(sjis("スクリプト変数に]がありません。"), source, line);
        return ParseStatus::Rejected;
    }
    int32_t index = 0;
    if (!parseDigitsSaturated(token.substr(open + 1, close - open - 1), index)) {
        return ParseStatus::NonDigitIndex;
    }

    if (index < 0) {
        logLine(sjis("スクリプト変数番号にマイナスの値は指定できません。"), source, line);
        return ParseStatus::Rejected;
    }
    const char* limitMessage = nullptr;
    int last = 0;
    switch (bank) {
    case Bank::Local:
        limitMessage = "スクリプト変数番号に指定できる最大値(%d)を超えた数字が使用されています。";
        last = kLocalCount - 1;
        break;
    case Bank::Favour:
        limitMessage = "好感度変数番号に指定できる最大値(%d)を超えた数字が使用されています。";
        last = kFavourCount - 1;
        break;
    case Bank::System:
        limitMessage = "システム変数番号に指定できる最大値(%d)を超えた数字が使用されています。";
        last = kSystemCount - 1;
        break;
    }
    // The message gives the last valid index: "$FAV[7]" logs 5 and is rejected.
    if (index > last) {
        logLine(formatText(sjis(limitMessage), last), source, line);
        return ParseStatus::Rejected;
    }
    out = Reference{bank, index};
    return ParseStatus::Ok;
}

// const yet returns a writable element: the spans are views, so the object's constness does not
// reach the storage.
int32_t& VariableBanks::slot(Reference ref) const {
    switch (ref.bank) {
    case Bank::Favour:
        assert(ref.index >= 0 && ref.index < kFavourCount && "affection index not checked");
        return favour_[static_cast<size_t>(ref.index)];
    case Bank::System:
        assert(ref.index >= 0 && ref.index < kSystemCount && "system index not checked");
        return system_[static_cast<size_t>(ref.index)];
    // Local leaves the switch and takes the final return.
    case Bank::Local:
        break;
    }
    // assert checks only in builds without NDEBUG; otherwise the index is taken as already checked
    // by parseReference.
    assert(ref.index >= 0 && ref.index < kLocalCount && "local index not checked");
    return local_[static_cast<size_t>(ref.index)];
}

int32_t VariableBanks::value(Reference ref) const {
    return slot(ref);
}

void VariableBanks::setValue(Reference ref, int32_t value) {
    slot(ref) = value;
}

void VariableBanks::logChange(Reference ref, int32_t before, int32_t after,
                              const std::string& source, int line) {
    const char* format = nullptr;
    switch (ref.bank) {
    case Bank::Local:
        format = "ローカル変数 : $[%d] (%d) -> (%d)";
        break;
    case Bank::Favour:
        format = "好感度変数 : $FAV[%d] (%d) -> (%d)";
        break;
    case Bank::System:
        format = "システム変数 : $SYS[%d] (%d) -> (%d)";
        break;
    }
    // The format is chosen by bank and always takes index, before and after, in that order.
    logLine(formatText(sjis(format), ref.index, before, after), source, line);
}

} // namespace kagami
