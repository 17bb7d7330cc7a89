#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kagami {

// The three script variable banks $[0..100], $FAV[0..5] and $SYS[0..32], as views over storage
// that the game object owns: the local and affection banks live in the live save record, the
// system bank at the end of the system data block, so saving, loading and writing system.dat
// need no copies. The owner must keep the storage alive as long as the banks. Also parses the
// variable reference syntax that statements and operands share.
class VariableBanks {
public:
    static constexpr int kLocalCount = 101;
    static constexpr int kFavourCount = 6;
    static constexpr int kSystemCount = 33;

    enum class Bank { Local, Favour, System };

    struct Reference {
        Bank bank = Bank::Local;
        int index = 0;
    };

    enum class ParseStatus {
        Ok,
        // The index text holds a non-digit byte. Nothing is logged: the caller drops the
        // statement or fails the operand silently.
        NonDigitIndex,
        // A missing bracket, an index above the bank's last entry or a negative index. The
        // reason has been logged; the reference must not be used.
        Rejected,
    };

    VariableBanks(std::span<int32_t, kLocalCount> local, std::span<int32_t, kFavourCount> favour,
                  std::span<int32_t, kSystemCount> system)
        : local_(local), favour_(favour), system_(system) {}

    // Parses the reference in token. The bank is chosen by the prefix "$FAV" or "$SYS" (any
    // other token is local); the index is the text between the first "[" at offset 1 or later
    // and the first "]" after it, digits only, empty meaning 0. A rejection is logged with
    // source and line. out is set only on Ok.
    static ParseStatus parseReference(std::string_view token, const std::string& source, int line,
                                      Reference& out);

    // The decimal value of text made of digits only; empty text is 0. Digits accumulate in 32
    // bits with wrap-around, so an over-long number can come out negative. False (value
    // untouched) when a byte is not a digit.
    static bool parseDigits(std::string_view text, int32_t& value);

    // The variable a successfully parsed reference names.
    int32_t value(Reference ref) const;
    void setValue(Reference ref, int32_t value);
    // Local variable $[index]; an index outside the bank reads 0.
    int32_t local(int index) const {
        return index >= 0 && index < kLocalCount ? local_[static_cast<size_t>(index)] : 0;
    }

    // Logs one change line ("ローカル変数 : $[3] (0) -> (1)" and its affection and system forms).
    static void logChange(Reference ref, int32_t before, int32_t after, const std::string& source,
                          int line);

private:
    int32_t& slot(Reference ref) const;

    std::span<int32_t, kLocalCount> local_;
    std::span<int32_t, kFavourCount> favour_;
    std::span<int32_t, kSystemCount> system_;
};

} // namespace kagami
