#pragma once

#include "script/variable_statements.h"

#include <functional>
#include <span>
#include <string>

namespace kagami {

class CommandContext;
struct ScenarioState;

// A command handler: entered after the command token was read (it is passed in), reads its
// own arguments from the script and says whether the interpreter goes on in this frame.
using CommandHandler = ScriptFlow (*)(CommandContext& context, const std::string& token);

enum class CommandMatch {
    Exact,         // the token equals the word
    Contains,      // the word occurs anywhere in the token (text statements)
    ClickableOnly, // equals the word, and only while clickable mode is active
};

// How a command whose handler is not written yet reads the script, so that the scripts around
// it keep flowing. It must read exactly the tokens the real handler reads on its normal path
// (no fewer, or the arguments would run as statements; no more, or the next statement would be
// lost), end the frame when the real one does, and set no wait state: nothing would clear it.
enum class ArgumentBlock {
    // argumentTokens plain tokens (0 or 1: arguments are one comma-separated token).
    None,
    // The speaker table: seek "{", then records until "}" at the start of a record. A record
    // starts at any token other than "\n", "}" and "EOF" and takes three tokens more, whatever
    // they are. "EOF" at the start of a record ends the block.
    DefText,
    // A text page (the fields sit in the command token itself): seek "{", drop one token (the
    // line end after "{"), then read until "}" or "},nowait"; "EOF" ends it too.
    Text,
};
// Seeking "{" reads tokens until "{" or "EOF". When "EOF" comes first the block is missing: the
// frame ends (even for "@def_text", which otherwise continues) and nothing more is read.

struct ArgumentShape {
    // Plain argument tokens read after the command token; -1 for a block.
    int argumentTokens = 0;
    // The frame ends after the command on its normal path.
    bool endsFrame = false;
    ArgumentBlock block = ArgumentBlock::None;
};

struct CommandEntry {
    const char* word;
    CommandMatch match;
    // nullptr while the command is not built: the interpreter then reads its arguments by
    // `shape` and does nothing else.
    CommandHandler handler;
    ArgumentShape shape;
};

// Every script command, one row each, in dispatch order: the first row that matches a token
// runs. Handlers live with the subsystem they drive.
std::span<const CommandEntry> commandTable();

// The row that handles token, or nullptr for an unknown word. Passing "@exit" in the table
// while clickable mode is active switches skip mode off, as the dispatch has always done.
const CommandEntry* dispatchCommand(ScenarioState& state, const std::string& token);

// Reads what a command of this shape reads after its command token, with nextToken (the
// script reader's NextToken). Returns true when the frame ends.
bool consumeArguments(const ArgumentShape& shape, const std::function<std::string()>& nextToken);

} // namespace kagami
