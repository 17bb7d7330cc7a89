#pragma once

#include "core/frame_input.h"
#include "screens/extra_mode_frame.h"
#include "screens/image_sheet.h"

#include <string>
#include <vector>

namespace kagami {

class ExtraModeConfig;
class ExtraModeHost;
class PkdArchive;
class QuadBatch;
class Renderer;
class SystemFonts;

// The sound room (game mode 12): the tracks of "CONFIG\SOUNDMODE.TXT" by their labels, one row
// each; clicking a track plays it on the music channel, clicking the playing one stops it.
// The exit button or a cancel goes back to the title. Owned by the game object; main thread
// only.
class SoundRoomScreen {
public:
    static constexpr const char* kSheetName = "CONFIG\\SOUNDMODE.png";
    static constexpr int kMaxTracks = 12;
    static constexpr int kRowLeft = 120;
    static constexpr int kRowRight = 680;
    static constexpr int kRowTop = 120;
    static constexpr int kRowPitch = 32;
    static constexpr int kRowHeight = 28;
    static constexpr ScreenRect kExitRect = ExtraModeFrame::kExitRect;
    static constexpr int kCancelSound = ExtraModeFrame::kCancelSound;

    struct Track {
        std::string musicFile;
        std::string label; // Shift-JIS, as the list file has it
        bool missing = false;
    };

    static ScreenRect rowRect(int row);

    void init(QuadBatch* batch, Renderer* renderer, const PkdArchive* systemArchive,
              SystemFonts* fonts);
    void release();

    // Entering the room: the tracks of the list, each checked for its file (a track whose file
    // cannot be opened shows as missing and cannot be played). A list longer than the room
    // holds keeps what fits and logs the rest.
    void SOUNDMODE_Init(const ExtraModeConfig& config, ExtraModeHost& host);
    void SOUNDMODE_Proc(ExtraModeHost& host);
    void SOUNDMODE_Draw();

    const std::vector<Track>& tracks() const { return tracks_; }
    // The row playing, -1 for none.
    int playing() const { return playing_; }

private:
    QuadBatch* batch_ = nullptr;
    SystemFonts* fonts_ = nullptr;
    ImageSheet sheet_;
    ExtraModeFrame frame_;
    std::vector<Track> tracks_;
    int playing_ = -1;
    int hovered_ = -1;
};

} // namespace kagami
