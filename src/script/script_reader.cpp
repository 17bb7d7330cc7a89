#include "script/script_reader.h"

#include "resource/pkd_archive.h"
#include "script/script_number.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>

namespace kagami {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// One pass over the bytes of a file and the CR LF that ends its last line (read as if appended,
// so that a long script is never copied to add it). The bytes are never
// decoded: every byte that matters here (quote, blank, slash, CR, LF) is below 0x40 and so
// cannot be the second byte of a Shift-JIS character.
void cutTokens(std::string_view file, TokenStream& out) {
    constexpr size_t kMaxTokenLength = ScriptReader::kTokenBufferSize - 1;
    // Every token ends at a blank or a line end, and each line end adds one marker at most.
    const auto count = [file](char c) {
        return static_cast<size_t>(std::count(file.begin(), file.end(), c));
    };
    const size_t lineEnds = count('\n') + 1;
    out.clear();
    out.reserve(file.size(), count(' ') + count('\t') + lineEnds, lineEnds);
    const size_t end = file.size() + 2;
    const auto byteAt = [file](size_t p) {
        return p < file.size() ? file[p] : p == file.size() ? '\r' : '\n';
    };
    std::string buffer;
    buffer.reserve(kMaxTokenLength);
    bool inQuote = false;
    bool inComment = false;
    // Set by a space outside quotes and cleared only by an appended byte: a line that ends after
    // a space, and every byte-less line after it, still ends its statement with an empty token.
    bool spacePending = false;
    int line = 1;

    auto emit = [&out, &buffer] {
        out.append(buffer);
        buffer.clear();
    };

    size_t p = 0;
    while (p < end) {
        const char c = byteAt(p);
        const char n = p + 1 < end ? byteAt(p + 1) : '\0';

        if (!inComment) {
            if (c == '"') {
                // The quote itself is appended below whichever way it switches.
                inQuote = !inQuote;
            } else if (!inQuote) {
                // Of a run of blanks only the last one acts as the separator.
                if (isBlank(c) && isBlank(n)) {
                    ++p;
                    continue;
                }
                if (c == '/' && n == '/') {
                    inComment = true;
                    p += 2;
                    continue;
                }
            }
        }

        if (c == '\r' && n == '\n') {
            ++line;
            p += 2;
            if (inQuote) {
                // A quoted token runs on over the line break, which it does not keep.
                continue;
            }
            if (!buffer.empty() || spacePending) {
                emit();
                out.appendLineMarker(line);
            }
            buffer.clear();
            inComment = false;
            continue;
        }

        if (inComment) {
            ++p;
            continue;
        }
        if (c == '\t') {
            // A tab separates but, unlike a space, does not make the line end with an empty
            // token; inside quotes it is dropped.
            if (!inQuote && !buffer.empty()) {
                emit();
            }
            ++p;
            continue;
        }
        if (c == ' ' && !inQuote) {
            if (!buffer.empty()) {
                emit();
            }
            spacePending = true;
            ++p;
            continue;
        }
        // Bytes past the buffer are dropped; the token goes on and still counts as appended to.
        if (buffer.size() < kMaxTokenLength) {
            buffer.push_back(c);
        }
        spacePending = false;
        ++p;
    }
    // Whatever an unterminated quote collected is never emitted: the file ended inside it.
}

} // namespace

std::vector<std::string> ScriptReader::Tokenize(std::string_view fileText) {
    TokenStream stream;
    cutTokens(fileText, stream);
    std::vector<std::string> tokens;
    tokens.reserve(stream.size());
    for (size_t i = 0; i < stream.size(); ++i) {
        tokens.push_back(stream.at(i));
    }
    return tokens;
}

void ScriptReader::clearStream() {
    tokens_.clear();
    tokenCount_ = -1;
    position_ = 0;
}

