/*
 * Builds and reads the compact stream. append stores a token's bytes and end offset.
 * appendLineMarker records only the marker's start index and either extends the current line run
 * or starts a new one. Every read goes through locate, which maps a flat index to a marker group
 * or a stored token, caching the last marker count for in-order reading.
 */
#include "script/token_stream.h"

#include <algorithm>
#include <cassert>
#include <climits>

namespace kagami {

void TokenStream::clear() {
    bytes_.clear();
    ends_.clear();
    markers_.clear();
    lineRuns_.clear();
    size_ = 0;
    lastMarkersUpTo_ = 0;
}

void TokenStream::reserve(size_t tokenBytes, size_t tokens, size_t lines) {
    bytes_.reserve(tokenBytes);
    ends_.reserve(tokens);
    markers_.reserve(lines);
}

void TokenStream::append(std::string_view token) {
    assert(bytes_.size() + token.size() <= UINT32_MAX && "script too large for the token stream");
    bytes_.append(token);
    ends_.push_back(static_cast<uint32_t>(bytes_.size()));
    ++size_;
}

void TokenStream::appendLineMarker(int nextLine) {
    assert(size_ + kMarkerTokens <= INT_MAX && "token stream too long to index");
    const auto marker = static_cast<uint32_t>(markers_.size());
    if (lineRuns_.empty() ||
        static_cast<int64_t>(lineRuns_.back().line) + (marker - lineRuns_.back().firstMarker) !=
            nextLine) {
        lineRuns_.push_back({marker, nextLine});
    }
    markers_.push_back(static_cast<uint32_t>(size_));
    size_ += kMarkerTokens;
}

size_t TokenStream::markersUpTo(size_t index) const {
    // upper_bound counts a marker that starts exactly at index.
    return static_cast<size_t>(std::upper_bound(markers_.begin(), markers_.end(), index) -
                               markers_.begin());
}

TokenStream::Place TokenStream::locate(size_t index) const {
    assert(index < size_ && "token index past the stream");
    // The markers that start at or before index; all but possibly the last lie wholly before it.
    // Tried first: the count of the last token located, or one more.
    const auto countIs = [this, index](size_t n) {
        return n <= markers_.size() && (n == 0 || markers_[n - 1] <= index) &&
               (n == markers_.size() || index < markers_[n]);
    };
    size_t before = lastMarkersUpTo_;
    if (!countIs(before)) {
        before = countIs(before + 1) ? before + 1 : markersUpTo(index);
    }
    lastMarkersUpTo_ = before;
    // Example: markers_ {4, 12}; index 14 has two markers at or before it and lies in marker 1's
    // group at place 2; index 18 is past that group and is stored token 18 - 2 * 5 = 8.
    if (before > 0) {
        const size_t start = markers_[before - 1];
        if (index < start + kMarkerTokens) {
            return {static_cast<int64_t>(before - 1), index - start};
        }
    }
    return {-1, index - before * kMarkerTokens};
}

int TokenStream::lineOfMarker(size_t marker) const {
    const auto after =
        std::upper_bound(lineRuns_.begin(), lineRuns_.end(), marker,
                         [](size_t m, const LineRun& run) { return m < run.firstMarker; });
    assert(after != lineRuns_.begin() && "every marker lies in a line run");
    const LineRun& run = *(after - 1);
    return static_cast<int>(run.line + static_cast<int64_t>(marker - run.firstMarker));
}

std::string_view TokenStream::stored(size_t index) const {
    const size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(bytes_).substr(begin, ends_[index] - begin);
}

std::string_view TokenStream::text(size_t index, std::string& number) const {
    const Place place = locate(index);
    if (place.marker < 0) {
        return stored(place.index);
    }
    switch (place.index) {
    // Places 0, 2 and 4 are line ends, 1 the marker word and 3 the line number.
    case 1:
        return kLineMarker;
    case 3:
        number = std::to_string(lineOfMarker(static_cast<size_t>(place.marker)));
        return number;
    default:
        return kLineEnd;
    }
}

std::string TokenStream::at(size_t index) const {
    std::string number;
    return std::string(text(index, number));
}

bool TokenStream::equals(size_t index, std::string_view wanted) const {
    std::string number;
    return text(index, number) == wanted;
}

} // namespace kagami
