#pragma once

#include "script/token_stream.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kagami {

class PkdArchive;

// The one loaded script: its text cut into a flat token stream with line markers, the reading
// position, the file name and the line number last announced. Owned by the game object; the
// interpreter reads it token by token. Configuration files are read with it too.
//
// The stream holds, after the tokens of each line that produced any, the line end "\n" and the
// line marker "@LINE" "\n" <number of the next line> "\n". NextToken consumes the markers.
class ScriptReader {
public:
    // Tokens longer than kTokenBufferSize - 1 bytes keep their first kTokenBufferSize - 1 bytes.
    static constexpr size_t kTokenBufferSize = 4096;
    static constexpr std::string_view kLineEnd = TokenStream::kLineEnd;
    static constexpr std::string_view kLineMarker = TokenStream::kLineMarker;
    // Returned by NextToken past the end of the stream.
    static constexpr std::string_view kEndOfStream = "EOF";

    // Scripts and configuration files come from this archive (the system archive).
    void setArchive(const PkdArchive* archive) { archive_ = archive; }

    // Loads and tokenizes the archive entry at path (for example "SCP\a01.scp"); a CR LF is
    // appended to the text first, so a last line without a line break still ends. The previous
    // stream is dropped and FileName becomes path in every case. False when the path is empty,
    // no archive is set, or the entry is missing, empty or unreadable; the stream is then empty
    // (TokenCount -1) and NextToken returns "EOF". The line number is not reset: it keeps its
    // value until the new script's first line marker is read.
    bool Load(const std::string& path);

    // Tokenizes text held in memory exactly as Load does after reading a file (CR LF appended),
    // under fileName. Any text is accepted, an empty one too. Used by tests and tools.
    void LoadFromText(const std::string& fileName, const std::string& text);

    // The next token; the position moves past it. A line marker is consumed here: the line
    // number it carries (read like atoi) becomes LineNumber, and the token after it is returned.
    // At the end of the stream: one empty token, then "EOF" on every call without moving.
    // A negative position also reads as "EOF".
    std::string NextToken();

    int Position() const { return position_; }
    // Sets the position, clamped to 0..TokenCount (TokenCount reads the final empty token).
    void Seek(int index);
    const std::string& FileName() const { return fileName_; }
    int LineNumber() const { return lineNumber_; }
    // Restoring a saved game puts the line number back with the position.
    void SetLineNumber(int line) { lineNumber_ = line; }
    // The source line of the token read last, for reports that must name a statement's own
    // line (the checker, coverage). LineNumber lags behind it: a marker is only emitted after
    // a line with tokens, so after blank or comment-only lines (and on the first line) it still
    // holds an earlier number. The marker that ends the token's line carries the number of the
    // line after it; without one ahead (past the last line) this is LineNumber.
    int SourceLine() const;
    // Number of tokens cut from the file; -1 after a failed load.
    int TokenCount() const { return tokenCount_; }
    // The stream: TokenCount tokens and one empty string after them (empty after a failed load).
    const TokenStream& Tokens() const { return tokens_; }

    // Searches for the label named by target: the target's first character (the sigil, not
    // checked) is dropped and ":" appended, so "*start" looks for the token "start:". The
    // search runs forward from the position to the end, then backward from just before the
    // position to the start, so the nearest following label wins over any earlier one.
    // Returns -1 when there is none (the position is kept), otherwise sets the position to the
    // token after the label and returns 0, or 1 when clickableMode is set and the search
    // crossed the clickable scope: a "]" on the way forward, or on the way back a token holding
    // "[" after its first byte (one finding in either pass counts). An empty target finds
    // nothing.
    int FindLabel(const std::string& target, bool clickableMode);

    // Cuts file text into the token stream that Load would build from it (CR LF appended), not
    // counting the empty entry after the last token.
    static std::vector<std::string> Tokenize(std::string_view fileText);

private:
    // Resets the stream to the empty one of a failed load.
    void clearStream();
    // Tokenizes file text (a CR LF taken as appended) and makes it the stream.
    void takeText(std::string_view fileText);

    const PkdArchive* archive_ = nullptr;
    int position_ = 0;
    TokenStream tokens_;
    std::string fileName_;
    int tokenCount_ = -1;
    int lineNumber_ = 0;
};

} // namespace kagami
