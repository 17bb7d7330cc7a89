/*
 * Checks one script's token stream the way the engine reads it, reporting problems into a shared
 * LintReport and returning the script's ScriptOutline. ScriptChecker::check builds a fresh Walk
 * for each script. Walk pulls tokens from a ScriptReader and routes each statement to block,
 * label, variable, if( or command handling; command handling reads the command's own arguments
 * according to its CommandLintRule. References to labels, scripts and files are queued during the
 * pass and resolved at its end, once every label is known.
 */
#include "lint/script_checker.h"

#include "lint/game_files.h"
#include "platform/text_encoding.h"
#include "render/ctextbox.h"
#include "script/command_fields.h"
#include "script/command_table.h"
#include "script/scenario_state.h"
#include "script/script_reader.h"

#include <algorithm>
#include <vector>

namespace kagami {
namespace {

using Kind = LintReference::Kind;

// Empty text is never all digits, and signs are refused, so "" and "-1" both fail.
bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a line of stored text is Shift-JIS: single bytes 00-7F and A1-DF, or a lead byte
// 81-9F/E0-FC followed by a trail byte 40-7E/80-FC.
bool validShiftJis(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        const auto b = static_cast<unsigned char>(line[i]);
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) {
            continue;
        }
        // A lead byte needs a following byte on the same line, so a lone lead byte at the end of a
        // line fails.
        if (!isSjisLeadByte(b) || i + 1 >= line.size()) {
            return false;
        }
        const auto t = static_cast<unsigned char>(line[++i]);
        if (t < 0x40 || t == 0x7F || t > 0xFC) {
            return false;
        }
    }
    return true;
}

// A reference to check after the walk. It keeps the statement's line and the command word that
// starts each of its messages.
struct PendingReference {
    LintReference reference;
    int line = 0;
    std::string command;
};

// An if( block still open: its line for the unclosed-block error, and whether }else{ was already
// seen, so a second one is refused.
struct OpenBlock {
    int line = 0;
    bool inElse = false;
};

// One pass over one script.
class Walk {
public:
    // file_ is the UTF-8 path that every problem of this script is reported under.
    Walk(const GameFiles& files, const std::set<std::string>& cgNames, LintReport& report,
         const std::string& path)
        : files_(files), cgNames_(cgNames), report_(report), file_(sjisToUtf8(path)) {}

    // The raw bytes are checked before tokenizing, so encoding problems are reported even on lines
    // the tokenizer would misread. References are resolved only after the walk, so a jump to a
    // label defined further down still finds it.
    ScriptOutline run(const std::string& path, const std::string& text) {
        checkEncoding(text);
        // In the folder layout, lines that could not be converted arrive here as empty text. Their
        // numbers therefore come from GameFiles, because the bytes no longer show the problem.
        for (int line : files_.unconvertibleLines(path)) {
            report_.add(file_, line, LintSeverity::Error,
                        "a character with no Shift-JIS form (or text that is not UTF-8)");
        }
        reader_.LoadFromText(path, text);
        // The reader announces a line only at its end; the first line has no marker before it.
        reader_.SetLineNumber(1);
        for (;;) {
            const std::string token = next();
            if (token == "EOF") {
                break;
            }
            statement(token, reader_.SourceLine());
        }
        // Each if( still open at the end gets its own error at the line it started on.
        for (const OpenBlock& block : ifs_) {
            error(block.line, "if( block without its closing }");
        }
        if (hashIfLine_ > 0) {
            error(hashIfLine_, "#if without its #endif");
        }
        for (const PendingReference& pending : references_) {
            resolve(pending);
        }
        return std::move(outline_);
    }

private:
    std::string next() { return reader_.NextToken(); }

    void error(int line, const std::string& message) {
        report_.add(file_, line, LintSeverity::Error, sjisToUtf8(message));
    }
    void warning(int line, const std::string& message) {
        report_.add(file_, line, LintSeverity::Warning, sjisToUtf8(message));
    }

