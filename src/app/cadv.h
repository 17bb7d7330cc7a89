#pragma once

#include "app/config_screen_host.h"
#include "app/extra_mode_screen_host.h"
#include "app/game_command_context.h"
#include "audio/sound_channels.h"
#include "core/archives.h"
#include "core/coverage_recorder.h"
#include "core/frame_input.h"
#include "core/frame_schedule.h"
#include "core/game_mode.h"
#include "core/input_devices.h"
#include "movie/movie_layer.h"
#include "platform/font_rasterizer.h"
#include "platform/platform.h"
#include "render/cdirect_line.h"
#include "render/ctextbox.h"
#include "render/glyph_cache.h"
#include "render/quad_batch.h"
#include "render/system_fonts.h"
#include "resource/managed_texture.h"
#include "save/rollback_history.h"
#include "save/save_record.h"
#include "save/save_slots.h"
#include "save/save_thumbnail.h"
#include "save/system_data.h"
#include "save/unlock_data.h"
#include "scene/animation_state.h"
#include "scene/background_layer.h"
#include "scene/character_layers.h"
#include "scene/quake.h"
#include "scene/raster_wave.h"
#include "scene/scene_timing.h"
#include "scene/screen_effect.h"
#include "screens/cg_gallery_screen.h"
#include "screens/choice_screen.h"
#include "screens/config_screen.h"
#include "screens/confirm_box.h"
#include "screens/extra_mode_config.h"
#include "screens/history_screen.h"
#include "screens/memories_screen.h"
#include "screens/movie_room_screen.h"
#include "screens/save_load_screen.h"
#include "screens/sound_room_screen.h"
#include "screens/system_menu.h"
#include "screens/title_screen.h"
#include "script/message_text.h"
#include "script/read_position_map.h"
#include "script/scenario_mode.h"
#include "script/scenario_state.h"
#include "script/script_reader.h"
#include "script/variable_banks.h"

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
    // The line object is made again after each; the textures keep their contents.
    void ReleaseDeviceResources() { line.Release(); }
    void CreateDeviceResources() {
        if (batch) {
            line.Create(batch.get());
        }
    }

    // What the quit confirmation does: save the read-text flags and ask the program to end.
    void QuitGame();
    // Saves the read-text flags ("text.dat").
    bool SaveReadText();

    // Starts the scenario at SCP\<name>.scp (and *label when not empty), skipping the opening
    // and the title. For authors and tests. False when the script or the label is missing.
    bool StartScript(const std::string& name, const std::string& label);

    // The interpreter: runs statements until one ends the frame. Called by the scenario logic
    // when nothing is waited for.
    void RunScript();
    // Leaves the scenario for the title screen: the music, the effects and the voices stop, the
    // character slots, the clickable areas, the rollback flag and the system menu are reset and
    // the read marks are saved. The title starts again with its music.
    void ReturnToTitle();
    // Enters the title screen (mode 6) in its first state.
    void EnterTitle();
    // What a new game starts from: an empty message window and history, both background
    // channels and every character slot empty, the saved layer names, the variables and the
    // scenario state cleared. Anything else a new game must forget is cleared here too.
    void ResetScenarioForNewGame();
    // A new game (or a special script) from the title: resets the scenario and starts the
    // script at path in mode 2. False (the title stays) when the script cannot be loaded.
    bool StartNewGame(const std::string& path);
    // The window's close button (or the desktop asking the game to end): opens the quit
    // question and returns true; false when the game cannot ask (not ready, still in the
    // opening, or the quit question is already open), and the caller then ends at once.
    bool AskToQuit();
    // Whether the game has the procedures of a mode (its screen is built).
    static bool ModeAvailable(int32_t mode);
    // The system screens. Each sets its mode; returnMode is the mode a cancel goes back to.
    // The save or load screen (mode 3).
    void EnterSaveLoad(bool isSave, int32_t returnMode);
    // The in-game system menu, over the scenario.
    void OpenSystemMenu();
    // The message history (mode 5), over the frozen scene.
    void EnterHistory();
    // The configuration screen (mode 4).
    void EnterConfig(int32_t returnMode);
    // The snapshot a text statement takes at its start: the scene, sound and scenario state
    // into the live save record, which is then pushed onto the rollback history.
    void TakeSnapshot();
    // Rebuilds the game from a record of the save layout (a loaded slot, a rollback entry):
    // backgrounds, characters, animation, sound, clickable areas, speaker table, variables and
    // rollback flag, then the script at the saved text statement with nothing waited for. The
    // record has been checked by its reader. False when the game could not be rebuilt.
    bool RestoreFromRecord(const SaveRecord& saved);
    // `saveSlot`: captures the game picture (the scene drawn again when the save screen was
    // entered from the scenario) and writes the slot. False, with the slot as it was, when it
    // could not be written.
    bool SaveSlot(int slot);
    // `loadSlot`: reads and checks the slot, rebuilds the game from it, empties the message
    // history, ends skip and auto mode and resumes the scenario at the saved text. False, with
    // the game untouched, for a missing, broken, foreign or hostile slot file.
    bool LoadSlot(int slot);
    // Ends a replayed scene and returns to the gallery or the memories screen it came from.
    void LeaveReplay(ReplayOrigin origin);
    // The extra modes, entered from the title: each builds its page or list as unlocked now
    // and sets its mode.
    void EnterCgGallery();
    void EnterMemories();
    void EnterSoundRoom();
    // The movie room: any movie still playing (the opening) stops first.
    void EnterMovieRoom();
    // Replays a scene of the gallery or the memories: resets the scene and runs the script at
    // path in the scenario mode, whose end comes back to origin's mode. False, with nothing
    // changed, when the script cannot be loaded.
    bool StartReplay(const std::string& path, ReplayOrigin origin);
    // Leaves an extra mode for the title: background channel 1 blank, channel 0 the title
    // picture, mode 6.
    void LeaveExtraMode();
    // The CG list index of an upper-cased name, -1 when the list does not hold it.
    int CgIndexUpper(const std::string& upperName) const;
    // Writes system.dat / data.dat now.
    void SaveSystemData() { systemData.save(); }
    void SaveUnlockData() { unlockData.save(); }

    // Shared state read by many parts of the game.
    // What every mode reads of this frame.
    FrameInput frame;
    // When the next frame is needed: cleared before every frame; whatever animates or waits for
    // a time says so here, or the loop may sleep until input (see FrameSchedule).
    FrameSchedule schedule;
    bool fullInstall = false;
    bool displaySwitchRequested = false;
    // The display as it is this frame: true in a window, false full screen.
    bool displayWindowed = true;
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
    // What this run reached, only when --coverage asked for it.
    std::unique_ptr<CoverageRecorder> coverage;

    // Scenario and interpreter state.
    ScriptReader script;
    ScenarioState scenario;
    // The local and affection variables (kept with a saved game).
    int32_t localVars[VariableBanks::kLocalCount] = {};
    int32_t favVars[VariableBanks::kFavourCount] = {};
    VariableBanks banks{localVars, favVars, systemData.sysVars()};
    // What the command handlers and the variable statements reach of the game.
    GameCommandContext& commandContext() { return commandContext_; }

    // The scene. Everything drawn goes through the one batch.
    std::unique_ptr<QuadBatch> batch;
    // The three shared interface sheets, "SYSTEM\systex1.png" to "SYSTEM\systex3.png".
    ManagedTexture systemTextures[3];
    RasterWave rasterWave;
    BackgroundLayer background;
    // The choice screens of "@select" and "@battle_select".
    ChoiceScreen choiceScreen;
    // The title screen, the in-game system menu and the yes/no box over both.
    TitleScreen titleScreen;
    SystemMenu systemMenu;
    ConfirmBox confirmBox;
    // The configuration screen (mode 4).
    ConfigScreen configScreen;
    // The extra modes: CG gallery (8), memories (9), movie room (11), sound room (12).
    CgGalleryScreen cgGallery;
    MemoriesScreen memories;
    MovieRoomScreen movieRoom;
    SoundRoomScreen soundRoom;
    // The message window, the message font and its glyph cells, and what the text commands
    // keep (speaker table, history, voices).
    std::unique_ptr<FontRasterizer> fonts;
    std::unique_ptr<FontFace> messageFace;
    GlyphCache glyphs;
    CTEXTBOX textBox;
    MessageText messageText;
    // The labels' fonts and the line object of the system screens.
    SystemFonts systemFonts;
    CDirectLine line;
    AnimationState animation;
    CharacterLayers characters;
    ScreenEffect effects;
    Quake quake;
    // The live save record: the layers write their image names and raster flags into it.
    SaveRecord record;
    // The slot files and their summaries, the last thumbnail captured and the save/load screen.
    SaveSlots saveSlots;
    SaveThumbnail thumbnailCanvas;
    SaveLoadScreen saveLoadScreen;
    // Music, voices, effects and interface sounds, with the sound state a saved game keeps.
    SoundChannels sound;
    // One record per page of the message history, for returning to an earlier page.
    RollbackHistory rollback;
    // The message history screen (mode 5).
    HistoryScreen historyScreen;
    // The movie that plays (the opening, the script's, the movie room's), if any.
    MovieLayer movie;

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
    // Opens the message font and creates the message window, the system fonts and the line.
    void CreateTextBox();
    static constexpr int kMessageCellHeight = 24;
    // The opening movie (mode 1): the logic leaves for the title once it has finished; the
    // drawing plays it, and Esc or a right click inside the window stops it.
    void OpeningMovieLogic();
    // The title's drawing procedure: runs the title screen and carries out its choice.
    void TitleDraw();
    // The system menu over the scenario, run after the scenario's drawing while it is open.
    void RunSystemMenu();
    // The confirmation box, run at the end of the frame while it is open.
    void RunConfirmBox();
    // Opens the confirmation box with "no" selected.
    void OpenConfirmBox(bool returnToTitle);
    // Creates the title screen, the system menu, the confirmation box and the button bar.
    void InitSystemScreens();
    // Mode 5: the frozen scene with its animations going on, then the history screen; acts on
    // what the screen asks (leave, or return the game to the page shown).
    void HistoryDraw();
    // Returns the game to history page index: the sounds fade, the page's record is rebuilt
    // and the scenario resumes at its text statement with skip and auto mode off. The
    // histories stay as they are. A record that cannot be rebuilt leaves the screen instead.
    void ReturnToPage(int index);
    void OpeningMovieDraw();
    // Hands the voices of the text commands to the sound channels: a new text queues its names
    // (the voices still sounding fade out), a page advance asks for the next voice, and a
    // pending voice plays. Called first in every scenario frame.

    void UpdateCursor(bool windowed);
    // The fields the record keeps live in the original layout but this game keeps elsewhere
    // (the variables and the save comment), copied into the record.
    void StoreLiveFields();

    Platform* platform_ = nullptr;
    InputDevices* input_ = nullptr;
    Archives* archives_ = nullptr;
    GameCommandContext commandContext_{*this};
    ConfigScreenHost configHost_{*this};
    ExtraModeScreenHost extraHost_{*this};

public:
    // The scenario mode's procedures and state.
    ScenarioMode scenarioMode{commandContext_};
};

} // namespace kagami
