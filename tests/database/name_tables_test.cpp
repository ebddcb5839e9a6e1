/*
 * Pins the name-to-number tables that data and rules rely on, so that a name added, dropped or
 * moved shows up as a failure. roster() describes each table's size and value ranges, and the
 * general tests walk it; further tests check single names, number blocks and the agreement with
 * the enums used by the rules. The small helpers turn a table into its values or into names by
 * value. Because a subscript answers 0 for an unlisted name, a contains check is needed wherever 0
 * could also be a real entry.
 */
#include "database/name_tables.h"

#include <gtest/gtest.h>

#include "database/rule_names.h"
#include "database/skills.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Both ends belong to the interval: {0, 7} stands for eight values.
struct Interval {
    int low;
    int high;
};

// What one table must look like. The keys count includes the empty name, so it is one more than
// the number of distinct values.
struct RosterRow {
    const char* name;
    const NameTable* table;
    size_t keys;
    const char* firstName;         // the first listed name, whose value the empty name shares
    std::vector<Interval> values;  // empty: checked by a test of its own
};

// A name added to a table has to be counted both in keys and in the intervals. For charaIds the
// intervals hold 34 + 35 + 41 + 9 = 119 values, and the empty name makes 120 keys. The first name
// is not "None" everywhere: in faceIds it is "Default" with 0, while "None" is 8.
const std::vector<RosterRow>& roster() {
    static const std::vector<RosterRow> rows = {
        {"attributeIds", &attributeIds, 9, "None", {{0, 7}}},
        {"noneOnlyIdsA", &noneOnlyIdsA, 2, "None", {{0, 0}}},
        {"weaponTypeIds", &weaponTypeIds, 33, "None", {{0, 31}}},
        {"skillKindIds", &skillKindIds, 7, "Attack", {{0, 5}}},
        {"itemTypeIds", &itemTypeIds, 6, "Weapon", {{0, 4}}},
        {"faceIds", &faceIds, 20, "Default", {{0, 16}, {26, 27}}},
        {"winLoseTypeIds", &winLoseTypeIds, 31, "None", {{0, 29}}},
        {"skillTargetIds", &skillTargetIds, 6, "Player", {{0, 4}}},
        {"fieldAttributeIds", &fieldAttributeIds, 14, "None", {{-1, 11}}},
        {"aiTypeIds", &aiTypeIds, 39, "Default", {{0, 8}, {24, 26}, {29, 29}, {35, 59}}},
        {"noneOnlyIdsB", &noneOnlyIdsB, 2, "None", {{-1, -1}}},
        {"gameModeIds", &gameModeIds, 3, "Dramatic", {{0, 1}}},
        {"mapOptionIds", &mapOptionIds, 20, "SealAwake", {{0, 18}}},
        {"abilityIds", &abilityIds, 459, "None", {{0, 457}}},
        {"charaIds", &charaIds, 120, "None", {{-1, 32}, {50, 84}, {100, 140}, {200, 208}}},
        {"playableCharaIds", &playableCharaIds, 22, "None", {{-1, 19}}},
        {"charadicIds", &charadicIds, 104, "None", {{-1, 72}, {74, 102}}},
        {"enchantIds", &enchantIds, 87, "None", {{0, 48}, {100, 136}}},
        {"eventIds", &eventIds, 449, "EventImoni", {{0, 447}}},
        {"itemIds", &itemIds, 1177, "None", {}},
        {"jobIds", &jobIds, 2, "None", {{0, 0}}},
        {"mapIds", &mapIds, 39, "S1_1", {{0, 37}}},
        {"medalIds", &medalIds, 73, "Clear1_1", {{0, 71}}},
        {"musicIds", &musicIds, 91, "None", {{-1, 88}}},
        {"partIds", &partIds, 5, "P1", {{0, 3}}},
        {"scenarioIds", &scenarioIds, 42, "S1_1", {{0, 40}}},
        {"seIds", &seIds, 75, "None", {{-1, 72}}},
        {"shopIds", &shopIds, 50, "S1_1", {{0, 48}}},
        {"skillIds", &skillIds, 279, "None", {}},
        {"skillEffectIds", &skillEffectIds, 157, "None", {{0, 155}}},
        {"stateIds", &stateIds, 93, "Venom", {{0, 91}}},
        {"terrainIds", &terrainIds, 64, "None", {{0, 62}}},
        {"textKeyIds", &textKeyIds, 55, "GameMode", {{0, 53}}},
        {"voiceIds", &voiceIds, 39, "None", {{-1, 36}}},
    };
    return rows;
}

