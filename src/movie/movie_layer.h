#pragma once

#include "movie/movie_player.h"
#include "platform/renderer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kagami {

class InputDevices;
class QuadBatch;
class SaveRecord;
class SystemData;
class UnlockData;
struct FrameInput;

// The game's movie state: at most one MoviePlayer, whether a movie plays (active) and whether
// the last one has finished, and the full-screen quad it is drawn with. The opening, the
// script's movie commands and the movie room start movies through it; their drawing
// procedures call frame() once per frame and draw nothing else while a movie is active. Owned
// by the game object; main thread only.
class MovieLayer {
public:
    // The movie files of the movie room, unlocked by "@movie_load" of these exact names.
    static constexpr int kRoomMovieCount = 9;

    // What the layer needs of the game. audio is asked for the sound device when a movie is
    // built (null: silent).
    struct Links {
        Renderer* renderer = nullptr;
        QuadBatch* batch = nullptr;
        std::function<AudioDevice*()> audio;
        const SystemData* settings = nullptr;
        UnlockData* unlock = nullptr;
        SaveRecord* record = nullptr;
    };
    MovieLayer() { setQuad(1.0f, 1.0f); }
    MovieLayer(const MovieLayer&) = delete;
    MovieLayer& operator=(const MovieLayer&) = delete;
    void attach(const Links& links) { links_ = links; }

    // "DATA\1\" or "DATA\2\" by the movie-quality setting.
    std::string directory() const;

    // Whether a file of this (backslash) name can be opened for reading.
    static bool fileExists(const std::string& name);

    // Builds a new player for the file (the active one, if any, goes first) at the movie volume
    // and sets the quad to its texture. False when the build failed (logged); the layer then
    // has no player.
    bool open(const std::string& name);

    // "@movie_load": unlocks a movie-room movie named by name, stores the base name (name
    // without its 4-character extension; a shorter name is taken whole) in the save record and,
    // when directory() + base exists, builds its player. A missing file leaves any player as
    // it was. Returns the path looked for, and in found whether the file was there.
    std::string load(const std::string& name, bool& found);
    // "@movie_play": when a player exists, runs it; the movie is active and not finished.
    void play();
    // "@movie_stop": when a player exists and a movie is active, destroys the player.
    void stop();
    // The opening movie: directory() + "opening" when it exists; otherwise the movie counts as
    // finished at once.
    void startOpening();

    // Once per frame while active (drawing side): advances and draws the movie, then ends it
    // when it has played out or when skip is set (see skipRequested).
    void frame(int32_t elapsedMs, bool skip);
    // Esc, or a right click with the cursor inside the window; not while Alt+Enter is held,
    // while the window is inactive or the confirmation box is open. Takes the Esc press.
    static bool skipRequested(InputDevices& input, const FrameInput& frameInput);

    bool active() const { return movieActive_; }
    bool finished() const { return movieFinished_; }
    // A movie runs and has not finished: the scenario waits for it.
    bool playing() const { return movieActive_ && !movieFinished_; }
    bool hasPlayer() const { return player_ != nullptr; }
    const MoviePlayer* player() const { return player_.get(); }
    // The four corners of the quad (top-left, top-right, bottom-left, bottom-right).
    const QuadVertex* quad() const { return quad_; }

    // Destroys the player (at shutdown, before the device goes).
    void release();

private:
    void setQuad(float uMax, float vMax);

    Links links_;
    std::unique_ptr<MoviePlayer> player_;
    bool movieActive_ = false;
    bool movieFinished_ = false;
    TextureHandle texture_ = 0;
    QuadVertex quad_[4];
};

} // namespace kagami
