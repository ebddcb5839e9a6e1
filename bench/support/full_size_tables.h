#pragma once
// The database tables at the row counts of the full game, grown from the test
// fixture: every table gets one row per number its name table knows (or a
// run of numbers), the fixture's rows copied round-robin with their "no" (the
// first column) replaced.
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/name_tables.h"
#include "platform/sjis.h"

namespace benchsupport {

struct TableSize {
    const char* file;
    std::set<int> numbers;
};

inline std::set<int> numbersOf(const NameTable& table) {
    std::set<int> numbers;
    for (const auto& [name, number] : table) numbers.insert(number);
    return numbers;
}

inline std::set<int> numbersFromZero(int count) {
    std::set<int> numbers;
    for (int number = 0; number < count; ++number) numbers.insert(number);
    return numbers;
}

// Row counts of the full game's tables.
inline std::vector<TableSize> fullSizes() {
    return {
        {"map.csv", numbersOf(mapIds)},
        {"chara.csv", numbersOf(charaIds)},
        {"job.csv", numbersOf(jobIds)},
        {"charadic.csv", numbersOf(charadicIds)},
        {"state.csv", numbersOf(stateIds)},
        {"music.csv", numbersFromZero(83)},
        {"se.csv", numbersFromZero(120)},
        {"voice.csv", numbersOf(voiceIds)},
        {"shop.csv", numbersOf(shopIds)},
        {"terrain.csv", numbersOf(terrainIds)},
        {"part.csv", numbersOf(partIds)},
        {"scenario.csv", numbersOf(scenarioIds)},
        {"skill.csv", numbersOf(skillIds)},
        {"item.csv", numbersOf(itemIds)},
        {"cutin.csv", numbersFromZero(200)},
        {"enchant.csv", numbersOf(enchantIds)},
        {"medal.csv", numbersOf(medalIds)},
        {"gallery.csv", numbersFromZero(120)},
        {"text.csv", numbersOf(textKeyIds)},
        {"ability.csv", numbersOf(abilityIds)},
        {"skillAbility.csv", numbersOf(skillEffectIds)},
    };
}

// The fixture table (UTF-8) with one row per number.
inline std::string grownTable(const std::filesystem::path& fixtureTables, const TableSize& size) {
    std::ifstream in(fixtureTables / size.file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() < 2) throw std::runtime_error(std::string("fixture table without rows: ") + size.file);
    std::ostringstream text;
    text << lines[0] << '\n';
    size_t source = 1;
    for (int number : size.numbers) {
        const std::string& row = lines[source];
        text << number << row.substr(row.find(',')) << '\n';
        source = source + 1 < lines.size() ? source + 1 : 1;
    }
    return text.str();
}

// Writes every grown table into folder in Shift-JIS.
inline void writeFullSizeTables(const std::filesystem::path& fixtureTables, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const TableSize& size : fullSizes()) {
        std::optional<std::string> sjis = platform::FromUtf8(grownTable(fixtureTables, size));
        if (!sjis) throw std::runtime_error(std::string("no Shift-JIS form: ") + size.file);
        std::ofstream(folder / size.file, std::ios::binary) << *sjis;
    }
}

}  // namespace benchsupport
