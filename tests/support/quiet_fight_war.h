#pragma once
// What a fight scene asks of its war map, answered as if nothing else
// happens: no units, no fast forward, no knock-back, difficulty 0, and the
// calls change nothing. For benches and fuzz targets that drive a fight
// alone; the horizon is a field.
#include <vector>

#include "battle/battle.h"

namespace testsupport {

struct QuietFightWar : FightWar {
    void onBattleEnd(bool) override {}
    void focusUnit(CChara*, int) override {}
    bool isFastForward() const override { return false; }
    void recordFallenUnit(CChara*) override {}
    std::vector<CChara*> units() const override { return {}; }
    int horizon() const override { return horizonValue; }
    bool fightUsesCompanionTrack() const override { return false; }
    void crossFadeToCompanion() override {}
    void requestRepeatTurn() override {}
    void requestTurnEnd() override {}
    bool canKnockBackInto(int, int) const override { return false; }
    int difficulty() const override { return 0; }
    void obtainItem(int) override {}
    void startEffect(const Zorel::String&, int, int, int, int, int, bool) override {}
    bool effectsRunning() const override { return false; }
    void playSe(int) override {}
    void playVoice(int, const Zorel::String&, int) override {}

    int horizonValue = 1;
};

}  // namespace testsupport
