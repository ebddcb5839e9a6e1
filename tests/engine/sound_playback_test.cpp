/*
 * Checks music, sound effects and voices from the database rows to the state of the playing
 * handles. The fixture writes short WAV files, fills the database and loads the sound tables;
 * tests then start sounds and call updateSound once per frame, which moves fades, delayed effects
 * and music speed forward. Playback state and tables are shared by these calls, so the order of
 * plays, fades and updates decides each expected value.
 */
#include "engine/sound_playback.h"

#include <gtest/gtest.h>

#include "engine/sound_test_fixture.h"
#include "platform/testing_files.h"

namespace Zorel {
namespace {

class SoundPlaybackTest : public SoundTest {
protected:
    // Music rows 0 .. count - 1; each track is a 2 s WAV at 44.1 kHz.
    void loadTracks(int count) {
        writeWav("data/music3/track.wav", 44100, 88200);
        writeWav("data/sound/se.wav");
        // The three voices differ in sample rate so that a test can tell by frequency which
        // variant it was given.
        writeWav("data/voice2/v-01.wav", 11025);
        writeWav("data/voice2/v-02.wav", 16000);
        writeWav("data/voice2/v-03.wav", 22050);
        // All rows name the same file, yet each has its own handle, so volume, rate and playing
        // state are separate per track.
        database.music.assign(count, {{"fname", "track"}, {"wav", "1"}});
        database.se = {{{"fname", "se.wav"}}};
        database.voiceSets = {{"Vee", 4}};
        database.voice = {{{"id", "Vee"}, {"name", "v"}, {"attack", "1|2|3"}}};
        // Files and rows have to exist before the tables are built from them.
        loadSoundTables();
        game.settings["bgmVol"] = 50;
        game.settings["seVol"] = 50;
        game.settings["voiceVol"] = 50;
        applyVolumes(50, 50, 50);
    }
    // Volumes run from 0 to 255, so the 50 percent set in loadTracks reads as 127, cut down from
    // 127.5.
    static int volume(int bgm) { return state(soundTables().bgmTable[bgm]).volume; }
    static bool bgmPlaying(int bgm) { return playing(soundTables().bgmTable[bgm]); }
    void updates(int count) {
        for (int i = 0; i < count; ++i) updateSound();
    }
};

TEST_F(SoundPlaybackTest, CrossFadeVolumesFollowTheFrameCount) {
    loadTracks(2);
    playBgm(0, 0, true);
    playBgm(1, 30, true);
    EXPECT_EQ(volume(1), 0);
    updateSound();
    EXPECT_EQ(volume(0), 123);  // int(0.5 x 29 x 8.5)
    EXPECT_EQ(volume(1), 4);    // int(1 x 0.5 x 8.5)
    // With the update above this makes 30, the full length of the fade. The step is 255 / 30 = 8.5
    // per frame, halved by the 50 percent setting.
    updates(29);
    EXPECT_FALSE(bgmPlaying(0));
    EXPECT_EQ(volume(0), 127) << "a stopped track is left at its full volume";
    EXPECT_EQ(volume(1), 127);
    EXPECT_TRUE(bgmPlaying(1));
    EXPECT_EQ(playbackState().currentBgm, 1);
    EXPECT_TRUE(game.systemFlag(heardBgmFlags, 1));
}

TEST_F(SoundPlaybackTest, FadeInFromSilenceAndReplayingAPlayingTrackDoesNothing) {
    loadTracks(2);
    playBgm(0, 30, true);
    EXPECT_EQ(playbackState().fadingOutBgm, -1);
    updates(15);
    // Halfway through, 15 x 0.5 x 8.5 = 63.75 is cut to 63.
    EXPECT_EQ(volume(0), 63);
    updates(15);
    EXPECT_EQ(volume(0), 127);

    // Track 0 is already the current one, so the 60-frame fade must not begin; otherwise the music
    // would drop to silence and rise again.
    playBgm(0, 60, true);
    EXPECT_EQ(playbackState().fadeFramesLeft, 0);
    EXPECT_EQ(volume(0), 127);
}

TEST_F(SoundPlaybackTest, StoppingEveryTrack) {
    loadTracks(3);
    playBgmWithCompanion(0, 1);
    playBgm(2, 0, true);
    EXPECT_FALSE(bgmPlaying(0));
    EXPECT_FALSE(bgmPlaying(1)) << "the companion too";
    EXPECT_TRUE(bgmPlaying(2));

    // Track -1 stands for no music: it stops what plays and leaves no current track.
    playBgm(-1, 0, true);
    EXPECT_FALSE(bgmPlaying(2));
    EXPECT_EQ(playbackState().currentBgm, -1);

    clearBgmCompanion();  // a companion track fading out would keep playing
    playBgm(0, 0, true);
    fadeOutBgm(60);
    // The track still sounds after frame 59 and stops on the 60th, the last of the fade.
    updates(59);
    EXPECT_TRUE(bgmPlaying(0));
    updateSound();
    EXPECT_FALSE(bgmPlaying(0));

    playBgm(1, 0, true);
    // A fade of 0 frames stops the track at once, with no update needed.
    fadeOutBgm(0);
    EXPECT_FALSE(bgmPlaying(1));
}

TEST_F(SoundPlaybackTest, FadeOutDuringACrossFadeLeavesNoTrackPlaying) {
    loadTracks(2);
    playBgm(0, 0, true);
    playBgm(1, 30, true);
    updates(5);
    // Track 1 takes over as the one fading out, so track 0, which was still on its way out, is cut
    // immediately instead of being left to play on.
    fadeOutBgm(10);
    EXPECT_FALSE(bgmPlaying(0));
    updates(10);
    EXPECT_FALSE(bgmPlaying(1));
}

TEST_F(SoundPlaybackTest, CompanionStartsMutedInStepAndCrossFadesWithoutStopping) {
    loadTracks(2);
    playBgmWithCompanion(0, 1);
    EXPECT_EQ(volume(1), 0);
    // Applying the volumes again, as a change of settings would, must not make the muted track
    // audible.
    applyVolumes(50, 50, 50);
    EXPECT_EQ(volume(1), 0) << "the muted companion keeps its silence";
    platform::testing::PublishAudioFrame();
    platform::testing::MixAudio(1000);
    // Both tracks have to be at the same position, or the switch between them would be heard as a
    // jump in the music.
    EXPECT_EQ(state(soundTables().bgmTable[0]).position, state(soundTables().bgmTable[1]).position);

    crossFadeBgmCompanion(true);
    updateSound();
    EXPECT_EQ(volume(0), 126);  // int(0.5 x 63 x 4)
    EXPECT_EQ(volume(1), 2);
    // The 64th step ends the fade. Steps of 4 would come to 0.5 x 64 x 4 = 128, but the track
    // finishes at its full volume of 127. Track 0 remains the current one although track 1 is now
    // the one heard.
    updates(63);
    EXPECT_EQ(volume(0), 0);
    EXPECT_EQ(volume(1), 127);
    EXPECT_TRUE(bgmPlaying(0)) << "a companion fading out keeps playing, silent";
    EXPECT_TRUE(bgmPlaying(1));
    EXPECT_EQ(playbackState().currentBgm, 0);

    clearBgmCompanion();
    EXPECT_EQ(playbackState().companionMainBgm, -1);
    EXPECT_EQ(playbackState().companionMutedBgm, -1);
}

TEST_F(SoundPlaybackTest, DelayedEffectsSoundAfterTheirFrames) {
    loadTracks(1);
    const Sound& effect = soundTables().seTable[0];
    playSeDelayed(effect, 3);
    // A delay of 3 is counted down by updateSound, so two updates are not enough and the third
    // starts the effect and empties the queue.
    updates(2);
    EXPECT_FALSE(playing(effect));
    updateSound();
    EXPECT_TRUE(playing(effect));
    EXPECT_TRUE(playbackState().delayedSeQueue.empty());

    for (int delay : {0, -5}) {
        // The effect is stopped first, since a sound still running from the step before would pass
        // the check by itself.
        platform::StopSoundHandle(effect.kitHandle());
        playSeDelayed(effect, delay);
        EXPECT_TRUE(playing(effect)) << "delay " << delay;
    }
    platform::StopSoundHandle(effect.kitHandle());
    playSe(0);
    EXPECT_TRUE(playing(effect));
}

TEST_F(SoundPlaybackTest, VoicesByCategoryAndVariant) {
    loadTracks(1);
    const std::vector<int>& attack = soundTables().voiceIndex[4].lists[int(VoiceCategory::attack)];
    ASSERT_EQ(attack.size(), 3u);
    // Variants count from 0, so 1 picks v-02 with its 16000 Hz.
    EXPECT_EQ(getVoice("attack", 4, 1).frequency, 16000);
    // Variant -1 lets the function choose, so the result is checked against all three rates over
    // repeated calls.
    for (int i = 0; i < 20; ++i) {
        int rate = getVoice("attack", 4, -1).frequency;
        EXPECT_TRUE(rate == 11025 || rate == 16000 || rate == 22050) << rate;
    }
    struct Case {
        const char* category;
        int set, variant;
    };
    // Each case finds no voice: no set, a category without entries, an unknown set, a variant past
    // the three present, and a negative one other than -1. They all fall back to the first voice
    // in the table without an error box.
    for (Case c : {Case{"attack", -1, 0}, Case{"win", 4, -1}, Case{"attack", 77, 0}, Case{"attack", 4, 3},
                   Case{"attack", 4, -2}}) {
        Sound voice = getVoice(c.category, c.set, c.variant);
        EXPECT_EQ(voice.handle, soundTables().voiceTable[0].handle) << c.category << " " << c.set << " " << c.variant;
    }
    EXPECT_TRUE(platform::testing::MessageBoxLog().empty());
    // Category names are case-sensitive; an unknown one gives the same fallback but also reports
    // an error.
    EXPECT_EQ(getVoice("Attack", 4, 0).handle, soundTables().voiceTable[0].handle);
    EXPECT_FALSE(platform::testing::MessageBoxLog().empty()) << "a bad category is an error";
}

TEST_F(SoundPlaybackTest, VolumeSettingsAndCorrections) {
    loadTracks(6);
    applyVolumes(100, 40, 20);
    EXPECT_EQ(volume(0), 255);
    // 40 percent of 255 is 102, and 20 percent is 51.
    EXPECT_EQ(state(soundTables().seTable[0]).volume, 102);
    EXPECT_EQ(state(soundTables().voiceTable[1]).volume, 51);

    game.settings["bgmVol"] = 50;
    // The track's own percentage multiplies the music setting: 255 x 0.5 x 0.5 = 63.75, cut to 63.
    // The setting is read from the stored value and reapplied, which is why track 4 is back at 127
    // after the 100 percent above.
    setBgmVolumePercent(5, 50);
    EXPECT_FLOAT_EQ(soundTables().bgmTable[5].volumeFactor, 0.5f);
    EXPECT_EQ(soundTables().bgmVolumePercents[5], 50);
    EXPECT_EQ(volume(5), 63);
    EXPECT_EQ(volume(4), 127);

    setBgmVolumePercent(83, 10);
    setBgmVolumePercent(6, 10);  // beyond the table: the music-volume file is outside input
    setBgmVolumePercent(-1, 10);
    EXPECT_EQ(soundTables().bgmVolumePercents, (std::vector<int>{100, 100, 100, 100, 100, 50}));

    platform::SetSoundFrequency(30000, soundTables().bgmTable[2].kitHandle());
    platform::SetSoundPan(100, soundTables().bgmTable[2].kitHandle());
    resetBgmPlayback();
    EXPECT_EQ(state(soundTables().bgmTable[2]).rate, 44100);
    EXPECT_EQ(state(soundTables().bgmTable[2]).pan, 0);
}

TEST_F(SoundPlaybackTest, SeekMovesToTheSampleOfTheStoredRate) {
    loadTracks(1);
    playBgm(0, 0, true);
    // The position is given in milliseconds: 1500 ms at 44100 samples per second is sample 66150.
    seekBgm(0, 1500);
    EXPECT_EQ(platform::GetSoundPlaySample(soundTables().bgmTable[0].kitHandle()), 66150);
}

// A speed rule sets the rate a track starts at and changes it frame by
// frame; the war map's boss tempo is one (tests/tactical/war_sounds_test.cpp).
TEST_F(SoundPlaybackTest, TheSpeedRuleSetsTheRateOfTheMusic) {
    struct Rule : MusicSpeedRule {
        int startRate(int bgm) const override { return bgm == 27 ? start : keepRate; }
        int frameRate(int bgm) const override { return bgm == 27 ? frame : keepRate; }
        int start = 52920;
        int frame = keepRate;
    } rule;
    // The rule is used through this pointer and asked again on each update, so changing its fields
    // below takes effect on the next frame.
    setMusicSpeedRule(&rule);
    loadTracks(28);
    playBgm(27, 0, true);
    EXPECT_EQ(state(soundTables().bgmTable[27]).rate, 52920);
    updateSound();
    EXPECT_EQ(state(soundTables().bgmTable[27]).rate, 52920) << "kept while the rule keeps it";
    rule.frame = 59535;
    updateSound();
    EXPECT_EQ(state(soundTables().bgmTable[27]).rate, 59535);

    // The track has to be stopped first, because playing the current track again would not ask for
    // a start rate.
    playBgm(-1, 0, true);
    rule.start = MusicSpeedRule::normalRate;
    playBgm(27, 0, true);
    EXPECT_EQ(state(soundTables().bgmTable[27]).rate, 44100);

    playBgm(-1, 0, true);
    platform::SetSoundFrequency(30000, soundTables().bgmTable[26].kitHandle());
    playBgm(26, 0, true);
    EXPECT_EQ(state(soundTables().bgmTable[26]).rate, 30000) << "a track the rule keeps starts as it is";
    // The rule is a local object, so it must be unregistered before the test returns and its
    // pointer dangles.
    setMusicSpeedRule(nullptr);
}

TEST_F(SoundPlaybackTest, NumbersOutsideTheTablesPlayNothing) {
    loadTracks(2);
    playBgm(0, 0, true);
    // A number past the table is ignored, and the music already playing is left alone.
    playBgm(7, 0, true);
    EXPECT_EQ(playbackState().currentBgm, 0);
    EXPECT_TRUE(bgmPlaying(0));

    playbackState().currentBgm = 99;  // as read back from a save file
    // Fading out and then cross-fading must both cope with a current track that has no table
    // entry; the new track still starts.
    fadeOutBgm(10);
    updates(10);
    playBgm(1, 20, true);
    updates(20);
    EXPECT_TRUE(bgmPlaying(1));

    playSe(5);
    playSe(-2);
    seekBgm(9, 100);
    // The companion number is outside the table, so no muted track is recorded.
    playBgmWithCompanion(1, 9);
    EXPECT_EQ(playbackState().companionMutedBgm, -1);
}

}  // namespace
}  // namespace Zorel
