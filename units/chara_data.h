#pragma once
// The chara data table: the per-character columns of chara.csv that the unit
// formulas read again and again (name, base stats and growth, move, awakening
// slot counts, weapon categories, faces, partners, colour), read once into a
// map keyed by chara id.
#include <array>
#include <vector>

#include "engine/color.h"
#include "engine/string.h"

// One stat's growth: the base value, the growth per level in hundredths
// below level 23 and, from level 23 on, the first growth column plus the
// second.
struct StatGrowth {
    int base = 0;
    int per = 0;
    int perTotal = 0;
};

// Kit colour, floats and 0..255 components of a character's colour.
using CharaColor = Zorel::Color;

struct CharaData {
    CharaData();

    Zorel::String name;
    Zorel::String id;
    // chara.csv column order: HP, MP, ATK, DEF, MATK, MDEF, LUK, LINK.
    StatGrowth hp, mp, atk, def, matk, mdef, luk, link;
    int move = 0;
    std::array<int, 4> slot{};  // usable awakening slots per group
    std::vector<int> equip;     // weapon categories (`weaponTypeIds`)
    int faceno = 0;
    int faceno2 = 0;
    std::array<int, 4> couple{};  // partner chara ids, -1 for an empty cell
    int charagap = 0;
    CharaColor color;
};

// The record of the character; an id without one gets a default record.
CharaData& getCharaData(int charaId);

// Adds a record for every character of the chara name table that has none
// yet; records already in the table are left as they are.
void buildCharaTable();

// Empties the table (tests and the end of the program).
void clearCharaTable();

// The character's growth at a level (truncated once, in double).
int growthAtLevel(const StatGrowth& growth, int level);
