#include "script/variable_statements.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "resource/pkd_archive.h"
#include "script/expression_evaluator.h"
#include "script/script_number.h"

namespace kagami {
namespace {

// Flag 0 is accepted too: it sets the byte just before the first memory flag, which no
// screen reads.
constexpr int kFirstMemoryFlag = 0;
constexpr int kLastMemoryFlag = 20;

} // namespace

void VariableStatements::log(const std::string& message) const {
    log(message, context_.scriptLineNumber());
}

void VariableStatements::log(const std::string& message, int line) const {
    logLine(message, context_.scriptFileName(), line);
}

std::string VariableStatements::skipTo(const char* a, const char* b) {
    for (;;) {
        std::string token = context_.NextToken();
        if (token == a || token == b || token == "EOF") {
            return token;
        }
    }
}

ScriptFlow VariableStatements::runVariableStatement(const std::string& firstToken) {
    VariableBanks::Reference ref;
    VariableBanks::ParseStatus status = VariableBanks::parseReference(
        firstToken, context_.scriptFileName(), context_.scriptLineNumber(), ref);
    if (status == VariableBanks::ParseStatus::NonDigitIndex) {
        return ScriptFlow::EndFrame;
    }
    // A rejected reference still reads the rest of its statement, so that "=" and the value
    // are not run as statements of their own; it just changes nothing.
    const bool valid = status == VariableBanks::ParseStatus::Ok;
    VariableBanks& banks = context_.banks();

    auto change = [&](int32_t after) {
        int32_t before = banks.value(ref);
        banks.setValue(ref, after);
        VariableBanks::logChange(ref, before, after, context_.scriptFileName(),
                                 context_.scriptLineNumber());
        if (ref.bank == VariableBanks::Bank::System) {
            context_.systemDataChanged();
        }
    };

    // The operator is searched from offset 1, so "$[3]++" and "$++[3]" both count.
    const bool increment = firstToken.find("++", 1) != std::string::npos;
    const bool decrement = !increment && firstToken.find("--", 1) != std::string::npos;
    if (increment || decrement) {
        if (valid) {
            // Wrap like the engine's native 32-bit integer instead of overflowing.
            uint32_t raw = static_cast<uint32_t>(banks.value(ref));
            change(static_cast<int32_t>(increment ? raw + 1u : raw - 1u));
        }
        return ScriptFlow::Continue;
    }

    if (context_.NextToken() != "=") {
        return ScriptFlow::EndFrame;
    }
    int32_t value = 0;
    if (!parseDigitsSaturated(context_.NextToken(), value)) {
        return ScriptFlow::EndFrame;
    }
    if (valid) {
        change(value);
    }
    return ScriptFlow::EndFrame;
}

ScriptFlow VariableStatements::runIfStatement() {
    const int ifLine = context_.scriptLineNumber();
    log(sjis("if条件分岐"), ifLine);

    std::vector<std::string> expression;
    int depth = 0;
    for (;;) {
        std::string token = context_.NextToken();
        if (token == "){") {
            break;
        }
        if (token == "EOF") {
            log(sjis("if( に対応する ){ が見つかりません。"), ifLine);
            return ScriptFlow::EndFrame;
        }
        if (token == ")") {
            if (--depth < 0) {
                log(sjis(")が多すぎます。"), ifLine);
            }
        } else if (token == "(") {
            ++depth;
        } else {
            expression.push_back(std::move(token));
        }
    }

    ExpressionEvaluator evaluator(context_.banks(), context_.scriptFileName(), ifLine);
    int result = evaluator.EvaluateChain(std::move(expression));
    if (result == -1) {
        return ScriptFlow::EndFrame;
    }
    if (result == 0) {
        context_.ifStack().push_back({/*taken=*/true, ifLine});
        log(sjis("式の結果(true)"), ifLine);
        return ScriptFlow::EndFrame;
    }

    log(sjis("式の結果(false)"), ifLine);
    // The skip does not count nested blocks: the first closing token ends it.
    std::string stop = skipTo("}else{", "}");
    if (stop == "}else{") {
        context_.ifStack().push_back({/*taken=*/false, ifLine});
    } else if (stop == "EOF") {
        log(sjis("{に対応する}がありません。"), ifLine);
    }
    return ScriptFlow::EndFrame;
}

ScriptFlow VariableStatements::applyElseRule(std::string& token) {
    std::vector<IfBlock>& stack = context_.ifStack();
    if (stack.empty() || token != "}else{") {
        return ScriptFlow::Continue;
    }
    ScriptFlow flow = ScriptFlow::Continue;
    if (stack.back().taken) {
        // A true block has just ended: its else block is not run.
        token = skipTo("}", "}");
        if (token == "EOF") {
            // Like every message of the if statement, it carries the line of its "if(".
            log(sjis("{に対応する}がありません。"), stack.back().line);
            flow = ScriptFlow::EndFrame;
        }
    }
    stack.pop_back();
    return flow;
}

ScriptFlow VariableStatements::runHashIf() {
    const std::string name = context_.NextToken();
    const std::string upper = PkdArchive::upperName(name);
    const int index = upper == "BLACK" ? -1 : context_.cgIndex(upper);
    if (index < 0) {
        log(formatText(sjis("フラグのないファイル名です。 : %s"), name.c_str()));
        return ScriptFlow::Continue;
    }
    if (context_.cgSeen(index)) {
        return ScriptFlow::Continue;
    }
    if (skipTo("#endif", "#endif") == "EOF") {
        log(sjis("#ifに対応する#endifがありません。"));
        return ScriptFlow::EndFrame;
    }
    return ScriptFlow::Continue;
}

ScriptFlow VariableStatements::runOmoideFlagSet() {
    const int number = parseSaturated(context_.NextToken());
    if (number < kFirstMemoryFlag || number > kLastMemoryFlag) {
        log(formatText(sjis("@OMOIDE_FLAG_SET に指定できる数値(1-20)ではありません。 -> %d"),
                       number));
        return ScriptFlow::Continue;
    }
    context_.setMemoryFlag(number);
    log(formatText(sjis("思い出フラグ[%d]を設定しました。"), number));
    context_.unlockDataChanged();
    return ScriptFlow::Continue;
}

} // namespace kagami
