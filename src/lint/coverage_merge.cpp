/*
 * Reads coverage reports into a Value tree with a small recursive-descent JSON parser, then folds
 * each report's per-script line and label sets into one map. That map is measured against the
 * checker's outlines to print per-script counts and unreached labels. A report is applied whole or
 * not at all. Members other than "scripts" are parsed but ignored.
 */
#include "lint/coverage_merge.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace kagami {
namespace {

struct Member;

// Just enough JSON for the report: objects, arrays, strings, integers, true/false/null.
// Objects keep their members in order; the member type is completed below, as a vector of a
// pair holding the type being defined is refused by some compilers.
struct Value {
    // Only the field matching type is filled. A boolean records its type but not whether it was
    // true or false.
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    long long number = 0;
    std::string text;
    std::vector<Value> items;
    std::vector<Member> members;

    const Value* member(const std::string& name) const;
};

struct Member {
    std::string key;
    Value value;
};

// The search is linear in member order, so with duplicate keys the first one wins.
const Value* Value::member(const std::string& name) const {
    for (const auto& [key, value] : members) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}

    // A document is one value followed only by whitespace; anything left over, such as a second
    // value, fails the parse.
    bool document(Value& out) {
        if (!value(out, 0)) {
            return false;
        }
        space();
        return pos_ == text_.size();
    }

private:
    // Nesting deeper than this fails the parse instead of deepening the call stack without bound.
    static constexpr int kMaxDepth = 64;

    void space() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                       text_[pos_] == '\r' || text_[pos_] == '\t')) {
            ++pos_;
        }
    }

    bool literal(const char* word) {
        const std::string w(word);
        if (text_.compare(pos_, w.size(), w) != 0) {
            return false;
        }
        pos_ += w.size();
        return true;
    }

    // Encodes a code point of at most 16 bits as one to three UTF-8 bytes. For example, 0xE9 is at
    // least 0x80 and below 0x800, so it gives 0xC3 0xA9.
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Reads a quoted string into out, undoing escapes. Bytes other than the backslash are copied
    // as they stand, so UTF-8 passes through. Returns false when the closing quote or an escape's
    // characters are missing.
    bool string(std::string& out) {
        if (pos_ >= text_.size() || text_[pos_] != '"') {
            return false;
        }
        ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') {
                return true;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) {
                return false;
            }
            const char e = text_[pos_++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                if (pos_ + 4 > text_.size()) {
                    return false;
                }
                unsigned code = 0;
                if (std::sscanf(text_.substr(pos_, 4).c_str(), "%4x", &code) != 1) {
                    return false;
                }
                pos_ += 4;
                appendUtf8(out, code);
                break;
            }
            // Any other escaped character stands for itself, which covers the escaped quote,
            // backslash and slash.
            default:
                out += e;
            }
        }
        return false;
    }

    // Dispatches on the first byte after whitespace; depth counts the enclosing objects and
    // arrays.
    bool value(Value& out, int depth) {
        if (depth > kMaxDepth) {
            return false;
        }
        space();
        if (pos_ >= text_.size()) {
            return false;
        }
        const char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            out.type = Value::Type::Object;
            space();
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                return true;
            }
            // Each member is a string key, a colon and a value. After it, a comma continues and a
            // closing brace ends the object; anything else fails. A comma just before the brace
            // fails, because the next key must be a string.
            for (;;) {
                space();
                std::string key;
                if (!string(key)) {
                    return false;
                }
                space();
                if (pos_ >= text_.size() || text_[pos_++] != ':') {
                    return false;
                }
                Value member;
                if (!value(member, depth + 1)) {
                    return false;
                }
                out.members.push_back(Member{std::move(key), std::move(member)});
                space();
                if (pos_ < text_.size() && text_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                return pos_ < text_.size() && text_[pos_++] == '}';
            }
        }
        if (c == '[') {
            ++pos_;
            out.type = Value::Type::Array;
            space();
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return true;
            }
            // Arrays have the same shape as objects. A trailing comma fails because ']' cannot
            // start a value.
            for (;;) {
                Value item;
                if (!value(item, depth + 1)) {
                    return false;
                }
                out.items.push_back(std::move(item));
                space();
                if (pos_ < text_.size() && text_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                return pos_ < text_.size() && text_[pos_++] == ']';
            }
        }
        if (c == '"') {
            out.type = Value::Type::String;
            return string(out.text);
        }
        // Only an optional leading minus and digits are read. A fraction or exponent therefore
        // leaves a byte the caller does not expect, and the parse fails.
        if (c == '-' || (c >= '0' && c <= '9')) {
            out.type = Value::Type::Number;
            size_t end = pos_ + 1;
            while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9') {
                ++end;
            }
            // Up to 18 characters, sign included, always fit a long long. For example, "-12" spans
            // 3 characters and gives -12.
            if (end - pos_ > 18) {
                return false;
            }
            out.number = std::stoll(text_.substr(pos_, end - pos_));
            pos_ = end;
            return true;
        }
        if (literal("true") || literal("false")) {
            out.type = Value::Type::Bool;
            return true;
        }
        return literal("null");
    }

    const std::string& text_;
    size_t pos_ = 0;
};

} // namespace

