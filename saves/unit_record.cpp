/*
 * Turns one unit into a fixed-layout record inside a save block and back. Writer and reader share
 * one offset table, so a change of place or width in one needs the same change in the other.
 * Reading builds a fresh unit, resets it for the stage, lays the stored values over it and
 * recalculates its abilities last. A party member can instead be stored as a short reference,
 * which is looked up in the party rather than rebuilt.
 */
#include "saves/unit_record.h"

#include <algorithm>

#include "saves/save_data.h"
#include "saves/unit_record_layout.h"
#include "units/chara.h"

namespace {

namespace At = UnitRecordAt;

constexpr int noItem = 0xFFFF;
constexpr int awakeGroupsKept = 4;
constexpr int awakeSlotsKept = 5;

int flag(bool on) { return on ? 1 : 0; }

// Item id, then four enchantments of two bytes each.
void writeItem(GameSaveData& block, int offset, const ItemObject& item) {
    // An empty slot is written as 0xFFFF and four zeros, so all ten bytes are set either way and
    // no earlier content of the block shows through.
    block.put(offset, 2, item.isEmpty() ? noItem : item.itemId);
    for (int slot = 0; slot < 4; ++slot) block.put(offset + 2 + 2 * slot, 2, item.isEmpty() ? 0 : item.enchantId(slot));
}

// Offsets here are absolute in the block. Awake slots pass withEnchantments as false: their ids
// lie two bytes apart, so the bytes after one id belong to the next slot. An empty slot returns
// before its mark and key are read.
ItemObject readItem(const GameSaveData& block, int offset, bool withEnchantments, int markAt, int keyAt) {
    int id = block.get(offset, 2);
    if (id == noItem) return ItemObject();
    std::array<int, 4> enchant{};
    if (withEnchantments)
        for (int slot = 0; slot < 4; ++slot) enchant[static_cast<size_t>(slot)] = block.get(offset + 2 + 2 * slot, 2);
    ItemObject item(id, enchant[0], enchant[1], enchant[2], enchant[3], false);
    item.favMark = block.get(markAt, 1);
    item.key = block.get(keyAt, 2);
    return item;
}

// A stored state value: 64535..65535 stand for -1001..-1.
int stateValueFromStore(int stored) { return stored >= 64535 ? stored - 65536 : stored; }

// Side 0 stores no skills here; the reader calls refreshSkillLists() for it instead. The two
// situational ids are written as 0 in their own place, which leaves a gap in the list rather than
// shifting later skills.
void writeExtraSkills(GameSaveData& block, const CChara& unit, int offset) {
    if (unit.side == 0) return;
    std::vector<int> usable = unit.usableSkills();
    for (int j = 0; j < UnitRecord::extraSkillsKept && j < static_cast<int>(usable.size()); ++j) {
        int skill = usable[static_cast<size_t>(j)];
        bool situational = skill == UnitRecord::terrainSkill || skill == UnitRecord::switchSkill;
        block.put(offset + At::extraSkills + 2 * j, 2, situational ? 0 : skill);
    }
}

// An id the unit already has (its own list after construction, or a limited
// use) is not appended again: the stored list holds the unit's own skills too.
void readExtraSkills(const GameSaveData& block, CChara& unit, int offset) {
    for (int j = 0; j < UnitRecord::extraSkillsKept; ++j) {
        int skill = block.get(offset + At::extraSkills + 2 * j, 2);
        // Zero is a gap and not the end of the list, so later entries still count.
        if (skill == 0) continue;
        bool owned = std::find(unit.skills.begin(), unit.skills.end(), skill) != unit.skills.end() ||
                     std::any_of(unit.limitedSkillUses.begin(), unit.limitedSkillUses.end(),
                                 [skill](const LimitedSkillUse& use) { return use.skill == skill; });
        if (!owned) unit.skills.push_back(skill);
    }
}

}  // namespace

