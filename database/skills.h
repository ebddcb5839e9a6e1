#pragma once
// Skills are rows of skill.csv. Their columns are not copied anywhere: each
// getter reads one cell of the skill's row at the moment of the call, so a
// developer reload of the database shows at once. A skill number without a
// row reads the first data row.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "database/rule_names.h"
#include "engine/string.h"

Zorel::String getSkillName(int skill);
int getSkillType(int skill);  // `skillKindIds`

// A skill's kind, skill.csv "type" as `skillKindIds` numbers it.
enum class SkillKind : int { Attack, Magic, Heal, Support, Couple, Equip };
inline SkillKind skillKindOf(int skill) { return static_cast<SkillKind>(getSkillType(skill)); }
int getSkillTarget(int skill);     // `skillTargetIds`
int getSkillAttribute(int skill);  // `attributeIds`
int getSkillPower(int skill);
int getSkillMp(int skill);
bool isSkillUseCounted(int skill);  // a negative MP cost counts uses instead
int getSkillLevel(int skill);
int getSkillScopeMin(int skill);
int getSkillScopeMax(int skill);
int getSkillRangeMax(int skill);
bool skillHasCouple(int skill);
// Empty without a partner, else the partner's character number.
std::vector<int> getSkillCouplePartners(int skill);

// The skills a character can choose: those whose "user" names the character,
// in the skill table's order. Equip skills work through what the unit wears
// and are left out, and so are numbers without a row of their own (they read
// the first row's "user"). Both names of the normal attack can qualify, so a
// number may come twice.
std::vector<int> usableSkillsOf(int charaId);
bool getSkillMove(int skill);
Zorel::String getSkillEffectName(int skill);
Zorel::String getSkillMotion(int skill);
Zorel::String getSkillVoice(int skill);
Zorel::String getSkillVoice2(int skill);
int getSkillVoiceGap(int skill);

// One effect entry of a skill: its code (`skillEffectIds`) and parameters.
struct SkillEffect {
    int code = 0;
    std::array<int, 4> params{};
};
using SkillEffectList = std::vector<SkillEffect>;

// The skills' effect entries by skill number, filled once by the skill
// set-up of the battle code when it builds its skill records.
std::unordered_map<int, SkillEffectList>& skillEffectRecords();

// The skill's effect entries; a skill without a record gets an empty one.
SkillEffectList& getSkillEffectList(int skill);
bool skillHasEffect(int skill, int effectCode);
inline bool skillHasEffect(int skill, EffectCode code) { return skillHasEffect(skill, numberOf(code)); }

// A range grid: one byte per cell of a 48 x 48 area, grid[x][y]. Marked
// cells hold 2.
constexpr int rangeGridSize = 48;
using RangeGrid = std::array<std::array<uint8_t, rangeGridSize>, rangeGridSize>;

// Clears the grid, then marks every cell (x + i, y + j) inside the grid with
// min <= |i| + |j| <= max. Cells outside the grid are skipped, not wrapped.
void fillRangeGrid(RangeGrid& grid, int min, int max, int x, int y);

// The skill's aiming area around (x, y). A bound of -1 is read from the
// skill's "scopemin" / "scopemax"; any other value is used as it is.
void makeSkillScopeGrid(int skill, int x, int y, RangeGrid& grid, int min, int max);
// The skill's effect area as a pattern around the centre cell (24, 24), with
// "rangemin" / "rangemax" for bounds of -1.
void makeSkillRangeGrid(int skill, RangeGrid& grid, int min, int max);
