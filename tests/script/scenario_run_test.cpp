// A scenario run end to end: the engine starts straight into a script headless, and the log
// and the system files show what the statements did.
#include "support/game_fixture.h"

#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace kagami {
namespace {

using test::GameFixture;

// Reads the whole file as raw bytes. Binary mode stops any line-end translation, so the sizes and
// offsets checked below are those of the file on disk.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ScenarioRun, VariablesBranchesFlagsJumpsAndLoadsLogExactly) {
    GameFixture game("scenario");
    // Each statement aims at one log line or side effect: an out-of-range $FAV index, a non-digit
    // local index, both if forms, #if on a CG name before and after that CG is shown (and in
    // another case), a flag name with no entry, a flag number out of range and one in range, a
    // missing label, an unknown command and a load.
    const std::string mainScript = "$[0] = 1\r\n"
                                   "$SYS[3]++\r\n"
                                   "$FAV[6] = 2\r\n"
                                   "$[x] = 1\r\n"
                                   "$[1] = -1\r\n"
                                   "if( $[0] == 1 ){\r\n"
                                   "\t$[2]++\r\n"
                                   "}else{\r\n"
                                   "\t$[2]--\r\n"
                                   "}\r\n"
                                   "if( ( $[0] > 5 ) ){\r\n"
                                   "\t$[3]++\r\n"
                                   "}\r\n"
                                   "#if cg_b\r\n"
                                   "\t$[4]++\r\n"
                                   "#endif\r\n"
                                   "@bg_load cg_b.png\r\n"
                                   "#if CG_B\r\n"
                                   "\t$[5]++\r\n"
                                   "#endif\r\n"
                                   "#if nothing\r\n"
                                   "#endif\r\n"
                                   "@OMOIDE_FLAG_SET 21\r\n"
                                   "@OMOIDE_FLAG_SET 2\r\n"
                                   "@jump *missing\r\n"
                                   "@bogus\r\n"
                                   "@load next\r\n";
    // CGMODE.TXT lists cg_a, cg_b and cg_c. The test expects cg_b's place in that list, the
    // second, to pick the byte of data.dat that showing it sets.
    game.writeMinimalGame({{"SCP\\main.scp", mainScript},
                           {"SCP\\next.scp", "@wait 10\r\n$[6]++\r\n"},
                           {"CONFIG\\CGMODE.TXT", "cg_a,cg_b\r\ncg_c\r\n"}});
    // The background comes from a bg.pkd entry under BG\, so @bg_load cg_b.png loads a real image.
    // The later #if CG_B then holds, and $[5] is raised, while the earlier #if cg_b did not.
    game.writeArchive("bg.pkd", {{"BG\\cg_b.png", test::solidPng(10, 20, 30)}});

    // Thirty frames are enough here for next.scp's @wait 10 to pass and its $[6]++ to run.
    auto run = test::runProgram({KAGAMI_ENGINE_PATH, "--game", game.dir().string(), "--headless",
                                 "--start", "main", "--frames", "30", "--log-stdout"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Only the log after the "Enter mainloop" line is compared. 15 is the length of that text with
    // its line end.
    const std::string scenario = run.out.substr(run.out.find("Enter mainloop\n") + 15);
    const std::string expected =
        "[SCP\\main.scp : 0] ローカル変数 : $[0] (0) -> (1)\n"
        "[SCP\\main.scp : 2] システム変数 : $SYS[3] (0) -> (1)\n"
        "[SCP\\main.scp : 3] 好感度変数番号に指定できる最大値(5)を超えた数字が使用されています。\n"
        // A non-digit index ends the frame at once: its "=" and value run as unknown words.
        "[ : 0] そのような命令はありません。(=)\n"
        "[ : 0] そのような命令はありません。(1)\n"
        "[SCP\\main.scp : 6] if条件分岐\n"
        "[SCP\\main.scp : 6] 式の結果(true)\n"
        "[SCP\\main.scp : 7] ローカル変数 : $[2] (0) -> (1)\n"
        "[ : 0] そのような命令はありません。(})\n"
        "[SCP\\main.scp : 11] if条件分岐\n"
        "[SCP\\main.scp : 11] 式の結果(false)\n"
        "[SCP\\main.scp : 17] @bg_load load time. 0\n"
        "[SCP\\main.scp : 17] @bg_load. channel1 : cg_b.png (DISK 0ms/VRAM 0ms)\n"
        "[SCP\\main.scp : 19] ローカル変数 : $[5] (0) -> (1)\n"
        "[SCP\\main.scp : 21] フラグのないファイル名です。 : nothing\n"
        "[SCP\\main.scp : 23] @OMOIDE_FLAG_SET に指定できる数値(1-20)ではありません。 -> 21\n"
        "[SCP\\main.scp : 24] 思い出フラグ[2]を設定しました。\n"
        "[SCP\\main.scp : 25] ERROR : ラベル *missing はスクリプトファイル SCP\\main.scp "
        "にありません。\n"
        "[ : 0] そのような命令はありません。(@bogus)\n"
        "[SCP\\next.scp : 27] Load Script [next.scp]\n"
        "[SCP\\next.scp : 2] ローカル変数 : $[6] (0) -> (1)\n";
    EXPECT_EQ(scenario, expected);

    // The CG shown by the scenario and memory flag 2 are on disk; so is $SYS[3].
    const std::string data = slurp(game.dir() / "data.dat");
    // data.dat is expected to be 161 bytes. Byte 1 is set for cg_b, the second name in CGMODE.TXT,
    // and byte 102 is set after @OMOIDE_FLAG_SET 2.
    ASSERT_EQ(data.size(), 161u);
    EXPECT_EQ(data[1], 1) << "cg_b is the second name of the list";
    EXPECT_EQ(data[102], 1);
    const std::string system = slurp(game.dir() / "system.dat");
    ASSERT_EQ(system.size(), 252u);
    // system.dat is expected to be 252 bytes. $SYS[3], raised once, is stored as a four-byte
    // little-endian 1 at offset 120 + 12.
    EXPECT_EQ(system.substr(120 + 12, 4), std::string("\x01\0\0\0", 4));
    // Leaving main.scp by @load recorded how far it was read.
    EXPECT_EQ(std::filesystem::file_size(game.dir() / "text.dat"), 36u);
}

} // namespace
} // namespace kagami
