#pragma once

#include "script/scenario_state.h"

#include <cstdint>
#include <string>

namespace kagami {

class AnimationState;
class CoverageRecorder;
class BackgroundLayer;
class CTEXTBOX;
struct MessageText;
class CharacterLayers;
class MovieLayer;
class Quake;
class RasterWave;
class ScreenEffect;
class ScriptReader;
class SystemData;
class VariableBanks;
class SoundChannels;
class VariableStatements;

// What a command handler may touch: the script (its next token and its position, for log
// lines), the scenario state, one accessor per subsystem, and a few narrow operations that
// cross subsystems. The game object implements it (app/); tests implement it thinly over the
// real subsystem objects. Handlers never see the game object itself.
class CommandContext {
public:
    virtual ~CommandContext() = default;

    // The script being read: NextToken, FileName, LineNumber, Load, FindLabel.
    virtual ScriptReader& script() = 0;
    virtual ScenarioState& state() = 0;
    // The current game mode (core/game_mode.h).
    virtual int32_t gameMode() const = 0;
    // The variable, if and unlock-flag statements.
    virtual VariableStatements& variableStatements() = 0;
    // The local, affection and system variables.
    virtual VariableBanks& banks() = 0;
    // The settings (system.dat).
    virtual const SystemData& settings() const = 0;

    // Subsystems.
    virtual BackgroundLayer& background() = 0;
    // The raster wave of the background, the characters or both.
    virtual RasterWave& rasterWave() = 0;
    // The message window, and the speaker table, history and voices of the text commands.
    virtual CTEXTBOX& textBox() = 0;
    virtual MessageText& messageText() = 0;
    // The three character slots.
    virtual CharacterLayers& characters() = 0;
    // The full-screen fades and wipes.
    virtual ScreenEffect& effects() = 0;
    virtual Quake& quake() = 0;
    // The sprite animation over slots "B" and "C".
    virtual AnimationState& animation() = 0;
    virtual SoundChannels& sound() = 0;
    // The movie state: the player of "@movie_load", what plays and whether it has finished.
    virtual MovieLayer& movie() = 0;

    // Cross-subsystem operations.
    // A CG of the gallery's list (by its lower-case key) has been shown: unlock it.
    virtual void markCgSeen(const std::string& lowerKey) = 0;
    // Raises the read position of the script being read to its current line.
    virtual void recordReadPosition() = 0;
    // Leaves the scenario for the title screen (saving the read marks).
    virtual void returnToTitle() = 0;
    // Ends a replayed scene and returns to the gallery or memories screen it came from.
    virtual void leaveReplay(ReplayOrigin origin) = 0;
    // The text-speed setting (0..7) of the system data.
    virtual int32_t textSpeed() const = 0;
    // Loads the special-glyph sheet "textbox\" + name from the system archive into the message
    // window's glyphs. False when it cannot be read or is not a sheet.
    virtual bool loadSpecialGlyphs(const std::string& name) = 0;
    // Forgets the mouse clicks not yet taken, so that none carries over into what follows.
    virtual void clearPendingClicks() = 0;
    // The snapshot a text statement takes at its start, after its resume point is set: the
    // scene, sound and scenario state go into the live save record, which is then pushed onto
    // the rollback history. A save or a rollback resumes at the start of that text.
    virtual void takeSnapshot() = 0;
    // The coverage report of this run, or null when none was asked for (the usual case).
    virtual CoverageRecorder* coverage() { return nullptr; }

    // The next script token ("EOF" at the end).
    std::string NextToken();
    // Logs with the script's file name and line number ("[file : line] message").
    void LogScript(const std::string& message);
    // Logs a command's argument error: "(file.SCP)line行目 : error : 'command argument' :　"
    // followed by the reason (UTF-8 in the source, logged as Shift-JIS).
    void LogCommandError(const std::string& command, const std::string& argument,
                         const char* reasonUtf8);
};

} // namespace kagami