// A multiset keeps repeated values, so count() can show how many names share a number; a set would
// hide that.
std::multiset<int> valuesOf(const NameTable& table) {
    std::multiset<int> values;
    for (const auto& [name, value] : table) values.insert(value);
    return values;
}

// Turns a table around for the block tests. The empty name is skipped because it shares its value
// with the first listed name and could replace it here. Other values belong to one name each, so
// nothing else is lost.
std::map<int, std::string> namesByValue(const NameTable& table) {
    std::map<int, std::string> names;
    for (const auto& [name, value] : table)
        if (!name.empty()) names[value] = name;
    return names;
}

// compare() stops at the end of a shorter text, so an empty text is simply no match for a
// non-empty prefix. An empty prefix matches everything.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string lowerCase(std::string text) {
    // The cast to unsigned char is needed because tolower() is undefined for negative values, and
    // a plain char outside ASCII may be negative.
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// Every table has its key count and exactly the values it should; apart from
// the empty name and the first listed name, no two names share a value.
TEST(NameTables, KeyCountsAndValueRangesMatchTheRoster) {
    for (const RosterRow& row : roster()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.table->size(), row.keys);
        std::multiset<int> values = valuesOf(*row.table);
        std::set<int> distinct(values.begin(), values.end());
        // One less than the keys, since only the empty name may repeat a value. A second repeated
        // number would make the set smaller still and fail here.
        EXPECT_EQ(distinct.size(), row.keys - 1);
        // itemIds and skillIds list no intervals because their numbers have gaps; the ItemIds and
        // SkillIds tests below check those instead.
        if (row.values.empty()) continue;
        // Comparing whole sets finds a missing number as well as one outside the intervals.
        std::set<int> expected;
        for (Interval interval : row.values)
            for (int value = interval.low; value <= interval.high; ++value) expected.insert(value);
        EXPECT_EQ(distinct, expected);
    }
}

TEST(NameTables, EmptyNameSharesTheValueOfTheFirstListedName) {
    for (const RosterRow& row : roster()) {
        SCOPED_TRACE(row.name);
        // Both names must be present before their values are compared: two missing names would
        // each read 0 and look equal.
        ASSERT_TRUE(row.table->contains(""));
        ASSERT_TRUE(row.table->contains(row.firstName));
        EXPECT_EQ((*row.table)[""], (*row.table)[row.firstName]);
        // Exactly two names carry this value, the empty one and the first listed one. A third
        // would mean that a real entry had taken the same number.
        EXPECT_EQ(valuesOf(*row.table).count((*row.table)[""]), 2u);
    }
    EXPECT_EQ(faceIds[""], 0);
    // In this table "None" is a face of its own, apart from the value of the empty name.
    EXPECT_EQ(faceIds["None"], 8);
}

// Looking up a name a table lacks gives 0 and enters nothing: a later
// contains-test still answers false and a walk does not meet it.
TEST(NameTables, UnknownNameReadsZeroAndIsNotEntered) {
    for (const RosterRow& row : roster()) {
        SCOPED_TRACE(row.name);
        // The size taken before the lookup shows that reading a missing name enters nothing,
        // unlike the subscript of a std::map.
        size_t before = row.table->size();
        EXPECT_EQ((*row.table)["Zurezu"], 0);
        EXPECT_FALSE(row.table->contains("Zurezu"));
        EXPECT_EQ(row.table->size(), before);
    }
    EXPECT_EQ(getCharaId("Zurezu"), 0);
    EXPECT_FALSE(isCharaName("Zurezu"));
    // Differs from the listed "Sayurisouken" only in its first letter. That item is itself number
    // 0, so this result alone proves nothing; the contains check on the next line shows that case
    // matters.
    EXPECT_EQ(getItemId("sayurisouken"), 0);
    EXPECT_FALSE(itemIds.contains("sayurisouken"));
    // The label tables hold text, so their answer for a missing name is the empty text, not 0.
    EXPECT_EQ(getWeaponTypeLabel("Zurezu"), "");
    EXPECT_EQ(getFaceKey("Zurezu"), "");
    EXPECT_FALSE(weaponTypeLabels.contains("Zurezu"));
    EXPECT_FALSE(faceLabelKeys.contains("Zurezu"));
    // The sizes are checked after the failed lookups, so an entry made by one of them would be
    // counted here.
    EXPECT_EQ(weaponTypeLabels.size(), 33u);
    EXPECT_EQ(faceLabelKeys.size(), 20u);
}

