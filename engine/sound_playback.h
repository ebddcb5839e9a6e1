#pragma once
// Playback over the sound tables: one BGM at a time with frame-counted
// cross-fades, an optional muted companion track kept in step with it, sound
// effects now or a number of frames later, voices by category, the three
// volume settings, and seeking inside a track. Sounds are named by their
// index in bgmTable, seTable or voiceTable; -1 means none.
#include <vector>

#include "engine/sound.h"
#include "engine/string.h"

namespace Zorel {

struct DelayedSe {
    Sound sound;
    int framesLeft = 0;
};

// What the playback keeps between frames.
struct PlaybackState {
    int currentBgm = 0;  // stored in game saves
    int fadingInBgm = 0;
    int fadingOutBgm = 0;
    int fadeFramesTotal = 0;
    int fadeFramesLeft = 0;  // 0: no fade running
    float fadeStep = 0.0f;   // volume units per frame
    int bgmVolumeSetting = 0;
    int companionMainBgm = 0;
    int companionMutedBgm = 0;
    std::vector<DelayedSe> delayedSeQueue;
};
PlaybackState& playbackState();

// A rule that ties the speed of the music to what a scene shows. Its answers
// are a sample rate, normalRate for the track's own rate, or keepRate to leave
// the track as it plays.
class MusicSpeedRule {
public:
    static constexpr int keepRate = -1;
    static constexpr int normalRate = 0;
    virtual ~MusicSpeedRule() = default;
    // Asked when track n starts.
    virtual int startRate(int bgm) const = 0;
    // Asked once a frame while track n is the music.
    virtual int frameRate(int bgm) const = 0;
};
// The rule the scene that owns it sets; null: every track keeps its speed.
void setMusicSpeedRule(const MusicSpeedRule* rule);

// No fade, no BGM, no companion, no delayed effects (the tables were rebuilt).
void resetPlaybackState();

// Once per frame, first thing of the top-level update.
void updateSound();
void playBgm(int n, int fadeFrames, bool fromStart);
void playBgmWithCompanion(int main, int companion);
void clearBgmCompanion();
void crossFadeBgmCompanion(bool toCompanion);
void fadeOutBgm(int frames);
void playSe(int n);
void playSeDelayed(Sound sound, int delayFrames);
Sound getVoice(String category, int voiceSet, int variant);
void applyVolumes(int bgm, int se, int voice);
void resetBgmPlayback();
void setBgmVolumePercent(int n, int percent);
void seekBgm(int n, int milliseconds);

}  // namespace Zorel