void writeUnitBlock(GameSaveData& block, const CChara& unit, int offset) {
    // The lambda adds the record's offset; writeItem() and putText() take absolute offsets and
    // need it added by hand.
    auto put = [&](int at, int width, int value) { block.put(offset + at, width, value); };
    put(At::charaId, 2, unit.charaId);
    put(At::reserved0, 2, unit.reserved[0]);
    put(At::reserved1, 2, unit.reserved[1]);
    put(At::reserved2, 1, unit.reserved[2]);
    put(At::level, 1, unit.level);
    put(At::exp, 1, unit.exp);
    put(At::side, 1, unit.side);
    put(At::hp, 2, unit.hp);
    put(At::mp, 2, unit.mp);
    put(At::emotion, 1, unit.emotion);
    for (int i = 0; i < statCount; ++i) {
        put(At::growth + 3 * i, 2, unit.growthPoints[static_cast<size_t>(i)]);
        put(At::bonus + 3 * i, 1, unit.statBonus[static_cast<size_t>(i)]);
    }
    writeItem(block, offset + At::weapon, unit.weapon);
    put(At::weaponRedName, 1, flag(unit.weapon.redName));
    writeItem(block, offset + At::armor, unit.armor);
    for (int g = 0; g < awakeGroupsKept; ++g) {
        for (int s = 0; s < awakeSlotsKept; ++s) {
            // Slots are numbered through all groups: group 2, slot 3 gives k = 13, with its id at
            // +26, its mark at +39 and its key at +40 of their fields.
            int k = awakeSlotsKept * g + s;
            const ItemObject& item = unit.awakeSlots.at(g, s);
            put(At::awakeIds + 2 * k, 2, item.isEmpty() ? noItem : item.itemId);
            put(At::awakeUsable + k, 1, flag(unit.slotUsedUp[static_cast<size_t>(g)][static_cast<size_t>(s)]));
            put(At::awakeMarks + 3 * k, 1, item.favMark);
            put(At::awakeMarks + 3 * k + 1, 2, item.key);
        }
    }
    put(At::cellX, 1, unit.tileX());
    put(At::cellY, 1, unit.tileY());
    put(At::sight, 1, unit.sight);
    put(At::activeTurn, 1, unit.activeTurn);
    // Some layout names differ from the unit's fields: aiWeight holds escapePercent, marker holds
    // attacked, aware holds alerted, moved holds actionEnded and damageCount holds keySkillCount.
    // readUnitBlock() uses the same pairs.
    put(At::aiWeight, 1, unit.escapePercent);
    block.putText(offset + At::parent, At::textSlot, unit.parent);
    block.putText(offset + At::uid, At::textSlot, unit.uid);
    put(At::boss, 1, flag(unit.boss));
    put(At::summoned, 1, flag(unit.summoned));
    put(At::aiMode, 1, unit.aiMode);
    put(At::done, 1, flag(unit.done));
    put(At::marker, 1, flag(unit.attacked));
    put(At::guest, 1, flag(unit.guest));
    put(At::aware, 1, flag(unit.alerted));
    put(At::oncePerStage, 1, flag(unit.resurrectUsed));
    put(At::foughtBefore, 1, flag(unit.rematch));
    put(At::turnStartX, 2, unit.turnStartX);
    put(At::turnStartY, 2, unit.turnStartY);
    put(At::hitCount, 2, unit.hitCount);
    put(At::killCount, 2, unit.killCount);
    put(At::damageCount, 1, unit.keySkillCount);
    put(At::turnCount, 4, unit.turnCount);
    put(At::lastSkill, 2, unit.lastSkill);
    put(At::extraAction, 1, flag(unit.extraAction));
    put(At::weaponMark, 1, unit.weapon.favMark);
    put(At::weaponKey, 2, unit.weapon.key);
    put(At::armorMark, 1, unit.armor.favMark);
    put(At::armorKey, 2, unit.armor.key);
    put(At::moved, 1, flag(unit.actionEnded));
    writeExtraSkills(block, unit, offset);
    // Three bytes per state, one for the turns and two for the value; the reader takes zero turns
    // as no state.
    for (int s = 0; s < stateSlotCount; ++s) {
        const StateSlot& state = unit.states[static_cast<size_t>(s)];
        put(At::states + 3 * s, 1, state.turns);
        put(At::states + 3 * s + 1, 2, state.value);
    }
}

void writeUnitReference(GameSaveData& block, const CChara& member, int offset) {
    block.put(offset, 1, UnitRecord::referenceMark);
    // Only the low byte of the id is kept: 300 is stored as 44, and partyReference() masks the
    // members' ids the same way.
    block.put(offset + 1, 1, member.charaId);
}

