#include "tactical/spawn_record.h"

#include "database/database.h"
#include "database/name_tables.h"

namespace {

// A unit's default skills: "name'minLevel" entries separated by "|"; those
// the level reaches are taken. An entry without a level counts as level 0.
std::vector<int> defaultSkills(const Zorel::String& text, int level, int charaId) {
    std::vector<int> skills;
    for (const Zorel::String& entry : text.split("|")) {
        std::vector<Zorel::String> parts = entry.split("'");
        if (parts.size() < 2)
            Zorel::String("chara.csv: defskill entry \"%s\" of character %d has no level; read as 0", entry.c_str(),
                          charaId)
                .logWarn();
        int minLevel = parts.size() >= 2 ? parts[1].toInt() : 0;
        if (level >= minLevel)
            skills.push_back(skillIds[Zorel::capitalize(parts.empty() ? Zorel::String() : parts[0])]);
    }
    return skills;
}

ItemObject item(int itemId) { return ItemObject(itemId, 0, 0, 0, 0, false); }

// A chara.csv default item: written as the item table has it; empty is none.
int defaultItemId(const Zorel::String& text) { return text.empty() ? -1 : itemIds[text]; }

constexpr int haveItemState = 35;
constexpr int haveItemTurns = 99;

}  // namespace

SpawnRecord::SpawnRecord(int charaId, int x, int y, int level) : charaId(charaId), level(level), x(x), y(y) {
    Zorel::DB& chara = gameDatabase().chara;
    skills = defaultSkills(chara.get(charaId, "defskill"), level, charaId);
    weapon = item(defaultItemId(chara.get(charaId, "defweapon")));
    armor = item(defaultItemId(chara.get(charaId, "defarmor")));
    for (const Zorel::String& piece : chara.get(charaId, "defawake").split("|"))
        awakeItems.push_back(item(itemIds[Zorel::capitalize(piece)]));
}

// An attribute name ("fire") turns the character's own default weapon into
// its variant of that attribute: the variants follow it in the item table.
void SpawnRecord::setWeapon(const Zorel::String& value) {
    if (isAttributeName(value))
        weapon = item(defaultItemId(gameDatabase().chara.get(charaId, "defweapon")) + attributeIds[value]);
    else
        weapon = item(itemIds[value]);
}

// Properties name the enchantment slots 1 to 3.
void SpawnRecord::setEnchant(ItemObject& target, int slot, const Zorel::String& value) {
    target.enchant[static_cast<size_t>(slot - 1)] = enchantIds[value];
    target.rebuildEffects();
}

// A name the state table lacks is refused rather than read as state 0 (a
// typo must not poison the unit): the unit gets no state, unless the object
// named a valid one before, which stands.
void SpawnRecord::setState(const Zorel::String& value) {
    const Zorel::String cap = Zorel::capitalize(value);
    if (stateIds.contains(cap)) {
        state = stateIds[cap];
        stateNamed = true;
        return;
    }
    Zorel::String("unknown state %s", value.c_str()).logError();
    if (!stateNamed) state = noState;
}

// Properties named "NN_name" are ordered by their prefix in the editor only.
void SpawnRecord::applyProperty(Zorel::String name, const Zorel::String& value) {
    if (value.empty()) return;
    if (name.size() >= 3 && name[2] == '_') name = Zorel::String(name, 3, 256);
    Zorel::String cap = Zorel::capitalize(value);
    if (name == "lv")
        level = value.toInt();
    else if (name == "sight")
        sight = value.toInt();
    else if (name == "weapon")
        setWeapon(cap);
    else if (name == "weaponEnchant1" || name == "weaponEnchant2" || name == "weaponEnchant3")
        setEnchant(weapon, name.back() - '0', cap);
    else if (name == "armor")
        armor = item(itemIds[cap]);
    else if (name == "armorEnchant1" || name == "armorEnchant2" || name == "armorEnchant3")
        setEnchant(armor, name.back() - '0', cap);
    else if (name == "boss")
        boss = boss || value == "true";
    else if (name.find("awake") != Zorel::String::npos)
        awakeItems.push_back(item(itemIds[cap]));
    else if (name == "skill") {
        for (const Zorel::String& piece : value.split("|")) skills.push_back(skillIds[Zorel::capitalize(piece)]);
    } else if (name == "ai")
        aiType = aiTypeIds[value];
    else if (name == "active")
        active = value.toInt();
    else if (name == "parent")
        parent = value;
    else if (name == "uid")
        uid = value;
    else if (name == "escape")
        escape = value.toInt();
    else if (name == "chara")
        charaId = charaIds[cap];
    else if (name == "npc")
        npc = npc || value == "true";
    else if (name == "object")
        object = object || value == "true";
    else if (name == "state")
        setState(value);
    else if (name == "stateTurn")
        stateTurn = value.toInt();
    else if (name == "stateParam")
        stateParam = value.toInt();
    else if (name == "dropItem") {
        stateNamed = true;
        state = haveItemState;
        stateTurn = haveItemTurns;
        stateParam = itemIds[cap];
    } else if (name == "emotion")
        emotion = value.toInt();
    else if (name == "reserve")
        reserve = reserve || value == "true";
}
