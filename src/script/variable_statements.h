#pragma once

#include "script/scenario_state.h"
#include "script/variable_banks.h"

#include <string>
#include <vector>

namespace kagami {

// How a statement leaves the interpreter: read the next statement in this frame, or return
// from the run and go on next frame.
enum class ScriptFlow { Continue, EndFrame };

// The statements that work on script variables and unlock flags: "$" variable statements, the
// "if(" statement with its "}else{" rule, "#if" … "#endif" and "@OMOIDE_FLAG_SET". The
// interpreter reads the first token of a statement, recognises it and calls the matching
// operation here, which reads the rest of the statement through the context. Holds no state of
// its own; the game object supplies everything through Context.
class VariableStatements {
public:
    // What the statements need from their owner. The game object (or an adapter over it)
    // implements it.
    class Context {
    public:
        virtual ~Context() = default;
        // The next script token, "EOF" at the end (the script reader's NextToken).
        virtual std::string NextToken() = 0;
        // The script file name and the current line number, for log lines.
        virtual std::string scriptFileName() const = 0;
        virtual int scriptLineNumber() const = 0;
        virtual VariableBanks& banks() = 0;
        // The if stack: one entry per open block, with the line of its "if(".
        virtual std::vector<IfBlock>& ifStack() = 0;
        // A system variable changed: the system data file must be written (the owner does it at
        // the end of the frame).
        virtual void systemDataChanged() = 0;
        // The CG list index of upperName (already upper-cased like archive names), -1 when the
        // list does not hold it.
        virtual int cgIndex(const std::string& upperName) const = 0;
        // Whether CG list entry index has been seen.
        virtual bool cgSeen(int index) const = 0;
        // Sets memory-scene flag number (0 to 20; the caller has checked the range).
        virtual void setMemoryFlag(int number) = 0;
        // An unlock flag changed: write the unlock data file now.
        virtual void unlockDataChanged() = 0;
    };

    explicit VariableStatements(Context& context) : context_(context) {}

    // A statement whose first token (already read) starts with "$". "$[n]++" and "$[n]--"
    // (the operator anywhere after the first byte) change the variable and continue;
    // "$[n] = digits" assigns and ends the frame; any other second token is consumed and ends
    // the frame. A non-digit index or value ends the frame at once, silently, with nothing
    // more read. An index that is out of range, negative or lacks a bracket is logged and the
    // statement is skipped: its tokens are read as for a valid one, nothing changes, and it
    // continues or ends the frame as its form would. Every change is logged; a change to a
    // system variable is reported to the context, which writes the system data file.
    ScriptFlow runVariableStatement(const std::string& firstToken);

    // A statement whose first token (already read) starts with "if(": reads the expression up
    // to "){" and always ends the frame. True: the block runs next frame (true is pushed). False:
    // skips to the first "}" or "}else{" with no nesting (false is pushed at "}else{"). A failed
    // expression pushes nothing, and the block runs next frame. "EOF" while reading the
    // expression or skipping is logged and stops the statement. Its lines carry the line number
    // of the "if(" token.
    ScriptFlow runIfStatement();

    // Call at the top of every statement, before the if and variable tests. When token is
    // "}else{" and the if stack is not empty: after a true block the else block is skipped up to
    // its "}" (token becomes "}"), and the top entry is popped. Continue means token goes on
    // through the command dispatch (where "}" and "}else{" are unknown words); EndFrame means
    // the skip met "EOF" (logged with the line of the block's "if(", entry still popped) and
    // the run must return.
    ScriptFlow applyElseRule(std::string& token);

    // "#if" (already read) and its CG name: the block up to "#endif" is skipped unless the CG
    // has been seen. A name outside the CG list (and "BLACK", which is never looked up) is
    // logged and the block runs. A skip that meets "EOF" logs and ends the frame; otherwise
    // continues. "#endif" itself needs no handling: the dispatch passes it over.
    ScriptFlow runHashIf();

    // "@OMOIDE_FLAG_SET" (already read) and its number: 0 to 20 sets that memory flag and writes
    // the unlock data at once; any other number (read like atoi) is logged. Always continues.
    ScriptFlow runOmoideFlagSet();

private:
    void log(const std::string& message) const;
    void log(const std::string& message, int line) const;
    // Reads tokens until one equals a or b (returned) or "EOF" (returned).
    std::string skipTo(const char* a, const char* b);

    Context& context_;
};

} // namespace kagami
