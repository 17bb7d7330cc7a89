#pragma once

#include "screens/extra_mode_host.h"

namespace kagami {

class CADV;

// What the CG gallery, the memories mode, the sound room and the movie room reach of the game
// object: the frame's input, the lists and unlock flags, the interface sounds, the music channel,
// the movie layer, the replay of a scene and the way back to the title. Owned by the game object;
// main thread only.
class ExtraModeScreenHost : public ExtraModeHost {
public:
    explicit ExtraModeScreenHost(CADV& game) : game_(game) {}

    const FrameInput& frame() const override;
    bool Triggered(int kind, const ScreenRect* area) override;
    const ExtraModeConfig& extraModes() const override;
    const UnlockData& unlockData() const override;
    void playSystemSound(int slot) override;
    bool startReplay(const std::string& path, ReplayOrigin origin) override;
    void returnToTitle() override;
    bool musicExists(const std::string& file) override;
    bool playMusic(const std::string& file) override;
    void stopMusic() override;
    std::string movieDirectory() const override;
    bool movieExists(const std::string& path) override;
    bool playMovie(const std::string& path) override;
    bool moviePlaying() const override;
    void runMovie() override;

private:
    CADV& game_;
};

} // namespace kagami
