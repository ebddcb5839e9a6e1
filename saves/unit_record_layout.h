#pragma once
// The byte offsets inside a 1024-byte unit record of a game save, and the
// values its checks know.

namespace UnitRecordAt {
constexpr int charaId = 0;
constexpr int reserved0 = 2;
constexpr int reserved1 = 4;
constexpr int reserved2 = 6;
constexpr int level = 7;
constexpr int exp = 8;
constexpr int side = 9;
constexpr int hp = 10;
constexpr int mp = 12;
constexpr int emotion = 14;
constexpr int growth = 15;  // + 3 i, two bytes
constexpr int bonus = 17;   // + 3 i, one byte
constexpr int weapon = 39;
constexpr int weaponRedName = 49;
constexpr int armor = 50;
constexpr int awakeIds = 60;      // + 2 k
constexpr int awakeUsable = 108;  // + k
constexpr int cellX = 136;
constexpr int cellY = 137;
constexpr int sight = 138;
constexpr int activeTurn = 139;
constexpr int aiWeight = 140;
constexpr int parent = 141;
constexpr int uid = 157;
constexpr int textSlot = 16;
constexpr int boss = 173;
constexpr int summoned = 174;
constexpr int aiMode = 175;
constexpr int done = 176;
constexpr int marker = 177;
constexpr int guest = 178;
constexpr int aware = 179;
constexpr int oncePerStage = 180;
constexpr int foughtBefore = 181;
constexpr int turnStartX = 182;
constexpr int turnStartY = 184;
constexpr int hitCount = 186;
constexpr int killCount = 188;
constexpr int damageCount = 190;
constexpr int turnCount = 191;
constexpr int lastSkill = 195;
constexpr int extraAction = 197;
constexpr int weaponMark = 198;
constexpr int weaponKey = 199;
constexpr int armorMark = 201;
constexpr int armorKey = 202;
constexpr int moved = 204;
constexpr int extraSkills = 224;  // + 2 j
constexpr int states = 256;       // + 3 s: turns (1), value (2)
constexpr int awakeMarks = 832;   // + 3 k: mark (1), key (2)
}  // namespace UnitRecordAt

namespace UnitRecord {
// Byte 0 of a party member's reference record.
constexpr int referenceMark = 255;
constexpr int maxLevel = 50;
}  // namespace UnitRecord
