/*
 * Checks ConfigTokens, which reads config text through a ScriptReader filled by LoadFromText.
 * next() returns each record token with line ends and empty tokens skipped, and returns "EOF" from
 * the end onward. A line holding EOF ends the file early. value() returns the very next token with
 * nothing skipped, so it can be a line end or an empty token.
 */
#include "script/config_tokens.h"

#include "script/script_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kagami {
namespace {

TEST(ConfigTokens, NextSkipsLineEndsAndEmptyTokensAndStopsAtEof) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> records; // then "EOF" on every further call
    };
    // In the first case the blank after "CG01,CG02" and after "CG03," is dropped, the comment and
    // the empty line give nothing, and the quoted "a b" stays one token with its quotes.
    const std::vector<Case> cases = {
        {"records across lines, trailing blanks and comments",
         "CG01,CG02 \r\n\r\n// note\r\nCG03, \"a b\"",
         {"CG01,CG02", "CG03,", "\"a b\""}},
        {"an EOF line stops the file", "a\r\nEOF\r\nb\r\n", {"a"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptReader reader;
        reader.LoadFromText("CONFIG\\T.TXT", c.text);
        ConfigTokens tokens(reader);
        for (const std::string& record : c.records) {
            EXPECT_EQ(tokens.next(), record);
        }
        // "EOF" is asked for twice to show that the end is sticky, and atEnd() must agree with it.
        EXPECT_EQ(tokens.next(), "EOF");
        EXPECT_EQ(tokens.next(), "EOF");
        EXPECT_TRUE(tokens.atEnd());
    }
}

TEST(ConfigTokens, ValueIsTheVeryNextToken) {
    ScriptReader reader;
    reader.LoadFromText("CONFIG\\APPDATA.TXT",
                        "APP_TITLE\r\nDemo\r\nLOG_PREFIX kagami\r\nAPP_TITLE \r\n");
    ConfigTokens tokens(reader);
    EXPECT_EQ(tokens.next(), "APP_TITLE");
    EXPECT_EQ(tokens.value(), "\n"); // the value stands on the next line
    EXPECT_EQ(tokens.next(), "Demo");
    EXPECT_EQ(tokens.next(), "LOG_PREFIX");
    EXPECT_EQ(tokens.value(), "kagami");
    EXPECT_EQ(tokens.next(), "APP_TITLE");
    EXPECT_EQ(tokens.value(), ""); // only a trailing blank after the key
    EXPECT_EQ(tokens.next(), "EOF");
}

} // namespace
} // namespace kagami
