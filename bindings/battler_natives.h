#pragma once
// The "battler" natives: what the battle actors' motion scripts call to move
// and voice the actors of the running fight and to read its strike. They act
// on the fight that the installed lookup finds (the war scene's fight in the
// game); with no fight, or a slot outside 0..4 or without a unit, they do
// nothing and GetX reads 0.
#include "engine/easing.h"
#include "engine/string.h"
#include "script/values/variable.h"

// The fight as the natives see it. Slots are the fight's five unit slots.
class BattlerNativeFight {
public:
    virtual ~BattlerNativeFight() = default;

    // Whether the slot (0..4) holds a unit with an actor.
    virtual bool hasActor(int slot) const = 0;
    virtual void setActorPosition(int slot, float x, float y) = 0;
    virtual void addActorMove(int slot, const Zorel::String& moves, int frames, Zorel::EaseFunction ease) = 0;
    virtual float actorX(int slot) const = 0;
    virtual void setActorMotion(int slot, int image) = 0;
    virtual void setActorMirrored(int slot, bool mirrored) = 0;
    // Plays a random voice of the category for the slot's unit, at once.
    virtual void playActorVoice(int slot, const Zorel::String& category) = 0;
    virtual bool isSkillStrike() const = 0;
    virtual bool isLongWeaponStrike() const = 0;
    // The coupling-counter unit (slot 3) is on the player's side.
    virtual bool isCouplingPlayer() const = 0;
    // Eight frames of white flash.
    virtual void flash() = 0;
};

using BattlerFightLookup = BattlerNativeFight* (*)();
// Installs how the natives find the running fight (null: no fight).
void setBattlerFightLookup(BattlerFightLookup lookup);
BattlerNativeFight* battlerFight();

namespace PSL {
class variable;
}
// Installs rows "LoadGraphic" .. "Flash" into the object.
void registerBattlerGroup(const PSL::variable& global);

namespace Zorel::natives {

void LoadGraphic(Zorel::String name);
void RegisterMotion(int a, int b, int c, int d, int e);
void SetPos(int slot, int x, int y);
void AddMove(int slot, Zorel::String moves, int frames, Zorel::String easing);
int GetX(int slot);
void SetMotion(int slot, int image);
void SetReverse(int slot, int flag);
void PlayBattlerAttackVoice(int slot, int kind);
int IsUseSkill(int unused);
int IsLongWeapon(int unused);
int IsCouplingPlayer();
void Flash();

}  // namespace Zorel::natives
