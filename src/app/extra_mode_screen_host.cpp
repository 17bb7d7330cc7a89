/*
 * Implements the extra-mode host by forwarding each request to the one game object it references.
 * Input, unlock lists and flags, interface sounds, replays and the way back pass straight through.
 * The music calls keep the game's playing and loop flags in step with what the music channel was
 * told. A movie replaces the music only once it has opened. Screens call playMovie once, then call
 * runMovie each frame while moviePlaying holds.
 */
#include "app/extra_mode_screen_host.h"

#include "app/cadv.h"
#include "audio/sound_file.h"
#include "movie/movie_layer.h"

#include <cstdio>

namespace kagami {
namespace {

// Joins with backslashes under the music folder: "title.ogg" becomes "SOUND\BGM\title.ogg".
// musicExists and playMusic use the same path.
std::string musicPath(const std::string& file) {
    return "SOUND\\BGM\\" + file;
}

} // namespace

const FrameInput& ExtraModeScreenHost::frame() const {
    return game_.frame;
}

bool ExtraModeScreenHost::Triggered(int kind, const ScreenRect* area) {
    return game_.Triggered(kind, area);
}

const ExtraModeConfig& ExtraModeScreenHost::extraModes() const {
    return game_.extraModes;
}

const UnlockData& ExtraModeScreenHost::unlockData() const {
    return game_.unlockData;
}

void ExtraModeScreenHost::playSystemSound(int slot) {
    game_.sound.systemSound(slot).play(/*loop=*/false);
}

bool ExtraModeScreenHost::startReplay(const std::string& path, ReplayOrigin origin) {
    return game_.StartReplay(path, origin);
}

void ExtraModeScreenHost::returnToTitle() {
    game_.LeaveExtraMode();
}

bool ExtraModeScreenHost::musicExists(const std::string& file) {
    std::FILE* f = openSoundFile(musicPath(file));
    if (!f) {
        return false;
    }
    std::fclose(f);
    return true;
}

bool ExtraModeScreenHost::playMusic(const std::string& file) {
    SoundChannels& sound = game_.sound;
    // The stop waits for the music's one-tick fade; open refuses a channel still playing.
    sound.bgm().stop();
    if (sound.bgm().open(musicPath(file)) != 0 || !sound.bgm().play(/*loop=*/true)) {
        // A failed open or play clears both flags, so the game's state does not claim music that
        // is not sounding.
        sound.bgmPlaying = sound.bgmLoop = false;
        return false;
    }
    sound.bgmPlaying = sound.bgmLoop = true;
    return true;
}

void ExtraModeScreenHost::stopMusic() {
    game_.sound.bgm().stop();
    game_.sound.bgmPlaying = game_.sound.bgmLoop = false;
}

std::string ExtraModeScreenHost::movieDirectory() const {
    return game_.movie.directory();
}

bool ExtraModeScreenHost::movieExists(const std::string& path) {
    return MovieLayer::fileExists(path);
}

bool ExtraModeScreenHost::playMovie(const std::string& path) {
    MovieLayer& movie = game_.movie;
    // The music stops only after the open succeeds, so a movie that cannot be opened leaves the
    // current music playing.
    if (!movie.open(path)) {
        return false;
    }
    // The movie's soundtrack takes the place of the music; the title starts its music again.
    stopMusic();
    movie.play();
    return true;
}

bool ExtraModeScreenHost::moviePlaying() const {
    return game_.movie.active();
}

void ExtraModeScreenHost::runMovie() {
    InputDevices* input = game_.input();
    // No skip is requested when the game has no input devices.
    game_.movie.frame(game_.frame.frameDelta,
                      input && MovieLayer::skipRequested(*input, game_.frame));
}

} // namespace kagami