struct Spot {
    const char* table;
    // std::function gives the lambdas of both macros one type, so functions and tables can stand
    // in the same array. Answers of type bool become 0 or 1 through the cast in LOOKUP.
    std::function<int(const Zorel::String&)> lookup;
    const char* name;
    int value;
};

// A spot is read either through a lookup function or by subscript of a table.
#define LOOKUP(function) #function, [](const Zorel::String& name) { return static_cast<int>(function(name)); }
// Expands to two initialisers, the table's name as text and the lambda, so {TABLE(mapIds), "S2_1",
// 22} fills all four members of a Spot.
#define TABLE(table) #table, [](const Zorel::String& name) { return table[name]; }

// An expected 0 can mean a real entry or an unlisted name. getMusicId("Title") is entry 0 and
// "Zurezu" also reads 0. The medal "Ex1_8" is unlisted as well, because the roster test allows
// only "Clear1_1" and the empty name to have 0. HubukiFake is 19 among the playable characters,
// yet is no name in charaIds.
TEST(NameTables, SpotValues) {
    const Spot spots[] = {
        // Case and blanks count: these are unlisted names.
        {LOOKUP(isAttributeName), "fire", 0},
        {LOOKUP(isAttributeName), "Fire", 1},
        {LOOKUP(getAbilityId), "hpup", 0},
        {LOOKUP(getMusicId), "None ", 0},
        {LOOKUP(getMusicId), "none", 0},
        // Unlisted names read 0, a real entry where "None" is -1.
        {LOOKUP(getMusicId), "Zurezu", 0},
        {LOOKUP(getFieldAttributeId), "Zurezu", 0},
        {LOOKUP(getStateId), "Zurezu", 0},
        {LOOKUP(getAiTypeId), "Zurezu", 0},
        // The empty name.
        {LOOKUP(getAttributeId), "", 0},
        {TABLE(skillKindIds), "", 0},
        {TABLE(skillTargetIds), "", 0},
        {TABLE(itemTypeIds), "", 0},
        {LOOKUP(getStateId), "", 0},
        {LOOKUP(getCharaId), "", -1},
        {LOOKUP(getItemId), "", -1},
        {LOOKUP(getSkillId), "", -1},
        {LOOKUP(getFieldAttributeId), "", -1},
        {LOOKUP(getVoiceId), "", -1},
        {LOOKUP(getMusicId), "", -1},
        {LOOKUP(getSeId), "None", -1},
        {LOOKUP(getJobId), "", 0},
        {LOOKUP(getJobId), "None", 0},
        {LOOKUP(getJobId), "Zurezu", 0},
        {TABLE(mapIds), "", 0},
        {TABLE(shopIds), "", 0},
        {LOOKUP(getMedalId), "", 0},
        // Rules of play.
        {LOOKUP(getFaceId), "None", 8},
        {LOOKUP(getFaceId), "Default", 0},
        {LOOKUP(getFaceId), "Special1", 26},
        {LOOKUP(getFaceId), "Special2", 27},
        {LOOKUP(getFieldAttributeId), "Sanctuary", 0},
        {LOOKUP(getFieldAttributeId), "Burn", 11},
        {LOOKUP(getAiTypeId), "Norvi", 36},
        {LOOKUP(getAiTypeId), "OnlyUp", 24},
        {LOOKUP(getAiTypeId), "ToutatuNpc", 29},
        {LOOKUP(getAiTypeId), "FinalYurika", 59},
        {LOOKUP(getWinLoseTypeId), "SayuriKillYurika", 29},
        {LOOKUP(getWinLoseTypeId), "OtoyaKillHaya", 19},
        {TABLE(mapOptionIds), "Final", 18},
        {TABLE(weaponTypeIds), "Slayer", 18},
        {TABLE(weaponTypeIds), "Mike", 31},
        {TABLE(gameModeIds), "Tactical", 1},
        // The cast.
        {LOOKUP(getCharaId), "Kavka", 32},
        {LOOKUP(getCharaId), "EnemyTsubasa", 50},
        {LOOKUP(getCharaId), "Student1", 100},
        {LOOKUP(getCharaId), "Zouma", 140},
        {LOOKUP(getCharaId), "Shooter", 200},
        {LOOKUP(getCharaId), "Star3", 208},
        {LOOKUP(getCharaId), "None", -1},
        {LOOKUP(getCharaId), "Haya", 6},
        {LOOKUP(isCharaName), "Zouma", 1},
        {LOOKUP(isCharaName), "HubukiFake", 0},
        {LOOKUP(getPlayableCharaId), "Haya", 3},
        {LOOKUP(getPlayableCharaId), "HubukiFake", 19},
        {LOOKUP(getCharadicId), "Student3", 72},
        {LOOKUP(getCharadicId), "SayuriOld", 74},
        {LOOKUP(getCharadicId), "Yongous", 102},
        {LOOKUP(getVoiceId), "Mayuri", 33},
        {LOOKUP(getVoiceId), "Mayuri2", 36},
        // Items.
        {LOOKUP(getItemId), "None", -1},
        {LOOKUP(getItemId), "Sayurisouken", 0},
        {LOOKUP(getItemId), "Hyakkahalberd", 20},
        {LOOKUP(getItemId), "Ougonhatayari", 180},
        {LOOKUP(getItemId), "Deathneil", 380},
        {LOOKUP(getItemId), "Kaedespear", 400},
        {LOOKUP(getItemId), "Babel", 414},
        {LOOKUP(getItemId), "Suijakunoboomerang", 83},
        {LOOKUP(getItemId), "Ax", 517},
        {LOOKUP(getItemId), "Sword", 501},
        {LOOKUP(getItemId), "Dark", 508},
        {LOOKUP(getItemId), "Long", 533},
        {LOOKUP(getItemId), "Lpoison", 538},
        {LOOKUP(getItemId), "Tousekiki", 573},
        {LOOKUP(getItemId), "Buckler", 582},
        {LOOKUP(getItemId), "Light6", 588},
        {LOOKUP(getItemId), "Soul", 600},
        {LOOKUP(getItemId), "Lsoul", 624},
        {LOOKUP(getItemId), "Dark10", 631},
        {LOOKUP(getItemId), "Thiara2", 1049},
        {LOOKUP(getItemId), "Lock", 2001},
        {LOOKUP(getItemId), "Dizzyguard", 2168},
        {LOOKUP(getItemId), "Itemheal1", 2170},
        {LOOKUP(getItemId), "Fly", 2232},
        {LOOKUP(getItemId), "Ep1", 2235},
        {LOOKUP(getItemId), "All1", 2283},
        {LOOKUP(getItemId), "Jutate", 2285},
        {LOOKUP(getItemId), "Linkworld4", 2430},
        {LOOKUP(getItemId), "Sayuri1", 3001},
        {LOOKUP(getItemId), "Norvi7", 3215},
        {LOOKUP(getItemId), "Mayuri20", 6220},
        {LOOKUP(getItemId), "Yuri1", 6401},
        {LOOKUP(getItemId), "Tintuzai", 8001},
        {LOOKUP(getItemId), "Kago", 8017},
        {LOOKUP(getItemId), "Efire", 8100},
        {LOOKUP(getItemId), "Efireup", 8107},
        {LOOKUP(getItemId), "Enoforcemove", 8166},
        {LOOKUP(getItemId), "Esupportlink", 8184},
        // Abilities, enchantments, skill effects, states, terrains.
        {LOOKUP(getAbilityId), "None", 0},
        {LOOKUP(getAbilityId), "HPUp", 1},
        {LOOKUP(getAbilityId), "React", 179},
        {LOOKUP(getAbilityId), "AttriFire", 224},
        {LOOKUP(getAbilityId), "AttriPoison", 230},
        {LOOKUP(getAbilityId), "VenomGuard", 285},
        {LOOKUP(getAbilityId), "FreezeGuard", 291},
        {LOOKUP(getAbilityId), "Fly", 343},
        {LOOKUP(getAbilityId), "KaeiCounter", 357},
        {LOOKUP(getAbilityId), "SimbolHuman", 364},
        {LOOKUP(getAbilityId), "DistructionNoDeath", 384},
        {LOOKUP(getAbilityId), "SupportLink", 408},
        {LOOKUP(getAbilityId), "SupportLuk", 409},
        {LOOKUP(getAbilityId), "SummonDuskwyn", 438},
        {LOOKUP(getAbilityId), "AutoResurrect", 456},
        {LOOKUP(getAbilityId), "IgnoreStateGuardRemelon", 457},
        {LOOKUP(getEnchantId), "Poison", 7},
        {LOOKUP(getEnchantId), "AtkUp", 30},
        {LOOKUP(getEnchantId), "Coupling", 48},
        {LOOKUP(getEnchantId), "FireGuard", 100},
        {LOOKUP(getEnchantId), "VenomGuard", 107},
        {LOOKUP(getEnchantId), "SealGuard", 113},
        {LOOKUP(getEnchantId), "Regene", 116},
        {LOOKUP(getEnchantId), "SupportLuk", 135},
        {LOOKUP(getEnchantId), "SupportLink", 136},
        {TABLE(skillEffectIds), "AttriPoison", 5},
        {TABLE(skillEffectIds), "AttriDark", 7},
        {TABLE(skillEffectIds), "Summon", 110},
        {TABLE(skillEffectIds), "Key", 124},
        {TABLE(skillEffectIds), "BioUp", 127},
        {TABLE(skillEffectIds), "Critical", 138},
        {TABLE(skillEffectIds), "Distruction", 145},
        {TABLE(skillEffectIds), "ForceHeal", 155},
        {LOOKUP(getStateId), "Venom", 0},
        {LOOKUP(getStateId), "AtkUp", 8},
        {LOOKUP(getStateId), "HaveItem", 35},
        {LOOKUP(getStateId), "Regene", 55},
        {LOOKUP(getStateId), "Simbol", 72},
        {LOOKUP(getStateId), "Fly", 81},
        {LOOKUP(getStateId), "StopEmotion", 91},
        {LOOKUP(getTerrainId), "Areti", 6},
        {LOOKUP(getTerrainId), "Toutatu", 12},
        {LOOKUP(getTerrainId), "River1", 36},
        {LOOKUP(getTerrainId), "River3", 38},
        {LOOKUP(getTerrainId), "Baria", 48},
        {LOOKUP(getTerrainId), "Venom", 56},
        {LOOKUP(getTerrainId), "Damext5", 62},
        // Skills and interface texts.
        {LOOKUP(getSkillId), "Clearlance", 1},
        {LOOKUP(getSkillId), "Carnagedance", 9},
        {LOOKUP(getSkillId), "Lightningbolt", 20},
        {LOOKUP(getSkillId), "Agnusdei", 603},
        {LOOKUP(getSkillId), "Linkattack", 1000},
        {LOOKUP(getSkillId), "Cc19", 1020},
        {LOOKUP(getSkillId), "Energyball", 1100},
        {LOOKUP(getSkillId), "Makotonohosi", 1148},
        {TABLE(textKeyIds), "AttriNone", 8},
        {TABLE(textKeyIds), "AttriDark", 15},
        {TABLE(textKeyIds), "StatusAtk", 21},
        {TABLE(textKeyIds), "StatusMove", 27},
        {TABLE(textKeyIds), "SkillLabelMP", 31},
        {TABLE(textKeyIds), "TargetPlayer", 43},
        {TABLE(textKeyIds), "MenuSkill", 48},
        {TABLE(textKeyIds), "MenuRevSkill", 53},
        // The campaign.
        {TABLE(mapIds), "S1_22", 21},
        {TABLE(mapIds), "S2_1", 22},
        {TABLE(mapIds), "S3_11", 37},
        {TABLE(scenarioIds), "S1_19", 18},
        {TABLE(scenarioIds), "S2_1", 22},
        {TABLE(scenarioIds), "S3_10", 36},
        {TABLE(shopIds), "S1_23", 22},
        {TABLE(shopIds), "S5_3", 39},
        {TABLE(shopIds), "C9", 48},
        {LOOKUP(getMedalId), "Clear1_1", 0},
        {LOOKUP(getMedalId), "Ex1_1", 1},
        {LOOKUP(getMedalId), "Clear1_8", 14},
        {LOOKUP(getMedalId), "Clear1_9", 15},
        {LOOKUP(getMedalId), "Clear2_5", 50},
        {LOOKUP(getMedalId), "Clear3_8", 66},
        {LOOKUP(getMedalId), "Ex3_10", 70},
        {LOOKUP(getMedalId), "AllClear", 71},
        {LOOKUP(getMedalId), "Ex1_8", 0},
        {LOOKUP(getMusicId), "Title", 0},
        {LOOKUP(getMusicId), "Intermission1", 6},
        {LOOKUP(getMusicId), "Ed", 31},
        {LOOKUP(getMusicId), "Dlc1_01", 83},
        {LOOKUP(getMusicId), "Dlc1_06", 88},
        {LOOKUP(getSeId), "Cast", 0},
        {LOOKUP(getSeId), "Lvup", 7},
        {LOOKUP(getSeId), "Ok", 9},
        {LOOKUP(getSeId), "Cancel", 10},
        {LOOKUP(getSeId), "Cur", 11},
        {LOOKUP(getSeId), "Heal", 13},
        {LOOKUP(getSeId), "Fdl", 22},
        {LOOKUP(getSeId), "Mezame", 72},
        {TABLE(partIds), "P4", 3},
        {TABLE(eventIds), "EventImoni", 0},
    };
    for (const Spot& spot : spots)
        EXPECT_EQ(spot.lookup(spot.name), spot.value) << spot.table << " \"" << spot.name << '"';
}

