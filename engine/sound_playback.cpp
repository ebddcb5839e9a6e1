/*
 * Starts, fades and stops the tracks, effects and voices of the sound tables. The play and fade
 * calls only record a fade in the shared playback state; updateSound then moves it on by one frame
 * per call, along with the delayed effects and the music speed. Track numbers are checked against
 * the table before they index it, and -1 stands for no track. A new fade has to settle the running
 * one first, because there is room for a single outgoing and a single incoming track.
 */
#include "engine/sound_playback.h"

#include "engine/constants.h"
#include "engine/game_services.h"
#include "engine/sound_tables.h"
#include "platform/sound.h"

namespace Zorel {

PlaybackState& playbackState() {
    static PlaybackState state;
    return state;
}

namespace {

constexpr int loopPlay = 3;
constexpr int oncePlay = 1;
constexpr int normalRate = 44100;
constexpr int companionFadeFrames = 64;
constexpr float companionFadeStep = 4.0f;  // not 255 / 64: the swap ends before full volume and is then set
constexpr int bgmVolumePercentLimit = 83;  // a fixed limit of the music room, not the table's size

// Borrowed, not owned: the rule has to stay alive until another one or null is set.
const MusicSpeedRule* speedRule = nullptr;

bool inTable(const std::vector<Sound>& table, int n) { return n >= 0 && n < static_cast<int>(table.size()); }
bool isBgm(int n) { return inTable(soundTables().bgmTable, n); }

// Numbers reach here from scripts and save files: one outside its table plays nothing.
bool checkNumber(const std::vector<Sound>& table, int n, const char* what) {
    if (inTable(table, n)) return true;
    String("%s number out of range: %d", what, n).logWarn();
    return false;
}
bool checkBgm(int n) { return checkNumber(soundTables().bgmTable, n, "BGM"); }

int bgmHandle(int n) { return isBgm(n) ? soundTables().bgmTable[n].kitHandle() : -1; }

// volume(sound, v) with the truncations the saved volumes were tuned with.
int volumeOf(const Sound& sound, int setting) {
    // Cuts to a whole number twice: setting 50 gives 127.5, cut to 127, and a factor of 0.8 then
    // gives 101.6, cut to 101.
    return static_cast<int>(static_cast<float>(static_cast<int>(setting / 100.0 * 255.0)) * sound.volumeFactor);
}
int fullBgmVolume(int n) { return volumeOf(soundTables().bgmTable[n], playbackState().bgmVolumeSetting); }

void setBgmVolume(int n, int volume) {
    if (isBgm(n)) platform::SetSoundVolume(volume, bgmHandle(n));
}

void stopEveryBgm() {
    for (const Sound& track : soundTables().bgmTable) platform::StopSoundHandle(track.kitHandle());
}

// Ends a running fade at once: the outgoing track stops, the incoming one is at full volume.
void finishFade() {
    if (playbackState().fadeFramesLeft <= 0) return;
    if (isBgm(playbackState().fadingOutBgm)) {
        // The stopped track gets its full volume back, because playBgm without a fade starts a
        // track at whatever volume it last had.
        setBgmVolume(playbackState().fadingOutBgm, fullBgmVolume(playbackState().fadingOutBgm));
        platform::StopSoundHandle(bgmHandle(playbackState().fadingOutBgm));
    }
    if (isBgm(playbackState().fadingInBgm))
        setBgmVolume(playbackState().fadingInBgm, fullBgmVolume(playbackState().fadingInBgm));
    playbackState().fadeFramesLeft = 0;
}

void tickDelayedEffects() {
    for (size_t i = 0; i < playbackState().delayedSeQueue.size();) {
        if (--playbackState().delayedSeQueue[i].framesLeft > 0) {
            ++i;
            continue;
        }
        // The copy keeps the kit handle alive past the erase. The index stays put afterwards,
        // since the next entry has moved into this slot. An effect queued with 3 frames plays on
        // the third update.
        Sound sound = playbackState().delayedSeQueue[i].sound;
        playbackState().delayedSeQueue.erase(playbackState().delayedSeQueue.begin() + static_cast<std::ptrdiff_t>(i));
        playSeDelayed(sound, 0);
    }
}

void tickFade() {
    if (playbackState().fadeFramesLeft <= 0) return;
    const int left = --playbackState().fadeFramesLeft;
    if (isBgm(playbackState().fadingOutBgm)) {
        // In a 60-frame fade the step is 4.25; at setting 100 with 30 frames left, this gives
        // 127.5, cut to 127. The incoming track reaches the same value on that frame, and each is
        // then multiplied by its own factor.
        int volume = static_cast<int>(playbackState().bgmVolumeSetting / 100.0 * left * playbackState().fadeStep);
        setBgmVolume(playbackState().fadingOutBgm,
                     static_cast<int>(static_cast<float>(volume) *
                                      soundTables().bgmTable[playbackState().fadingOutBgm].volumeFactor));
        // A companion track that fades out keeps playing, silent, to stay in step.
        if (left == 0 && playbackState().fadingOutBgm != playbackState().companionMainBgm &&
            playbackState().fadingOutBgm != playbackState().companionMutedBgm) {
            // Restored for the next start without a fade, as in finishFade.
            setBgmVolume(playbackState().fadingOutBgm, fullBgmVolume(playbackState().fadingOutBgm));
            platform::StopSoundHandle(bgmHandle(playbackState().fadingOutBgm));
        }
    }
    if (isBgm(playbackState().fadingInBgm)) {
        int volume = static_cast<int>((playbackState().fadeFramesTotal - left) * playbackState().bgmVolumeSetting /
                                      100.0 * playbackState().fadeStep);
        setBgmVolume(playbackState().fadingInBgm,
                     static_cast<int>(static_cast<float>(volume) *
                                      soundTables().bgmTable[playbackState().fadingInBgm].volumeFactor));
        // Replaces the stepped value by the exact one: at setting 100 and factor 1, the companion
        // swap's last step works out to 256, and this sets 255.
        if (left == 0) setBgmVolume(playbackState().fadingInBgm, fullBgmVolume(playbackState().fadingInBgm));
    }
}

void tickSpeedRule() {
    if (!speedRule || !isBgm(playbackState().currentBgm)) return;
    const int rate = speedRule->frameRate(playbackState().currentBgm);
    // Only a positive rate acts here; keepRate and normalRate both leave the track as it is.
    if (rate > 0) platform::SetSoundFrequency(rate, bgmHandle(playbackState().currentBgm));
}

int settingOf(const char* key) { return gameServices().setting(key); }

// Entry 0 is the silent one that loading puts first; before any loading, an empty Sound with
// handle -1 serves.
Sound dummyVoice() { return soundTables().voiceTable.empty() ? Sound() : soundTables().voiceTable[0]; }

}  // namespace

void resetPlaybackState() {
    playbackState().delayedSeQueue.clear();
    // The fields begin at 0, which is a valid track number, so "none" has to be written out. The
    // two fading numbers can stay, as nothing reads them while no frames are left.
    playbackState().currentBgm = -1;
    playbackState().companionMainBgm = -1;
    playbackState().companionMutedBgm = -1;
    playbackState().fadeFramesLeft = 0;
}

void updateSound() {
    tickDelayedEffects();
    tickFade();
    tickSpeedRule();
}

void setMusicSpeedRule(const MusicSpeedRule* rule) { speedRule = rule; }

void playBgm(int n, int fadeFrames, bool fromStart) {
    // Must come before the fading numbers are overwritten, or the old outgoing track would play on
    // with nothing left to stop it. It also stops that track before the test below, so asking for
    // it again restarts it.
    finishFade();
    if (n == -1) {
        fadeOutBgm(0);
        playbackState().currentBgm = -1;
        return;
    }
    if (!checkBgm(n)) return;
    const int handle = bgmHandle(n);
    // A track already sounding is left alone, and currentBgm and the fade state stay unchanged.
    if (platform::IsSoundPlaying(handle) == 1) return;

    if (fadeFrames < 0) fadeFrames = 0;
    playbackState().fadingInBgm = n;
    playbackState().fadeFramesLeft = playbackState().fadeFramesTotal = fadeFrames;
    gameServices().setSystemFlag(heardBgmFlags, n, true);
    // Read before currentBgm takes the new number.
    playbackState().fadingOutBgm = isBgm(playbackState().currentBgm) ? playbackState().currentBgm : -1;
    playbackState().currentBgm = n;
    if (fadeFrames == 0) {
        // With no frames left tickFade does nothing, so the old track has to be stopped here.
        stopEveryBgm();  // the new track keeps the volume it last had
    } else {
        playbackState().fadeStep = static_cast<float>(255.0 / fadeFrames);
        // Silent from its first sample; tickFade raises the volume. Over 30 frames the step is
        // 8.5.
        platform::SetSoundVolume(0, handle);
    }
    const int startRate = speedRule ? speedRule->startRate(n) : MusicSpeedRule::keepRate;
    if (startRate > 0)
        platform::SetSoundFrequency(startRate, handle);
    else if (startRate == MusicSpeedRule::normalRate && platform::GetSoundFrequency(handle) != normalRate)
        platform::SetSoundFrequency(normalRate, handle);
    platform::PlaySoundHandle(handle, loopPlay, fromStart ? 1 : 0);
}

// The companion starts muted on the same frame as the main track, so the two
// stay sample-aligned and a cross-fade can swap them.
void playBgmWithCompanion(int main, int companion) {
    // The main track goes first: starting it without a fade stops every track, which would include
    // the companion.
    playBgm(main, 0, true);
    if (!checkBgm(companion)) return;
    platform::SetSoundVolume(0, bgmHandle(companion));
    platform::PlaySoundHandle(bgmHandle(companion), oncePlay, 1);
    // From here on tickFade spares both tracks at the end of a fade, and applyVolumes leaves the
    // companion's volume alone.
    playbackState().companionMainBgm = main;
    playbackState().companionMutedBgm = companion;
}

void clearBgmCompanion() {
    playbackState().companionMainBgm = -1;
    playbackState().companionMutedBgm = -1;
}

void crossFadeBgmCompanion(bool toCompanion) {
    // The recorded pair and currentBgm do not change, so a later call with the opposite argument
    // finds the same two tracks. With no pair recorded both numbers are -1, and the fade counts
    // down without touching any volume.
    playbackState().fadingOutBgm = toCompanion ? playbackState().companionMainBgm : playbackState().companionMutedBgm;
    playbackState().fadingInBgm = toCompanion ? playbackState().companionMutedBgm : playbackState().companionMainBgm;
    playbackState().fadeFramesLeft = playbackState().fadeFramesTotal = companionFadeFrames;
    playbackState().fadeStep = companionFadeStep;
}

void fadeOutBgm(int frames) {
    finishFade();  // a track still fading out would otherwise keep playing
    // Called just for its warning; the next line turns a bad number into -1.
    if (playbackState().currentBgm != -1) checkBgm(playbackState().currentBgm);
    playbackState().fadingOutBgm = isBgm(playbackState().currentBgm) ? playbackState().currentBgm : -1;
    playbackState().fadingInBgm = -1;
    if (frames < 0) frames = 0;
    playbackState().fadeFramesLeft = playbackState().fadeFramesTotal = frames;
    // Cleared at once, even though the track is still audible: the fade follows fadingOutBgm,
    // while the speed rule lets go of the track.
    playbackState().currentBgm = -1;
    if (frames > 0)
        playbackState().fadeStep = static_cast<float>(255.0 / frames);
    else
        stopEveryBgm();
}

void playSe(int n) {
    // Testing -1 first keeps a deliberate "none" out of the log.
    if (n == -1 || !checkNumber(soundTables().seTable, n, "SE")) return;
    platform::PlaySoundHandle(soundTables().seTable[n].kitHandle(), oncePlay, 1);
}

void playSeDelayed(Sound sound, int delayFrames) {
    if (delayFrames > 0) {
        playbackState().delayedSeQueue.push_back({std::move(sound), delayFrames});
        return;
    }
    platform::PlaySoundHandle(sound.kitHandle(), oncePlay, 1);
}

Sound getVoice(String category, int voiceSet, int variant) {
    if (voiceSet == -1) return dummyVoice();
    const int index = voiceCategoryByName(category);
    if (index == -1) {
        String("異常なボイスを選択").logError();
        return dummyVoice();
    }
    const std::vector<int>& list = soundTables().voiceIndex[voiceSet].lists[index];
    if (list.empty()) return dummyVoice();
    // Picks a random line of the list: with 3 entries, a drawn value of 10 gives variant 1.
    if (variant == -1) variant = static_cast<int>(randomGen.step() % static_cast<uint32_t>(list.size()));
    if (variant < 0 || variant >= static_cast<int>(list.size())) return dummyVoice();
    const int entry = list[variant];
    return inTable(soundTables().voiceTable, entry) ? soundTables().voiceTable[entry] : dummyVoice();
}

void applyVolumes(int bgm, int se, int voice) {
    // Stored because each later fade step and full volume is worked out from it.
    playbackState().bgmVolumeSetting = bgm;
    for (int i = 0; i < static_cast<int>(soundTables().bgmTable.size()); ++i)
        if (i != playbackState().companionMutedBgm)
            platform::SetSoundVolume(volumeOf(soundTables().bgmTable[i], bgm), soundTables().bgmTable[i].kitHandle());
    for (const Sound& effect : soundTables().seTable)
        platform::SetSoundVolume(volumeOf(effect, se), effect.kitHandle());
    for (const Sound& line : soundTables().voiceTable)
        platform::SetSoundVolume(volumeOf(line, voice), line.kitHandle());
}

void resetBgmPlayback() {
    applyVolumes(settingOf("bgmVol"), settingOf("seVol"), settingOf("voiceVol"));
    for (const Sound& track : soundTables().bgmTable) {
        platform::SetSoundPan(0, track.kitHandle());
        platform::SetSoundFrequency(normalRate, track.kitHandle());
    }
}

void setBgmVolumePercent(int n, int percent) {
    // Numbers from the limit upwards are ignored without a warning, unlike those outside the
    // table.
    if (n >= bgmVolumePercentLimit || !checkBgm(n)) return;
    // Checked separately, as the percentages are a list of their own.
    if (n < static_cast<int>(soundTables().bgmVolumePercents.size())) soundTables().bgmVolumePercents[n] = percent;
    soundTables().bgmTable[n].volumeFactor = static_cast<float>(percent / 100.0);
    // A factor takes effect only when a volume is set, so the volumes are sent again from the
    // settings.
    applyVolumes(settingOf("bgmVol"), settingOf("seVol"), settingOf("voiceVol"));
}

void seekBgm(int n, int milliseconds) {
    if (!checkBgm(n)) return;
    // Uses the rate noted at loading, so a changed playing speed does not shift the target: 1500
    // ms at 44100 Hz is sample 66150.
    auto position = static_cast<int64_t>(soundTables().bgmTable[n].frequency * (milliseconds / 1000.0));
    platform::SetSoundPlaySample(position, bgmHandle(n));
}

}  // namespace Zorel
