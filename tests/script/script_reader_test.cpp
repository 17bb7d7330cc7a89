/*
 * Checks ScriptReader, which cuts script text into a token stream and then serves it one token at
 * a time. Tokenize turns text into words, "\n" line ends and "@LINE n" markers. NextToken consumes
 * each marker to update LineNumber, SourceLine gives each token's own line, Seek clamps the
 * position, FindLabel searches for labels around the position, and Load reads entries from a
 * scrambled PKD archive. A forked child bounds the memory a huge blank script costs.
 */
#include "script/script_reader.h"

#include "resource/byte_scramble.h"
#include "resource/pkd_archive.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kagami {
namespace {

// In expected streams "<n>" stands for the line end followed by the marker announcing line n.
std::vector<std::string> expand(const std::vector<std::string>& compact) {
    std::vector<std::string> out;
    for (const std::string& token : compact) {
        // A token "<n>" becomes the five tokens Tokenize emits at each line end. For example,
        // "<2>" expands to "\n", "@LINE", "\n", "2", "\n". The size > 2 check keeps "<>" and a
        // lone "<" literal.
        if (token.size() > 2 && token.front() == '<' && token.back() == '>') {
            std::vector<std::string> marker = {"\n", "@LINE", "\n",
                                               token.substr(1, token.size() - 2), "\n"};
            out.insert(out.end(), marker.begin(), marker.end());
        } else {
            out.push_back(token);
        }
    }
    return out;
}

// The next token that is not a line end.
std::string nextWord(ScriptReader& reader) {
    std::string token;
    do {
        token = reader.NextToken();
    } while (token == "\n");
    return token;
}

// Reads up to and including word, so the reader stands just after it. Stopping at "EOF" makes a
// missing word fail the assertion instead of looping forever, since NextToken returns "EOF" from
// then on.
void readPast(ScriptReader& reader, const std::string& word) {
    std::string token;
    do {
        token = reader.NextToken();
    } while (token != word && token != "EOF");
    ASSERT_EQ(token, word);
}

TEST(ScriptReaderTokenize, CutsFileTextIntoTokens) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> expected;
    };
    // 5000 bytes is longer than the 4096-byte token buffer that the long-token cases expect a cut
    // at.
    const std::string longToken(5000, 'x');
    // The blank rule the cases pin down is that only a line's last blank counts. A space there
    // leaves an empty token for that line and for each following line without words. A tab joins
    // the line to the next one with no line end or marker. Only CR LF ends a line, so a lone LF or
    // CR stays inside a token.
    const std::vector<Case> cases = {
        {"words of a statement", "@bg_load a01 1\r\n", {"@bg_load", "a01", "1", "<2>"}},
        {"a run of blanks is one separator", "a  \t  b\r\n", {"a", "b", "<2>"}},
        {"comment after a space leaves an empty token",
         "@wait 500 // pause\r\nb",
         {"@wait", "500", "", "<2>", "b", "<3>"}},
        {"comment right after a word", "@wait 500// pause\r\n", {"@wait", "500", "<2>"}},
        {"comment-only and empty lines yield nothing",
         "a\r\n// note\r\n\r\nb\r\n",
         {"a", "<2>", "b", "<5>"}},
        {"quotes keep blanks and stay in the token",
         "@text \"a b\" x\"c d\"y\r\n",
         {"@text", "\"a b\"", "x\"c d\"y", "<2>"}},
        {"comment marker inside quotes is text", "\"a//b\" c\r\n", {"\"a//b\"", "c", "<2>"}},
        {"quote across a line break drops the break and counts the line",
         "\"a\r\nb\" c\r\nd\r\n",
         {"\"ab\"", "c", "<3>", "d", "<4>"}},
        {"tab inside quotes is dropped", "\"a\tb\"\r\n", {"\"ab\"", "<2>"}},
        {"trailing space ends every following byte-less line with an empty token",
         "a \r\n\r\n\t\r\n// c\r\nb\r\n\r\n",
         {"a", "", "<2>", "", "<3>", "", "<4>", "", "<5>", "b", "<6>"}},
        {"leading space alone leaves no empty token", " a\r\n", {"a", "<2>"}},
        {"tab after the last word runs into the next line",
         "@se a01\t\r\nb\r\n",
         {"@se", "a01", "b", "<3>"}},
        {"of trailing blanks the last decides: tab", "a \t\r\nb\r\n", {"a", "b", "<3>"}},
        {"of trailing blanks the last decides: space",
         "a\t \r\nb\r\n",
         {"a", "", "<2>", "b", "<3>"}},
        {"blanks-only file", "   ", {"", "<2>"}},
        {"LF-only file is one long line", "a\nb c\n", {"a\nb", "c\n", "<2>"}},
        {"lone CR is an ordinary byte", "a\rb\r\n", {"a\rb", "<2>"}},
        {"last line without a line break still ends", "@wait 500", {"@wait", "500", "<2>"}},
        {"empty file", "", {}},
        {"Shift-JIS passes through unchanged",
         "\x95\x5c\x8e\xa6 \x81\x5b\x82\xa0\r\n",
         {"\x95\x5c\x8e\xa6", "\x81\x5b\x82\xa0", "<2>"}},
        {"token of the buffer size minus one is kept",
         std::string(4095, 'x') + " y",
         {std::string(4095, 'x'), "y", "<2>"}},
        {"longer token is cut to the buffer size minus one",
         longToken + " y",
         {std::string(4095, 'x'), "y", "<2>"}},
        {"unterminated quote swallows the rest of the file", "a \"b c\r\nd\r\n", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScriptReader::Tokenize(c.input), expand(c.expected));
    }
}

