/*
 * Checks that the lint rules and the engine's command table name the same words, and that each
 * rule's check reports the expected findings for sample arguments. The first test gathers the
 * table's words, looks up a rule for each and, for rows without a handler, matches the rule's
 * argument kind to the row's shape. It then walks the rules back against the table. The second
 * test feeds argument strings to each rule's check and counts its notes and references.
 */
#include "script/command_lint_rules.h"

#include "script/command_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace kagami {
namespace {

// The checker and the engine must agree on every command word: each row of the command table
// has exactly one checker rule, and no rule names a word the table lacks.
TEST(CommandLintRulesTest, OneRulePerCommandWord) {
    // Kept so the loop over the rules can check the other direction; insert returning false means
    // a word appears twice in the table.
    std::set<std::string> tableWords;
    for (const CommandEntry& entry : commandTable()) {
        SCOPED_TRACE(entry.word);
        EXPECT_TRUE(tableWords.insert(entry.word).second) << "word twice in the table";
        const CommandLintRule* rule = lintRuleFor(entry.word);
        // ASSERT_NE returns from the whole test, so the first word without a rule ends every later
        // check.
        ASSERT_NE(rule, nullptr) << "no checker rule";
        // A row without its handler reads by its shape; the rule must read the same tokens.
        if (entry.handler == nullptr) {
            switch (entry.shape.block) {
            case ArgumentBlock::None:
                // A shape with no block reads tokens only when it has any: 0 argument tokens maps
                // to None, 2 maps to Token.
                EXPECT_EQ(rule->arguments, entry.shape.argumentTokens == 0 ? LintArguments::None
                                                                           : LintArguments::Token);
                break;
            case ArgumentBlock::DefText:
                EXPECT_EQ(rule->arguments, LintArguments::SpeakerTable);
                break;
            case ArgumentBlock::Text:
                EXPECT_EQ(rule->arguments, LintArguments::TextPage);
                break;
            }
        }
    }
    std::set<std::string> ruleWords;
    for (const CommandLintRule& rule : commandLintRules()) {
        EXPECT_TRUE(ruleWords.insert(rule.word).second) << rule.word << " has two rules";
        EXPECT_TRUE(tableWords.count(rule.word)) << rule.word << " is not in the command table";
    }
    // Repeats both directions in one comparison, so a failure prints both sets.
    EXPECT_EQ(ruleWords, tableWords);
}

TEST(CommandLintRulesTest, ArgumentChecks) {
    struct Case {
        const char* word;
        const char* argument;
        size_t notes;
        size_t references;
    };
    // For example "A,akane.png" expects one reference and no note, while "D,akane.png" and
    // "Aakane.png" each expect one note and no reference.
    const Case cases[] = {
        {"@chr_load", "A,akane.png", 0, 1},
        {"@chr_load", "D,akane.png", 1, 0},
        {"@chr_load", "Aakane.png", 1, 0},
        {"@chr_setpos", "B,4", 0, 0},
        {"@chr_setpos", "B,5", 1, 0},
        {"@chr_fade_in", "AB,300", 0, 0},
        {"@se_play", "8", 1, 0},
        {"@se_load", "7,door.wav", 0, 1},
        {"@bgm_stop", "4", 1, 0},
        {"@OMOIDE_FLAG_SET", "21", 1, 0},
        {"@anime_set", "32,0,100", 1, 0},
        {"@effect_quake", "diag,10", 1, 0},
        {"@textwindow", "open", 1, 0},
        {"@movie_load", "op.mpg", 0, 1},
        {"@bg_scroll", "left500", 1, 0},
        {"@wait", "abc", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.argument);
        const CommandLintRule* rule = lintRuleFor(c.word);
        ASSERT_NE(rule, nullptr);
        ASSERT_NE(rule->check, nullptr);
        ArgumentFindings found;
        // found is fresh for each case, so the counts belong to this argument alone.
        rule->check(c.argument, found);
        EXPECT_EQ(found.notes.size(), c.notes);
        EXPECT_EQ(found.references.size(), c.references);
    }
}

} // namespace
} // namespace kagami
