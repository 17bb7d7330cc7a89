/*
 * Text command handlers for the command table, sharing one CommandContext. Each reads its extra
 * arguments with NextToken and works on the context's message text, text box and wait state.
 * @def_text fills the speaker table from a braced block. @text records a resume point, queues
 * voices, styles the box from the speaker's entry and copies up to CTEXTBOX::kLines lines into the
 * box and the history, then hands over to typing. The window commands set flags, alpha or a wait
 * state. Every handler but a successful @def_text returns EndFrame.
 */
#include "script/text_commands.h"

#include "core/coverage_recorder.h"
#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "render/ctextbox.h"
#include "script/command_context.h"
#include "script/message_text.h"
#include "script/script_number.h"
#include "script/script_reader.h"

#include <cstdlib>

namespace kagami {
namespace {

namespace W = ScriptWaitState;

// Reads tokens until `wanted`; empty tokens are passed over. On "EOF" (or after every token of
// the script) the reader goes back to where it was, so that what follows a block whose opening
// is missing still runs as statements.
bool seekToToken(CommandContext& context, const std::string& wanted) {
    ScriptReader& reader = context.script();
    const int start = reader.Position();
    const int line = reader.LineNumber();
    // At most TokenCount() + 1 reads, so the search ends even if the reader never yields "EOF".
    for (int read = 0; read <= reader.TokenCount(); ++read) {
        const std::string token = context.NextToken();
        if (token == wanted) {
            return true;
        }
        if (token == "EOF") {
            break;
        }
    }
    // The line counter is restored along with the position, so both point back at where the search
    // began.
    reader.Seek(start);
    reader.SetLineNumber(line);
    return false;
}

bool isOn(const std::string& word) {
    // Only these three spellings count; "oN" or "1" read as off.
    return word == "on" || word == "ON" || word == "On";
}

void resetPage(CTEXTBOX& box) {
    box.advance(CTEXTBOX::kResetPage);
}

} // namespace

TextStatementFields parseTextStatement(std::string_view token) {
    TextStatementFields fields;
    // Example: "@text,3,v01,v02" gives speaker "3" and voices "v01,v02"; "@text,3" gives speaker
    // "3" and no voices; a token without a comma leaves every field empty; "@text,3," has voices,
    // but an empty list.
    const size_t first = token.find(',');
    if (first == std::string_view::npos) {
        return fields;
    }
    const std::string_view rest = token.substr(first + 1);
    const size_t second = rest.find(',');
    fields.speaker = std::string(rest.substr(0, second));
    if (second != std::string_view::npos) {
        fields.voices = std::string(rest.substr(second + 1));
        fields.hasVoices = true;
    }
    return fields;
}

ScriptFlow cmdDefText(CommandContext& context, const std::string&) {
    MessageText& text = context.messageText();
    // The table is emptied before the block is sought, so a missing "{" leaves it empty while
    // savedNames still holds the previous table.
    text.names.reset();
    if (!seekToToken(context, "{")) {
        logLine("not found { in @def_text");
        return ScriptFlow::EndFrame;
    }
    CharNameTable::Entry record;
    for (;;) {
        // Each entry is four tokens: number, name, colour, window flag; line ends are skipped only
        // where a number is expected.
        const std::string number = context.NextToken();
        if (number == "\n") {
            continue;
        }
        if (number == "}") {
            break;
        }
        if (number == "EOF") {
            logLine("not found } in @def_text");
            break;
        }
        const std::string name = context.NextToken();
        const std::string colour = context.NextToken();
        const std::string window = context.NextToken();
        int speaker = parseSaturated(number);
        if (speaker < 0 || speaker >= CharNameTable::kCount) {
            logLine(formatText(
                sjis("@def_text: errror %s(%d行): キャラ名番号が(0-127)の範囲にありません"),
                context.script().FileName().c_str(), context.script().LineNumber()));
            // An out-of-range number does not skip the entry: it overwrites entry 0.
            speaker = 0;
        }
        CharNameTable::copyName(record.name, name);
        // Hexadecimal, cut to 16 bits: "7fff" gives 32767, "1ffff" gives 65535.
        record.colour = static_cast<uint16_t>(std::strtol(colour.c_str(), nullptr, 16));
        record.showNameWindow = isOn(window) ? 1 : 0;
        text.names.entry(speaker) = record;
    }
    // savedNames is refreshed here and again by each @text before its snapshot.
    text.savedNames = text.names;
    return ScriptFlow::Continue;
}

ScriptFlow cmdText(CommandContext& context, const std::string& token) {
    MessageText& text = context.messageText();
    CTEXTBOX& box = context.textBox();
    ScriptReader& reader = context.script();

    // The resume point: a restored game starts again at this statement.
    text.resumeFile = reader.FileName();
    // Minus one: the reader has already consumed this command token.
    text.resumeToken = reader.Position() - 1;
    text.savedNames = text.names;
    // The resume point and savedNames are set first, so they are in place when the snapshot is
    // taken.
    context.takeSnapshot();

    // When the history is full, the oldest page is shifted out so that next() names a free entry.
    text.history.makeRoom();
    text.voices.clear();
    text.voices.stopRequested = true;
    resetPage(box);

    const TextStatementFields fields = parseTextStatement(token);
    if (fields.hasVoices) {
        std::string_view list = fields.voices;
        bool first = true;
        while (true) {
            // Example: voices ",v02" yield "" (dropped, being first) then "v02"; "v01,,v03" adds
            // all three, the empty one included but not passed to the coverage recorder.
            const size_t comma = list.find(',');
            const std::string_view item = list.substr(0, comma);
            if (!(first && item.empty())) {
                text.voices.add(std::string(item));
                if (CoverageRecorder* coverage = context.coverage(); coverage && !item.empty()) {
                    coverage->soundPlayed("SOUND\\VOICE\\" + std::string(item) + ".ogg");
                }
            }
            first = false;
            if (comma == std::string_view::npos) {
                break;
            }
            list.remove_prefix(comma + 1);
        }
        // Set whenever a voice list is present, even one that added nothing, such as "@text,3,".
        text.voices.pending = true;
    }

    int speaker = parseSaturated(fields.speaker);
    if (speaker < 0 || speaker >= CharNameTable::kCount) {
        logLine(formatText(sjis("@text: errror %s(%d行): キャラ名番号が(0-127)の範囲にありません"),
                           reader.FileName().c_str(), reader.LineNumber()));
        speaker = 0;
    }
    // Out-of-range speakers fall back to entry 0, as in @def_text.
    const CharNameTable::Entry& entry = text.names.entry(speaker);
    resetPage(box);
    box.setTextColor(entry.colour);
    box.setName(entry.name);
    box.setNameVisible(entry.showNameWindow != 0);
    text.history.begin(entry.name, entry.showNameWindow != 0);

    if (!seekToToken(context, "{")) {
        logLine("not found { in @text");
        return ScriptFlow::EndFrame;
    }
    context.NextToken(); // the line end after "{"
    int lines = 0;
    for (;;) {
        const std::string line = context.NextToken();
        // Line ends and empty tokens are passed over, so blank lines inside the block add nothing.
        if (line == "\n" || line.empty()) {
            continue;
        }
        if (line == "EOF") {
            logLine("nor found } in @text");
            // Returning here skips history.commit, so the begun entry stays uncounted and the next
            // text statement fills it again.
            return ScriptFlow::EndFrame;
        }
        if (line == "}" || line == "},nowait") {
            box.flow.noWait = line != "}";
            break;
        }
        // Lines past the box's limit are logged and dropped, but reading goes on until "}" so the
        // whole block is consumed.
        if (lines >= CTEXTBOX::kLines) {
            context.LogScript(sjis("テキストが3行以上設定されています。"));
            continue;
        }
        // A line the box reports as too long is logged yet still stored in the history and
        // counted.
        if (box.setLine(lines, line) != 0) {
            context.LogScript(sjis("テキストが長すぎます"));
        }
        text.history.setLine(lines, line);
        ++lines;
    }

    text.history.commit();
    context.state().ScriptWait = W::kTyping;
    box.flow.charDelayMs = CTEXTBOX::speedDelay(context.textSpeed());
    // The countdown starts at the full per-character delay taken from the text speed.
    box.flow.countdown = box.flow.charDelayMs;
    box.flow.textState = CTEXTBOX::kMore;
    box.setCursorVisible(false);
    context.recordReadPosition();
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdCharnameWindow(CommandContext& context, const std::string&) {
    const std::string argument = context.NextToken();
    // Any other argument changes nothing; the frame still ends.
    if (argument == "show") {
        context.textBox().setNameVisible(true);
    } else if (argument == "hide") {
        context.textBox().setNameVisible(false);
    }
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdTextCls(CommandContext& context, const std::string&) {
    resetPage(context.textBox());
    context.textBox().setNameVisible(false);
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdTextClear(CommandContext& context, const std::string&) {
    CTEXTBOX& box = context.textBox();
    resetPage(box);
    for (int i = 0; i < CTEXTBOX::kLines; ++i) {
        box.setLine(i, "");
    }
    // All lines are blanked before the advance, and its result becomes the box's text state.
    box.flow.textState = box.advance(CTEXTBOX::kShowOne);
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdTextwindowFast(CommandContext& context, const std::string&) {
    const std::string argument = context.NextToken();
    CTEXTBOX& box = context.textBox();
    // Takes effect at once through alpha, with no wait state; only "show" drops pending clicks,
    // and only "hide" clears the page and the name plate.
    if (argument == "show") {
        box.flow.windowClosed = false;
        box.flow.playerHidden = false;
        box.setAlpha(255);
        context.clearPendingClicks();
    } else if (argument == "hide") {
        box.setAlpha(0);
        box.flow.windowClosed = true;
        box.flow.playerHidden = false;
        resetPage(box);
        box.setNameVisible(false);
    }
    return ScriptFlow::EndFrame;
}

namespace {

ScriptFlow textwindowEffect(CommandContext& context, int openMode, int closeMode) {
    const std::string argument = context.NextToken();
    CTEXTBOX& box = context.textBox();
    // Unlike the fast form, neither branch touches the page or the name plate; any other argument
    // leaves the state unchanged.
    if (argument == "show") {
        box.flow.windowClosed = false;
        box.flow.playerHidden = false;
        // A window hidden at once ("@textwindow_fast hide") has no opacity left to open with.
        if (box.alpha() == 0) {
            box.setAlpha(255);
        }
        box.startTransition(openMode);
        context.state().ScriptWait = W::kWindowOpen;
        context.clearPendingClicks();
    } else if (argument == "hide") {
        box.flow.playerHidden = false;
        context.state().ScriptWait = W::kWindowClose;
        box.startTransition(closeMode);
    }
    return ScriptFlow::EndFrame;
}

} // namespace

ScriptFlow cmdTextwindowFx1(CommandContext& context, const std::string&) {
    return textwindowEffect(context, CTEXTBOX::kOpenNarrow, CTEXTBOX::kCloseNarrow);
}

ScriptFlow cmdTextwindowFx2(CommandContext& context, const std::string&) {
    return textwindowEffect(context, CTEXTBOX::kOpenShrink, CTEXTBOX::kCloseShrink);
}

ScriptFlow cmdTextwindow(CommandContext& context, const std::string&) {
    const std::string argument = context.NextToken();
    CTEXTBOX& box = context.textBox();
    if (argument == "show") {
        box.flow.windowClosed = false;
        box.flow.playerHidden = false;
        context.state().ScriptWait = W::kWindowFadeIn;
        box.flow.fadeValue = 0.0f;
    } else if (argument == "hide") {
        context.state().ScriptWait = W::kWindowFadeOut;
        box.flow.fadeValue = 255.0f;
    }
    // resumeState becomes kRun whatever the argument, even one that sets no wait.
    box.flow.resumeState = W::kRun;
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdFontLoad(CommandContext& context, const std::string&) {
    const std::string name = context.NextToken();
    // Success and failure are only logged; the script goes on either way.
    if (context.loadSpecialGlyphs(name)) {
        logLine(formatText("@font_load. : %s", name.c_str()));
    } else {
        logLine(formatText("@font_load. failed. : %s", name.c_str()));
    }
    return ScriptFlow::EndFrame;
}

} // namespace kagami
