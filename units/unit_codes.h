#pragma once
// Groups of ability codes and state ids the unit rules read together, by
// their numbers (database/rule_names.h).
#include "database/rule_names.h"

namespace UnitCodes {

struct Abilities {
    int hpUp, mpUp, allUp, isStateAllUp, forceHpMax, halfAllUp, fewAllUp, allExt, friendCountAllUp;
    int linkUpPower, linkUpGuard, atkUp, matkUp, defUp, mdefUp, lukUp, linkUp, matkPerAtkUp;
    int moveUp, maxHpMoveUp, halfMoveUp, noArmorHalfHpMoveUp, halfUpMpMoveUp, decHpMoveUp, isDizzyMoveUp;
    int ableMoveWater, ableMoveWater1Cost, fixAllEquip, ableEquipCrossbow, protectWeapon, protectArmor;
    int simbolFly, lostSimbolFly, stateGuard, noEquipStateGuard, stateAccumu, stateEternal, stateEternalEnemyOnly;
    int stateTurn, toStateTurn, forceNoWeapon;
    int ailmentGuard[7];  // Venom, Burn, Stone, Freeze, Terror, Seal, Dizzy
    int ailmentBreak[7];
};

struct States {
    int venom, burn, stone, freeze, terror, seal, dizzy, allUp;
    int atkUp, matkUp, defUp, mdefUp, lukUp, linkUp, moveUp, allDown;
    int atkDown, matkDown, defDown, mdefDown, lukDown, linkDown, moveDown;
    int stateGuard, moveEnd, maxHpDec, atkPlusMatk, matkPlusAtk, statusCopy, equipProtect, allStop, equipFix;
    int drug, drugCount, simbolFly;
};

const Abilities& abilities();
const States& states();

}  // namespace UnitCodes