// The labels are Shift-JIS text; the weapon-type label "両手剣" is these bytes.
TEST(LabelTables, WeaponTypeLabelsAreShiftJis) {
    EXPECT_EQ(getWeaponTypeLabel("Slayer"), "両手剣");
    // The same label given as bytes. It passes together with the line above only while ordinary
    // literals are compiled to Shift-JIS; with another literal encoding the two expectations would
    // contradict each other.
    EXPECT_EQ(getWeaponTypeLabel("Slayer"), "\x97\xbc\x8e\xe8\x8c\x95");
    EXPECT_EQ(getWeaponTypeLabel("Mike"), "マイクスタンド");
    // The label is the text "0", not an empty text. An empty answer is what an unlisted name
    // gives.
    EXPECT_EQ(getWeaponTypeLabel("None"), "0");
    EXPECT_EQ(getWeaponTypeLabel(""), "0");
    // Both tables have 33 keys, so finding every weapon type among the labels also means that no
    // label is left over.
    for (const auto& [name, number] : weaponTypeIds) EXPECT_TRUE(weaponTypeLabels.contains(name)) << name;
}

TEST(LabelTables, FaceWordsLeadToFaceNumbers) {
    EXPECT_EQ(getFaceKey("無表情"), "None");
    EXPECT_EQ(getFaceKey("無表情2"), "None2");
    EXPECT_EQ(getFaceKey("普通"), "Default");
    EXPECT_EQ(getFaceKey(""), "Default");
    // Follows the whole path from data to number: the word leads to the key "Special2", and
    // faceIds gives 27 for it.
    EXPECT_EQ(getFaceId(getFaceKey("特殊2")), 27);
    EXPECT_TRUE(isFaceLabel("困る"));
    // The keys themselves are not accepted as face words.
    EXPECT_FALSE(isFaceLabel("None"));
    // A key missing from faceIds would read 0 and silently show the "Default" face, so each target
    // key has to exist.
    for (const auto& [word, key] : faceLabelKeys) EXPECT_TRUE(faceIds.contains(key)) << key;
}

