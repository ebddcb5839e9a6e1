/*
 * Answers questions about a skill from its number. Most getters pass through skillCell, which
 * reads one cell of skill.csv, and then turn the text into a plain number or into an id from a
 * name table. Effect entries take another path: they sit in one shared map that has to be filled
 * before skillHasEffect can find anything. The grid functions take their bounds from the caller or
 * the skill's row and mark cells by distance.
 */
#include "database/skills.h"

#include <algorithm>
#include <cstdlib>

#include "database/database.h"
#include "database/name_tables.h"

// The map is created on the first call, so it exists even for callers that run during start-up,
// and all of them share it.
std::unordered_map<int, SkillEffectList>& skillEffectRecords() {
    static std::unordered_map<int, SkillEffectList> records;
    return records;
}

namespace {

Zorel::ReturnValue skillCell(int skill, const char* column) { return gameDatabase().skill.get(skill, column); }

}  // namespace

Zorel::String getSkillName(int skill) { return skillCell(skill, "name"); }
int getSkillType(int skill) { return skillKindIds[skillCell(skill, "type")]; }
int getSkillTarget(int skill) { return skillTargetIds[skillCell(skill, "target")]; }
int getSkillAttribute(int skill) { return getAttributeId(skillCell(skill, "attri")); }
int getSkillPower(int skill) { return skillCell(skill, "power").toInt(); }
int getSkillMp(int skill) { return skillCell(skill, "mp").toInt(); }
bool isSkillUseCounted(int skill) { return getSkillMp(skill) < 0; }
int getSkillLevel(int skill) { return skillCell(skill, "lv").toInt(); }
int getSkillScopeMin(int skill) { return skillCell(skill, "scopemin").toInt(); }
int getSkillScopeMax(int skill) { return skillCell(skill, "scopemax").toInt(); }
int getSkillRangeMax(int skill) { return skillCell(skill, "rangemax").toInt(); }
bool skillHasCouple(int skill) { return !skillCell(skill, "couple").empty(); }
bool getSkillMove(int skill) { return skillCell(skill, "move").toInt() != 0; }
Zorel::String getSkillEffectName(int skill) { return skillCell(skill, "effect"); }
Zorel::String getSkillMotion(int skill) { return skillCell(skill, "motion"); }
Zorel::String getSkillVoice(int skill) { return skillCell(skill, "voice"); }
Zorel::String getSkillVoice2(int skill) { return skillCell(skill, "voice2"); }
int getSkillVoiceGap(int skill) { return skillCell(skill, "voicegap").toInt(); }

std::vector<int> getSkillCouplePartners(int skill) {
    Zorel::String couple = skillCell(skill, "couple");
    if (couple.empty()) return {};
    // The whole cell is looked up as one name, so the list never holds more than one partner.
    return {charaIds[couple]};
}

std::vector<int> usableSkillsOf(int charaId) {
    std::vector<int> found;
    for (const auto& [name, skill] : skillIds) {
        // A number without its own row reads the first data row: if that row's "no" is 1, number
        // 30 reads 1 and is skipped.
        if (skillCell(skill, "no").toInt() != skill || skillKindOf(skill) == SkillKind::Equip) continue;
        const Zorel::String user = skillCell(skill, "user");
        if (isCharaName(user) && charaIds[user] == charaId) found.push_back(skill);
    }
    return found;
}

// Looking up an unknown skill inserts an empty list, so even skillHasEffect can grow the map.
// References handed out earlier stay valid when that happens.
SkillEffectList& getSkillEffectList(int skill) { return skillEffectRecords()[skill]; }

bool skillHasEffect(int skill, int effectCode) {
    const SkillEffectList& effects = getSkillEffectList(skill);
    return std::any_of(effects.begin(), effects.end(),
                       [effectCode](const SkillEffect& effect) { return effect.code == effectCode; });
}

void fillRangeGrid(RangeGrid& grid, int min, int max, int x, int y) {
    for (auto& column : grid) column.fill(0);
    // Only offsets that stay inside the grid are visited, so huge bounds from
    // the data cost no more than the grid itself.
    for (int cellX = 0; cellX < rangeGridSize; ++cellX) {
        for (int cellY = 0; cellY < rangeGridSize; ++cellY) {
            // Widening to long long before subtracting keeps an extreme x or y from overflowing
            // int.
            long long distance =
                std::llabs(static_cast<long long>(cellX) - x) + std::llabs(static_cast<long long>(cellY) - y);
            // With bounds 1 and 2 around (24, 24), cell (25, 25) has distance 2 and is marked,
            // while the centre, at 0, is not. If max is below min, nothing is marked.
            if (distance >= min && distance <= max) grid[cellX][cellY] = 2;
        }
    }
}

void makeSkillScopeGrid(int skill, int x, int y, RangeGrid& grid, int min, int max) {
    if (max == -1) max = getSkillScopeMax(skill);
    if (min == -1) min = getSkillScopeMin(skill);
    fillRangeGrid(grid, min, max, x, y);
}

void makeSkillRangeGrid(int skill, RangeGrid& grid, int min, int max) {
    if (max == -1) max = getSkillRangeMax(skill);
    if (min == -1) min = skillCell(skill, "rangemin").toInt();
    // The centre is 48 / 2 = 24, which leaves 24 cells on the lower side but only 23 on the upper,
    // so a distance of 24 is cut off on one side.
    fillRangeGrid(grid, min, max, rangeGridSize / 2, rangeGridSize / 2);
}
