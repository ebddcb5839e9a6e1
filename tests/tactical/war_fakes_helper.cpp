/*
 * Gives the fake fight its frame: the pending flag set by start() allows one blow per start.
 */
#include "tactical/war.h"
#include "tactical/war_fakes.h"
#include "units/chara.h"

void RecordingFight::update() {
    if (!pending) return;
    pending = false;
    const Start& last = starts.back();
    if (!last.targets.empty() && last.attacker) {
        CChara* target = last.targets.front();
        int damage = last.attacker->calcDamage(last.skill, *target, {.initiator = true});
        damages.push_back(damage);
        // A target already at 0 HP or less earns the attacker no kill.
        bool alive = target->hp > 0;
        target->hp -= damage;
        if (alive && target->hp <= 0) last.attacker->addKill();
    }
    if (war) war->onBattleEnd(false);
}
