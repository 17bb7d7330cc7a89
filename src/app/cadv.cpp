#include "app/cadv.h"

#include "core/engine_log.h"
#include "core/triggered.h"
#include "platform/key_codes.h"
#include "platform/text_encoding.h"
#include "render/font_choice.h"
#include "resource/image_buffer.h"
#include "save/read_text_file.h"
#include "save/save_record_check.h"
#include "script/choice_commands.h"
#include "script/interpreter.h"

#include <algorithm>
#include <cstring>

namespace kagami {
namespace {

// The interface sounds of timed choices (slots of the sound channels' interface sounds).
constexpr int kWatchSound = 4;
constexpr int kBeepSound = 5;
constexpr int kEndBeepSound = 6;
// The cancel sound of the system screens.
constexpr int kCancelSound = 1;

// The speaker table in the record: per speaker 22 bytes, the 16-byte name, two reserved bytes,
// the colour (16-bit little-endian), the name-plate flag and one zero byte.
constexpr size_t kNameEntrySize = SaveRecord::kCharacterDefinitionSize;

void storeNames(SaveRecord& record, const CharNameTable& names) {
    uint8_t* out = record.bytes().data() + SaveRecord::kCharacterTableOffset;
    for (int i = 0; i < CharNameTable::kCount; ++i, out += kNameEntrySize) {
        const CharNameTable::Entry& e = names.entry(i);
        std::memset(out, 0, kNameEntrySize);
        std::memcpy(out, e.name, CharNameTable::kNameBytes);
        out[16] = static_cast<uint8_t>(e.reserved);
        out[17] = static_cast<uint8_t>(e.reserved >> 8);
        out[18] = static_cast<uint8_t>(e.colour);
        out[19] = static_cast<uint8_t>(e.colour >> 8);
        out[20] = e.showNameWindow ? 1 : 0;
    }
}

void loadNames(const SaveRecord& record, CharNameTable& names) {
    const uint8_t* in = record.bytes().data() + SaveRecord::kCharacterTableOffset;
    for (int i = 0; i < CharNameTable::kCount; ++i, in += kNameEntrySize) {
        CharNameTable::Entry& e = names.entry(i);
        std::memcpy(e.name, in, CharNameTable::kNameBytes);
        // A name that fills its field is cut so that it always ends inside it.
        e.name[CharNameTable::kNameBytes - 1] = '\0';
        e.reserved = static_cast<uint16_t>(in[16] | in[17] << 8);
        e.colour = static_cast<uint16_t>(in[18] | in[19] << 8);
        e.showNameWindow = in[20] ? 1 : 0;
    }
}

SoundChannels::Saved soundOf(const SaveRecord& record) {
    SoundChannels::Saved saved;
    saved.bgmName = record.text(SaveRecord::kBgmNameOffset, SaveRecord::kNameSize);
    saved.bgmPlaying = record.flag(SaveRecord::kBgmPlayingOffset);
    saved.bgmLoop = record.flag(SaveRecord::kBgmLoopOffset);
    for (size_t i = 0; i < SaveRecord::kSeSlots; ++i) {
        saved.sePaths[i] = record.text(SaveRecord::kSePathOffset + i * SaveRecord::kNameSize,
                                       SaveRecord::kNameSize);
        saved.sePlaying[i] = record.flag(SaveRecord::kSePlayingOffset + i);
        saved.seLoop[i] = record.flag(SaveRecord::kSeLoopOffset + i);
    }
    return saved;
}

void storeSound(SaveRecord& record, const SoundChannels::Saved& saved) {
    record.setText(SaveRecord::kBgmNameOffset, SaveRecord::kNameSize, saved.bgmName);
    record.setFlag(SaveRecord::kBgmPlayingOffset, saved.bgmPlaying);
    record.setFlag(SaveRecord::kBgmLoopOffset, saved.bgmLoop);
    for (size_t i = 0; i < SaveRecord::kSeSlots; ++i) {
        record.setText(SaveRecord::kSePathOffset + i * SaveRecord::kNameSize, SaveRecord::kNameSize,
                       saved.sePaths[i]);
        record.setFlag(SaveRecord::kSePlayingOffset + i, saved.sePlaying[i]);
        record.setFlag(SaveRecord::kSeLoopOffset + i, saved.seLoop[i]);
    }
}

// The line of a token: the number of the last line marker before it ("@LINE" "\n" <n>), or 1.
int lineOfToken(const ScriptReader& reader, int position) {
    const TokenStream& tokens = reader.Tokens();
    for (int i = std::min(position, static_cast<int>(tokens.size())) - 1; i >= 0; --i) {
        if (tokens.equals(static_cast<size_t>(i), ScriptReader::kLineMarker) &&
            static_cast<size_t>(i) + 2 < tokens.size()) {
            return std::atoi(tokens.at(static_cast<size_t>(i) + 2).c_str());
        }
    }
    return 1;
}

} // namespace

// Logic and drawing procedure of every mode, by mode value; modes whose screens are not
// there draw nothing.
const CADV::ModeProcedures CADV::kModeTable[GameMode::kCount] = {
    {nullptr, nullptr}, // 0 constructed
    {[](CADV& g) { g.OpeningMovieLogic(); },
     [](CADV& g) { g.OpeningMovieDraw(); }}, // 1 opening movie
    {[](CADV& g) { g.scenarioMode.ScenarioFrame(); },
     [](CADV& g) {
         g.scenarioMode.ScenarioDraw();
         g.RunSystemMenu();
     }}, // 2 scenario
    {[](CADV& g) { g.saveLoadScreen.logic(*g.input(), g.frame); },
     [](CADV& g) {
         if (g.saveLoadScreen.draw(g.frame.frameDelta)) {
             g.schedule.animating();
         }
     }}, // 3 save/load
    {[](CADV& g) { g.configScreen.ConfigLogic(g.configHost_); },
     [](CADV& g) { g.configScreen.ConfigDraw(g.configHost_); }}, // 4 configuration
    {nullptr, [](CADV& g) { g.HistoryDraw(); }},                 // 5 message history
    {nullptr, [](CADV& g) { g.TitleDraw(); }},                   // 6 title
    {nullptr, nullptr},                                          // 7 unused
    {[](CADV& g) { g.cgGallery.CGMODE_Proc(g.extraHost_); },
     [](CADV& g) { g.cgGallery.CGMODE_Draw(); }}, // 8 CG gallery
    {[](CADV& g) { g.memories.OMOIDEMODE_Proc(g.extraHost_); },
     [](CADV& g) { g.memories.OMOIDEMODE_Draw(); }}, // 9 memories
    {nullptr, nullptr},                              // 10 unused
    {[](CADV& g) { g.movieRoom.MOVIEMODE_Proc(g.extraHost_); },
     [](CADV& g) { g.movieRoom.MOVIEMODE_Draw(g.extraHost_); }}, // 11 movie room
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
        InitSystemScreens();
        historyScreen.init(batch.get(), &platform_->renderer(), archives_->system);
        saveLoadScreen.init(batch.get(), &platform_->renderer(), &archives_->system, &saveSlots,
                            &systemData, &systemFonts, &line);
        configScreen.init(batch.get(), &platform_->renderer(), &archives_->system, &systemFonts,
                          &line);
        cgGallery.init(batch.get(), &platform_->renderer(), &archives_->system, &archives_->thumb,
                       &systemFonts);
        memories.init(batch.get(), &platform_->renderer(), &archives_->system, &archives_->thumb,
                      &systemFonts);
        soundRoom.init(batch.get(), &platform_->renderer(), &archives_->system, &systemFonts);
        movieRoom.init(batch.get(), &platform_->renderer(), &archives_->system, &systemFonts);
    } else {
        saveLoadScreen.init(nullptr, nullptr, nullptr, &saveSlots, &systemData, nullptr, nullptr);
    }
    saveLoadScreen.setActions({
        .load = [this](int slot) { return LoadSlot(slot); },
        .save = [this](int slot) { return SaveSlot(slot); },
        .leave = [this](int32_t returnMode) { mode = returnMode; },
        .cancelSound = [this] { sound.systemSound(kCancelSound).play(false); },
    });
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
    if (platform_) {
        MovieLayer::Links links;
        links.renderer = &platform_->renderer();
        links.batch = batch.get();
        Platform* platform = platform_;
        links.audio = [platform]() {
            std::string error;
            return platform->openAudio(error);
        };
        links.settings = &systemData;
        links.unlock = &unlockData;
        links.record = &record;
        movie.attach(links);
        movie.startOpening();
    }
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
        RunConfirmBox();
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
    if (movie.finished() || !movie.active()) {
        EnterTitle();
    }
}