// The peak resident memory of this process so far, in KiB (VmHWM), or -1.
long peakResidentKib() {
    // Scans /proc/self/status for the VmHWM line, the process's high-water mark of resident
    // memory. Returns -1 if the file cannot be opened or has no such line.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // sscanf matches only the line that begins with "VmHWM:", and kib is filled only then.
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) {
            break;
        }
    }
    std::fclose(status);
    return kib;
}

// Blank lines after a line ending in a space each end a statement, so every one of them is six
// tokens. Kept as strings they cost about a hundred times the script's size.
TEST(ScriptReaderMemory, AScriptOfBlankLinesCostsAFewTimesItsSize) {
    // One leading space and then 1.5 million CR LF, 3,000,001 bytes in all. The space makes every
    // blank line after it keep its tokens, so the count check proves they were not dropped.
    const std::string script = " " + [] {
        std::string lines;
        for (int i = 0; i < 1'500'000; ++i) {
            lines += "\r\n";
        }
        return lines;
    }();
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow of the buffers comes on top.
    constexpr long kTimesItsSize = 6;
#else
    constexpr long kTimesItsSize = 5;
#endif
    // A child of its own, so that the peak it reads is this load's and nothing earlier's.
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        const long before = peakResidentKib();
        ScriptReader reader;
        reader.LoadFromText("SCP\\blank.scp", script);
        // VmHWM is in KiB, hence the factor of 1024. The growth must stay below 5 times the
        // script's size, or 6 times under AddressSanitizer.
        const long grown = (peakResidentKib() - before) * 1024;
        const bool ok = before > 0 && reader.TokenCount() == 9'000'006 &&
                        grown < kTimesItsSize * static_cast<long>(script.size());
        // Prints the figures on failure, or always when KAGAMI_SHOW_MEMORY is set.
        if (!ok || std::getenv("KAGAMI_SHOW_MEMORY") != nullptr) {
            std::fprintf(stderr, "tokens %d, grown %ld bytes for a script of %zu\n",
                         reader.TokenCount(), grown, script.size());
        }
        // _exit ends the child without running exit handlers or gtest's teardown, so only the
        // verdict reaches the parent as the exit status.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A crash or a nonzero exit of the child fails the test here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ScriptReaderNextToken, ReturnsLineEndsAndAnnouncesLines) {
    ScriptReader reader;
    reader.SetLineNumber(7);
    reader.LoadFromText("SCP\\t.scp", "a\r\nb");
    // The marker's own closing line end reaches the reader too, after the line number is set.
    const std::vector<std::pair<std::string, int>> expected = {
        {"a", 7}, {"\n", 7}, {"\n", 2}, {"b", 2}, {"\n", 2}, {"\n", 3}, {"", 3}, {"EOF", 3},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reader.NextToken(), expected[i].first);
        EXPECT_EQ(reader.LineNumber(), expected[i].second);
    }
}

