#pragma once

#include "core/archives.h"
#include "core/frame_input.h"
#include "core/game_mode.h"
#include "core/input_devices.h"
#include "platform/platform.h"
#include "render/quad_batch.h"
#include "resource/managed_texture.h"
#include "save/system_data.h"
#include "save/unlock_data.h"
#include "scene/background_layer.h"
#include "scene/raster_wave.h"
#include "scene/scene_timing.h"
#include "screens/extra_mode_config.h"
#include "script/read_position_map.h"
#include "script/script_reader.h"
#include "script/variable_banks.h"
#include "script/variable_statements.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kagami {

// The game object: everything the game is (mode, scenario state, scene, text box, sound
// channels, save record, system data). It composes the subsystem objects and dispatches each
// frame to the procedures of the current mode. Owned by the device object for the whole run;
// runs on the main thread only.
class CADV {
public:
    // Where a replayed scene returns when its script ends.
    enum class ReplayOrigin { None, CgGallery, Memories };

    // Hands over what start-up made: the platform, the input devices and the archives.
    void Attach(Platform* platform, InputDevices* input, Archives* archives);

    // The one-time initialisation: shared textures, every screen, the unlock data, the
    // read-text flags, the extra-mode lists. Sets mode 1 and ready.
    void Initialize();

    // One frame: logic then drawing of the current mode. Returns 1 when a display-mode switch
    // is wanted, -1 when the game is not ready (nothing done), 0 otherwise.
    int FrameProcedure(int32_t elapsedMs, bool windowed);

    // The shared decide/cancel test on this frame's input (TriggerKind); area may be null.
    bool Triggered(int kind, const ScreenRect* area);

    // Device-bound resources, released before and created after a reset or display switch.
    void ReleaseDeviceResources() {}
    void CreateDeviceResources() {}

    // What the quit confirmation does: save the read-text flags and ask the program to end.
    void QuitGame();
    // Saves the read-text flags ("text.dat").
    bool SaveReadText();

    // Starts the scenario at SCP\<name>.scp (and *label when not empty), skipping the opening
    // and the title. For authors and tests. False when the script or the label is missing.
    bool StartScript(const std::string& name, const std::string& label);

    // The interpreter: runs statements until one ends the frame, then writes the system data if
    // a statement changed $SYS. Called by the scenario logic when nothing is waited for.
    void RunScript();
    // The script reader's next token.
    std::string NextToken() { return script.NextToken(); }
    // Logs with the script's file name and line number ("[file : line] message").
    void LogScript(const std::string& message);
    // Logs a command's argument error: "(file.SCP)line行目 : error : 'command argument' :　"
    // followed by the reason.
    void LogCommandError(const std::string& command, const std::string& argument,
                         const char* reasonUtf8);
    // Raises the read position of the script being read.
    void RecordReadPosition(const std::string& fileName, int line);
    // Leaves the scenario for the title screen (saving the read marks).
    void ReturnToTitle();
    // Ends a replayed scene and returns to the gallery or the memories screen it came from.
    void LeaveReplay(ReplayOrigin origin);
    // What the interpreter does on reading "EOF".
    void EndOfScript();
    // The CG list index of an upper-cased name, -1 when the list does not hold it.
    int CgIndexUpper(const std::string& upperName) const;
    // Writes system.dat / data.dat now.
    void SaveSystemData() { systemData.save(); }
    void SaveUnlockData() { unlockData.save(); }

    // Shared state read by many parts of the game.
    // What every mode reads of this frame.
    FrameInput frame;
    bool fullInstall = false;
    bool displaySwitchRequested = false;
    bool ready = false;
    uint32_t logicEndTime = 0;
    uint32_t previousFrameTime = 0;
    bool cursorCheck = false;
    bool quitRequested = false;
    int32_t mode = GameMode::kConstructed;

    SystemData systemData;
    UnlockData unlockData;
    ReadPositionMap readPositions;
    // The gallery, memories and sound-room lists (and the CG list) read at start-up.
    ExtraModeConfig extraModes;

    // Scenario and interpreter state.
    struct WaitTimer {
        bool on = false;
        int32_t elapsed = 0;
        int32_t duration = 0;
    };
    ScriptReader script;
    int32_t ScriptWait = 0;
    WaitTimer waitTimer;
    bool sceneBusy = false;
    bool effectRunning = false;
    int32_t effectKind = 0; // 0 white in, 1 white out, 2 black in, 3 black out, 4 wipe in, ...
    bool endingFlag = false;
    bool rollbackFlag = false;
    bool skipMode = false;
    bool autoMode = false;
    char saveComment[64] = {};
    std::vector<IfBlock> ifStack;
    bool clickableActive = false;
    ReplayOrigin replayOrigin = ReplayOrigin::None;
    // The local and affection variables (kept with a saved game).
    int32_t localVars[VariableBanks::kLocalCount] = {};
    int32_t favVars[VariableBanks::kFavourCount] = {};
    VariableBanks banks{localVars, favVars, systemData.sysVars()};
    // Variable, if and unlock-flag statements.
    VariableStatements& variableStatements();

    // The scene. Everything drawn goes through the one batch.
    std::unique_ptr<QuadBatch> batch;
    // The three shared interface sheets, "SYSTEM\systex1.png" to "SYSTEM\systex3.png".
    ManagedTexture systemTextures[3];
    RasterWave rasterWave;
    BackgroundLayer background;

    // The clocks of the scene for this frame.
    SceneTiming sceneTiming() const;
    // True while the scene clocks must stand still (the confirmation box is open).
    bool suspended() const { return frame.confirmOpen; }
    // Gives every texture back to the device (at shutdown, before the device goes).
    void ReleaseTextures();
    // Sends what is queued to the device; called at the end of every frame.
    void FlushDrawing();

    Platform* platform() const { return platform_; }
    InputDevices* input() const { return input_; }
    Archives* archives() const { return archives_; }

private:
    using Procedure = void (*)(CADV&);
    struct ModeProcedures {
        Procedure logic;
        Procedure draw;
    };
    static const ModeProcedures kModeTable[GameMode::kCount];

    // Creates the shared interface textures and fills them from their images.
    void LoadSystemTextures();
    // The statements of one RunScript.
    void RunStatements();
    void OpeningMovieLogic();
    void ScenarioLogic();
    void ScenarioDraw();
    void UpdateCursor(bool windowed);

    Platform* platform_ = nullptr;
    InputDevices* input_ = nullptr;
    Archives* archives_ = nullptr;
    std::unique_ptr<VariableStatements::Context> statementContext_;
    std::unique_ptr<VariableStatements> statements_;
};

} // namespace kagami