    void checkEncoding(const std::string& text) {
        int line = 1;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) {
                end = text.size();
            }
            if (!validShiftJis(std::string_view(text).substr(start, end - start))) {
                report_.add(file_, line, LintSeverity::Error,
                            "bytes that are not Shift-JIS (a UTF-8 source packed without "
                            "--text-utf8?)");
            }
            start = end + 2;
            ++line;
        }
    }

    void statement(const std::string& token, int line) {
        // Blank tokens are not statements and do not enter statementLines.
        if (token == "\n" || token == "\r" || token.empty()) {
            return;
        }
        // }else{ turns the innermost open if( into its else part. It never opens a block, so the
        // next } closes that same entry.
        if (token == "}else{") {
            if (ifs_.empty()) {
                error(line, "}else{ without an open if( block");
            } else if (ifs_.back().inElse) {
                error(line, "a second }else{ in one if( block");
            } else {
                ifs_.back().inElse = true;
            }
            return;
        }
        // A } pops the innermost if( block, whether or not it reached its else part.
        if (token == "}") {
            if (ifs_.empty()) {
                error(line, "} with no open block");
            } else {
                ifs_.pop_back();
            }
            return;
        }
        // A label is any token longer than one character that ends in ':', stored without the
        // colon, so "start:" defines "start". emplace keeps the first line, so the duplicate error
        // can name it.
        if (token.size() > 1 && token.back() == ':') {
            const std::string name = token.substr(0, token.size() - 1);
            const auto [it, added] = outline_.labels.emplace(name, line);
            if (!added) {
                error(line, "label '" + name + "' is defined twice (first at line " +
                                std::to_string(it->second) + ")");
            }
            return;
        }
        // Only real statements, not labels or braces, are recorded as statement lines in the
        // outline.
        outline_.statementLines.insert(line);
        if (token.rfind("if(", 0) == 0) {
            ifStatement(line);
            return;
        }
        if (token.rfind("$", 0) == 0) {
            variableStatement(token, line);
            return;
        }
        command(token, line);
    }

    // The reference part of a variable token; false with the error when the handler refuses it.
    bool variableReference(const std::string& token, int line) {
        // The search for '[' starts after the '$', so any text between them serves as the bank
        // name.
        const size_t open = token.find('[', 1);
        if (open == std::string::npos) {
            error(line, "variable '" + token + "' has no [");
            return false;
        }
        const size_t close = token.find(']', open);
        if (close == std::string::npos) {
            error(line, "variable '" + token + "' has no ]");
            return false;
        }
        const std::string index = token.substr(open + 1, close - open - 1);
        // An empty index, as in "$X[]", passes here and reads as 0 below.
        if (!index.empty() && !allDigits(index)) {
            error(line, "variable index '" + index + "' is not a number");
            return false;
        }
        // The bank is chosen by prefix: $FAV allows up to 5, $SYS up to 32, and any other name up
        // to 100. The limit itself is allowed, so "$SYS[32]" passes and "$FAV[6]" fails.
        int limit = 100;
        const char* bank = "local";
        if (token.rfind("$FAV", 0) == 0) {
            limit = 5;
            bank = "affection";
        } else if (token.rfind("$SYS", 0) == 0) {
            limit = 32;
            bank = "system";
        }
        // More than nine digits is refused before atoi, so the value compared always fits an int.
        if (index.size() > 9 || std::atoi(index.c_str()) > limit) {
            error(line, std::string(bank) + " variable index " + index + " is above " +
                            std::to_string(limit));
            return false;
        }
        return true;
    }

    void variableStatement(const std::string& token, int line) {
        if (!variableReference(token, line)) {
            // A refused reference is reported once; the rest of its line is not looked at.
            for (std::string rest = next(); rest != "\n" && rest != "EOF"; rest = next()) {
            }
            return;
        }
        // An increment or decrement is complete in its own token, so nothing more of the line is
        // read.
        if (token.find("++", 1) != std::string::npos || token.find("--", 1) != std::string::npos) {
            return;
        }
        const std::string op = next();
        // When the line ends here the newline has been read as op, so no value is read after the
        // error.
        if (op != "=") {
            error(line, "'" + token + "' expects = or ++ or --, found '" +
                            (op == "\n" ? std::string("end of line") : op) + "'");
            return;
        }
        const std::string value = next();
        // Only a plain non-negative number may be assigned, so a variable on the right side is
        // refused.
        if (!allDigits(value)) {
            error(line, "the value '" + (value == "\n" ? std::string("") : value) +
                            "' is not a non-negative number");
        }
    }

    void operand(const std::string& token, int line) {
        // Any token containing '$' is checked as a variable reference. Only its report matters
        // here.
        if (token.find('$') != std::string::npos) {
            variableReference(token, line);
        } else if (!allDigits(token)) {
            error(line, "operand '" + token + "' is neither a number nor a variable");
        }
    }

    // Tokens up to "){" form the expression, with parentheses and empty tokens dropped. Every
    // problem found is reported at the if( line.
    void ifStatement(int line) {
        std::vector<std::string> expression;
        bool crossedLine = false;
        for (;;) {
            const std::string token = next();
            if (token == "){") {
                break;
            }
            if (token == "EOF") {
                error(line, "if( without its ){");
                return;
            }
            // Newlines are skipped so the expression can still be checked. They lead to a single
            // warning afterwards.
            if (token == "\n") {
                crossedLine = true;
                continue;
            }
            if (token == "(" || token == ")" || token.empty()) {
                continue;
            }
            expression.push_back(token);
        }
        if (crossedLine) {
            warning(line, "if( expression runs past its line to the next ){");
        }
        // A valid expression alternates operand and operator, so its length is odd. "$X[1] == 3"
        // has three tokens, while "$X[1] ==" has two and fails. A lone operand also passes this
        // count.
        if (expression.size() % 2 == 0) {
            error(line, "if( expression needs operand, operator, operand");
        }
        for (size_t i = 0; i < expression.size(); ++i) {
            if (i % 2 == 0) {
                operand(expression[i], line);
            } else if (expression[i] != "==" && expression[i] != "<" && expression[i] != ">") {
                error(line, "operator '" + expression[i] + "' is not ==, < or >");
            }
        }
        // Nesting is warned about and still allowed, so the inner block is pushed as usual.
        if (!ifs_.empty()) {
            warning(line, "if( inside an if( block: a false outer condition resumes at the "
                          "inner block's }");
        }
        // The block is pushed even when its expression had errors, so its } still matches. Only a
        // missing ){ leaves nothing pushed.
        ifs_.push_back({line});
    }

    void command(const std::string& token, int line) {
        // Dispatch runs against a default scenario state, so words that only dispatch in the
        // clickable scope come back null. Those are found in the table loop below.
        const CommandEntry* entry = dispatchCommand(dispatchState_, token);
        if (entry == nullptr) {
            // Words of the clickable scope are known even though they only dispatch there.
            for (const CommandEntry& row : commandTable()) {
                if (row.match == CommandMatch::ClickableOnly && token == row.word) {
                    entry = &row;
                }
            }
        }
        if (entry == nullptr) {
            const std::string hint = ScriptChecker::closestCommand(token);
            error(line, "unknown command '" + token + "'" +
                            (hint.empty() ? "" : " (did you mean '" + hint + "'?)"));
            // Its arguments would each read as one more unknown word: one report is enough.
            for (std::string rest = next(); rest != "\n" && rest != "EOF"; rest = next()) {
            }
            return;
        }
        // Each recognised word needs a lint rule; a word without one is reported on the script
        // line and its arguments are not read.
        const CommandLintRule* rule = lintRuleFor(entry->word);
        if (rule == nullptr) {
            error(line, "'" + std::string(entry->word) + "' has no checker rule");
            return;
        }
        switch (rule->arguments) {
        case LintArguments::None:
            // #endif takes no argument. It closes the open #if and is reported only when none is
            // open.
            if (token == "#endif") {
                if (hashIfLine_ == 0) {
                    error(line, "#endif without #if");
                }
                hashIfLine_ = 0;
            }
            break;
        case LintArguments::Token:
            argumentToken(*rule, token, line);
            break;
        case LintArguments::SpeakerTable:
            speakerTable(token, line);
            break;
        case LintArguments::TextPage:
            textPage(token, line);
            break;
        case LintArguments::Choices:
        case LintArguments::TimedChoices:
            choices(token, line, rule->arguments == LintArguments::TimedChoices);
            break;
        }
    }

    // Notes are reported at once with the command word in front. References wait in references_
    // until the walk ends.
    void findings(const ArgumentFindings& found, const std::string& command, int line) {
        for (const LintNote& note : found.notes) {
            report_.add(file_, line, note.severity, sjisToUtf8(command + ": " + note.message));
        }
        for (const LintReference& reference : found.references) {
            references_.push_back({reference, line, command});
        }
    }

    void argumentToken(const CommandLintRule& rule, const std::string& token, int line) {
        const std::string argument = next();
        if (argument == "\n" || argument == "EOF" || argument.empty()) {
            error(line, token + ": the argument is missing");
            return;
        }
        // A nested #if is reported and then replaces the open one, so one #endif closes both for
        // this check.
        if (token == "#if") {
            if (hashIfLine_ > 0) {
                error(line, "#if inside an #if block (they do not nest)");
            }
            hashIfLine_ = line;
        }
        ArgumentFindings found;
        // A rule without a check function still has its one argument consumed.
        if (rule.check) {
            rule.check(argument, found);
        }
        findings(found, token, line);
    }

    // Reads up to "{" as the engine's seek does; false (with the error) at the end of the file.
    bool seekBrace(const std::string& command, int line) {
        // Tokens passed over are warned about at their own line, not at the command's line.
        for (;;) {
            const std::string token = next();
            if (token == "{") {
                return true;
            }
            if (token == "EOF") {
                error(line, command + " without its {");
                return false;
            }
            if (token != "\n" && !token.empty()) {
                warning(reader_.SourceLine(),
                        command + ": '" + token + "' before its { is passed over");
            }
        }
    }

    // Each entry is four tokens: number, name, colour and name-window switch. Entries repeat until
    // the closing }. The switch token is read but not checked.
    void speakerTable(const std::string& command, int line) {
        if (!seekBrace(command, line)) {
            return;
        }
        for (;;) {
            const std::string token = next();
            const int at = reader_.SourceLine();
            if (token == "\n") {
                continue;
            }
            if (token == "}") {
                return;
            }
            if (token == "EOF") {
                error(line, command + " block without its closing }");
                return;
            }
            const std::string name = next();
            const std::string colour = next();
            const std::string window = next();
            if (name == "\n" || colour == "\n" || window == "\n") {
                error(at, "a speaker needs number, name, colour and name-window switch");
                continue;
            }
            // A number may have at most three digits and be at most 127: "127" passes, while "128"
            // and "0001" fail.
            if (!allDigits(token) || std::atoi(token.c_str()) > 127 || token.size() > 3) {
                error(at, "speaker number '" + token + "' is outside 0..127");
            }
            if (CTEXTBOX::countCharacters(name) > CTEXTBOX::kMaxNameChars) {
                warning(at, "speaker name '" + name + "' is longer than 7 characters");
            }
            // The colour must be non-empty and made only of hex digits, in either case. A bad
            // colour only warns.
            if (colour.empty() ||
                colour.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                warning(at, "name colour '" + colour + "' is not hexadecimal");
            }
        }
    }

    // The command token itself is checked before the page body. Its notes are filed under "@text"
    // whatever the token's spelling.
    void textPage(const std::string& command, int line) {
        ArgumentFindings found;
        checkTextCommandToken(command, found);
        findings(found, "@text", line);
        if (!seekBrace("@text", line)) {
            return;
        }
        // The engine drops the token after "{", meant to be its line end.
        const std::string afterBrace = next();
        if (afterBrace != "\n") {
            error(reader_.SourceLine(),
                  "'" + afterBrace + "' on the line of { is dropped: text starts on the next line");
            // If the stray token already closes the page or the file, there are no lines left to
            // check.
            if (afterBrace == "}" || afterBrace == "},nowait" || afterBrace == "EOF") {
                return;
            }
        }
        // lines counts the non-empty text lines of the page. Each one beyond CTEXTBOX::kLines gets
        // its own error.
        int lines = 0;
        for (;;) {
            const std::string token = next();
            const int at = reader_.SourceLine();
            if (token == "\n" || token.empty()) {
                continue;
            }
            if (token == "}" || token == "},nowait") {
                return;
            }
            if (token == "EOF") {
                error(line, "text block without its closing }");
                return;
            }
            if (++lines > CTEXTBOX::kLines) {
                error(at, "more than three lines in a page: this line is dropped");
                continue;
            }
            // Length is measured with CTEXTBOX::countCharacters against kMaxLineChars. A long line
            // only warns and still counts as one of the page's lines.
            const int characters = CTEXTBOX::countCharacters(token);
            if (characters > CTEXTBOX::kMaxLineChars) {
                warning(at, "text line of " + std::to_string(characters) +
                                " characters is longer than 30: the window shows a placeholder");
            }
        }
    }

    void choiceTarget(const std::string& target, int line, const std::string& command) {
        if (target.empty()) {
            error(line, command + ": a choice without its target");
            return;
        }
        // Built field by field: GCC 12 at -O3 mistakes the nested braces for an uninitialised
        // string.
        PendingReference pending;
        pending.reference.archive = LintReference::Archive::System;
        // A target starting with '*' is a label of this script and keeps its '*'. Any other target
        // names a script, so "a02" is checked as "SCP\a02.scp".
        if (target[0] == '*') {
            pending.reference.kind = Kind::Label;
            pending.reference.path = target;
        } else {
            pending.reference.kind = Kind::Script;
            pending.reference.path = "SCP\\" + target + ".scp";
        }
        pending.line = line;
        pending.command = command;
        references_.push_back(std::move(pending));
    }

    // Untimed blocks end at a lone }. Timed blocks end at a token holding "},seconds,target",
    // whose target is checked like a choice's.
    void choices(const std::string& command, int line, bool timed) {
        if (!seekBrace(command, line)) {
            return;
        }
        int count = 0;
        for (;;) {
            const std::string token = next();
            const int at = reader_.SourceLine();
            if (token == "EOF") {
                error(line, command + " block without its closing }");
                return;
            }
            if (token == "\n" || token.empty()) {
                continue;
            }
            if (!timed && token == "}") {
                break;
            }
            // "},10,*end" splits into "10" and "*end": 10 must be all digits, and *end becomes a
            // label reference.
            if (timed && token.find("},") != std::string::npos) {
                const std::vector<std::string> closing =
                    splitCommandFields(token.substr(token.find("},") + 2));
                if (closing.size() < 2 || !allDigits(closing[0])) {
                    error(at, command + ": the closing '" + token + "' needs },seconds,target");
                } else {
                    choiceTarget(closing[1], at, command);
                }
                break;
            }
            const std::vector<std::string> fields = splitCommandFields(token);
            // Untimed choices need "text,target"; timed ones need "text,target,value".
            if (fields.size() < (timed ? 3u : 2u)) {
                if (timed) {
                    error(at, command + ": '" + token + "' needs text,target,value");
                } else {
                    warning(at, command + ": '" + token + "' has no comma and is passed over");
                }
                continue;
            }
            // Only well-formed choices count toward the limit of four; lines passed over or
            // refused above do not.
            if (++count > 4) {
                error(at, command + ": more than four choices: this one is dropped");
                continue;
            }
            // An untimed target is everything after the first comma, later commas included, while
            // a timed target is only the second field. "Left,*go" targets "*go".
            const std::string target = token.substr(token.find(',') + 1);
            choiceTarget(timed ? fields[1] : target, at, command);
            if (timed && !allDigits(fields[2])) {
                error(at, command + ": value '" + fields[2] + "' is not a number");
            }
        }
    }

    void resolve(const PendingReference& pending) {
        const LintReference& r = pending.reference;
        const std::string& c = pending.command;
        switch (r.kind) {
        case Kind::Label:
            // The stored path keeps its '*', so the lookup drops the first character: "*go" is
            // looked up as label "go".
            if (r.path.empty() || outline_.labels.count(r.path.substr(1)) == 0) {
                error(pending.line, c + ": label '" + r.path + "' is not in this script");
            }
            break;
        case Kind::Script: {
            if (!files_.hasArchiveFile(LintReference::Archive::System, r.path)) {
                error(pending.line, c + ": script '" + r.path + "' is not in system.pkd");
            }
            break;
        }
        case Kind::ArchiveFile:
            if (!files_.hasArchiveFile(r.archive, r.path)) {
                error(pending.line,
                      c + ": '" + r.path + "' is not in " + files_.archiveName(r.archive));
            }
            break;
        case Kind::LooseFile:
            if (!files_.hasLooseFile(r.path)) {
                const std::string message = c + ": file '" + r.path + "' is not in the game folder";
                // A loose file that its rule marks optional only warns when missing.
                if (r.optional) {
                    warning(pending.line, message);
                } else {
                    error(pending.line, message);
                }
            }
            break;
        case Kind::GalleryName: {
            const std::string upper = PkdArchive::upperName(r.path);
            // BLACK never counts as a listed CG, whatever the list says. Other names are compared
            // upper-cased against cgNames_ as GameChecker filled it.
            if (upper == "BLACK" || cgNames_.count(upper) == 0) {
                warning(pending.line,
                        "#if: '" + r.path + "' is not in the CG list: the block always runs");
            }
            break;
        }
        }
    }

    // The walk holds references to the checker's files, CG names and report, so it must not
    // outlive them.
    const GameFiles& files_;
    const std::set<std::string>& cgNames_;
    LintReport& report_;
    std::string file_;
    ScriptReader reader_;
    // Dispatch sees the state of a scenario outside the clickable scope.
    ScenarioState dispatchState_;
    ScriptOutline outline_;
    std::vector<OpenBlock> ifs_;
    // 0 means no #if is open, since script lines start at 1.
    int hashIfLine_ = 0;
    std::vector<PendingReference> references_;
};

// Levenshtein distance kept in a single row. After step i, row[j] is the cost between the first i
// characters of a and the first j of b. diagonal carries the previous row's row[j-1]. "tex" to
// "text" costs 1.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

ScriptOutline ScriptChecker::check(const std::string& path, const std::string& text) {
    // A new Walk for each script keeps blocks, labels and pending references from leaking between
    // scripts, while the report and CG names are shared.
    Walk walk(files_, cgNames_, report_, path);
    return walk.run(path, text);
}

// Picks the table word with the smallest edit distance. A hint is given only within max(2, a third
// of the word's length), so a 9-character word may be off by 3. An empty table leaves best empty
// and gives no hint.
std::string ScriptChecker::closestCommand(const std::string& word) {
    std::string best;
    size_t bestDistance = 0;
    for (const CommandEntry& entry : commandTable()) {
        const size_t distance = editDistance(word, entry.word);
        // Strict < keeps the first table word among equal distances.
        if (best.empty() || distance < bestDistance) {
            best = entry.word;
            bestDistance = distance;
        }
    }
    // Far-off words get no hint: a guess would mislead more than help.
    return bestDistance <= std::max<size_t>(2, word.size() / 3) ? best : std::string();
}

} // namespace kagami
