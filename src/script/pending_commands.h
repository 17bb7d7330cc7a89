#pragma once

#include <functional>
#include <span>
#include <string>

namespace kagami {

// How a command whose handler is not written yet reads the script, so that the interpreter can
// dispatch it to a placeholder and the scripts around it keep flowing: the text, choice,
// character, effect, animation, sound and movie commands. A placeholder must read exactly the
// tokens the real handler reads on its normal path (no fewer, or the arguments would run as
// statements; no more, or the next statement would be lost), end the frame when the real one
// does, and set no wait state: nothing would ever clear a text, choice or scene wait.
// Each row is dropped as its real handler lands.

// What follows the command token.
enum class PendingBlock {
    // argumentTokens plain tokens (0 or 1: arguments are one comma-separated token).
    None,
    // The speaker table: seek "{", then records until "}" at the start of a record. A record
    // starts at any token other than "\n", "}" and "EOF" and takes three tokens more, whatever
    // they are. "EOF" at the start of a record ends the block.
    DefText,
    // A text page (the fields sit in the command token itself): seek "{", drop one token (the
    // line end after "{"), then read until "}" or "},nowait"; "EOF" ends it too.
    Text,
    // Choices: seek "{", then read until the token "}" or "EOF".
    Select,
    // Timed choices: seek "{", then read until a token that contains "}," (the closing token
    // carries the time limit and the time-out target; a bare "}" does not close) or "EOF".
    BattleSelect,
};

struct PendingCommand {
    // The command word; "@text," is matched anywhere in the token, every other word exactly.
    const char* word;
    // Plain argument tokens read after the command token; -1 for a block (see block).
    int argumentTokens;
    // The frame ends after the command on its normal path (in the real handler often with a
    // wait state that the placeholder leaves out).
    bool endsFrame;
    PendingBlock block;
};

// Seeking "{" reads tokens until "{" or "EOF". When "EOF" comes first the block is missing: the
// frame ends (even for "@def_text", which otherwise continues) and nothing more is read.

// The rows in dispatch order.
std::span<const PendingCommand> pendingCommands();

// The row for a command token, nullptr when the token is not a pending command.
const PendingCommand* findPendingCommand(const std::string& token);

// Reads what the command's handler would read after its command token, with nextToken (the
// script reader's NextToken). Returns true when the frame ends.
bool consumePendingCommand(const PendingCommand& command,
                           const std::function<std::string()>& nextToken);

} // namespace kagami
