#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kagami {

// The token stream of one loaded script, stored compactly: the script reader builds it once per
// load and reads it by index. Every line that produced tokens ends with the five tokens of a line
// marker ("\n" "@LINE" "\n" <next line number> "\n"); those are kept as the marker's stream index
// (the line numbers as runs of consecutive lines) instead of five strings, and the other tokens as
// their bytes in one buffer with an end offset each. A script of many short lines so costs a few
// times its size, not a hundred.
//
// Indexes are those of the flat stream, marker tokens included: saved games store them.
class TokenStream {
public:
    static constexpr std::string_view kLineEnd = "\n";
    static constexpr std::string_view kLineMarker = "@LINE";
    // Tokens in a line-marker group: "\n" "@LINE" "\n" <number> "\n".
    static constexpr size_t kMarkerTokens = 5;

    void clear();
    // Room for a text of this many bytes, so that building it never moves what is already stored
    // (a moved vector briefly costs twice its size). Upper bounds, read from the text itself.
    void reserve(size_t tokenBytes, size_t tokens, size_t lines);
    void append(std::string_view token);
    // Appends the five tokens of a line marker announcing nextLine.
    void appendLineMarker(int nextLine);

    size_t size() const { return size_; }
    // The token at index (below size()).
    std::string at(size_t index) const;
    // Whether the token at index is wanted, without building a string (but for a line number).
    bool equals(size_t index, std::string_view wanted) const;

    // Visits the tokens that are not part of a line marker, from index from up to before to,
    // calling visit(text) until it returns true; returns that token's index, or npos. Each step
    // costs the same whatever the length of the stream (label searches run over whole scripts).
    template <typename Visit> size_t scanForward(size_t from, size_t to, Visit visit) const;
    // The same downwards, from index from (below size()) to index 0.
    template <typename Visit> size_t scanBackward(size_t from, Visit visit) const;
    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    // Markers from firstMarker on announce line, line + 1, … until the next run.
    struct LineRun {
        uint32_t firstMarker;
        int32_t line;
    };
    // Where a token lives: marker >= 0 with the token's place in that marker's group, or
    // marker == -1 with its index among the stored tokens.
    struct Place {
        int64_t marker;
        size_t index;
    };
    Place locate(size_t index) const;
    int lineOfMarker(size_t marker) const;
    std::string_view stored(size_t index) const;
    // The text of the token at index; a line number is written into number, which holds it.
    std::string_view text(size_t index, std::string& number) const;
    // The number of markers that start at or before index.
    size_t markersUpTo(size_t index) const;

    std::string bytes_;
    std::vector<uint32_t> ends_;    // end offset in bytes_ of each stored token
    std::vector<uint32_t> markers_; // stream index of each marker's first "\n"
    std::vector<LineRun> lineRuns_;
    size_t size_ = 0;
    // markersUpTo of the token located last: the interpreter reads the stream in order, so the
    // next token mostly has the same count or one more. Only a cache: the stream is read from one
    // thread at a time.
    mutable size_t lastMarkersUpTo_ = 0;
};

template <typename Visit>
size_t TokenStream::scanForward(size_t from, size_t to, Visit visit) const {
    to = to < size_ ? to : size_;
    size_t marker = markersUpTo(from);
    size_t index = from;
    if (marker > 0 && index < markers_[marker - 1] + kMarkerTokens) {
        index = markers_[marker - 1] + kMarkerTokens;
    }
    while (index < to) {
        if (marker < markers_.size() && index == markers_[marker]) {
            index += kMarkerTokens;
            ++marker;
            continue;
        }
        if (visit(stored(index - marker * kMarkerTokens))) {
            return index;
        }
        ++index;
    }
    return npos;
}

template <typename Visit> size_t TokenStream::scanBackward(size_t from, Visit visit) const {
    if (from >= size_) {
        return npos;
    }
    size_t marker = markersUpTo(from);
    for (size_t index = from;; --index) {
        if (marker > 0 && index < markers_[marker - 1] + kMarkerTokens) {
            // Inside the marker: on to the token before it.
            index = markers_[marker - 1];
            --marker;
        } else if (visit(stored(index - marker * kMarkerTokens))) {
            return index;
        }
        if (index == 0) {
            return npos;
        }
    }
}

} // namespace kagami
