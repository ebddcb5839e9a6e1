#pragma once
// The ability codes and state ids the unit rules name, looked up once in the
// name tables on first use.
#include <string>
#include <vector>

namespace UnitCodes {

struct Abilities {
    int hpUp, mpUp, allUp, isStateAllUp, forceHpMax, halfAllUp, fewAllUp, allExt, friendCountAllUp;
    int linkUpPower, linkUpGuard, atkUp, matkUp, defUp, mdefUp, lukUp, linkUp, matkPerAtkUp;
    int moveUp, maxHpMoveUp, halfMoveUp, noArmorHalfHpMoveUp, halfUpMpMoveUp, decHpMoveUp, isDizzyMoveUp;
    int ableMoveWater, ableMoveWater1Cost, fixAllEquip, ableEquipCrossbow, protectWeapon, protectArmor;
    int simbolFly, lostSimbolFly, stateGuard, noEquipStateGuard, stateAccumu, stateEternal, stateEternalEnemyOnly;
    int stateTurn, toStateTurn, forceNoWeapon;
    int ailmentGuard[7];  // Venom .. Dizzy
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

// The code of an ability, state or skill effect named by a string literal,
// looked up once per literal.
int ability(const char* name);
int state(const char* name);
int effect(const char* name);
// Names asked for that their table does not hold (a misspelt name reads as
// no code at all); kept so tests can see them.
const std::vector<std::string>& unknownNames();

}  // namespace UnitCodes