// Item numbers are grouped by kind; each group holds a fixed number of keys.
TEST(ItemIds, KeysPerNumberGroup) {
    // A closed range of item numbers and how many keys lie in it. The range may have gaps: 0 to
    // 414 holds 415 numbers but only 177 keys.
    struct Group {
        int low;
        int high;
        size_t keys;
    };
    // The first group counts "None" and the empty name, which are both -1. Some ranges are full,
    // such as 8100 to 8184 with 85 keys. 2001 to 2430 has 430 numbers and 426 keys; the four free
    // ones are 2169, 2233, 2234 and 2284, all checked below.
    const Group groups[] = {{-1, -1, 2},       {0, 414, 177},     {501, 631, 121},  {1001, 1049, 49},
                            {2001, 2430, 426}, {3001, 6401, 300}, {8001, 8017, 17}, {8100, 8184, 85}};
    std::multiset<int> values = valuesOf(itemIds);
    size_t total = 0;
    for (const Group& group : groups) {
        size_t keys = std::count_if(values.begin(), values.end(),
                                    [&](int value) { return value >= group.low && value <= group.high; });
        EXPECT_EQ(keys, group.keys) << group.low << ".." << group.high;
        total += keys;
    }
    // The group counts add up to 1177. As the ranges do not overlap, an equal total proves that no
    // item number lies outside them.
    EXPECT_EQ(total, itemIds.size());
    for (int free : {9, 2169, 2233, 2234, 2284, 7000, 8099}) EXPECT_EQ(values.count(free), 0u) << free;
}

