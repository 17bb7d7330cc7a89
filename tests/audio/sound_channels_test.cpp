// Voices per page on the channel set: the rotation over eight channels, the quick fade of the
// previous voice, the queue's limits, and the settings that silence or skip voices.
#include "audio/sound_channels.h"

#include "audio/sound_fixtures.h"
#include "audio/sound_rig.h"
#include "core/engine_log.h"
#include "save/system_data.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace kagami {
namespace {

class VoiceTest : public testing::Test {
protected:
    void SetUp() override {
        settings.resetSystemData();
        std::filesystem::create_directories(rig.files.dir() / "SOUND" / "VOICE");
        const auto pcm = test::sinePcm(0.6, 330, 0.5, 1, 22050);
        for (int i = 1; i <= 9; ++i) {
            const std::string name = "v" + std::to_string(i) + ".ogg";
            ASSERT_TRUE(test::writeOgg((rig.files.dir() / "SOUND" / "VOICE" / name).string(), pcm,
                                       1, 22050));
        }
        ASSERT_TRUE(channels.attach(&rig.device, &rig.clock, &settings));
        rig.advance = [this] { channels.advance(); }; // the channels' own loops and mix
        // Not a full install: voices come from the data root, here the fixture folder.
        channels.setVoiceLocation(false, rig.files.dir().string() + "/");
        EngineLog::instance().clear();
    }

    // One page: the scenario plays the pending voice, then 100 ms pass.
    void page() {
        if (channels.voicePending()) {
            channels.playPendingVoice();
        }
        rig.runFor(100);
    }

    int playingVoices() {
        int count = 0;
        for (int i = 0; i < SoundChannels::kVoiceCount; ++i) {
            count += channels.voice(i).isPlaying();
        }
        return count;
    }

    test::SoundRig rig;
    SystemData settings;
    SoundChannels channels;
};

TEST_F(VoiceTest, EachPageTakesTheNextChannelWhileThePreviousFades) {
    channels.queueVoices({"v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9"});
    ASSERT_TRUE(channels.voicePending());
    page();
    EXPECT_TRUE(channels.voice(0).isPlaying());
    EXPECT_EQ(channels.voice(0).level(), 99.0f) << "the voice table at setting 8, plus one";
    for (int k = 2; k <= 9; ++k) {
        SCOPED_TRACE(k);
        channels.requestVoice();
        page();
        // The previous voice faded out within the page's 100 ms; only the new one sounds.
        EXPECT_EQ(playingVoices(), 1);
        EXPECT_TRUE(channels.voice((k - 1) % 8).isPlaying());
    }
    EXPECT_EQ(channels.voiceChannel(), 1) << "the ninth voice reused channel 0";
    EXPECT_EQ(channels.voice(0).getName(), "v9.ogg");
    const auto& lines = EngineLog::instance().lines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0],
              "[ : 0] voice play : " + rig.files.dir().string() + "/SOUND\\VOICE\\v1.ogg\n");
}

TEST_F(VoiceTest, QueueKeepsSixteenNamesOf63BytesAndWraps) {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back(i == 0 ? std::string(80, 'n') : "v" + std::to_string(i % 9 + 1));
    }
    channels.queueVoices(names);
    EXPECT_EQ(channels.queuedVoice(0).size(), SoundChannels::kVoiceNameBytes);
    EXPECT_EQ(channels.queuedVoice(15), "v7");
    for (int k = 0; k < 17; ++k) {
        channels.requestVoice();
        page();
    }
    EXPECT_EQ(channels.voiceCursor(), 1) << "the 17th page read entry 0 again";
    EXPECT_NE(EngineLog::instance().lines()[0].find("voice play failed. (CD/DVD): "),
              std::string::npos)
        << "the cut name has no file";
}

TEST_F(VoiceTest, VoicesOffSkipAndCtrlOnlyFades) {
    channels.queueVoices({"v1", "v2", "v3"});
    page();
    ASSERT_TRUE(channels.voice(0).isPlaying());

    // Switched off: nothing plays, the voice still sounding is left alone, the page's request
    // is answered.
    settings.setVoiceOn(false);
    channels.requestVoice();
    page();
    EXPECT_TRUE(channels.voice(0).isPlaying());
    EXPECT_FALSE(channels.voicePending());
    EXPECT_EQ(channels.voiceChannel(), 1);

    // Ctrl held: the previous voice fades, no new one starts.
    settings.setVoiceOn(true);
    channels.skipKeyHeld = [] { return true; };
    channels.requestVoice();
    page();
    EXPECT_EQ(playingVoices(), 0);
    EXPECT_EQ(channels.voiceChannel(), 2);

    // A new text fades every voice and starts its own queue.
    channels.skipKeyHeld = nullptr;
    channels.queueVoices({"v4"});
    page();
    EXPECT_TRUE(channels.voice(2).isPlaying());
    channels.queueVoices({});
    EXPECT_FALSE(channels.voicePending()) << "a text without voices asks for none";
    rig.runFor(100);
    EXPECT_EQ(playingVoices(), 0);
}

} // namespace
} // namespace kagami
