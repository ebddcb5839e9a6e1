/*
 * Turns rule names into the numbers that the name tables hold for them. Code that reads many codes
 * together takes a whole struct, filled once on first use; code that needs a single number asks by
 * name, and the answer is kept in a cache for that table. Single names that a table lacks come
 * back as -1 and are gathered in one shared list. Results are never read again from the tables, so
 * the tables must be filled before the first lookup.
 */
#include "units/unit_codes.h"

#include <unordered_map>

#include "database/name_tables.h"

namespace UnitCodes {
namespace {

// The order here is the index order of ailmentGuard and ailmentBreak, so index 2 is Stone in both.
constexpr const char* ailmentNames[7] = {"Venom", "Burn", "Stone", "Freeze", "Terror", "Seal", "Dizzy"};

// A field added to Abilities needs its own line here, or it stays 0 from the initialiser. These
// lookups bypass cached(), so they add nothing to unknownNames().
Abilities readAbilities() {
    auto a = [](const char* name) { return abilityIds[name]; };
    Abilities c{};
    c.hpUp = a("HPUp");
    c.mpUp = a("MPUp");
    c.allUp = a("AllUp");
    c.isStateAllUp = a("IsStateAllUp");
    c.forceHpMax = a("ForceHPMax");
    c.halfAllUp = a("HalfAllUp");
    c.fewAllUp = a("FewAllUp");
    c.allExt = a("AllExt");
    c.friendCountAllUp = a("FriendCountAllUp");
    c.linkUpPower = a("LinkUpPower");
    c.linkUpGuard = a("LinkUpGuard");
    c.atkUp = a("AtkUp");
    c.matkUp = a("MatkUp");
    c.defUp = a("DefUp");
    c.mdefUp = a("MdefUp");
    c.lukUp = a("LukUp");
    c.linkUp = a("LinkUp");
    c.matkPerAtkUp = a("MatkPerAtkUp");
    c.moveUp = a("MoveUp");
    c.maxHpMoveUp = a("MaxHPMoveUp");
    c.halfMoveUp = a("HalfMoveUp");
    c.noArmorHalfHpMoveUp = a("NoArmorHalfHPMoveUp");
    c.halfUpMpMoveUp = a("HalfUpMPMoveUp");
    c.decHpMoveUp = a("DecHPMoveUp");
    c.isDizzyMoveUp = a("IsDizzyMoveUp");
    c.ableMoveWater = a("AbleMoveWater");
    c.ableMoveWater1Cost = a("AbleMoveWater1Cost");
    c.fixAllEquip = a("FixAllEquip");
    c.ableEquipCrossbow = a("AbleEquipCrossbow");
    c.protectWeapon = a("ProtectWeapon");
    c.protectArmor = a("ProtectArmor");
    c.simbolFly = a("SimbolFly");
    c.lostSimbolFly = a("LostSimbolFly");
    c.stateGuard = a("StateGuard");
    c.noEquipStateGuard = a("NoEquipStateGuard");
    c.stateAccumu = a("StateAccumu");
    c.stateEternal = a("StateEternal");
    c.stateEternalEnemyOnly = a("StateEternalEnemyOnly");
    c.stateTurn = a("StateTurn");
    c.toStateTurn = a("ToStateTurn");
    c.forceNoWeapon = a("ForceNoWeapon");
    // Builds the paired names from one list: i = 0 reads "VenomGuard" and "VenomBreak".
    for (int i = 0; i < 7; ++i) {
        c.ailmentGuard[i] = a(Zorel::String("%sGuard", ailmentNames[i]).c_str());
        c.ailmentBreak[i] = a(Zorel::String("%sBreak", ailmentNames[i]).c_str());
    }
    return c;
}

// Several names, such as AllUp and StateGuard, are also abilities, but the numbers here come from
// stateIds and can't be swapped with those in Abilities.
States readStates() {
    auto s = [](const char* name) { return stateIds[name]; };
    States c{};
    c.venom = s("Venom");
    c.burn = s("Burn");
    c.stone = s("Stone");
    c.freeze = s("Freeze");
    c.terror = s("Terror");
    c.seal = s("Seal");
    c.dizzy = s("Dizzy");
    c.allUp = s("AllUp");
    c.atkUp = s("AtkUp");
    c.matkUp = s("MatkUp");
    c.defUp = s("DefUp");
    c.mdefUp = s("MdefUp");
    c.lukUp = s("LukUp");
    c.linkUp = s("LinkUp");
    c.moveUp = s("MoveUp");
    c.allDown = s("AllDown");
    c.atkDown = s("AtkDown");
    c.matkDown = s("MatkDown");
    c.defDown = s("DefDown");
    c.mdefDown = s("MdefDown");
    c.lukDown = s("LukDown");
    c.linkDown = s("LinkDown");
    c.moveDown = s("MoveDown");
    c.stateGuard = s("StateGuard");
    c.moveEnd = s("MoveEnd");
    c.maxHpDec = s("MaxHPDec");
    c.atkPlusMatk = s("AtkPlusMatk");
    c.matkPlusAtk = s("MatkPlusAtk");
    c.statusCopy = s("StatusCopy");
    c.equipProtect = s("EquipProtect");
    c.allStop = s("AllStop");
    c.equipFix = s("EquipFix");
    c.drug = s("Drug");
    c.drugCount = s("DrugCount");
    c.simbolFly = s("SimbolFly");
    return c;
}

std::vector<std::string>& unknown() {
    static std::vector<std::string> names;
    return names;
}

// The key is the pointer, not the text. Callers must pass strings whose address and content stay
// put, such as literals; a reused buffer would get the first name's answer.
int cached(std::unordered_map<const char*, int>& cache, const NameTable& table, const char* name) {
    auto [entry, inserted] = cache.try_emplace(name, 0);
    // A name the table lacks is no code at all, rather than code 0.
    if (inserted) {
        entry->second = table.contains(name) ? table[name] : -1;
        // The second contains() keeps a name whose stored number really is -1 off the list.
        if (entry->second == -1 && !table.contains(name)) unknown().push_back(name);
    }
    return entry->second;
}

}  // namespace

const std::vector<std::string>& unknownNames() { return unknown(); }

int ability(const char* name) {
    // Each table has its own cache, because one literal can be asked of two tables and have a
    // different number in each.
    static std::unordered_map<const char*, int> cache;
    return cached(cache, abilityIds, name);
}

int state(const char* name) {
    static std::unordered_map<const char*, int> cache;
    return cached(cache, stateIds, name);
}

int effect(const char* name) {
    static std::unordered_map<const char*, int> cache;
    return cached(cache, skillEffectIds, name);
}

const Abilities& abilities() {
    static const Abilities codes = readAbilities();
    return codes;
}

const States& states() {
    static const States ids = readStates();
    return ids;
}

}  // namespace UnitCodes
