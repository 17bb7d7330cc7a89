#pragma once

#include <span>
#include <string>
#include <vector>

namespace kagami {

// What the script checker knows of each command beyond its row in the command table: which
// tokens it reads after the command token, which of its arguments the handler would refuse and
// which files, scripts and labels it names. One entry per word of the command table, keyed by
// the same word; a test walks both tables so that they never drift apart.

// The tokens a command reads after its command token.
enum class LintArguments {
    None,         // nothing
    Token,        // one comma-separated argument token
    SpeakerTable, // "{" then records of four tokens up to "}"
    TextPage,     // the text statement: "{", the line end, text lines, "}" or "},nowait"
    Choices,      // "{" then text,target tokens up to "}"
    TimedChoices, // "{" then text,target,value tokens up to "},seconds,target"
};

enum class LintSeverity { Error, Warning };

struct LintNote {
    LintSeverity severity = LintSeverity::Error;
    std::string message; // UTF-8
};

// A file, script or label that an argument names.
struct LintReference {
    enum class Kind {
        ArchiveFile, // an entry of one of the archives (`archive` names which)
        LooseFile,   // a file under the game folder
        Script,      // "SCP\name.scp" in the system archive
        Label,       // a jump target, sigil included, searched in the same script
        GalleryName, // a name that "#if" looks up in the gallery's CG list
    };
    enum class Archive { System, Background, Character, Thumbnail };
    Kind kind = Kind::ArchiveFile;
    Archive archive = Archive::System;
    std::string path;
    // A missing loose file that the engine only reports (a voice) is a warning, not an error.
    bool optional = false;
};

struct ArgumentFindings {
    std::vector<LintNote> notes;
    std::vector<LintReference> references;
};

// Checks one argument token (for Token commands) as the handler would read it.
using ArgumentCheck = void (*)(const std::string& argument, ArgumentFindings& out);

struct CommandLintRule {
    const char* word;
    LintArguments arguments;
    ArgumentCheck check; // nullptr: the handler takes any argument
};

// Every rule, in the command table's order.
std::span<const CommandLintRule> commandLintRules();

// The rule of a command-table word (compared as text), or nullptr.
const CommandLintRule* lintRuleFor(const std::string& word);

// The checks of the text statement's command token "@text,N[,voice,...]": the speaker number
// and the voice files.
void checkTextCommandToken(const std::string& token, ArgumentFindings& out);

// The path a choice or "@load" target names: "SCP\" + name, ".scp" appended unless the name
// already holds it (a choice target always gets ".scp" appended).
std::string scriptPathForLoad(const std::string& name);

} // namespace kagami
