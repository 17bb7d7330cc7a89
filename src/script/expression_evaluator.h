#pragma once

#include "script/variable_banks.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kagami {

// Evaluates the comparison-only expressions of the if statement: operands are digit literals
// or variable references, operators "==", "<" and ">", and a chain is folded left to right
// with no precedence. Truth is encoded as 0 = true, 1 = false; -1 is failure. Built by the if
// statement for one evaluation; every message is logged with the given source and line.
class ExpressionEvaluator {
public:
    ExpressionEvaluator(const VariableBanks& banks, std::string source, int line)
        : banks_(banks), source_(std::move(source)), line_(line) {}

    // The value of a digit literal (empty is 0) or of a variable reference (any token holding
    // "$"). A literal with another byte logs "数字以外の文字は使用できません。"; a reference
    // with a non-digit index fails silently, one that is out of range or lacks a bracket fails
    // after its own message. False (value 0) on failure.
    bool OperandValue(const std::string& token, int32_t& value) const;

    // 0 or 1 for "==", "<" and ">"; with op and b both empty, the value of a itself (not a
    // truth code, so a variable holding -1 reads as failure); -1 for any other operator or a
    // failing operand.
    int32_t EvaluateComparison(const std::string& a, const std::string& op,
                               const std::string& b) const;

    // Folds the collected expression tokens: while more than one token is left, the first three
    // are replaced by the decimal text of their comparison; then the expression is true (0)
    // when the last token is the text "0" and false (1) otherwise. A single token is taken as it
    // stands. -1 when a comparison fails, when the token count is even (the three-token step
    // would run past the list), or when the list is empty (this one logs
    // "式の評価に失敗しました。").
    int EvaluateChain(std::vector<std::string> tokens) const;

private:
    const VariableBanks& banks_;
    std::string source_;
    int line_;
};

} // namespace kagami
