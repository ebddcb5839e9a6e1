#pragma once
// A unit the stage places: its character, level, cell and the values the
// custom properties of its stage object set.
#include <vector>

#include "engine/string.h"
#include "units/item_object.h"

struct SpawnRecord {
    // Takes the unit's weapon, armour, latent items and skills from the
    // character's chara.csv defaults at the given level.
    SpawnRecord(int charaId, int x, int y, int level);

    // Applies one custom property of the stage object (name, value). Each
    // works on the record as the earlier ones left it: a "chara" changes the
    // defaults a later "weapon" attribute builds on.
    void applyProperty(Zorel::String name, const Zorel::String& value);

    // Whether placement gives the unit `state`: only with turns, and not when
    // the state was named with a word the state table lacks.
    bool givesState() const { return stateTurn != 0 && state != noState; }

    // `state` after a "state" property the table lacks, with no state named
    // before it: the unit gets no state, whatever "stateTurn" says.
    static constexpr int noState = -1;

    int charaId = 0;
    int level = 0;
    int x = 0;
    int y = 0;
    int sight = 0;
    ItemObject weapon;
    ItemObject armor;
    std::vector<ItemObject> awakeItems;
    std::vector<int> skills;
    bool boss = false;
    int aiType = 0;
    int active = 0;
    Zorel::String parent;
    Zorel::String uid;
    int escape = 0;
    bool npc = false;
    bool object = false;
    int state = 0;
    int stateTurn = 0;
    int stateParam = 0;
    int emotion = 0;
    bool reserve = false;

private:
    void setWeapon(const Zorel::String& value);
    void setState(const Zorel::String& value);

    // A "state" or "dropItem" property has named a state.
    bool stateNamed = false;
    static void setEnchant(ItemObject& target, int slot, const Zorel::String& value);
};
