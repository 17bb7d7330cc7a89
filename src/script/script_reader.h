#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kagami {

class PkdArchive;

// The one loaded script: its text cut into a flat token stream with line markers, the reading
// position, the file name and the line number last announced. Owned by the game object; the
// interpreter reads it token by token. Configuration files are read with it too.
class ScriptReader {
public:
    static constexpr size_t kTokenBufferSize = 4096; // tokens longer than 4095 bytes are cut

    // Scripts and configuration files come from this archive (the system archive).
    void setArchive(const PkdArchive* archive) { archive_ = archive; }

    // Loads and tokenizes the archive entry at path (for example "SCP\a01.scp"). False when the
    // path is empty, or the entry is missing or empty; the token stream is then empty. The line
    // number is not reset: it keeps its value until the new script's first line marker.
    bool Load(const std::string& path);

    // Tokenizes text held in memory, as Load does after reading the file (tests, tools).
    void LoadFromText(const std::string& fileName, const std::string& text);

    // The next token. The line markers are consumed here (they set the line number) and never
    // returned. At the end of the stream: one empty token, then "EOF" on every call.
    std::string NextToken();

    int Position() const { return position_; }
    // Sets the position, clamped to 0..tokenCount.
    void Seek(int index);
    const std::string& FileName() const { return fileName_; }
    int LineNumber() const { return lineNumber_; }
    void SetLineNumber(int line) { lineNumber_ = line; }
    int TokenCount() const { return tokenCount_; }
    const std::vector<std::string>& Tokens() const { return tokens_; }

    // Searches for the label named by target (a sigil then the name: "*start" looks for the
    // token "start:"), first forward from the position, then backward. Returns -1 (not found),
    // 0 (found) or 1 (found outside the clickable scope, only with clickableMode); on success
    // the position is the token after the label.
    int FindLabel(const std::string& target, bool clickableMode);

    // Cuts text into tokens the way script files are cut (exposed for tests).
    static std::vector<std::string> Tokenize(const std::string& text);

private:
    const PkdArchive* archive_ = nullptr;
    int position_ = 0;
    std::vector<std::string> tokens_;
    std::string fileName_;
    int tokenCount_ = 0;
    int lineNumber_ = 0;
};

} // namespace kagami
