/*
 * Implements the script's sound commands. Each handler takes the next token as its argument,
 * splits it into comma fields, resolves the effect slot where one is named, and drives the
 * SoundChannels of the context. The handlers also keep the public playing and looping flags of
 * SoundChannels in step, and saved() later copies those flags into a saved game. Loading commands
 * return EndFrame, so the script yields after a disk read; the others continue within the frame.
 */
#include "audio/sound_commands.h"

#include "audio/sound_channels.h"
#include "core/coverage_recorder.h"
#include "core/engine_log.h"
#include "script/command_context.h"
#include "script/command_fields.h"
#include "script/script_number.h"

#include <vector>

namespace kagami {
namespace {

// The message logged for any bad slot argument.
constexpr const char* kBadArguments = "コマンド引数に問題があります。";

std::string field(const std::vector<std::string>& fields, size_t index) {
    // A missing field comes back as an empty string rather than indexing past the end.
    return index < fields.size() ? fields[index] : std::string();
}

// The effect slot named by the first field; -1 (with the argument error logged) when it is
// not one of the eight.
int effectSlot(CommandContext& context, const std::string& token, const std::string& argument,
               const std::vector<std::string>& fields) {
    // Anything outside 0..7, such as "8" or a negative number, is refused and logged.
    const int slot = parseSaturated(field(fields, 0));
    if (slot < 0 || slot >= SoundChannels::kSeCount) {
        context.LogCommandError(token, argument, kBadArguments);
        return -1;
    }
    return slot;
}

bool skipping(CommandContext& context) {
    // Skipping means either the scenario's skip mode or Ctrl held.
    return context.state().skipMode || context.sound().ctrlSkip();
}

ScriptFlow playEffect(CommandContext& context, const std::string& token, bool loop) {
    const std::string argument = context.NextToken();
    const auto fields = splitCommandFields(argument);
    const int slot = effectSlot(context, token, argument, fields);
    if (slot < 0) {
        return ScriptFlow::Continue;
    }
    SoundChannels& sound = context.sound();
    WaveSound& effect = sound.se(slot);
    // A slot that is playing is stopped before play is asked again.
    if (effect.isPlaying()) {
        effect.stop();
    }
    const char* name = loop ? "@se_loop" : "@se_play";
    if (effect.play(loop)) {
        context.LogScript(formatText("%s %s", name, argument.c_str()));
        if (CoverageRecorder* coverage = context.coverage()) {
            coverage->soundPlayed(effect.getName());
        }
    } else {
        context.LogScript(formatText("%s failed. %s", name, argument.c_str()));
    }
    // The flags are set even when play failed, so a saved game still records the request.
    sound.sePlaying[static_cast<size_t>(slot)] = true;
    sound.seLoop[static_cast<size_t>(slot)] = loop;
    return ScriptFlow::Continue;
}

} // namespace

ScriptFlow cmdSeLoad(CommandContext& context, const std::string& token) {
    const std::string argument = context.NextToken();
    const auto fields = splitCommandFields(argument);
    const int slot = effectSlot(context, token, argument, fields);
    if (slot < 0) {
        // A bad slot still ends the frame, as a load does.
        return ScriptFlow::EndFrame;
    }
    SoundChannels& sound = context.sound();
    // The load time comes from the scheduler clock in ms; unsigned subtraction keeps it right
    // across a wrap.
    const uint32_t start = sound.now();
    WaveSound& effect = sound.se(slot);
    if (effect.isPlaying()) {
        effect.stop();
    }
    const std::string file = field(fields, 1);
    // The second field names the file under SOUND\SE\, e.g. "1,door.wav" loads SOUND\SE\door.wav
    // into slot 1.
    if (effect.load("SOUND\\SE\\" + file)) {
        context.LogScript(formatText("SE loaded.. [%s](DISK %dms)", argument.c_str(),
                                     static_cast<int>(sound.now() - start)));
    } else {
        context.LogScript("@se_load failed. " + file);
    }
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdSePlay(CommandContext& context, const std::string& token) {
    return playEffect(context, token, /*loop=*/false);
}

ScriptFlow cmdSeLoop(CommandContext& context, const std::string& token) {
    return playEffect(context, token, /*loop=*/true);
}

ScriptFlow cmdSeStop(CommandContext& context, const std::string& token) {
    const std::string argument = context.NextToken();
    const int slot = effectSlot(context, token, argument, splitCommandFields(argument));
    if (slot < 0) {
        return ScriptFlow::Continue;
    }
    SoundChannels& sound = context.sound();
    sound.se(slot).stop();
    sound.sePlaying[static_cast<size_t>(slot)] = false;
    sound.seLoop[static_cast<size_t>(slot)] = false;
    context.LogScript("@se_stop " + argument);
    return ScriptFlow::Continue;
}

ScriptFlow cmdSeVolume(CommandContext& context, const std::string& token) {
    const std::string argument = context.NextToken();
    const auto fields = splitCommandFields(argument);
    const int slot = effectSlot(context, token, argument, fields);
    if (slot >= 0) {
        // The second field is passed as a relative level; the flags stay unchanged and nothing is
        // logged.
        context.sound().se(slot).setRelativeLevel(parseSaturated(field(fields, 1)));
    }
    return ScriptFlow::Continue;
}

ScriptFlow cmdSeFadeOut(CommandContext& context, const std::string& token) {
    const std::string argument = context.NextToken();
    const auto fields = splitCommandFields(argument);
    const int slot = effectSlot(context, token, argument, fields);
    if (slot < 0) {
        return ScriptFlow::Continue;
    }
    SoundChannels& sound = context.sound();
    // While skipping, the effect stops at once instead of fading.
    if (skipping(context)) {
        sound.se(slot).stop();
    } else {
        sound.se(slot).fadeOut(parseSaturated(field(fields, 1)));
    }
    // The flags clear right away, even while the fade is still sounding.
    sound.sePlaying[static_cast<size_t>(slot)] = false;
    sound.seLoop[static_cast<size_t>(slot)] = false;
    return ScriptFlow::Continue;
}

ScriptFlow cmdBgmPlay(CommandContext& context, const std::string&) {
    const std::string file = context.NextToken();
    SoundChannels& sound = context.sound();
    const uint32_t start = sound.now();
    // The stop waits for the music's one-tick fade; open refuses a channel still playing.
    sound.bgm().stop();
    // The result of open is not checked; play and the flags follow regardless.
    sound.bgm().open("SOUND\\BGM\\" + file);
    if (CoverageRecorder* coverage = context.coverage()) {
        // Coverage records the requested path, whether or not it opened.
        coverage->soundPlayed("SOUND\\BGM\\" + file);
    }
    context.LogScript(formatText("BGM loaded.. [%s](DISK %dms)", file.c_str(),
                                 static_cast<int>(sound.now() - start)));
    // Music started from the script always loops.
    sound.bgm().play(/*loop=*/true);
    sound.bgmPlaying = sound.bgmLoop = true;
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdBgmStop(CommandContext& context, const std::string&) {
    const std::string argument = context.NextToken();
    SoundChannels& sound = context.sound();
    // Skipping forces kind 0, an immediate stop. Kinds 1..3 fade with speed 0..2 ("2" gives
    // fadeOut(1)). Any other value leaves the music sounding, but the flags are still cleared.
    const int kind = skipping(context) ? 0 : parseSaturated(argument);
    if (kind == 0) {
        sound.bgm().stop();
    } else if (kind >= 1 && kind <= 3) {
        sound.bgm().fadeOut(/*speed=*/kind - 1);
    }
    sound.bgmPlaying = sound.bgmLoop = false;
    return ScriptFlow::Continue;
}

} // namespace kagami
