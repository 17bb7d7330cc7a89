/*
 * Evaluates if-statement conditions against the variable banks. OperandValue turns one token into
 * a number, EvaluateComparison applies one operator to two operands, and EvaluateChain folds a
 * token list through EvaluateComparison. Failures travel up as -1.
 */
#include "script/expression_evaluator.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "script/script_number.h"

#include <deque>
#include <iterator>

namespace kagami {

bool ExpressionEvaluator::OperandValue(const std::string& token, int32_t& value) const {
    // Set first so every failing path leaves 0.
    value = 0;
    if (token.find('$') == std::string::npos) {
        if (!parseDigitsSaturated(token, value)) {
            value = 0;
            logLine(sjis("数字以外の文字は使用できません。"), source_, line_);
            return false;
        }
        return true;
    }
    VariableBanks::Reference ref;
    if (VariableBanks::parseReference(token, source_, line_, ref) !=
        VariableBanks::ParseStatus::Ok) {
        return false;
    }
    value = banks_.value(ref);
    return true;
}

int32_t ExpressionEvaluator::EvaluateComparison(const std::string& a, const std::string& op,
                                                const std::string& b) const {
    int32_t left = 0;
    if (op.empty() && b.empty()) {
        // The single-operand form returns the value itself, so "7" gives 7 rather than a truth
        // code.
        return OperandValue(a, left) ? left : -1;
    }
    if (op != "==" && op != "<" && op != ">") {
        return -1;
    }
    int32_t right = 0;
    if (!OperandValue(a, left) || !OperandValue(b, right)) {
        return -1;
    }
    // Example: "3" "<" "5" holds and returns 0, while "5" "<" "3" returns 1.
    bool holds = op == "==" ? left == right : op == "<" ? left < right : left > right;
    return holds ? 0 : 1;
}

int ExpressionEvaluator::EvaluateChain(std::vector<std::string> tokens) const {
    if (tokens.empty()) {
        logLine(sjis("式の評価に失敗しました。"), source_, line_);
        return -1;
    }
    // Each step turns three tokens into one, so only an odd count folds down to one token.
    if (tokens.size() % 2 == 0) {
        return -1;
    }
    std::deque<std::string> list(std::make_move_iterator(tokens.begin()),
                                 std::make_move_iterator(tokens.end()));
    // Example: "1","<","2","==","0" folds 1<2 to "0", then "0"=="0" to "0", so the result is true;
    // later steps compare earlier truth codes.
    while (list.size() > 1) {
        int32_t result = EvaluateComparison(list[0], list[1], list[2]);
        if (result == -1) {
            return -1;
        }
        list.erase(list.begin(), list.begin() + 3);
        list.push_front(std::to_string(result));
    }
    // A lone token is never evaluated: only the text "0" is true, so "$a" alone is false.
    return list.back() == "0" ? 0 : 1;
}

} // namespace kagami