CChara* readUnitBlock(const GameSaveData& block, int offset, int difficulty) {
    auto get = [&](int at, int width) { return block.get(offset + at, width); };
    auto on = [&](int at) { return get(at, 1) == 1; };
    int level = get(At::level, 1);
    auto* unit = new CChara(get(At::charaId, 2), level, get(At::cellX, 1), get(At::cellY, 1), get(At::side, 1));
    // The reset runs before the stored values go in, so that they replace whatever it sets.
    unit->resetForStage(true);
    unit->reserved[1] = get(At::reserved1, 2);
    unit->reserved[2] = get(At::reserved2, 1);
    if (unit->side == 0) unit->refreshSkillLists();

    unit->exp = level == UnitRecord::maxLevel ? 0 : get(At::exp, 1);
    unit->hp = unit->savedHp = get(At::hp, 2);
    unit->mp = unit->savedMp = get(At::mp, 2);
    unit->emotion = get(At::emotion, 1);
    for (int i = 0; i < statCount; ++i) {
        // Growth points and bonuses come back only on difficulty 0; on others they start from
        // zero.
        unit->growthPoints[static_cast<size_t>(i)] = difficulty != 0 ? 0 : get(At::growth + 3 * i, 2);
        unit->statBonus[static_cast<size_t>(i)] = difficulty != 0 ? 0 : get(At::bonus + 3 * i, 1);
    }
    unit->sight = get(At::sight, 1);
    unit->activeTurn = get(At::activeTurn, 1);
    unit->escapePercent = get(At::aiWeight, 1);
    unit->setParent(block.text(offset + At::parent, At::textSlot));
    unit->setUid(block.text(offset + At::uid, At::textSlot));

    // These three are only switched on here: a stored 0 leaves what the constructor and the reset
    // gave. The five flags after them take the stored value both ways.
    if (on(At::boss)) unit->boss = true;
    if (on(At::marker)) unit->attacked = true;
    if (on(At::guest)) unit->guest = true;
    unit->summoned = on(At::summoned);
    unit->alerted = on(At::aware);
    unit->resurrectUsed = on(At::oncePerStage);
    unit->rematch = on(At::foughtBefore);
    unit->extraAction = on(At::extraAction);
    unit->actionEnded = on(At::moved);
    unit->aiMode = get(At::aiMode, 1);
    // A stored done mark goes through checkTileEvents() with skipTiles set instead of being
    // assigned like the other flags.
    if (on(At::done)) unit->checkTileEvents({.skipTiles = true});
    unit->turnStartPending = false;

    unit->turnStartX = get(At::turnStartX, 2);
    unit->turnStartY = get(At::turnStartY, 2);
    unit->hitCount = get(At::hitCount, 2);
    unit->killCount = get(At::killCount, 2);
    unit->keySkillCount = get(At::damageCount, 1);
    unit->turnCount = get(At::turnCount, 4);
    int lastSkill = get(At::lastSkill, 2);
    unit->lastSkill = lastSkill == 0xFFFF ? -1 : lastSkill;  // -1 is stored as 0xFFFF

    unit->weapon = readItem(block, offset + At::weapon, true, offset + At::weaponMark, offset + At::weaponKey);
    unit->armor = readItem(block, offset + At::armor, true, offset + At::armorMark, offset + At::armorKey);
    for (int g = 0; g < awakeGroupsKept; ++g) {
        for (int s = 0; s < awakeSlotsKept; ++s) {
            int k = awakeSlotsKept * g + s;
            unit->awakeSlots.at(g, s) = readItem(block, offset + At::awakeIds + 2 * k, false,
                                                 offset + At::awakeMarks + 3 * k, offset + At::awakeMarks + 3 * k + 1);
            if (on(At::awakeUsable + k)) unit->slotUsedUp[static_cast<size_t>(g)][static_cast<size_t>(s)] = true;
        }
    }
    for (int s = 0; s < stateSlotCount; ++s) {
        int turns = get(At::states + 3 * s, 1);
        if (turns == 0) continue;
        unit->addState(s, turns, stateValueFromStore(get(At::states + 3 * s + 1, 2)), {.quiet = true});
    }
    if (unit->side != 0) readExtraSkills(block, *unit, offset);
    // Comes last, since equipment, growth, states and skills are all in place only now.
    unit->recalcAbilities();
    return unit;
}

CChara* partyReference(const GameSaveData& block, int offset, const std::vector<CChara*>& party) {
    if (!looksLikeReference(block, offset)) return nullptr;
    int idByte = block.get(offset + 1, 1);
    // Empty party entries are skipped and the first match wins. The result is the party's own
    // unit, not a new one as from readUnitBlock().
    for (CChara* member : party)
        if (member && (member->charaId & 0xFF) == idByte) return member;
    return nullptr;
}
