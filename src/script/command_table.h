#pragma once

#include "script/variable_statements.h"

#include <span>
#include <string>

namespace kagami {

class CADV;

// A command handler: entered after the command token was read (it is passed in), reads its
// own arguments from the script and says whether the interpreter goes on in this frame.
using CommandHandler = ScriptFlow (*)(CADV& game, const std::string& token);

enum class CommandMatch {
    Exact,         // the token equals the word
    Contains,      // the word occurs anywhere in the token (text statements)
    ClickableOnly, // equals the word, and only while clickable mode is active
};

struct CommandEntry {
    const char* word;
    CommandMatch match;
    CommandHandler handler;
};

// Every script command, one row each, in dispatch order: the first row that matches a token
// runs. Handlers live with the subsystem they drive.
std::span<const CommandEntry> commandTable();

// The row that handles token, or nullptr for an unknown word. Passing "@exit" in the table
// while clickable mode is active switches skip mode off, as the dispatch has always done.
const CommandEntry* dispatchCommand(CADV& game, const std::string& token);

} // namespace kagami
