#pragma once
// The lists the name tables are built from, one list per table, in the order
// and with the spelling the data files and scripts use. Names misspelt here
// are spelt that way in the data too; they must not be corrected.
#include <span>
#include <vector>

#include "database/name_table.h"

// A weapon type: its number is its position in the list.
struct WeaponTypeRow {
    const char* name;
    const char* label;
};

// A portrait expression: the word talk scripts write, its face key and number.
struct FaceRow {
    const char* word;
    const char* key;
    int number;
};

namespace NameLists {

// Rules of play.
extern const NameRuns attributes;
extern const NameRuns noneOnlyA;
extern const std::span<const WeaponTypeRow> weaponTypes;
extern const NameRuns skillKinds;
extern const NameRuns itemTypes;
extern const std::span<const FaceRow> faces;
extern const NameRuns winLoseTypes;
extern const NameRuns skillTargets;
extern const NameRuns fieldAttributes;
extern const NameRuns aiTypes;
extern const NameRuns noneOnlyB;
extern const NameRuns gameModes;
extern const NameRuns mapOptions;

// The cast: characters, playable characters, standing pictures, voice sets.
extern const NameRuns charas;
extern const NameRuns playableCharas;
extern const NameRuns charadics;
extern const NameRuns voices;

extern const NamedNumbers abilities;
extern const NameRuns enchantments;
extern const NamedNumbers skillEffects;
extern const NamedNumbers states;
extern const NamedNumbers terrains;
extern const NameRuns skills;
extern const NameRuns textKeys;

// The listed items followed by one enchantment item per enchantment.
std::vector<NameEntry> items();

// The campaign.
std::vector<NameEntry> maps();
std::vector<NameEntry> medals();
std::vector<NameEntry> scenarios();
std::vector<NameEntry> events();
extern const NameRuns music;
extern const NamedNumbers soundEffects;
extern const NameRuns shops;
extern const NameRuns parts;
extern const NameRuns jobs;

}  // namespace NameLists
