#pragma once
// The 1024-byte unit record of a game save: what a unit's constructor cannot
// derive from the database (level, experience, HP and MP, growth, equipment
// with enchantments, placement data, flags and counters of the running map,
// states, and a non-player unit's extra skills).
//
// A war-map unit that is a party member already stored in the party part is
// written as a two-byte reference instead: byte 0 = 255, byte 1 = the low
// byte of its character id, the rest zero.
#include <vector>

#include "engine/string.h"
#include "saves/save_check.h"
#include "saves/unit_record_layout.h"

class CChara;
class GameSaveData;

namespace UnitRecord {
// The two situational skills a unit's usable list adds by terrain and by an
// alternative switch; stored as 0.
constexpr int terrainSkill = 1120;
constexpr int switchSkill = 603;
constexpr int extraSkillsKept = 8;
// Game variable 701 holds the copied unit's character id + 1.
constexpr int statusCopyState = 53;
}  // namespace UnitRecord

// Writes the unit's record at offset.
void writeUnitBlock(GameSaveData& block, const CChara& unit, int offset);
// Writes the reference record of a party member at offset.
void writeUnitReference(GameSaveData& block, const CChara& member, int offset);

// A new unit built from the record at offset, owned by the caller. Growth and
// bonuses are 0 when difficulty is not 0 (hard).
CChara* readUnitBlock(const GameSaveData& block, int offset, int difficulty);

// The record at offset is a reference to a party member: byte 0 is 255,
// bytes 2..1023 are all zero and a member with that id low byte is given.
// Returns the member, or null for a full record.
CChara* partyReference(const GameSaveData& block, int offset, const std::vector<CChara*>& party);