// A character's weapon block and awakening block open with a key that begins
// with the character's name, in the order of the playable characters.
TEST(ItemIds, CharacterBlocksFollowThePlayableCharacters) {
    std::map<int, std::string> items = namesByValue(itemIds);
    std::map<int, std::string> charas = namesByValue(playableCharaIds);
    // Weapon blocks begin every 20 numbers and awakening blocks every 100 from 3001. For Hyakka, p
    // = 1, these are 20 (Hyakkahalberd) and 3101. The loop ends at 18, which leaves out HubukiFake
    // at 19.
    for (int p = 0; p <= 18; ++p) {
        SCOPED_TRACE(charas[p]);
        // Block 9 starts at 20 x 9 = 180 with Ougonhatayari, a key that does not begin with the
        // character's name. It is checked by itself after the loop.
        if (p != 9) {
            EXPECT_TRUE(startsWith(items[20 * p], charas[p])) << items[20 * p];
        }
        // A missing number would give an empty text from the map and fail the prefix check, so the
        // block must really start here.
        EXPECT_TRUE(startsWith(items[3001 + 100 * p], charas[p])) << items[3001 + 100 * p];
    }
    EXPECT_EQ(items[180], "Ougonhatayari");
}

// An attribute weapon's variants follow it in the order of the elements, so
// base + element number names the variant of that element.
TEST(ItemIds, AttributeVariantsFollowTheElements) {
    std::map<int, std::string> items = namesByValue(itemIds);
    std::map<int, std::string> elements = namesByValue(attributeIds);
    // Each base takes eight numbers, itself and seven variants: 501 is Sword and 501 + 7 = 508 is
    // Dark. The bases mostly step by 8, but 565 is followed by 574 because 573 belongs to
    // Tousekiki, which has no variants.
    for (int base : {501, 509, 517, 525, 533, 541, 549, 557, 565, 574, 582, 600, 608, 616, 624}) {
        for (int element = 1; element <= 7; ++element) {
            const std::string& variant = items[base + element];
            // Only part of the key has to match, and without regard to case, because variants can
            // carry a prefix or a number: 533 + 5 is Lpoison and 624 + 7 is Dark10.
            EXPECT_NE(lowerCase(variant).find(lowerCase(elements[element])), std::string::npos)
                << items[base] << " + " << elements[element] << " = " << variant;
        }
    }
    EXPECT_EQ(items[573], "Tousekiki");
}