bool CoverageMerge::add(const std::string& json, std::string& error) {
    Value root;
    if (!Parser(json).document(root) || root.type != Value::Type::Object) {
        error = "not a JSON object";
        return false;
    }
    const Value* scripts = root.member("scripts");
    if (scripts == nullptr || scripts->type != Value::Type::Object) {
        error = "no \"scripts\" object";
        return false;
    }
    // Works on a copy, so a report that fails halfway leaves the earlier merge untouched.
    std::map<std::string, Reached> merged = scripts_;
    for (const auto& [name, script] : scripts->members) {
        // A script listed with empty lists still gets an entry in the merge.
        Reached& reached = merged[name];
        const Value* lines = script.member("lines");
        const Value* labels = script.member("labels");
        if (lines == nullptr || lines->type != Value::Type::Array || labels == nullptr ||
            labels->type != Value::Type::Array) {
            error = "script \"" + name + "\" lacks its \"lines\" or \"labels\" list";
            return false;
        }
        for (const Value& line : lines->items) {
            if (line.type != Value::Type::Number) {
                error = "a line of \"" + name + "\" is not a number";
                return false;
            }
            reached.lines.insert(static_cast<int>(line.number));
        }
        for (const Value& label : labels->items) {
            if (label.type != Value::Type::String) {
                error = "a label of \"" + name + "\" is not a string";
                return false;
            }
            reached.labels.insert(label.text);
        }
    }
    scripts_ = std::move(merged);
    return true;
}

// Walks the outlines, not the merge. Scripts no report mentions count as 0 run, and merged scripts
// missing from the outlines are left out. Percentages round down: 2 of 3 statements give 66%, and
// a script with no statements counts as 100%.
std::string CoverageMerge::summary(const std::map<std::string, ScriptOutline>& outlines) const {
    std::string out;
    size_t totalRun = 0;
    size_t total = 0;
    for (const auto& [name, outline] : outlines) {
        const auto found = scripts_.find(name);
        size_t run = 0;
        for (int line : outline.statementLines) {
            run += found != scripts_.end() && found->second.lines.count(line) ? 1 : 0;
        }
        totalRun += run;
        total += outline.statementLines.size();
        const size_t percent =
            outline.statementLines.empty() ? 100 : run * 100 / outline.statementLines.size();
        out += name + ": " + std::to_string(run) + "/" +
               std::to_string(outline.statementLines.size()) + " statements (" +
               std::to_string(percent) + "%)\n";
        for (const auto& [label, line] : outline.labels) {
            // Each unreached label is reported with the line the outline gives for it.
            if (found == scripts_.end() || found->second.labels.count(label) == 0) {
                out +=
                    name + ":" + std::to_string(line) + ": label '" + label + "' never reached\n";
            }
        }
    }
    // The total divides the summed counts, so bigger scripts weigh more. For example, 1/1 and 0/9
    // give 1/10, which is 10%, not the 50% average of the two percentages.
    out += "total: " + std::to_string(totalRun) + "/" + std::to_string(total) + " statements (" +
           std::to_string(total == 0 ? 100 : totalRun * 100 / total) + "%)\n";
    return out;
}

} // namespace kagami
