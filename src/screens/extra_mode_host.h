#pragma once

#include "core/frame_input.h"
#include "script/scenario_state.h"

#include <string>

namespace kagami {

class ExtraModeConfig;
class UnlockData;

// What the extra modes (CG gallery, memories, sound room, movie room) reach of the game: the
// frame's input, the lists read at start-up, the unlock flags, the interface sounds, the music
// channel, the movie player, the replay of a scene and the way back to the title. Implemented by
// the game object's side and, in tests, by a thin host.
class ExtraModeHost {
public:
    virtual ~ExtraModeHost() = default;
    virtual const FrameInput& frame() const = 0;
    // The shared decide/cancel test (TriggerKind) on this frame's input.
    virtual bool Triggered(int kind, const ScreenRect* area) = 0;
    virtual const ExtraModeConfig& extraModes() const = 0;
    virtual const UnlockData& unlockData() const = 0;
    virtual void playSystemSound(int slot) = 0;
    // Resets the scene and runs the script at path (e.g. "SCP\CG\01.scp") in the scenario
    // mode; its end comes back to the mode of origin. False, with the mode unchanged, when the
    // script cannot be loaded.
    virtual bool startReplay(const std::string& path, ReplayOrigin origin) = 0;
    // Leaves the extra mode for the title screen.
    virtual void returnToTitle() = 0;
    // Whether "SOUND\BGM\" + file can be opened.
    virtual bool musicExists(const std::string& file) = 0;
    // Plays "SOUND\BGM\" + file, looping, on the music channel; false when it cannot be opened.
    virtual bool playMusic(const std::string& file) = 0;
    virtual void stopMusic() = 0;
    // The movie directory of the quality setting: "DATA\1\" or "DATA\2\".
    virtual std::string movieDirectory() const = 0;
    // Whether the movie file at path (e.g. "DATA\1\f1add") can be opened.
    virtual bool movieExists(const std::string& path) = 0;
    // Stops the music and plays the movie at path full screen; false (logged by the player, the
    // music left as it was) when the movie cannot be built.
    virtual bool playMovie(const std::string& path) = 0;
    // A movie plays.
    virtual bool moviePlaying() const = 0;
    // Advances and draws the playing movie by this frame; its end, Esc or a right click inside
    // the window ends it.
    virtual void runMovie() = 0;
};

} // namespace kagami