TEST(SkillIds, BlocksOfTwentyThenTheTwoHighRuns) {
    std::multiset<int> values = valuesOf(skillIds);
    EXPECT_EQ(values.count(-1), 2u);
    // No skill has number 0, so the 0 read for an unlisted name cannot be taken for a real skill.
    // This differs from itemIds, where 0 is an item.
    EXPECT_EQ(values.count(0), 0u);
    for (int value : values) {
        // "None" and the empty name are -1, and the numbers from 1000 up are checked by the loops
        // further down.
        if (value == -1 || value >= 1000) continue;
        EXPECT_LE(value, 619);
        // Only the first ten numbers of each block of twenty may be used: Carnagedance is 9, the
        // next block opens with Lightningbolt at 20, and Agnusdei is 603, the fourth place of its
        // block.
        EXPECT_LE(value % 20, 9) << value;
    }
    // Unlike the blocks below 1000, these two runs have no gaps, and each number belongs to
    // exactly one name.
    for (int value = 1000; value <= 1020; ++value) EXPECT_EQ(values.count(value), 1u) << value;
    for (int value = 1100; value <= 1148; ++value) EXPECT_EQ(values.count(value), 1u) << value;
    // A multiset is sorted, so its last element is the largest number. Nothing may follow the
    // second run.
    EXPECT_EQ(*values.rbegin(), 1148);
}

// The element texts run in the order of the elements.
TEST(TextKeyIds, ElementTextsFollowTheElements) {
    for (const auto& [name, element] : attributeIds) {
        // The empty name would look up "Attri" alone, which is no key of the texts.
        if (name.empty()) continue;
        // The element texts start at 8: "AttriNone" is 8 + 0 and "AttriDark" is 8 + 7 = 15. Moving
        // either list without the other breaks this sum.
        EXPECT_EQ(textKeyIds[Zorel::String("Attri") + name], 8 + element) << name;
    }
}