// LineNumber lags after lines that emit no marker; SourceLine names the token's own line.
TEST(ScriptReaderNextToken, SourceLineIsTheTokensOwnLine) {
    ScriptReader reader;
    reader.SetLineNumber(7);
    reader.LoadFromText("SCP\\t.scp", "// note\r\n\r\na b\r\n\r\n\t\r\nc");
    const std::vector<std::pair<std::string, int>> expected = {
        {"a", 3}, {"b", 3}, {"\n", 3}, {"\n", 6}, {"c", 6}, {"\n", 6}, {"\n", 7}, {"", 7},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reader.NextToken(), expected[i].first);
        EXPECT_EQ(reader.SourceLine(), expected[i].second);
    }
}

TEST(ScriptReaderNextToken, EndOfStreamIsOneEmptyTokenThenEofForever) {
    ScriptReader reader;
    // The trailing tab leaves no marker after "a". The next token is the one empty token that
    // closes every stream, and after it "EOF" leaves the position unchanged.
    reader.LoadFromText("SCP\\t.scp", "a\t");
    EXPECT_EQ(reader.NextToken(), "a");
    EXPECT_EQ(reader.NextToken(), "");
    const int end = reader.Position();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reader.NextToken(), "EOF");
        EXPECT_EQ(reader.Position(), end);
    }
}

