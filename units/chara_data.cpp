/*
 * Reads rows of the chara table into CharaData records and keeps them in one map shared by the
 * whole process. buildCharaTable walks the name table and stores what readRecord puts together,
 * with readGrowth and readColor turning cells into numbers. getCharaData then answers from that
 * map without going back to the database. The build has to come before the lookups, because a
 * lookup of an unknown id inserts a default record, which the build then leaves alone.
 */
#include "units/chara_data.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "database/database.h"
#include "database/name_tables.h"

namespace {

std::unordered_map<int, CharaData>& charaTable() {
    static std::unordered_map<int, CharaData> table(8);
    return table;
}

int clampToInt(int64_t value) {
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// For the column "hp" the cells read are hp, hpper and hpper2; 30 and 20 in the last two give per
// 30 and perTotal 50.
StatGrowth readGrowth(int row, const char* column) {
    Zorel::DB& chara = gameDatabase().chara;
    StatGrowth growth;
    growth.base = chara.get(row, column).toInt();
    growth.per = chara.get(row, Zorel::String("%sper", column)).toInt();
    // The sum of two cells is taken in 64 bits and kept within the int range.
    growth.perTotal = clampToInt(int64_t{growth.per} + chara.get(row, Zorel::String("%sper2", column)).toInt());
    return growth;
}

// "r-g-b"; an empty cell is grey, missing pieces read 0.
CharaColor readColor(const Zorel::String& cell) {
    if (cell.empty()) return Zorel::RGB(128, 128, 128);
    std::vector<Zorel::String> parts = cell.split("-");
    auto part = [&](size_t i) { return i < parts.size() ? parts[i].toInt() : 0; };
    return Zorel::RGB(part(0), part(1), part(2));
}

CharaData readRecord(int row) {
    Zorel::DB& chara = gameDatabase().chara;
    CharaData data;
    data.name = chara.get(row, "name");
    data.id = chara.get(row, "id");
    data.hp = readGrowth(row, "hp");
    data.mp = readGrowth(row, "mp");
    data.atk = readGrowth(row, "atk");
    data.def = readGrowth(row, "def");
    data.matk = readGrowth(row, "matk");
    data.mdef = readGrowth(row, "mdef");
    data.luk = readGrowth(row, "luk");
    data.link = readGrowth(row, "link");
    data.move = chara.get(row, "move").toInt();
    std::vector<Zorel::String> slots = chara.get(row, "slot").split("|");
    // Pieces beyond the array are dropped, and groups without a piece keep their 0.
    for (size_t i = 0; i < slots.size() && i < data.slot.size(); ++i) data.slot[i] = slots[i].toInt();
    for (const Zorel::String& name : chara.get(row, "equip").split("|")) data.equip.push_back(weaponTypeIds[name]);
    data.faceno = chara.get(row, "faceno").toInt();
    data.faceno2 = chara.get(row, "faceno2").toInt();
    for (size_t i = 0; i < data.couple.size(); ++i) {
        data.couple[i] = charaIds[chara.get(row, Zorel::String("couple%d", static_cast<int>(i) + 1))];
    }
    data.charagap = chara.get(row, "charagap").toInt();
    data.color = readColor(chara.get(row, "color"));
    return data;
}

}  // namespace

CharaData::CharaData() : color(Zorel::RGB(0, 0, 0)) {}

CharaData& getCharaData(int charaId) { return charaTable()[charaId]; }

void buildCharaTable() {
    auto& table = charaTable();
    for (const auto& [name, charaId] : charaIds) {
        // Names that share an id lead to the same row, so it is read once.
        if (table.contains(charaId)) continue;
        table.emplace(charaId, readRecord(charaId));
    }
}

void clearCharaTable() { charaTable().clear(); }

// The level and the growth come from data (a stage may set any level): the
// products are taken in 64 bits, and the result is kept within a range that
// leaves room for the small bonuses added to it.
int growthAtLevel(const StatGrowth& growth, int level) {
    // With base 100, per 50 and perTotal 80, level 11 gives 105. Level 33 gives 100, plus 11 for
    // the first 22 steps, plus 8 for the last ten: 119. Both branches use the same 22 steps at
    // level 23, so the curve has no gap there.
    const int64_t lv = level;
    const double grown = lv < 23 ? double((lv - 1) * growth.per) / 100.0 + double(growth.base)
                                 : (double(22 * int64_t{growth.per}) / 100.0 + double(growth.base)) +
                                       double((lv - 23) * growth.perTotal) / 100.0;
    constexpr double largestGrowth = 1e9;
    return static_cast<int>(std::clamp(grown, -largestGrowth, largestGrowth));
}