void CADV::OpeningMovieDraw() {
    movie.frame(frame.frameDelta, MovieLayer::skipRequested(*input_, frame));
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
    movie.release();
    for (ManagedTexture& texture : systemTextures) {
        texture.Release();
    }
    background.release();
    choiceScreen.release();
    titleScreen.release();
    systemMenu.release();
    confirmBox.release();
    scenarioMode.buttonBar().release();
    historyScreen.release();
    saveLoadScreen.release();
    configScreen.release();
    cgGallery.release();
    memories.release();
    soundRoom.release();
    movieRoom.release();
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
    // Starting at a script skips the opening movie.
    movie.stop();
    if (coverage && !label.empty()) {
        coverage->labelReached(script.FileName(), label);
    }
    scenario.ScriptWait = 0;
    mode = GameMode::kScenario;
    return true;
}

void CADV::ReturnToTitle() {
    scenario.replayOrigin = ReplayOrigin::None;
    confirmBox.close(frame);
    sound.bgm().stop();
    sound.bgmPlaying = false;
    for (int i = 0; i < SoundChannels::kVoiceCount; ++i) {
        sound.voice(i).stop();
    }
    sound.stopEffects();
    characters.cancelTransitions();
    for (int slot = 0; slot < CharacterLayers::kSlots; ++slot) {
        for (int channel = 0; channel < CharacterLayers::kChannels; ++channel) {
            characters.clearChannel(slot, channel);
        }
    }
    scenario.clickableActive = false;
    scenario.rollbackFlag = false;
    scenario.skipMode = false;
    scenario.autoMode = false;
    scenario.endingFlag = false;
    systemMenu.reset();
    frame.menuOpen = false;
    SaveReadText();
    EnterTitle();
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

void CADV::EnterMovieRoom() {
    movie.stop();
    movieRoom.MOVIEMODE_Init(unlockData);
    mode = GameMode::kMovieRoom;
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
    EnterTitle();
}

// The system screens' entries; a screen that is not there yet leaves the mode as it is.
void CADV::EnterSaveLoad(bool isSave, int32_t returnMode) {
    saveLoadScreen.enter(isSave, returnMode);
    mode = GameMode::kSaveLoad;
}

void CADV::OpenSystemMenu() {
    if (mode != GameMode::kScenario || systemMenu.isOpen()) {
        return;
    }
    systemMenu.setAvailable(SystemMenu::kSave, ModeAvailable(GameMode::kSaveLoad));
    systemMenu.setAvailable(SystemMenu::kLoad, ModeAvailable(GameMode::kSaveLoad));
    systemMenu.setAvailable(SystemMenu::kConfig, ModeAvailable(GameMode::kConfig));
    systemMenu.open(frame);
    frame.menuOpen = true;
}

void CADV::RunSystemMenu() {
    if (!systemMenu.isOpen()) {
        frame.menuOpen = false;
        return;
    }
    const SystemMenu::Action action = systemMenu.run(*input_, frame);
    if (systemMenu.sliding()) {
        schedule.animating();
    }
    switch (action) {
    case SystemMenu::Action::Save:
    case SystemMenu::Action::Load:
        // The screen goes back to the scenario with the menu closed.
        systemMenu.reset();
        EnterSaveLoad(action == SystemMenu::Action::Save, GameMode::kScenario);
        break;
    case SystemMenu::Action::Config:
        systemMenu.reset();
        EnterConfig(GameMode::kScenario);
        break;
    case SystemMenu::Action::ReturnToTitle:
        OpenConfirmBox(/*returnToTitle=*/true);
        break;
    case SystemMenu::Action::None:
        break;
    }
    frame.menuOpen = systemMenu.isOpen();
}

void CADV::RunConfirmBox() {
    const ConfirmBox::Outcome outcome = confirmBox.run(*input_, frame);
    if (outcome != ConfirmBox::Outcome::Yes) {
        return;
    }
    if (confirmBox.returnToTitle()) {
        ReturnToTitle();
    } else {
        QuitGame();
    }
}

bool CADV::AskToQuit() {
    if (!ready || mode == GameMode::kConstructed || mode == GameMode::kOpeningMovie ||
        (frame.confirmOpen && !confirmBox.returnToTitle())) {
        return false;
    }
    OpenConfirmBox(/*returnToTitle=*/false);
    return true;
}

void CADV::OpenConfirmBox(bool returnToTitle) {
    confirmBox.open(frame, returnToTitle);
    // The click that asked is spent: the box, run later in the same frame, must not take it.
    commandContext_.clearPendingClicks();
}

bool CADV::ModeAvailable(int32_t mode) {
    return mode >= 0 && mode < GameMode::kCount &&
           (kModeTable[mode].logic != nullptr || kModeTable[mode].draw != nullptr);
}

void CADV::InitSystemScreens() {
    Renderer* renderer = &platform_->renderer();
    SystemFont* font = &systemFonts[SystemFonts::kGothic16];
    titleScreen.init(batch.get(), renderer, &archives_->system, font);
    systemMenu.init(batch.get(), renderer, font);
    confirmBox.init(batch.get(), renderer, font);
    scenarioMode.buttonBar().init(batch.get(), renderer, &systemFonts[SystemFonts::kSans12]);
}

void CADV::EnterTitle() {
    mode = GameMode::kTitle;
    titleScreen.enter();
    // The title is first drawn in the next frame (the return from the confirmation box comes at
    // the end of one).
    schedule.animating();
}

void CADV::TitleDraw() {
    TitleScreen::Offers offers;
    using T = TitleScreen;
    offers.item[T::kLoad] = ModeAvailable(GameMode::kSaveLoad);
    offers.item[T::kGallery] = ModeAvailable(GameMode::kCgGallery);
    offers.item[T::kMemories] = ModeAvailable(GameMode::kMemories);
    offers.item[T::kSoundRoom] = ModeAvailable(GameMode::kSoundRoom);
    offers.item[T::kConfig] = ModeAvailable(GameMode::kConfig);
    offers.item[T::kMovieRoom] = ModeAvailable(GameMode::kMovieRoom);
    // Special script n is unlocked by $SYS[n]; the menu is offered once any of them is.
    for (int i = 0; i < T::kSpecialCount; ++i) {
        offers.special[i] = systemData.sysVar(i + 1) != 0;
        offers.item[T::kSpecial] = offers.item[T::kSpecial] || offers.special[i];
    }
    const TitleScreen::Outcome outcome = titleScreen.run(*input_, frame, offers, sound);
    if (titleScreen.animating()) {
        schedule.animating();
    }
    switch (outcome.action) {
    case T::Action::StartNewGame:
        if (!StartNewGame("SCP\\startup.scp")) {
            titleScreen.enter();
        }
        break;
    case T::Action::StartSpecial:
        if (!StartNewGame(formatText("SCP\\special%02d.scp", outcome.value))) {
            titleScreen.enter();
        }
        break;
    case T::Action::Load:
        EnterSaveLoad(/*isSave=*/false, GameMode::kTitle);
        break;
    case T::Action::Config:
        EnterConfig(GameMode::kTitle);
        break;
    case T::Action::Quit:
        OpenConfirmBox(/*returnToTitle=*/false);
        break;
    case T::Action::EnterMode:
        // Each extra mode's screen sets itself up as it is entered.
        if (outcome.value == GameMode::kCgGallery) {
            EnterCgGallery();
        } else if (outcome.value == GameMode::kMemories) {
            EnterMemories();
        } else if (outcome.value == GameMode::kSoundRoom) {
            EnterSoundRoom();
        } else if (outcome.value == GameMode::kMovieRoom) {
            EnterMovieRoom();
        } else if (ModeAvailable(outcome.value)) {
            mode = outcome.value;
        }
        break;
    case T::Action::None:
        break;
    }
}

void CADV::ResetScenarioForNewGame() {
    textBox.advance(CTEXTBOX::kResetPage);
    textBox.flow = CTEXTBOX::Flow{};
    textBox.setNameVisible(false);
    textBox.setCursorVisible(false);
    textBox.setAlpha(255);
    background.restore(/*shownChannel=*/0, "", "");
    characters.cancelTransitions();
    for (int slot = 0; slot < CharacterLayers::kSlots; ++slot) {
        for (int channel = 0; channel < CharacterLayers::kChannels; ++channel) {
            characters.clearChannel(slot, channel);
        }
    }
    record.clear();
    std::fill(std::begin(localVars), std::end(localVars), 0);
    std::fill(std::begin(favVars), std::end(favVars), 0);
    scenario = ScenarioState{};
    resetChoiceTexts(scenario.choices);
    messageText.history.clear();
    messageText.names.reset();
    messageText.voices = VoiceList{};
    messageText.resumeFile.clear();
    messageText.resumeToken = 0;
    systemMenu.reset();
    frame.menuOpen = false;
}

bool CADV::StartNewGame(const std::string& path) {
    ResetScenarioForNewGame();
    if (!script.Load(path)) {
        logLine(formatText(sjis("指定されたファイル %s のロードに失敗"), path.c_str()),
                "CADV::TITLE_Proc", /*line=*/0);
        return false;
    }
    mode = GameMode::kScenario;
    return true;
}

void CADV::EnterHistory() {
    // The history opens over the scenario only, and only with a page before the one on screen.
    if (mode != GameMode::kScenario || !historyScreen.open(textBox, messageText.history, mode)) {
        return;
    }
    mode = GameMode::kHistory;
}

void CADV::HistoryDraw() {
    // The scene stays as it was, but what moves in it goes on; an animation the script waits
    // for that ends here releases it as it would in the scenario.
    const SceneTiming timing = sceneTiming();
    animation.update(frame.frameDelta);
    if (rasterWave.update(timing)) {
        scenario.sceneBusy = false;
    }
    if (background.update(timing)) {
        scenario.sceneBusy = false;
    }
    if (characters.update(timing)) {
        scenario.sceneBusy = false;
    }
    background.draw(0, 0);
    characters.draw(0, 0, /*drawShadows=*/false);

    const HistoryScreen::Frame screenFrame{textBox, messageText.history, rollback, *input_, frame};
    switch (historyScreen.run(screenFrame)) {
    case HistoryScreen::Outcome::Stay:
        if (historyScreen.sliding()) {
            schedule.animating();
        }
        break;
    case HistoryScreen::Outcome::Leave:
        historyScreen.leave(textBox, frame.frameDelta);
        mode = historyScreen.returnMode();
        break;
    case HistoryScreen::Outcome::ReturnToPage:
        ReturnToPage(historyScreen.index());
        break;
    }
}

void CADV::ReturnToPage(int index) {
    // The page being left stops: music and effects fade at once, voices a little slower.
    sound.bgm().fadeOut(/*speed=*/0);
    for (int slot = 0; slot < SoundChannels::kSeCount; ++slot) {
        if (sound.se(slot).isPlaying()) {
            sound.se(slot).fadeOut(/*speed=*/0);
        }
    }
    for (int channel = 0; channel < SoundChannels::kVoiceCount; ++channel) {
        if (sound.voice(channel).isPlaying()) {
            sound.voice(channel).fadeOut(/*speed=*/2);
        }
    }
    // The rebuild reads its own copy: the live record is the one being replaced.
    const SaveRecord target = rollback.entry(index);
    const SaveRecord previous = record;
    record = target;
    if (!RestoreFromRecord(target)) {
        record = previous;
        logLine("Rollback failed: the page could not be restored.", "CADV::History_Proc", 0);
        historyScreen.leave(textBox, frame.frameDelta);
        mode = historyScreen.returnMode();
        return;
    }
    scenario.skipMode = false;
    scenario.autoMode = false;
    mode = GameMode::kScenario;
}

void CADV::EnterConfig(int32_t returnMode) {
    configScreen.enter(returnMode);
    mode = GameMode::kConfig;
}

void CADV::StoreLiveFields() {
    for (int i = 0; i < SaveRecord::kFavCount; ++i) {
        record.setFavVar(i, favVars[i]);
    }
    for (int i = 0; i < SaveRecord::kLocalCount; ++i) {
        record.setLocalVar(i, localVars[i]);
    }
    // The comment field is cleared whole before the comment goes in.
    std::memset(record.bytes().data() + SaveRecord::kCommentOffset, 0, SaveRecord::kCommentSize);
    std::memcpy(record.bytes().data() + SaveRecord::kCommentOffset, scenario.saveComment,
                std::min(sizeof(scenario.saveComment), SaveRecord::kCommentSize - 1));
}

void CADV::TakeSnapshot() {
    record.setScriptName(messageText.resumeFile);
    record.setTokenPosition(messageText.resumeToken);
    background.snapshot(record);
    characters.snapshot(record);
    animation.snapshot(record);
    storeSound(record, sound.saved());
    storeNames(record, messageText.savedNames);
    record.setFlag(SaveRecord::kClickableActiveOffset, scenario.clickableActive);
    record.setFlag(SaveRecord::kMessageWindowFlagOffset, !textBox.flow.windowClosed);
    record.setRollbackFlag(scenario.rollbackFlag);
    StoreLiveFields();
    // Last: the record as this page starts becomes the page's rollback entry.
    rollback.push(record, messageText.history.count());
}

bool CADV::RestoreFromRecord(const SaveRecord& saved) {
    // Everything is checked before anything of the running game changes.
    std::string why;
    if (!SaveRecordCheck::check(saved, why)) {
        logLine(formatText("save data refused: %s", why.c_str()), "CADV::loadSlot", 0);
        return false;
    }
    ScriptReader next;
    next.setArchive(archives_ ? &archives_->system : nullptr);
    const std::string scriptName = saved.scriptName();
    if (!next.Load(scriptName)) {
        logLine(formatText("ERROR: Load fail [%s]", scriptName.c_str()), "CADV::loadSlot", 0);
        return false;
    }
    const int32_t position = saved.tokenPosition();
    if (position >= next.TokenCount()) {
        logLine(formatText("save data refused: token position %d past the end of %s (%d tokens)",
                           position, scriptName.c_str(), next.TokenCount()),
                "CADV::loadSlot", 0);
        return false;
    }

    sound.fadeBeforeRestore();
    // The record may be one of the rollback entries or the live record itself.
    const SaveRecord copy = saved;
    record = copy;
    // A failed image leaves its channel empty and is logged by its layer; the game goes on.
    background.restore(record);
    characters.restore(record);
    animation.restore(record);
    effects.cancel();
    quake = Quake{};
    sound.restore(soundOf(record));
    scenario.clickableActive = record.flag(SaveRecord::kClickableActiveOffset);

    script = std::move(next);
    script.Seek(position);
    script.SetLineNumber(lineOfToken(script, position));
    textBox.setAlpha(255);
    textBox.flow.windowClosed = false;
    loadNames(record, messageText.names);
    messageText.savedNames = messageText.names;
    scenario.rollbackFlag = record.rollbackFlag();
    for (int i = 0; i < SaveRecord::kFavCount; ++i) {
        favVars[i] = record.favVar(i);
    }
    for (int i = 0; i < SaveRecord::kLocalCount; ++i) {
        localVars[i] = record.localVar(i);
    }
    std::memset(scenario.saveComment, 0, sizeof(scenario.saveComment));
    std::memcpy(scenario.saveComment, record.bytes().data() + SaveRecord::kCommentOffset,
                SaveRecord::kCommentSize);
    // The saved text runs again from a clean interpreter, outside any ending (the record does
    // not keep one: a cancel input there would break the loaded game off to the title).
    scenario.endingFlag = false;
    scenario.ifStack.clear();
    scenario.waitTimer = {};
    scenario.sceneBusy = false;
    scenario.effectRunning = false;
    scenario.ScriptWait = ScriptWaitState::kRun;
    return true;
}

bool CADV::SaveSlot(int slot) {
    if (platform_) {
        Renderer& renderer = platform_->renderer();
        if (saveLoadScreen.returnMode() == GameMode::kScenario) {
            // The thumbnail shows the game, not this screen: the scene is drawn again, standing
            // still, into the back buffer first.
            const int32_t delta = frame.frameDelta;
            frame.frameDelta = 0;
            renderer.clear(0xFF000000u);
            scenarioMode.ScenarioDraw();
            frame.frameDelta = delta;
        }
        FlushDrawing();
        std::vector<uint8_t> pixels;
        if (!renderer.readBackBuffer(pixels) || !thumbnailCanvas.captureFrom(pixels)) {
            logLine(sjis("GetBackBuffer()に失敗しました。画像の保存をあきらめます。"),
                    "CADV::SaveLoad_Flip", 0);
        }
        renderer.clear(0xFF000000u);
    }
    StoreLiveFields();
    return saveSlots.write(slot, record, thumbnailCanvas);
}

bool CADV::LoadSlot(int slot) {
    SaveRecord loaded;
    if (saveSlots.read(slot, loaded) != SaveSlots::ReadStatus::Ok) {
        return false;
    }
    if (!RestoreFromRecord(loaded)) {
        return false;
    }
    messageText.history.clear();
    // A loaded game is read from its page: skipping or auto-advancing past it is not what the
    // player asked for.
    scenario.skipMode = false;
    scenario.autoMode = false;
    mode = GameMode::kScenario;
    return true;
}

} // namespace kagami