TEST(ScriptReaderNextToken, MarkerWordReadsLineNumberLikeAtoi) {
    struct Case {
        const char* script;
        int line;
    };
    // The token after @LINE is read as the line number like atoi: leading digits with an optional
    // sign, 0 with no digits, and INT_MAX when too large. NextToken then returns the word after
    // it.
    const Case cases[] = {
        {"@LINE 12abc next", 12},
        {"@LINE -7 next", -7},
        {"@LINE abc next", 0},
        {"@LINE 99999999999 next", INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptReader reader;
        reader.LoadFromText("SCP\\t.scp", c.script);
        EXPECT_EQ(reader.NextToken(), "next");
        EXPECT_EQ(reader.LineNumber(), c.line);
    }
}

// A run of 200,000 marker words with nothing between them must still end in "EOF" instead of
// stopping partway.
TEST(ScriptReaderNextToken, LongRunOfMarkerWordsReachesTheEnd) {
    std::string script;
    for (int i = 0; i < 200000; ++i) {
        script += "@LINE ";
    }
    ScriptReader reader;
    reader.LoadFromText("SCP\\t.scp", script);
    EXPECT_EQ(reader.NextToken(), "EOF");
}

// Past the end, Seek lands on TokenCount(), where only the closing empty token and then "EOF"
// remain. Below zero, it lands on 0.
TEST(ScriptReaderSeek, ClampsToTheStream) {
    ScriptReader reader;
    reader.LoadFromText("SCP\\t.scp", "a b");
    reader.Seek(1000);
    EXPECT_EQ(reader.Position(), reader.TokenCount());
    EXPECT_EQ(reader.NextToken(), "");
    EXPECT_EQ(reader.NextToken(), "EOF");
    reader.Seek(-5);
    EXPECT_EQ(reader.Position(), 0);
    EXPECT_EQ(reader.NextToken(), "a");
}

TEST(ScriptReaderFindLabel, FindsNearestFollowingThenNearestPreceding) {
    struct Case {
        const char* name;
        std::string script;
        std::string startAfter; // read past this word first; empty: start at the beginning
        std::string target;
        bool clickable;
        int result;
        std::string wordAfter; // the word read next, after the label
    };
    // The label dup: stands twice, so the cases can show which one wins from each starting point.
    const std::string twice = "dup:\r\none\r\nhere\r\ndup:\r\ntwo\r\nend\r\n";
    const std::string scoped = "back:\r\nA1[\r\nmid\r\n]\r\nfwd:\r\nend\r\n";
    // FindLabel drops the first character of the target and looks for that name with ":". It
    // returns -1 and keeps the position when nothing matches. Otherwise it leaves the reader just
    // after the label and returns 1 if, in clickable mode, the search crossed "]" going forward or
    // a token with "[" past its first byte going backward. Else it returns 0.
    const std::vector<Case> cases = {
        {"label at the position", twice, "", "*dup", false, 0, "one"},
        {"nearest following wins", twice, "here", "*dup", false, 0, "two"},
        {"none following: nearest preceding", twice, "end", "*dup", false, 0, "two"},
        {"sigil is dropped unchecked", twice, "here", "#dup", false, 0, "two"},
        {"missing label keeps the position", twice, "here", "*none", false, -1, "dup:"},
        {"forward past ] in clickable mode", scoped, "mid", "*fwd", true, 1, "end"},
        {"forward past ] outside clickable mode", scoped, "mid", "*fwd", false, 0, "end"},
        {"] met forward counts for a label found backward", scoped, "mid", "*back", true, 1, "A1["},
        {"backward past an area label", "back:\r\nA1[\r\nmid\r\n", "mid", "*back", true, 1, "A1["},
        {"[ at the start of a token is no scope", "back:\r\n[A1\r\nmid\r\n", "mid", "*back", true,
         0, "[A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptReader reader;
        reader.LoadFromText("SCP\\t.scp", c.script);
        if (!c.startAfter.empty()) {
            readPast(reader, c.startAfter);
        }
        EXPECT_EQ(reader.FindLabel(c.target, c.clickable), c.result);
        EXPECT_EQ(nextWord(reader), c.wordAfter);
    }
}

// The search as its contract reads, over the plain token list: from every position of a script
// with blank, marker-only and clickable lines, each label lands where this reference says.
TEST(ScriptReaderFindLabel, AgreesWithTheContractFromEveryPosition) {
    // Mixes a repeated label, a label followed by a word on its line, one inside a comment, one
    // after "A1[", a "]" line, and blank and tab lines.
    const std::string script = "a:\r\n \r\n\r\nb: x\r\n// c:\r\nA1[ a:\r\n\r\n]\r\n"
                               "c:\r\n\t\r\nb:\r\nend";
    const std::vector<std::string> tokens = ScriptReader::Tokenize(script);
    const int count = static_cast<int>(tokens.size());
    // The stream read by the reader holds one empty token after the cut ones.
    auto token = [&](int i) { return i < count ? tokens[static_cast<size_t>(i)] : std::string(); };
    for (const std::string target : {"*a", "*b", "*c", "*none"}) {
        for (const bool clickable : {false, true}) {
            for (int start = 0; start <= count; ++start) {
                SCOPED_TRACE(target + (clickable ? " clickable from " : " from ") +
                             std::to_string(start));
                // The reference scans forward from start to the first matching token, setting
                // scope on any "]" when clickable. Failing that, it scans backward from start - 1,
                // setting scope on tokens with "[" past their first byte. Scope found on the
                // forward pass carries over to the backward one.
                const std::string wanted = target.substr(1) + ":";
                bool scope = false;
                int at = -1;
                for (int i = start; i < count && at < 0; ++i) {
                    scope = scope || (clickable && token(i) == "]");
                    at = token(i) == wanted ? i : -1;
                }
                for (int i = std::min(start - 1, count); i >= 0 && at < 0; --i) {
                    scope = scope || (clickable && token(i).find('[', 1) != std::string::npos);
                    at = token(i) == wanted ? i : -1;
                }
                ScriptReader reader;
                reader.LoadFromText("SCP\\t.scp", script);
                reader.Seek(start);
                EXPECT_EQ(reader.FindLabel(target, clickable), at < 0 ? -1 : scope ? 1 : 0);
                // When found, the reader stands just after the label. When not found, it stays at
                // start.
                EXPECT_EQ(reader.Position(), at < 0 ? start : at + 1);
            }
        }
    }
}

// Writes a scrambled archive: "PACK", the entry count, 136-byte entries (128-byte name, size,
// offset), then the data.
void writeArchive(const std::filesystem::path& path,
                  const std::vector<std::pair<std::string, std::string>>& files) {
    // Writes v little-endian into the four bytes at at. The vector must already be long enough to
    // hold them.
    auto le32 = [](std::vector<uint8_t>& out, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        }
    };
    // The 8-byte header ("PACK" and the count) and all entries come first, zero-filled, so each
    // name is zero-padded to its 128 bytes. Each file's data is appended afterwards, so the offset
    // recorded for an entry is the buffer's size just before its data goes in.
    std::vector<uint8_t> bytes(8 + PkdArchive::kEntrySize * files.size());
    bytes[0] = 'P';
    bytes[1] = 'A';
    bytes[2] = 'C';
    bytes[3] = 'K';
    le32(bytes, 4, static_cast<uint32_t>(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        const size_t entry = 8 + PkdArchive::kEntrySize * i;
        const std::string& name = files[i].first;
        const std::string& data = files[i].second;
        std::copy(name.begin(), name.end(), bytes.begin() + static_cast<ptrdiff_t>(entry));
        le32(bytes, entry + 128, static_cast<uint32_t>(data.size()));
        le32(bytes, entry + 132, static_cast<uint32_t>(bytes.size()));
        // Each entry is scrambled once its size and offset are written. Each file's bytes are
        // scrambled separately where they land, and the archive under test is expected to undo
        // both.
        ByteScramble::applyInPlace(bytes.data() + entry, PkdArchive::kEntrySize);
        const size_t at = bytes.size();
        bytes.insert(bytes.end(), data.begin(), data.end());
        ByteScramble::applyInPlace(bytes.data() + at, data.size());
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class ScriptReaderLoad : public ::testing::Test {
protected:
    // Each test gets its own archive in the temp directory, named after the test. It holds an
    // ordinary script, a Shift-JIS one and an empty one, and the reader reads from it through
    // setArchive.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                (std::string("kagami_script_") + info->name() + ".pkd");
        writeArchive(path_, {{"SCP\\a01.scp", "@wait 500 // pause\r\n@text \"a b\""},
                             {"SCP\\b.scp", "\x95\x5c\x8e\xa6\r\ny\r\n"},
                             {"SCP\\empty.scp", ""}});
        ASSERT_TRUE(archive_.open(path_.string()));
        reader_.setArchive(&archive_);
    }
    void TearDown() override { std::filesystem::remove(path_); }

    std::filesystem::path path_;
    PkdArchive archive_;
    ScriptReader reader_;
};

TEST_F(ScriptReaderLoad, ReadsTheEntryAndEndsItsLastLine) {
    ASSERT_TRUE(reader_.Load("SCP\\a01.scp"));
    EXPECT_EQ(reader_.FileName(), "SCP\\a01.scp");
    EXPECT_EQ(reader_.Position(), 0);
    // The comment after a space leaves an empty token. Markers are consumed, so only their line
    // ends show. The last line has no break yet still gets a marker, followed by the closing empty
    // token and then "EOF".
    const std::vector<std::string> expected = {"@wait",   "500", "",   "\n", "\n", "@text",
                                               "\"a b\"", "\n",  "\n", "",   "EOF"};
    for (const std::string& token : expected) {
        EXPECT_EQ(reader_.NextToken(), token);
    }
    EXPECT_EQ(reader_.LineNumber(), 3);
}

TEST_F(ScriptReaderLoad, FailedLoadLeavesAnEmptyStream) {
    // An empty name, a name not in the archive and an empty entry all fail. Each time the good
    // script loaded first is dropped: FileName still takes the new name, TokenCount is -1 and
    // reading gives only "EOF".
    const char* const paths[] = {"", "SCP\\none.scp", "SCP\\empty.scp"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(reader_.Load("SCP\\a01.scp"));
        EXPECT_FALSE(reader_.Load(path));
        EXPECT_EQ(reader_.FileName(), path);
        EXPECT_EQ(reader_.TokenCount(), -1);
        EXPECT_EQ(reader_.NextToken(), "EOF");
        EXPECT_EQ(reader_.NextToken(), "EOF");
    }
    // A reader with no archive set also fails to load and reads only "EOF".
    ScriptReader unattached;
    EXPECT_FALSE(unattached.Load("SCP\\a01.scp"));
    EXPECT_EQ(unattached.NextToken(), "EOF");
}

// Load keeps the previous script's LineNumber. It changes only when the new script's first marker
// is read, after the tokens of its first line.
TEST_F(ScriptReaderLoad, LineNumberSurvivesUntilTheNewScriptsFirstMarker) {
    ASSERT_TRUE(reader_.Load("SCP\\a01.scp"));
    readPast(reader_, "EOF");
    ASSERT_EQ(reader_.LineNumber(), 3);
    ASSERT_TRUE(reader_.Load("SCP\\b.scp"));
    EXPECT_EQ(reader_.LineNumber(), 3);
    EXPECT_EQ(reader_.NextToken(), "\x95\x5c\x8e\xa6");
    EXPECT_EQ(reader_.NextToken(), "\n");
    EXPECT_EQ(reader_.LineNumber(), 3);
    EXPECT_EQ(reader_.NextToken(), "\n");
    EXPECT_EQ(reader_.LineNumber(), 2);
}

} // namespace
} // namespace kagami