void ScriptReader::takeText(std::string_view fileText) {
    cutTokens(fileText, tokens_);
    assert(tokens_.size() < static_cast<size_t>(INT_MAX) && "token stream too long to index");
    tokenCount_ = static_cast<int>(tokens_.size());
    // The entry at tokenCount is read once as the empty token that ends the stream.
    tokens_.append("");
    position_ = 0;
}

int ScriptReader::SourceLine() const {
    for (int i = std::max(position_, 0); i < tokenCount_; ++i) {
        if (!tokens_.equals(static_cast<size_t>(i), kLineMarker)) {
            continue;
        }
        for (int j = i + 1; j < tokenCount_; ++j) {
            if (!tokens_.equals(static_cast<size_t>(j), kLineEnd)) {
                return parseSaturated(tokens_.at(static_cast<size_t>(j))) - 1;
            }
        }
        break;
    }
    return lineNumber_;
}

bool ScriptReader::Load(const std::string& path) {
    clearStream();
    fileName_ = path;
    if (path.empty() || archive_ == nullptr) {
        return false;
    }
    const int32_t size = archive_->sizeOf(path);
    if (size < 1) {
        return false;
    }
    const auto fileSize = static_cast<size_t>(size);
    std::string text(fileSize, '\0');
    if (archive_->read(path, text.data(), fileSize) != size) {
        return false;
    }
    takeText(text);
    return true;
}

void ScriptReader::LoadFromText(const std::string& fileName, const std::string& text) {
    clearStream();
    fileName_ = fileName;
    takeText(text);
}

std::string ScriptReader::NextToken() {
    // A marker reads as: skip "\n" tokens, take the next token as the line number, then return
    // the token after it, every read being a NextToken of its own (so a marker word may stand
    // where a number is expected). This loop runs that recursion with a count of the markers
    // still waiting for their number, so a script full of marker words cannot exhaust the stack.
    int markersWaiting = 0;
    while (true) {
        std::string token;
        if (position_ < 0 || position_ > tokenCount_) {
            token = kEndOfStream;
        } else {
            token = tokens_.at(static_cast<size_t>(position_));
            ++position_;
            if (token == kLineMarker) {
                ++markersWaiting;
                continue;
            }
        }
        if (markersWaiting == 0) {
            return token;
        }
        if (token != kLineEnd) {
            lineNumber_ = parseSaturated(token);
            --markersWaiting;
        }
    }
}

void ScriptReader::Seek(int index) {
    if (index > tokenCount_) {
        index = tokenCount_;
    }
    position_ = index < 0 ? 0 : index;
}

int ScriptReader::FindLabel(const std::string& target, bool clickableMode) {
    if (target.empty()) {
        return -1;
    }
    const std::string wanted = target.substr(1) + ":";
    bool outOfScope = false;
    // Line markers never match: a label ends with ':', and no marker token is "]" or holds "[".
    const auto found = [&](size_t index) {
        position_ = static_cast<int>(index) + 1;
        return outOfScope ? 1 : 0;
    };

    const size_t ahead = tokens_.scanForward(static_cast<size_t>(std::max(position_, 0)),
                                             static_cast<size_t>(std::max(tokenCount_, 0)),
                                             [&](std::string_view token) {
                                                 if (clickableMode && token == "]") {
                                                     outOfScope = true;
                                                 }
                                                 return token == wanted;
                                             });
    if (ahead != TokenStream::npos) {
        return found(ahead);
    }
    const int last = static_cast<int>(tokens_.size()) - 1;
    const int from = std::min(position_ - 1, last);
    if (from < 0) {
        return -1;
    }
    const size_t behind =
        tokens_.scanBackward(static_cast<size_t>(from), [&](std::string_view token) {
            if (clickableMode && token.find('[', 1) != std::string_view::npos) {
                outOfScope = true;
            }
            return token == wanted;
        });
    if (behind != TokenStream::npos) {
        return found(behind);
    }
    return -1;
}

} // namespace kagami
