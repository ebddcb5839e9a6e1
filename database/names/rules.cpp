// The vocabulary of the rules: elements, weapon types, skill kinds and targets,
// item types, expressions, win and lose conditions, field attributes, enemy
// behaviours and stage options.
#include "database/names/name_lists.h"

namespace NameLists {
namespace {

// Elements, in the order item numbers of attribute weapons follow.
constexpr NameRun attributesRuns[] = {
    {0, {"None", "Fire", "Water", "Wind", "Ground", "Poison", "Light", "Dark"}},
};

// The only name here is number 0, while noneOnlyB further down gives the same word -1, so the two
// lists are not interchangeable.
constexpr NameRun noneOnlyARuns[] = {
    {0, {"None"}},
};

// Weapon types with their display names; "None" shows as "0".
constexpr WeaponTypeRow weaponTypeRows[] = {
    {"None", "0"},
    {"Twinsword", "双剣"},
    {"Halberd", "ハルバード"},
    {"Flute", "フルート"},
    {"Katar", "カタール"},
    {"Boomerang", "ブーメラン"},
    {"Yoyo", "ヨーヨー"},
    {"Launcher", "ロケットランチャー"},
    {"Saber", "サーベル"},
    {"Stick", "ステッキ"},
    {"Hatayari", "旗槍"},
    {"Crossbow", "クロスボウ"},
    {"Knuckle", "ナックル"},
    {"Dagger", "ダガー"},
    {"Chaincross", "鎖鎌"},
    {"Wand", "杖"},
    {"Kanazuti", "金槌"},
    {"Whip", "ウィップ"},
    {"Slayer", "両手剣"},
    {"Book", "本"},
    {"Nail", "ネイル"},
    {"Knife", "ナイフ"},
    {"Sword", "剣"},
    {"Eye", "邪眼"},
    {"Shield", "盾"},
    {"Arm", "呪腕"},
    {"Tati", "太刀"},
    {"Light", "光"},
    {"Spear", "槍"},
    {"Bow", "弓"},
    {"Fan", "扇"},
    {"Mike", "マイクスタンド"},
};

// The order must match the SkillKind enum in database/skills.h, because skillKindOf casts the
// number found for a name straight to that enum. "Equip" is the sixth name and so number 5, which
// is also SkillKind::Equip; a kind inserted in only one of the two places would shift every later
// one.
constexpr NameRun skillKindsRuns[] = {
    {0, {"Attack", "Magic", "Heal", "Support", "Couple", "Equip"}},
};

constexpr NameRun itemTypesRuns[] = {
    {0, {"Weapon", "Armor", "Awake", "Use", "Enchant"}},
};

// The expressionless face "None" is 8; no face has 17 to 25.
constexpr FaceRow faceRows[] = {
    {"普通", "Default", 0},  {"微笑む", "Smile", 1},    {"笑う", "Joy", 2},        {"嬉しい", "Happy", 3},
    {"睨む", "Scowl", 4},    {"怒る", "Anger", 5},      {"苦笑", "Wry", 6},        {"悲しむ", "Sad", 7},
    {"無表情", "None", 8},   {"驚く", "Surprise", 9},   {"恐怖", "Terror", 10},    {"考える", "Think", 11},
    {"耐える", "Pain", 12},  {"本気", "Scowl2", 13},    {"激怒", "Anger2", 14},    {"無表情2", "None2", 15},
    {"困る", "Trouble", 16}, {"特殊1", "Special1", 26}, {"特殊2", "Special2", 27},
};

// Each run counts up from its first number, so these three runs of ten cover 0 to 29 without a
// gap: "Turn" is 3, "Battle" 12 and "Search" 24. An eleventh name in the first run would take 10,
// which "AllArea" already holds, so a new name fits only at the end of the last run.
constexpr NameRun winLoseTypesRuns[] = {
    {0, {"None", "AllDeath", "Death", "Turn", "Area", "MP", "Yakusoku", "CharaToutatu", "NPCDeath", "Burn"}},
    {10,
     {"AllArea", "VelkDeath", "Battle", "NoDeath", "PlayerCount", "AllHatena", "UsagiKillKaren", "MatsuriCount",
      "NoNpcDeath", "OtoyaKillHaya"}},
    {20,
     {"MVPHyakka", "SayuriKillKanae", "EnemyCount", "NpcCount", "Search", "BreakRock", "SayuriKillHanabi",
      "EmiSetsunaDeath", "AllDuskwynDeath", "SayuriKillYurika"}},
};

constexpr NameRun skillTargetsRuns[] = {
    {0, {"Player", "Enemy", "User", "Floor", "Chara"}},
};

// Starting at -1 puts "Sanctuary" at 0 and "Normal" at 1, so the elements sit one higher than in
// the attributes list: "Fire" is 2 here but 1 there. A number from one list must not be used with
// the other.
constexpr NameRun fieldAttributesRuns[] = {
    {-1,
     {"None", "Sanctuary", "Normal", "Fire", "Water", "Wind", "Ground", "Poison", "Light", "Dark", "WaterTerrain",
      "PoisonTerrain", "Burn"}},
};

// Behaviour numbers 9 to 23, 27, 28 and 30 to 34 have no name.
constexpr NameRun aiTypesRuns[] = {
    {0, {"Default", "Toutatu", "Yurika", "DEM", "Gv", "Guard", "Nomove", "Active", "RightOnly"}},
    {24, {"OnlyUp", "Targetnpc", "No"}},
    {29, {"ToutatuNpc"}},
    {35, {"Inori", "Norvi", "NpcMayuri", "NpcMatsuri", "Targetnear"}},
    {40, {"Tokouga", "Kouga", "Hanabi", "S1", "S2", "S3", "S4", "S5", "S6", "S7"}},
    {50, {"Tohagi", "Mio", "Rikka", "Sara", "Setsuna", "Zouma", "Nige", "Mayuri1", "Mayuri2", "FinalYurika"}},
};

constexpr NameRun noneOnlyBRuns[] = {
    {-1, {"None"}},
};

constexpr NameRun gameModesRuns[] = {
    {0, {"Dramatic", "Tactical"}},
};

// The second run carries on where the first stops: "River" is 9, "Aquarium" 10 and "Final" 18.
constexpr NameRun mapOptionsRuns[] = {
    {0, {"SealAwake", "SealSkill", "SealItem", "Soutou", "Baisoku", "MovePlus", "Typhoon", "Fog", "Storm", "River"}},
    {10, {"Aquarium", "Cloud", "Flare", "Night", "Hell", "Dark", "Grass", "Aura", "Final"}},
};

}  // namespace

// The extern declarations in name_lists.h give these constants external linkage, which a
// namespace-scope const would otherwise lack. With constinit they are ready before any run-time
// initialisation in the program, so a table built during start-up can read them whatever order the
// files initialise in.
constinit const NameRuns attributes = attributesRuns;
constinit const NameRuns noneOnlyA = noneOnlyARuns;
constinit const NameRuns skillKinds = skillKindsRuns;
constinit const NameRuns itemTypes = itemTypesRuns;
constinit const NameRuns winLoseTypes = winLoseTypesRuns;
constinit const NameRuns skillTargets = skillTargetsRuns;
constinit const NameRuns fieldAttributes = fieldAttributesRuns;
constinit const NameRuns aiTypes = aiTypesRuns;
constinit const NameRuns noneOnlyB = noneOnlyBRuns;
constinit const NameRuns gameModes = gameModesRuns;
constinit const NameRuns mapOptions = mapOptionsRuns;
// A span only points at the rows, which works because the array lives as long as the program. The
// position is the weapon type's number, so "Twinsword" is 1 and "Mike" 31; reordering rows
// renumbers them.
constinit const std::span<const WeaponTypeRow> weaponTypes = weaponTypeRows;
// Unlike weapon types, each face row states its own number, so position does not count: "Special1"
// is the eighteenth row but has number 26.
constinit const std::span<const FaceRow> faces = faceRows;
}  // namespace NameLists
