/*
 * These tests drive variable references, comparison chains and the statements $, if(, #if and
 * @OMOIDE_FLAG_SET against a fake context. The context hands out tokens from a space-split string
 * and records every side effect. runFrame copies the interpreter's frame loop: each token first
 * goes through applyElseRule, then to the matching statement, and any other token is collected as
 * dispatched. runScript repeats frames until "EOF" has been read. Each case compares the tokens
 * dispatched per frame, the log lines rebuilt with file name and line in Shift-JIS, and a text
 * summary of the context state.
 */
#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "script/expression_evaluator.h"
#include "script/variable_banks.h"
#include "script/variable_statements.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <map>
#include <sstream>

namespace kagami {
namespace {

// The fake context reports this file name, and expectedLog builds its prefix from it too.
constexpr const char* kScriptName = "SCP\\test.scp";

// A script as the reader hands it out: words split at each space, "\n" being the line end
// token; the line number moves on at the first token after a line end; "EOF" after the last.
class FakeGame : public VariableStatements::Context {
public:
    explicit FakeGame(const std::string& script) {
        std::istringstream in(script);
        std::string word;
        // Splitting at single spaces means "\n" stands alone only when spaces surround it, and two
        // spaces in a row give an empty token that statements read as an empty value.
        while (std::getline(in, word, ' ')) {
            tokens_.push_back(word); // two spaces in a row make an empty token
        }
    }

