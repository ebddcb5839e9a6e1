// The skill table's list cells and effect texts: the input's first line is a
// "state" cell, its second an "ability" cell, the rest a Summon text format.
// Both cells are parsed, the effect text is built from the entries for the
// skill kind named by the first byte, and the Summon format is filled.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "battle/skill.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zorel::logSettings().enabled = false;
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t first = text.find('\n');
    std::string stateCell = text.substr(0, first);
    std::string rest = first == std::string::npos ? std::string() : text.substr(first + 1);
    size_t second = rest.find('\n');
    std::string abilityCell = rest.substr(0, second);
    std::string format = second == std::string::npos ? std::string() : rest.substr(second + 1);

    std::vector<SkillStateEntry> states = parseSkillStates(stateCell.c_str());
    SkillEffectList effects = parseSkillEffects(abilityCell.c_str());
    // Every piece between "|" becomes one entry.
    size_t pieces = 0;
    for (char c : std::string(Zorel::String(stateCell.c_str()))) pieces += c == '|';
    if (states.size() > pieces + 1) std::abort();
    int kind = size > 0 ? data[0] % 6 : 0;
    Zorel::String description = buildSkillDescription(kind, states, effects);
    (void)description;

    // Each conversion adds at most one name or the count.
    Zorel::String summon = formatSummonText(format.c_str(), "夜", "投石機", -2147483647 - 1);
    if (summon.size() > std::string(Zorel::String(format.c_str())).size() + 2 * 6 + 11) std::abort();
    return 0;
}
