#include "script/command_table.h"

#include "script/scenario_state.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

namespace kagami {
namespace {

// Commands not built yet stand in the table with the shape of their arguments.
TEST(CommandTableTest, UnbuiltRowsReadTheirArgumentShape) {
    struct Case {
        const char* token;
        const char* word;
        int argumentTokens;
        bool endsFrame;
    };
    const Case cases[] = {
        {"@chr_load", "@chr_load", 1, true},     {"@chr_setpos", "@chr_setpos", 1, false},
        {"@anime_init", "@anime_init", 0, true}, {"@bgm_stop", "@bgm_stop", 1, false},
        {"@movie_play", "@movie_play", 0, true}, {"@def_text", "@def_text", -1, false},
        {"@text,3,v01", "@text,", -1, true},     {"x@text,1", "@text,", -1, true},
        {"@textwindow", "@textwindow", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        ScenarioState state;
        const CommandEntry* row = dispatchCommand(state, c.token);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->word, c.word);
        if (row->handler) {
            continue; // built since: its handler reads the arguments
        }
        EXPECT_EQ(row->shape.argumentTokens, c.argumentTokens);
        EXPECT_EQ(row->shape.endsFrame, c.endsFrame);
    }
}

TEST(CommandTableTest, DispatchFindsEachWordsOwnRow) {
    ScenarioState state;
    for (const char* token : {"@text", "@chr_load,A", "]", "@textwindowx"}) {
        EXPECT_EQ(dispatchCommand(state, token), nullptr) << token;
    }
    state.clickableActive = true;
    ASSERT_NE(dispatchCommand(state, "]"), nullptr);
    // Passing "@exit" with clickable mode on switches skip mode off.
    state.skipMode = true;
    dispatchCommand(state, "@bg_load");
    EXPECT_FALSE(state.skipMode);

    // No row hides another, and an unbuilt row's shape is consistent.
    std::set<std::string> words;
    state.clickableActive = true;
    for (const CommandEntry& row : commandTable()) {
        EXPECT_TRUE(words.insert(row.word).second) << row.word;
        EXPECT_EQ(dispatchCommand(state, row.word), &row) << row.word;
        if (!row.handler) {
            EXPECT_EQ(row.shape.argumentTokens == -1, row.shape.block != ArgumentBlock::None)
                << row.word;
        }
    }
}

TEST(CommandTableTest, UnbuiltRowsConsumeExactlyTheHandlersTokens) {
    struct Case {
        const char* command;
        const char* rest; // the script after the command token, words split at spaces
        const char* next; // the first token left for the next statement
        bool endsFrame;
    };
    const Case cases[] = {
        {"@movie_load", "ev01 \n", "\n", true},
        {"@se_play", "0 \n", "\n", false},
        {"@movie_stop", "\n", "\n", true},
        // Records take four tokens whatever they hold; "}" only closes at a record start.
        {"@def_text", "{ \n 5 Name 0FF0 on \n 6 } 0 off \n } \n", "\n", false},
        {"@def_text", "\n", "EOF", true},
        // The token after "{" is dropped even when it is a text line.
        {"@text,1", "{ } \n line1 \n },nowait X", "X", true},
        {"@text,1", "{ \n line1 \n line2 \n } X", "X", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.rest);
        std::vector<std::string> tokens;
        std::istringstream in(c.rest);
        std::string word;
        while (std::getline(in, word, ' ')) {
            tokens.push_back(word);
        }
        size_t next = 0;
        auto nextToken = [&]() -> std::string {
            return next < tokens.size() ? tokens[next++] : "EOF";
        };
        ScenarioState state;
        const CommandEntry* row = dispatchCommand(state, c.command);
        ASSERT_NE(row, nullptr);
        if (row->handler) {
            continue; // built since: its handler reads the arguments
        }
        EXPECT_EQ(consumeArguments(row->shape, nextToken), c.endsFrame);
        EXPECT_EQ(nextToken(), c.next);
    }
}

} // namespace
} // namespace kagami