TEST(NameTables, WalkOfACopyMeetsEveryEntryOnce) {
    // Walks a copy, so the test also shows that copying carries over every entry.
    NameTable copy = itemIds;
    size_t visits = 0;
    size_t noItem = 0;
    for (const auto& [name, number] : copy) {
        ++visits;
        if (number == -1) ++noItem;
    }
    EXPECT_EQ(visits, 1177u);
    // The two visits with -1 are "None" and the empty name, so the walk meets the empty name too.
    EXPECT_EQ(noItem, 2u);
}

// The rules name abilities, states and effect codes by the numbers
// generated from the same lists as the tables: each name reads its number,
// and the tables hold nothing else.
TEST(NameTables, RuleNumbersAreTheTablesNumbers) {
    // Pairs a table with the spelled names and enum numbers of the rules. The table is held by
    // reference, so the checks read the real one.
    struct Check {
        const NameTable& table;
        std::vector<std::pair<const char*, int>> names;
    };
// Each pair macro turns one row of a name list into the name as text and its enum number, ignoring
// the row's other arguments. The lists take two row macros; passing the same one twice makes both
// kinds of row yield a pair. The trailing comma is allowed inside the braces.
#define ZOREL_ABILITY_PAIR(name, ...) std::pair<const char*, int>{#name, numberOf(Ability::name)},
#define ZOREL_STATE_PAIR(name, ...) std::pair<const char*, int>{#name, numberOf(State::name)},
#define ZOREL_EFFECT_PAIR(name, ...) std::pair<const char*, int>{#name, numberOf(EffectCode::name)},
#define ZOREL_TERRAIN_PAIR(name, ...) std::pair<const char*, int>{#name, numberOf(Terrain::name)},
    const Check checks[] = {
        {abilityIds, {ZOREL_ABILITY_NAMES(ZOREL_ABILITY_PAIR, ZOREL_ABILITY_PAIR)}},
        {stateIds, {ZOREL_STATE_NAMES(ZOREL_STATE_PAIR, ZOREL_STATE_PAIR)}},
        {skillEffectIds, {ZOREL_SKILL_EFFECT_NAMES(ZOREL_EFFECT_PAIR, ZOREL_EFFECT_PAIR)}},
        {terrainIds, {ZOREL_TERRAIN_NAMES(ZOREL_TERRAIN_PAIR, ZOREL_TERRAIN_PAIR)}},
    };
#undef ZOREL_ABILITY_PAIR
#undef ZOREL_STATE_PAIR
#undef ZOREL_EFFECT_PAIR
#undef ZOREL_TERRAIN_PAIR
    for (const Check& check : checks) {
        for (const auto& [name, number] : check.names) {
            // Needed before the number is compared, because the first name of each list has number
            // 0 and a missing name would read 0 too.
            ASSERT_TRUE(check.table.contains(name)) << name;
            EXPECT_EQ(check.table[name], number) << name;
        }
        // Every listed name was found above, so a table with just one more key can contain nothing
        // beyond the empty name.
        EXPECT_EQ(check.table.size(), check.names.size() + 1);  // and the empty name
    }
    // Fixed numbers are needed besides the loop: table and enum come from the same list, so a row
    // inserted in the middle would shift both alike and the comparison above would still pass.
    EXPECT_EQ(numberOf(Ability::NearKaedeDoubleAttack), 167);
    EXPECT_EQ(numberOf(State::SimbolFly), 89);
    EXPECT_EQ(numberOf(EffectCode::ForceHeal), 155);
    EXPECT_EQ(numberOf(Terrain::Baria), 48);
    EXPECT_EQ(numberOf(Terrain::Damext5), 62);
}

TEST(NameTables, SkillKindsAreTheTablesNumbers) {
    // SkillKind is compared by casting each value to int. The six names with the empty one make up
    // the 7 keys the roster expects, so the whole table is covered.
    const std::pair<const char*, SkillKind> kinds[] = {{"Attack", SkillKind::Attack}, {"Magic", SkillKind::Magic},
                                                       {"Heal", SkillKind::Heal},     {"Support", SkillKind::Support},
                                                       {"Couple", SkillKind::Couple}, {"Equip", SkillKind::Equip}};
    for (const auto& [name, kind] : kinds) EXPECT_EQ(skillKindIds[name], static_cast<int>(kind)) << name;
}

}  // namespace
