#pragma once

#include <string>

namespace kagami {

class ScriptReader;

// Walks a configuration file that a ScriptReader has loaded: the application data file and the
// extra-mode lists. Those files hold keys (each followed by its value on the same line) or
// records, one per token; line ends separate nothing, and reading stops at the token "EOF",
// which a file may write itself or which the reader gives at its end. Used once per file at
// start-up; the reader must stay alive and is moved along.
class ConfigTokens {
public:
    explicit ConfigTokens(ScriptReader& reader) : reader_(reader) {}

    // The next key or record: the next token that is neither the line end "\n" nor empty, or
    // "EOF" once "EOF" has been read (here or by value()), on this and every later call. Empty
    // tokens carry nothing: they come from trailing blanks and from the end of every stream, and
    // taken as records they would add a phantom entry to every list file.
    std::string next();

    // The value after a key: the very next token, unfiltered, so a value written on the line
    // after its key reads as the line end "\n" and a missing one after a trailing blank as "".
    // Reading "EOF" ends the walk as for next().
    std::string value();

    bool atEnd() const { return atEnd_; }

private:
    std::string read();

    ScriptReader& reader_;
    bool atEnd_ = false;
};

} // namespace kagami
