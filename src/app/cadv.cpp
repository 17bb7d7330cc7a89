#include "app/cadv.h"

#include "core/engine_log.h"
#include "core/triggered.h"
#include "platform/key_codes.h"
#include "platform/text_encoding.h"
#include "render/font_choice.h"
#include "resource/image_buffer.h"
#include "save/read_text_file.h"
#include "script/choice_commands.h"
#include "script/interpreter.h"

#include <algorithm>

namespace kagami {
namespace {

// The interface sounds of timed choices (slots of the sound channels' interface sounds).
constexpr int kWatchSound = 4;
constexpr int kBeepSound = 5;
constexpr int kEndBeepSound = 6;

} // namespace

// Logic and drawing procedure of every mode, by mode value; modes whose screens are not
// there draw nothing.
const CADV::ModeProcedures CADV::kModeTable[GameMode::kCount] = {
    {nullptr, nullptr},                                // 0 constructed
    {[](CADV& g) { g.OpeningMovieLogic(); }, nullptr}, // 1 opening movie
    {[](CADV& g) { g.scenarioMode.ScenarioFrame(); },
     [](CADV& g) { g.scenarioMode.ScenarioDraw(); }}, // 2 scenario
    {nullptr, nullptr},                               // 3 save/load
    {[](CADV& g) { g.configScreen.ConfigLogic(g.configHost_); },
     [](CADV& g) { g.configScreen.ConfigDraw(g.configHost_); }}, // 4 configuration
    {nullptr, nullptr},                                          // 5 message history
    {nullptr, nullptr},                                          // 6 title
    {nullptr, nullptr},                                          // 7 unused
    {[](CADV& g) { g.cgGallery.CGMODE_Proc(g.extraHost_); },
     [](CADV& g) { g.cgGallery.CGMODE_Draw(); }}, // 8 CG gallery
    {[](CADV& g) { g.memories.OMOIDEMODE_Proc(g.extraHost_); },
     [](CADV& g) { g.memories.OMOIDEMODE_Draw(); }}, // 9 memories
    {nullptr, nullptr},                              // 10 unused
    {nullptr, nullptr},                              // 11 movie room
    {[](CADV& g) { g.soundRoom.SOUNDMODE_Proc(g.extraHost_); },
     [](CADV& g) { g.soundRoom.SOUNDMODE_Draw(); }}, // 12 sound room
};

void CADV::Attach(Platform* platform, InputDevices* input, Archives* archives) {
    platform_ = platform;
    input_ = input;
    archives_ = archives;
    if (archives_) {
        script.setArchive(&archives_->system);
    }
}

void CADV::Initialize() {
    mode = GameMode::kOpeningMovie;
    if (platform_) {
        LoadSystemTextures();
        batch = std::make_unique<QuadBatch>(&platform_->renderer());
        background.create(batch.get(), &platform_->clock(), &archives_->system, &archives_->bg,
                          &rasterWave);
        CreateTextBox();
        background.attachRecord(&record);
        characters.create(batch.get(), &platform_->clock(), &archives_->chr, &rasterWave,
                          &animation, &record);
        effects.create(batch.get());
        choiceScreen.init(batch.get(), &platform_->renderer(), &glyphs);
        configScreen.init(batch.get(), &platform_->renderer(), &archives_->system, &systemFonts,
                          &line);
        cgGallery.init(batch.get(), &platform_->renderer(), &archives_->system, &archives_->thumb,
                       &systemFonts);
        memories.init(batch.get(), &platform_->renderer(), &archives_->system, &archives_->thumb,
                      &systemFonts);
        soundRoom.init(batch.get(), &platform_->renderer(), &archives_->system, &systemFonts);
    }
    // The clock and beeps of timed choices are interface sounds.
    sound.loadSystemSounds();
    choiceScreen.setSoundRequest([this](const char* name, bool loop) {
        const std::string which = name;
        const int slot = which == "watch"    ? kWatchSound
                         : which == "beep01" ? kBeepSound
                                             : kEndBeepSound;
        if (which == "watch" && !loop) {
            sound.systemSound(slot).stop();
        } else {
            sound.systemSound(slot).play(loop);
        }
    });
    resetChoiceTexts(scenario.choices);
    unlockData.load();
    ready = true;
    ReadTextFile::load(ReadTextFile::kFileName, readPositions);
    if (archives_) {
        extraModes.load(archives_->system);
    }
}

void CADV::CreateTextBox() {
    // The message font: the game directory is the current directory.
    fonts = createFontRasterizer();
    messageFace = openMessageFace(*fonts, ".", kMessageCellHeight);
    glyphs.setFace(messageFace.get());
    textBox.create(batch.get(), archives_->system, &glyphs);
    textBox.setPosition(0, 444);
    textBox.setStyle(systemData.textStyle());
    textBox.setAlpha(255);
    messageText.names.reset();
    systemFonts.create(batch.get(), *fonts);
    line.Create(batch.get());
}

void CADV::UpdateCursor(bool windowed) {
    (void)windowed;
    platform_->input().cursorPosition(frame.cursorX, frame.cursorY);
    const bool outside =
        frame.cursorX < 0 || frame.cursorX > 799 || frame.cursorY < 0 || frame.cursorY > 599;
    frame.cursorInside = !(cursorCheck && outside);
}

int CADV::FrameProcedure(int32_t elapsedMs, bool windowed) {
    frame.frameDelta = elapsedMs;
    displayWindowed = windowed;
    UpdateCursor(windowed);
    // Reading the button edges clears them, so a click is seen in one frame only.
    const bool left = input_->ButtonPressed(0);
    const bool right = input_->ButtonPressed(1);
    frame.leftClicked = frame.active && left;
    frame.rightClicked = frame.active && right;
    if (!ready) {
        platform_->clock().sleep(1);
        frame.leftClicked = frame.rightClicked = false;
        return -1;
    }
    displaySwitchRequested = (input_->KeyHeld(key::kLeftAlt) || input_->KeyHeld(key::kRightAlt)) &&
                             input_->KeyHeld(key::kReturn);

    if (mode >= 0 && mode < GameMode::kCount && kModeTable[mode].logic) {
        kModeTable[mode].logic(*this);
    }
    // Each write of system.dat is synced to disk and costs milliseconds: the $SYS changes the
    // script made in this frame go out together. A crash loses at most this frame's changes,
    // and the file on disk then holds the consistent state of the frame before.
    systemData.flushIfChanged();
    logicEndTime = platform_->clock().now();
    // The mode is read again: a logic procedure that changed it shows the new mode at once.
    if (mode >= 0 && mode < GameMode::kCount && kModeTable[mode].draw) {
        kModeTable[mode].draw(*this);
    }
    if (frame.confirmOpen) {
        quitRequested = false;
    }
    previousFrameTime = logicEndTime;
    frame.leftClicked = frame.rightClicked = false;
    if (displaySwitchRequested) {
        systemData.setWindowModeByte(!systemData.windowModeByte());
        return 1;
    }
    return 0;
}

bool CADV::Triggered(int kind, const ScreenRect* area) {
    return kagami::Triggered(*input_, frame, kind, area);
}

void CADV::OpeningMovieLogic() {
    // No opening movie to play: it counts as finished.
    mode = GameMode::kTitle;
}

SceneTiming CADV::sceneTiming() const {
    SceneTiming timing;
    timing.frameDelta = frame.frameDelta;
    timing.effectSpeed = systemData.effectSpeed();
    timing.skipMode = scenario.skipMode;
    timing.endingSequence = scenario.endingFlag;
    timing.suspended = suspended();
    return timing;
}

void CADV::LoadSystemTextures() {
    constexpr int kSize = 256;
    for (int i = 0; i < 3; ++i) {
        ManagedTexture& texture = systemTextures[i];
        if (!texture.Create(&platform_->renderer(), kSize, kSize, TextureFormat::A8R8G8B8)) {
            continue;
        }
        // The sheet goes into the texture's top-left corner; what lies beyond 256 is cut.
        ImageBuffer image;
        ImageBuffer sheet;
        if (image.LoadPng(formatText("SYSTEM\\systex%d.png", i + 1), archives_->system) != 0 ||
            !sheet.Create(kSize, kSize)) {
            continue;
        }
        const int w = std::min(image.Width(), kSize);
        const int h = std::min(image.Height(), kSize);
        sheet.Blit(image, 0, 0, w, h, 0, 0);
        texture.Upload(sheet.Pixels());
    }
}

void CADV::ReleaseTextures() {
    for (ManagedTexture& texture : systemTextures) {
        texture.Release();
    }
    background.release();
    choiceScreen.release();
    configScreen.release();
    cgGallery.release();
    memories.release();
    soundRoom.release();
    textBox.release();
    systemFonts.release();
    line.Release();
    characters.release();
    batch.reset();
}

void CADV::FlushDrawing() {
    if (batch) {
        batch->flush();
    }
}

int CADV::CgIndexUpper(const std::string& upperName) const {
    return extraModes.cgIndexUpper(upperName);
}

void CADV::RunScript() {
    kagami::RunScript(commandContext_);
}

void CADV::QuitGame() {
    SaveReadText();
    quitRequested = true;
}

bool CADV::SaveReadText() {
    return ReadTextFile::save(ReadTextFile::kFileName, readPositions);
}

bool CADV::StartScript(const std::string& name, const std::string& label) {
    std::string file = name;
    if (file.find(".scp") == std::string::npos) {
        file += ".scp";
    }
    if (!script.Load("SCP\\" + file)) {
        return false;
    }
    if (!label.empty() && script.FindLabel("*" + label, false) != 0) {
        return false;
    }
    scenario.ScriptWait = 0;
    mode = GameMode::kScenario;
    return true;
}

void CADV::ReturnToTitle() {
    SaveReadText();
    scenario.replayOrigin = ReplayOrigin::None;
    mode = GameMode::kTitle;
}

void CADV::LeaveReplay(ReplayOrigin origin) {
    scenario.replayOrigin = ReplayOrigin::None;
    if (origin == ReplayOrigin::Memories) {
        EnterMemories();
    } else {
        EnterCgGallery();
    }
}

void CADV::EnterCgGallery() {
    cgGallery.CGMODE_Init(extraModes, unlockData);
    mode = GameMode::kCgGallery;
}

void CADV::EnterMemories() {
    memories.OMOIDEMODE_Init(extraModes, unlockData);
    mode = GameMode::kMemories;
}

void CADV::EnterSoundRoom() {
    soundRoom.SOUNDMODE_Init(extraModes, extraHost_);
    mode = GameMode::kSoundRoom;
}

bool CADV::StartReplay(const std::string& path, ReplayOrigin origin) {
    if (!script.Load(path)) {
        return false;
    }
    // The replay starts from an empty scene and a fresh interpreter.
    scenario.ScriptWait = ScriptWaitState::kRun;
    scenario.waitTimer = {};
    scenario.sceneBusy = false;
    scenario.effectRunning = false;
    scenario.skipMode = scenario.autoMode = false;
    scenario.clickableActive = false;
    scenario.ifStack.clear();
    scenario.replayOrigin = origin;
    if (batch) {
        background.loadBackground(0, "SYSTEM\\blank.png", /*scenarioMode=*/false);
        background.loadBackground(1, "SYSTEM\\blank.png", /*scenarioMode=*/false);
        characters.clearShownChannels();
        textBox.advance(CTEXTBOX::kResetPage);
        textBox.setNameVisible(false);
    }
    mode = GameMode::kScenario;
    return true;
}

void CADV::LeaveExtraMode() {
    if (batch) {
        background.loadBackground(1, "SYSTEM\\blank.png", /*scenarioMode=*/false);
        background.loadBackground(0, "SYSTEM\\TITLE\\title.png", /*scenarioMode=*/false);
    }
    mode = GameMode::kTitle;
}

// The system screens' entries; a screen that is not there yet leaves the mode as it is.
void CADV::EnterSaveLoad(bool isSave, int32_t returnMode) {
    (void)isSave;
    (void)returnMode;
}

void CADV::OpenSystemMenu() {}

void CADV::EnterHistory() {}

void CADV::EnterConfig(int32_t returnMode) {
    configScreen.enter(returnMode);
    mode = GameMode::kConfig;
}

void CADV::TakeSnapshot() {}

bool CADV::RestoreFromRecord(const SaveRecord& saved) {
    (void)saved;
    return false;
}

} // namespace kagami
