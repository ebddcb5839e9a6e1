// The sounds and music changes of the war map through the engine's playback,
// and the boss music that speeds up as the boss weakens.
#include "engine/sound_playback.h"
#include "tactical/war.h"
#include "units/chara.h"

namespace {

// In scenario 35 music 27 speeds up as character 84 weakens.
constexpr int tempoBgm = 27;
constexpr int tempoScenario = 35;
constexpr int tempoCharaId = 84;
constexpr int tempoStartRate = 52920;
constexpr int tempoBelowPercent = 60;

}  // namespace

void EngineMusic::playBgm(int n, int fadeFrames, bool fromStart) { Zorel::playBgm(n, fadeFrames, fromStart); }

void EngineMusic::playPair(int main, int companion) { Zorel::playBgmWithCompanion(main, companion); }

void EngineMusic::stopAll() {
    Zorel::fadeOutBgm(0);
    Zorel::clearBgmCompanion();
}

void EngineMusic::fadeOut(int frames) { Zorel::fadeOutBgm(frames); }

void EngineMusic::crossFadePair(bool toCompanion) { Zorel::crossFadeBgmCompanion(toCompanion); }

void EngineMusic::playSe(int n) { Zorel::playSe(n); }

void EngineMusic::playVoice(const Zorel::String& category, int voiceSet) {
    Zorel::playSeDelayed(Zorel::getVoice(category, voiceSet, -1), 0);
}

int WarTempo::startRate(int bgm) const {
    if (bgm != tempoBgm) return keepRate;
    return war.scenarioId() == tempoScenario ? tempoStartRate : normalRate;
}

// The last listed unit of the boss below 60 % sets the rate.
int WarTempo::frameRate(int bgm) const {
    if (bgm != tempoBgm || war.scenarioId() != tempoScenario) return keepRate;
    int rate = keepRate;
    for (int i = 0; i < war.unitCount(); ++i) {
        const CChara* unit = war.unitAt(i);
        if (unit->charaId != tempoCharaId) continue;
        const int maxHp = unit->maxHp();
        const int percent = unit->hp * 100 / (maxHp > 0 ? maxHp : 1);
        if (percent < tempoBelowPercent) rate = static_cast<int>((100 - percent) * 22050 / 100.0 + 44100.0);
    }
    return rate;
}