    std::string NextToken() override {
        // Past the end, "EOF" is returned again on every call and eofRead stays set, which is what
        // stops runScript.
        if (next_ >= tokens_.size()) {
            eofRead = true;
            return "EOF";
        }
        if (next_ > 0 && tokens_[next_ - 1] == "\n") {
            ++line_;
        }
        return tokens_[next_++];
    }
    std::string scriptFileName() const override { return kScriptName; }
    int scriptLineNumber() const override { return line_; }
    VariableBanks& banks() override { return banks_; }
    std::vector<IfBlock>& ifStack() override { return stack; }
    void systemDataChanged() override { ++systemWrites; }
    int cgIndex(const std::string& upperName) const override {
        // The search is an exact, case-sensitive match, so "#if ev02" finding EV02 shows that the
        // statement upper-cases the name first. It returns -1 when the name is not in the list.
        for (size_t i = 0; i < cgList.size(); ++i) {
            if (cgList[i].first == upperName) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // at() throws for an index the list does not have.
    bool cgSeen(int index) const override { return cgList.at(static_cast<size_t>(index)).second; }
    void setMemoryFlag(int number) override { memoryFlags.push_back(number); }
    void unlockDataChanged() override { ++unlockWrites; }

    // The state a case can change, as text: every non-zero variable, then the side effects.
    std::string state() const {
        std::string out;
        // Items are joined by single spaces, and a state with no changes is the empty string,
        // which many cases expect.
        auto add = [&out](const std::string& item) { out += out.empty() ? item : " " + item; };
        auto bank = [&add](const char* name, std::span<const int32_t> values) {
            for (size_t i = 0; i < values.size(); ++i) {
                if (values[i] != 0) {
                    add(formatText("%s[%zu]=%d", name, i, values[i]));
                }
            }
        };
        // The order is fixed: locals, favour and system values, then the system write count, the
        // if stack as T/F from bottom to top, memory flags in call order, and the unlock write
        // count.
        bank("$", local);
        bank("$FAV", favour);
        bank("$SYS", system);
        if (systemWrites > 0) {
            add(formatText("system.dat*%d", systemWrites));
        }
        if (!stack.empty()) {
            std::string s = "stack=";
            for (const IfBlock& entry : stack) {
                s += entry.taken ? 'T' : 'F';
            }
            add(s);
        }
        for (int flag : memoryFlags) {
            add(formatText("memory%d", flag));
        }
        if (unlockWrites > 0) {
            add(formatText("data.dat*%d", unlockWrites));
        }
        return out;
    }

    // The banks start at zero, so state() lists only what a case changed, plus local1 when that is
    // set.
    std::array<int32_t, VariableBanks::kLocalCount> local{};
    std::array<int32_t, VariableBanks::kFavourCount> favour{};
    std::array<int32_t, VariableBanks::kSystemCount> system{};
    std::vector<IfBlock> stack;
    int systemWrites = 0;
    int unlockWrites = 0;
    std::vector<int> memoryFlags;
    // CG list in file order with its seen flags. "BLACK" is listed (unseen) so that a lookup of
    // it would show as a skipped block.
    std::vector<std::pair<std::string, bool>> cgList{
        {"EV01", false}, {"EV02", true}, {"BLACK", false}};
    bool eofRead = false;

private:
    // banks_ is declared after the arrays, so they are already built when it binds to them.
    VariableBanks banks_{local, favour, system};
    std::vector<std::string> tokens_;
    size_t next_ = 0;
    // Lines count from 1, as the expected log lines do.
    int line_ = 1;
};

// Runs one frame the way the interpreter does for these statements. Returns the tokens that
// went on to the command dispatch (line ends and "#endif" are passed over there), as words.
std::string runFrame(FakeGame& game) {
    // A new VariableStatements is made each frame, so only what the context holds, such as the if
    // stack and the banks, carries from one frame to the next.
    VariableStatements statements(game);
    std::string dispatched;
    for (;;) {
        std::string token = game.NextToken();
        if (token == "EOF") {
            return dispatched;
        }
        // The else rule sees every token before any statement does and can end the frame by
        // itself.
        if (statements.applyElseRule(token) == ScriptFlow::EndFrame) {
            return dispatched;
        }
        ScriptFlow flow = ScriptFlow::Continue;
        if (token.starts_with("if(")) {
            flow = statements.runIfStatement();
        } else if (token.starts_with("$")) {
            flow = statements.runVariableStatement(token);
        } else if (token == "#if") {
            flow = statements.runHashIf();
        } else if (token == "@OMOIDE_FLAG_SET") {
            flow = statements.runOmoideFlagSet();
        } else if (token != "\n" && token != "#endif") {
            dispatched += dispatched.empty() ? token : " " + token;
        }
        if (flow == ScriptFlow::EndFrame) {
            return dispatched;
        }
    }
}

// Frames until "EOF" has been read (at most ten, so a statement that never stops fails).
std::vector<std::string> runScript(FakeGame& game) {
    std::vector<std::string> frames;
    // The ten-frame cap turns a statement that never ends the script into a failed comparison
    // rather than a hang.
    for (int i = 0; i < 10 && !game.eofRead; ++i) {
        frames.push_back(runFrame(game));
    }
    return frames;
}

struct Logged {
    int line;
    const char* text; // UTF-8 as written here; compared in Shift-JIS
};

std::vector<std::string> expectedLog(const std::vector<Logged>& lines) {
    std::vector<std::string> out;
    for (const Logged& l : lines) {
        // Produces "[SCP\\test.scp : N] text\n" with the text in Shift-JIS, the same form the
        // engine log holds.
        out.push_back(formatText("[%s : %d] %s\n", kScriptName, l.line, sjis(l.text)));
    }
    return out;
}

std::vector<std::string> loggedLines() {
    const auto& lines = EngineLog::instance().lines();
    return {lines.begin(), lines.end()};
}

class VariablesTest : public ::testing::Test {
protected:
    // The log is shared by the whole process, so it is cleared on both sides of every test.
    void SetUp() override { EngineLog::instance().clear(); }
    void TearDown() override { EngineLog::instance().clear(); }
};

TEST_F(VariablesTest, ParsesReferences) {
    using Bank = VariableBanks::Bank;
    using Status = VariableBanks::ParseStatus;
    struct Case {
        const char* token;
        Status status;
        Bank bank;
        int index;
        const char* message; // logged rejection, or nullptr
    };
    // Text after the closing "]" is ignored, as in "$[100]++" and "$[1]x]". A name before "["
    // counts only as FAV or SYS, and "$[]" reads as index 0. A "-" or letter gives NonDigitIndex
    // without a log line. The limits 100, 5 and 32 are inclusive, and leading zeros are accepted.
    const Case cases[] = {
        {"$[0]", Status::Ok, Bank::Local, 0, nullptr},
        {"$[]", Status::Ok, Bank::Local, 0, nullptr},
        {"$[100]++", Status::Ok, Bank::Local, 100, nullptr},
        {"$name[7]", Status::Ok, Bank::Local, 7, nullptr},
        {"$FAV[5]", Status::Ok, Bank::Favour, 5, nullptr},
        {"$SYS[32]", Status::Ok, Bank::System, 32, nullptr},
        {"$[1]x]", Status::Ok, Bank::Local, 1, nullptr},
        {"$[x]", Status::NonDigitIndex, Bank::Local, 0, nullptr},
        {"$[-1]", Status::NonDigitIndex, Bank::Local, 0, nullptr},
        {"$[101]", Status::Rejected, Bank::Local, 0,
         "スクリプト変数番号に指定できる最大値(100)を超えた数字が使用されています。"},
        {"$FAV[6]", Status::Rejected, Bank::Local, 0,
         "好感度変数番号に指定できる最大値(5)を超えた数字が使用されています。"},
        {"$SYS[33]", Status::Rejected, Bank::Local, 0,
         "システム変数番号に指定できる最大値(32)を超えた数字が使用されています。"},
        // Indexes too long for 32 bits are out of range; they never wrap onto another variable
        // or below 0.
        {"$[4294967297]", Status::Rejected, Bank::Local, 0,
         "スクリプト変数番号に指定できる最大値(100)を超えた数字が使用されています。"},
        {"$[2147483648]", Status::Rejected, Bank::Local, 0,
         "スクリプト変数番号に指定できる最大値(100)を超えた数字が使用されています。"},
        {"$FAV[4294967296]", Status::Rejected, Bank::Local, 0,
         "好感度変数番号に指定できる最大値(5)を超えた数字が使用されています。"},
        {"$SYS[4294967298]", Status::Rejected, Bank::Local, 0,
         "システム変数番号に指定できる最大値(32)を超えた数字が使用されています。"},
        {"$SYS[000000000000000000032]", Status::Ok, Bank::System, 32, nullptr},
        {"$3]", Status::Rejected, Bank::Local, 0, "スクリプト変数に[がありません。"},
        {"[$3]", Status::Rejected, Bank::Local, 0, "スクリプト変数に[がありません。"},
        {"$[3", Status::Rejected, Bank::Local, 0, "スクリプト変数に]がありません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EngineLog::instance().clear();
        // The reference starts at -99 so that an Ok case must overwrite it. Its fields are checked
        // only when parsing succeeds.
        VariableBanks::Reference ref{Bank::Local, -99};
        EXPECT_EQ(VariableBanks::parseReference(c.token, kScriptName, 4, ref), c.status);
        if (c.status == Status::Ok) {
            EXPECT_EQ(ref.bank, c.bank);
            EXPECT_EQ(ref.index, c.index);
        }
        std::vector<Logged> log;
        if (c.message) {
            log.push_back({4, c.message});
        }
        EXPECT_EQ(loggedLines(), expectedLog(log));
    }
}

TEST_F(VariablesTest, EvaluatesComparisonsAndChains) {
    FakeGame game("");
    // $[1] holds 5 and $FAV[0] holds -1, and the cases below compare against these values.
    game.local[1] = 5;
    game.favour[0] = -1;
    ExpressionEvaluator evaluator(game.banks(), kScriptName, 9);
    struct Case {
        std::vector<std::string> tokens;
        int result;
        const char* message;
    };
    // 0 means true and 1 means false. In "1 == 1 == 0", 1 == 1 gives 0, then 0 == 0 gives 0, so
    // the result is true. Ending in "== 1" gives 0 == 1, which is 1. "!=" and a missing right
    // operand give -1 with no log line, while "-1" is rejected as non-digits.
    const Case cases[] = {
        {{"$[1]", "==", "5"}, 0, nullptr},
        {{"$[1]", "<", "5"}, 1, nullptr},
        {{"$[1]", ">", "4"}, 0, nullptr},
        {{"$[1]", "<", "$[2]"}, 1, nullptr},
        // The truth code of the first comparison is the left operand of the next.
        {{"1", "==", "1", "==", "0"}, 0, nullptr},
        {{"1", "==", "1", "==", "1"}, 1, nullptr},
        // An operand without operator yields the value itself; -1 cannot be told from failure.
        {{"$[1]", "", ""}, 1, nullptr},
        {{"$[0]", "", ""}, 0, nullptr},
        {{"$FAV[0]", "", ""}, -1, nullptr},
        // A single token stands as it is: only the text "0" is true.
        {{"0"}, 0, nullptr},
        {{"$[0]"}, 1, nullptr},
        {{"$[1]", "!=", "0"}, -1, nullptr},
        {{"$[1]", "<="}, -1, nullptr},
        {{"$[1]", "==", "5", "=="}, -1, nullptr},
        {{"-1", "<", "0"}, -1, "数字以外の文字は使用できません。"},
        {{"$[1]", "==", "$SYS[40]"},
         -1,
         "システム変数番号に指定できる最大値(32)を超えた数字が使用されています。"},
        {{}, -1, "式の評価に失敗しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.tokens));
        EngineLog::instance().clear();
        EXPECT_EQ(evaluator.EvaluateChain(c.tokens), c.result);
        std::vector<Logged> log;
        if (c.message) {
            log.push_back({9, c.message});
        }
        EXPECT_EQ(loggedLines(), expectedLog(log));
    }
    // A direct comparison with no operator returns the operand's value, 7.
    EXPECT_EQ(evaluator.EvaluateComparison("7", "", ""), 7);
}

struct ScriptCase {
    const char* name;
    const char* script;
    std::vector<std::string> frames; // tokens dispatched in each frame
    std::vector<Logged> log;
    const char* state;  // FakeGame::state() afterwards
    // It is written into $[1] before the run and shows in the state text when non-zero.
    int32_t local1 = 0; // $[1] before the run
};

void runCases(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        EngineLog::instance().clear();
        // Each case gets a fresh context, so banks, stack and counters never carry over between
        // cases.
        FakeGame game(c.script);
        game.local[1] = c.local1;
        EXPECT_EQ(runScript(game), c.frames);
        EXPECT_EQ(loggedLines(), expectedLog(c.log));
        EXPECT_EQ(game.state(), c.state);
    }
}

// "++" and "--" continue in the same frame, while "= value" ends it, so "A" comes in a second
// frame. Overflow wraps: INT_MAX + 1 becomes INT_MIN. 4294967301 as a value saturates at
// 2147483647. Each system write calls systemDataChanged once.
TEST_F(VariablesTest, RunsVariableStatements) {
    // A non-digit index ends the frame right after the first token, so "= 1" goes to dispatch in
    // the next frame. A second token other than "=" is consumed, and "1" is dispatched next.
    runCases({
        {"increment and decrement continue, assignment ends the frame",
         "$[0]++ \n $[0]-- \n $[0] = 5 \n A",
         {"", "A"},
         {{1, "ローカル変数 : $[0] (0) -> (1)"},
          {2, "ローカル変数 : $[0] (1) -> (0)"},
          {3, "ローカル変数 : $[0] (0) -> (5)"}},
         "$[0]=5"},
        {"a negative value is not digits: no effect, frame ends",
         "$[0] = -1 \n A",
         {"", "A"},
         {},
         ""},
        {"an empty value reads as 0",
         "$[1] =  \n A",
         {"", "A"},
         {{1, "ローカル変数 : $[1] (3) -> (0)"}},
         "",
         3},
        {"the last system variable is stored and written",
         "$SYS[32] = 1 \n A",
         {"", "A"},
         {{1, "システム変数 : $SYS[32] (0) -> (1)"}},
         "$SYS[32]=1 system.dat*1"},
        {"a system variable past the end is reported and skipped",
         "$SYS[33] = 1 \n A",
         {"", "A"},
         {{1, "システム変数番号に指定できる最大値(32)を超えた数字が使用されています。"}},
         ""},
        {"a skipped increment still continues",
         "$[101]++ \n $[0]++ \n A",
         {"A"},
         {{1, "スクリプト変数番号に指定できる最大値(100)を超えた数字が使用されています。"},
          {2, "ローカル変数 : $[0] (0) -> (1)"}},
         "$[0]=1"},
        {"affection and system banks",
         "$FAV[5]-- \n $SYS[0]++ \n A",
         {"A"},
         {{1, "好感度変数 : $FAV[5] (0) -> (-1)"}, {2, "システム変数 : $SYS[0] (0) -> (1)"}},
         "$FAV[5]=-1 $SYS[0]=1 system.dat*1"},
        {"increments wrap at 32 bits",
         "$[1]++ \n A",
         {"A"},
         {{1, "ローカル変数 : $[1] (2147483647) -> (-2147483648)"}},
         "$[1]=-2147483648",
         INT_MAX},
        {"a non-digit index ends the frame before reading on",
         "$[x] = 1 \n A",
         {"", "= 1 A"},
         {},
         ""},
        {"a second token other than = is consumed", "$[0] + 1 \n A", {"", "1 A"}, {}, ""},
        {"an over-long index changes nothing and writes nothing",
         "$[4294967297]++ \n $SYS[4294967298]++ \n A",
         {"A"},
         {{1, "スクリプト変数番号に指定できる最大値(100)を超えた数字が使用されています。"},
          {2, "システム変数番号に指定できる最大値(32)を超えた数字が使用されています。"}},
         ""},
        {"an over-long value saturates",
         "$[5] = 4294967301 \n A",
         {"", "A"},
         {{1, "ローカル変数 : $[5] (0) -> (2147483647)"}},
         "$[5]=2147483647"},
    });
}

// The "if(" line is evaluated and the frame ends, so the block arrives in the next frame. True
// pushes T and false pushes F. When true, "}else{" skips the else block and the entry is popped.
// When false, the skip stops at the first "}" even inside a nested block.
TEST_F(VariablesTest, RunsIfStatements) {
    const char* withElse = "if( $[1] == 0 ){ \n A \n }else{ \n B \n } \n C";
    // "1 == 1 == 1" is false because the chain compares the truth code 0 with 1. When evaluation
    // gives -1, nothing is pushed and the block is not skipped. An end of script during a skip
    // logs at the line of "if(". Literals past 32 bits are neither wrapped nor negated.
    runCases({
        {"true block, else skipped",
         withElse,
         {"", "A } C"},
         {{1, "if条件分岐"}, {1, "式の結果(true)"}},
         ""},
        {"false block, else entered; the closing brace pops nothing",
         withElse,
         {"", "B } C"},
         {{1, "if条件分岐"}, {1, "式の結果(false)"}},
         "$[1]=1 stack=F",
         1},
        {"less-than at the bound is false",
         "if( $[1] < 5 ){ \n A \n } \n B",
         {"", "B"},
         {{1, "if条件分岐"}, {1, "式の結果(false)"}},
         "$[1]=5",
         5},
        {"parentheses change nothing",
         "if( ( $[1] == 0 ) ){ \n A \n } \n B",
         {"", "A } B"},
         {{1, "if条件分岐"}, {1, "式の結果(true)"}},
         "stack=T"},
        {"a surplus closing parenthesis is reported",
         "if( $[1] == 0 ) ){ \n A \n } \n B",
         {"", "A } B"},
         {{1, "if条件分岐"}, {1, ")が多すぎます。"}, {1, "式の結果(true)"}},
         "stack=T"},
        {"a false skip stops at the first closing brace of a nested block",
         "if( $[1] == 1 ){ \n A \n if( $[2] == 0 ){ \n B \n } \n C \n } \n D",
         {"", "C } D"},
         {{1, "if条件分岐"}, {1, "式の結果(false)"}},
         ""},
        {"a chain compares the truth code",
         "if( 1 == 1 == 1 ){ \n A \n } \n B",
         {"", "B"},
         {{1, "if条件分岐"}, {1, "式の結果(false)"}},
         ""},
        {"an even token count fails: no entry, block runs next frame",
         "if( $[1] == ){ \n A \n } \n B",
         {"", "A } B"},
         {{1, "if条件分岐"}},
         ""},
        {"an unknown operator fails likewise",
         "if( $[1] != 1 ){ \n A \n } \n B",
         {"", "A } B"},
         {{1, "if条件分岐"}},
         ""},
        {"an empty expression",
         "if( ){ \n A",
         {"", "A"},
         {{1, "if条件分岐"}, {1, "式の評価に失敗しました。"}},
         ""},
        {"end of script before ){",
         "if( $[1] == 0 \n A",
         {""},
         {{1, "if条件分岐"}, {1, "if( に対応する ){ が見つかりません。"}},
         ""},
        {"end of script during a false skip carries the line of if(",
         "\n \n if( $[1] == 1 ){ \n A \n",
         {""},
         {{3, "if条件分岐"}, {3, "式の結果(false)"}, {3, "{に対応する}がありません。"}},
         ""},
        {"end of script while skipping an else block carries the line of if(",
         "if( 0 ){ \n A \n }else{ \n B",
         {"", "A"},
         {{1, "if条件分岐"}, {1, "式の結果(true)"}, {1, "{に対応する}がありません。"}},
         ""},
        {"a literal too long for 32 bits is not 0",
         "if( 4294967296 == 0 ){ \n A \n } \n B",
         {"", "B"},
         {{1, "if条件分岐"}, {1, "式の結果(false)"}},
         ""},
        {"a literal past the largest value is still positive",
         "if( 2147483648 > 0 ){ \n A \n } \n B",
         {"", "A } B"},
         {{1, "if条件分岐"}, {1, "式の結果(true)"}},
         "stack=T"},
    });
}

// "#if" upper-cases the name and looks up its seen flag. A seen CG runs the block, and an unseen
// one skips to "#endif", all in the same frame. BLACK in any case and names not in the list are
// logged and run without a lookup. An end of script during the skip logs the line of the last
// token read.
TEST_F(VariablesTest, RunsUnlockFlagStatements) {
    // Flags 0, 1 and 20 are accepted. Each one calls setMemoryFlag and unlockDataChanged once and
    // does not end the frame. 21 and -1 are rejected, and the value is logged.
    runCases({
        {"a seen CG runs the block", "#if ev02 \n A \n #endif \n B", {"A B"}, {}, ""},
        {"an unseen CG skips to #endif and continues",
         "#if EV01 \n A \n #endif \n B",
         {"B"},
         {},
         ""},
        {"BLACK is never looked up",
         "#if black \n A \n #endif \n B",
         {"A B"},
         {{1, "フラグのないファイル名です。 : black"}},
         ""},
        {"a name outside the list runs the block",
         "#if EV99 \n A \n #endif \n B",
         {"A B"},
         {{1, "フラグのないファイル名です。 : EV99"}},
         ""},
        {"end of script during the skip",
         "#if EV01 \n A",
         {""},
         {{2, "#ifに対応する#endifがありません。"}},
         ""},
        {"memory flags 1 and 20 are set and written, then it continues",
         "@OMOIDE_FLAG_SET 1 \n @OMOIDE_FLAG_SET 20 \n A",
         {"A"},
         {{1, "思い出フラグ[1]を設定しました。"}, {2, "思い出フラグ[20]を設定しました。"}},
         "memory1 memory20 data.dat*2"},
        {"memory flag 0 is the byte before the first one",
         "@OMOIDE_FLAG_SET 0 \n A",
         {"A"},
         {{1, "思い出フラグ[0]を設定しました。"}},
         "memory0 data.dat*1"},
        {"memory flags above 20 and below 0",
         "@OMOIDE_FLAG_SET 21 \n @OMOIDE_FLAG_SET -1 \n A",
         {"A"},
         {{1, "@OMOIDE_FLAG_SET に指定できる数値(1-20)ではありません。 -> 21"},
          {2, "@OMOIDE_FLAG_SET に指定できる数値(1-20)ではありません。 -> -1"}},
         ""},
    });
}

} // namespace
} // namespace kagami
