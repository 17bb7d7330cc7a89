/*
 * Runs at most one MoviePlayer for the script commands and the opening. load finds a file under
 * the quality directory and calls open, which builds the player and fits the quad to the used part
 * of its texture. play runs the player and marks the movie active; frame advances and draws it
 * each frame, then destroys the player and sets finished when the movie ends or is skipped. Every
 * link is optional: without settings the layer uses high quality and volume setting 8.
 */
#include "movie/movie_layer.h"

#include "audio/volume_table.h"
#include "core/engine_log.h"
#include "core/frame_input.h"
#include "core/input_devices.h"
#include "platform/file_system.h"
#include "platform/key_codes.h"
#include "platform/text_encoding.h"
#include "render/quad_batch.h"
#include "save/save_record.h"
#include "save/system_data.h"
#include "save/unlock_data.h"

#include <cstdio>

namespace kagami {
namespace {

// Movie names are relative to the game directory (the current directory).
std::string resolveMovie(const std::string& name) {
    return resolveLoosePath("", name);
}

} // namespace

std::string MovieLayer::directory() const {
    // Without a settings object, high quality is chosen.
    const bool high = links_.settings ? links_.settings->movieHighQuality() : true;
    return high ? "DATA\\1\\" : "DATA\\2\\";
}

bool MovieLayer::fileExists(const std::string& name) {
    const std::string path = resolveMovie(name);
    // An empty resolved path counts as a missing file.
    if (path.empty()) {
        return false;
    }
    std::FILE* file = openRegularFile(path);
    if (!file) {
        return false;
    }
    std::fclose(file);
    return true;
}

bool MovieLayer::open(const std::string& name) {
    // The old player is gone before the build, so a failed open leaves the layer with no player at
    // all.
    player_.reset();
    movieActive_ = false;
    texture_ = 0;
    const int setting = links_.settings ? links_.settings->movieVolume() : 8;
    MoviePlayer::Devices devices;
    devices.renderer = links_.renderer;
    devices.audio = links_.audio ? links_.audio() : nullptr;
    auto player = std::make_unique<MoviePlayer>();
    if (player->build(devices, resolveMovie(name), /*withSound=*/true,
                      VolumeTable::effect(setting)) != 0) {
        // On failure the quad maps the whole texture again.
        setQuad(1.0f, 1.0f);
        return false;
    }
    player_ = std::move(player);
    setQuad(player_->uMax(), player_->vMax());
    return true;
}

std::string MovieLayer::load(const std::string& name, bool& found) {
    for (int i = 0; i < kRoomMovieCount; ++i) {
        // Compares against f1add.mpg through f9add.mpg: "f3add.mpg" sets movie flag 2 and saves
        // the unlock data at once.
        if (name == formatText("f%dadd.mpg", i + 1)) {
            if (links_.unlock) {
                links_.unlock->setMovieFlag(i, true);
                links_.unlock->save();
            }
            logLine(formatText(sjis("%s[%d] のムービーをオープンしました。"), name.c_str(), i));
        }
    }
    // "f3add.mpg" gives base "f3add" and path "DATA\1\f3add", so the file looked for has no
    // extension. A name of four characters or fewer is kept whole.
    const std::string base = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    const std::string path = directory() + base;
    found = fileExists(path);
    if (found) {
        // The movie that plays now stops only when there is one to replace it.
        if (movieActive_) {
            player_.reset();
            movieActive_ = false;
        }
        // The result of open is ignored: found stays true even when the build fails, and play then
        // does nothing because there is no player.
        open(path);
    }
    // The base name is stored whether or not the file was found.
    if (links_.record) {
        links_.record->setText(SaveRecord::kMovieNameOffset, SaveRecord::kMovieNameSize, base);
    }
    return path;
}

void MovieLayer::play() {
    if (!player_) {
        return;
    }
    texture_ = player_->currentTexture();
    player_->run();
    movieActive_ = true;
    // With finished cleared, playing() holds until frame ends the movie.
    movieFinished_ = false;
}

void MovieLayer::stop() {
    // A player that was opened but never played is kept.
    if (player_ && movieActive_) {
        player_.reset();
        movieActive_ = false;
    }
}

void MovieLayer::startOpening() {
    const std::string path = directory() + "opening";
    // When the file is missing or fails to build, the movie counts as finished, so whatever waits
    // on finished() goes on.
    if (!fileExists(path) || !open(path)) {
        movieActive_ = false;
        movieFinished_ = true;
        return;
    }
    play();
}

void MovieLayer::frame(int32_t elapsedMs, bool skip) {
    if (!movieActive_ || !player_) {
        return;
    }
    player_->update(elapsedMs);
    // The textures swap with every frame: draw the one that holds the last whole frame.
    texture_ = player_->currentTexture();
    // Without a batch or a texture the movie still advances but nothing is drawn.
    if (links_.batch && texture_) {
        links_.batch->add(texture_, BlendMode::Normal, quad_);
    }
    // The last picture is drawn before the player is destroyed in the same frame.
    if (player_->pollEnd() != 0 || skip) {
        player_.reset();
        movieActive_ = false;
        movieFinished_ = true;
    }
}

bool MovieLayer::skipRequested(InputDevices& input, const FrameInput& frameInput) {
    const bool altEnter = (input.KeyHeld(key::kLeftAlt) || input.KeyHeld(key::kRightAlt)) &&
                          input.KeyHeld(key::kReturn);
    // While Alt+Enter is held, Esc is not read at all.
    if (altEnter || !frameInput.active || frameInput.confirmOpen) {
        return false;
    }
    const bool escape = input.KeyPressed(key::kEscape);
    // A right click counts only with the cursor inside the window.
    return escape || (frameInput.rightClicked && frameInput.cursorInside);
}

void MovieLayer::release() {
    player_.reset();
    movieActive_ = false;
    texture_ = 0;
}

void MovieLayer::setQuad(float uMax, float vMax) {
    // The frames' rows run bottom first: the top of the screen samples the top of the used
    // part of the texture (vMax), the bottom row 0.
    const float w = Renderer::kScreenWidth;
    const float h = Renderer::kScreenHeight;
    // For 640x480 in a 1024x512 texture, uMax is 0.625 and vMax is 0.9375, so the top-left corner
    // samples (0, 0.9375).
    quad_[0] = QuadVertex{0, 0, 0xFFFFFFFFu, 0, vMax};
    quad_[1] = QuadVertex{w, 0, 0xFFFFFFFFu, uMax, vMax};
    quad_[2] = QuadVertex{0, h, 0xFFFFFFFFu, 0, 0};
    quad_[3] = QuadVertex{w, h, 0xFFFFFFFFu, uMax, 0};
}

} // namespace kagami
