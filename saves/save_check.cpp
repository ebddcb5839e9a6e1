/*
 * Checks a save block before it is loaded and returns the first problem as a message, or an empty
 * string when none is found. The checks build on one another: the length comes first, then the
 * mark and the kind, then the counts read from the header, and only then the unit records whose
 * place depends on those counts.
 */
#include "saves/save_check.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "database/database.h"
#include "database/name_tables.h"
#include "saves/save_files.h"
#include "saves/unit_record_layout.h"

namespace L = SaveLayout;

namespace {

// A character id the game knows: a name of the character list, or a row of
// its own in chara.csv.
bool isKnownChara(int id) {
    // Built once, at the first call, from the values of the name list; later calls only look ids
    // up.
    static const std::unordered_set<int> named = [] {
        std::unordered_set<int> all;
        for (const auto& [name, value] : charaIds) all.insert(value);
        return all;
    }();
    return named.contains(id) || gameDatabase().chara.get(id, "no").toInt() == id;
}

}  // namespace

SaveCounts saveCountsOf(const GameSaveData& block, const Zorel::String& folder) {
    SaveCounts counts;
    // In the stage folder the folder decides the kind, whatever the kind byte says.
    counts.kind = folder == stageSaveFolder ? SaveKind::Stage : static_cast<SaveKind>(block.get(L::kind, 1));
    counts.party = block.get(L::partySize, 1);
    for (int b = 0; b < L::bags; ++b) counts.items += block.get(L::bagCounts + 2 * b, 2);
    if (counts.kind == SaveKind::War) counts.warUnits = block.get(L::warUnitCount, 1);
    return counts;
}

// The item entries of all bags lie between the fixed part and the first unit, so this position
// moves with the item count.
int firstUnitRecord(const SaveCounts& counts) { return L::items + L::itemSize * counts.items; }

Zorel::String validateGameSave(const GameSaveData& block, const Zorel::String& folder, const SaveScriptLines* talk) {
    // Has to come first: the reads below, starting with the six bytes of the mark, rely on the
    // fixed part being there.
    if (block.size() < L::items) return Zorel::String("データが短すぎます (%d バイト)", block.size());
    if (block.size() > L::capacity) return Zorel::String("データが長すぎます (%d バイト)", block.size());
    if (std::string(block.bytes.begin(), block.bytes.begin() + 6) != gameSaveMagic) return "セーブデータではありません";
    int kind = block.get(L::kind, 1);
    if (kind > static_cast<int>(SaveKind::Stage)) return Zorel::String("セーブの種類 %d は不明です", kind);
    SaveCounts counts = saveCountsOf(block, folder);
    // Added up in long long so that large counts cannot wrap to a small sum. A block longer than
    // needed is accepted.
    long long needed = L::items + static_cast<long long>(L::itemSize) * counts.items +
                       static_cast<long long>(L::unitRecordSize) * (counts.party + counts.warUnits);
    if (needed > block.size())
        return Zorel::String("データが途中で切れています (%d バイト、必要 %lld バイト)", block.size(), needed);
    if (counts.kind == SaveKind::Talk && block.get(L::talkPortraitCount, 1) > L::maxPortraits)
        return Zorel::String("立ち絵の数 %d は多すぎます", block.get(L::talkPortraitCount, 1));
    if (counts.kind == SaveKind::Talk && talk) {
        const int line = block.get(L::talkStartLine, 4);
        // Without script lines to ask, the check is skipped. A start line equal to the line count
        // is still allowed.
        const int lines = talk->scriptLineCount(block.text(L::talkScript, L::nameSlot));
        if (line < 0 || line > lines) return Zorel::String("会話の行 %d は範囲外です (%d 行)", line, lines);
    }

    int position = firstUnitRecord(counts);
    for (int i = 0; i < counts.party; ++i, position += L::unitRecordSize) {
        Zorel::String problem = checkUnitRecord(block, position);
        if (!problem.empty()) return Zorel::String("仲間 %d: %s", i, problem.c_str());
    }
    // The position runs on from the party loop, as the war units' records follow directly.
    for (int i = 0; i < counts.warUnits; ++i, position += L::unitRecordSize) {
        // A reference holds no unit data, so checkUnitRecord does not apply to it. Only war units
        // may be references; party records are always checked in full.
        if (looksLikeReference(block, position)) continue;
        Zorel::String problem = checkUnitRecord(block, position);
        if (!problem.empty()) return Zorel::String("戦場のユニット %d: %s", i, problem.c_str());
    }
    return {};
}

bool looksLikeReference(const GameSaveData& block, int offset) {
    if (!block.holds(offset, SaveLayout::unitRecordSize)) return false;
    if (block.get(offset, 1) != UnitRecord::referenceMark) return false;
    // Skips the mark and the byte after it, which may hold any value; all the rest must be zero.
    auto first = block.bytes.begin() + offset + 2;
    return std::all_of(first, first + SaveLayout::unitRecordSize - 2, [](uint8_t byte) { return byte == 0; });
}

Zorel::String checkUnitRecord(const GameSaveData& block, int offset) {
    if (!block.holds(offset, SaveLayout::unitRecordSize)) return "ユニットの記録が途中で切れています";
    int id = block.get(offset + UnitRecordAt::charaId, 2);
    if (!isKnownChara(id)) return Zorel::String("不明なキャラクター番号 %d", id);
    int level = block.get(offset + UnitRecordAt::level, 1);
    if (level < 1 || level > UnitRecord::maxLevel) return Zorel::String("レベル %d は範囲外です", level);
    int side = block.get(offset + UnitRecordAt::side, 1);
    if (side > 2) return Zorel::String("陣営 %d は範囲外です", side);
    int x = block.get(offset + UnitRecordAt::cellX, 1);
    int y = block.get(offset + UnitRecordAt::cellY, 1);
    if (x >= SaveLayout::gridSize || y >= SaveLayout::gridSize)
        return Zorel::String("マス (%d, %d) は範囲外です", x, y);
    return {};
}
