/*
 * Builds the constant tables that turn words from data files and scripts into numbers or other
 * words, and wraps many of them in small lookup functions. The lists come as runs of consecutive
 * numbers, as explicit pairs or as rows from which two tables are drawn. Everything is filled
 * during static initialization, so initializers of globals in other source files must not count on
 * these tables being ready. A getter gives 0 or the empty text for an unknown word, while the
 * empty word reads as the first entry of its list.
 */
#include "database/name_tables.h"

#include "database/names/name_lists.h"

namespace {

NameTable fromRuns(NameRuns runs) { return NameTable(expandRuns(runs)); }
NameTable fromNumbers(NamedNumbers list) { return NameTable(expandNumbers(list)); }

NameTable weaponTypeNumbers() {
    std::vector<NameEntry> list;
    // The size is taken before the row is added, so the first row gets 0 and the second 1. The
    // position in the list is the number, and inserting a row shifts all those after it.
    for (const WeaponTypeRow& row : NameLists::weaponTypes) list.push_back({row.name, static_cast<int>(list.size())});
    return NameTable(list);
}

LabelTable weaponTypeDisplayNames() {
    std::vector<LabelEntry> list;
    // Uses the same rows as the numbers above, so each listed weapon type has both a number and a
    // label.
    for (const WeaponTypeRow& row : NameLists::weaponTypes) list.push_back({row.name, row.label});
    return LabelTable(list);
}

LabelTable faceKeysByWord() {
    std::vector<LabelEntry> list;
    // First half of a two-step lookup: the word gives a key here, and faceNumbers turns that key
    // into the number.
    for (const FaceRow& row : NameLists::faces) list.push_back({row.word, row.key});
    return LabelTable(list);
}

NameTable faceNumbers() {
    std::vector<NameEntry> list;
    // Indexed by key, not by word. Should rows share a key, the first one's number stays, because
    // the table does not overwrite an entry.
    for (const FaceRow& row : NameLists::faces) list.push_back({row.key, row.number});
    return NameTable(list);
}

}  // namespace

// Built in this order, before anything reads them.
const NameTable attributeIds = fromRuns(NameLists::attributes);
const NameTable noneOnlyIdsA = fromRuns(NameLists::noneOnlyA);
const NameTable weaponTypeIds = weaponTypeNumbers();
const LabelTable weaponTypeLabels = weaponTypeDisplayNames();
const NameTable skillKindIds = fromRuns(NameLists::skillKinds);
const NameTable itemTypeIds = fromRuns(NameLists::itemTypes);
const LabelTable faceLabelKeys = faceKeysByWord();
const NameTable faceIds = faceNumbers();
const NameTable winLoseTypeIds = fromRuns(NameLists::winLoseTypes);
const NameTable skillTargetIds = fromRuns(NameLists::skillTargets);
const NameTable fieldAttributeIds = fromRuns(NameLists::fieldAttributes);
const NameTable aiTypeIds = fromRuns(NameLists::aiTypes);
const NameTable noneOnlyIdsB = fromRuns(NameLists::noneOnlyB);
const NameTable gameModeIds = fromRuns(NameLists::gameModes);
const NameTable mapOptionIds = fromRuns(NameLists::mapOptions);
const NameTable abilityIds = fromNumbers(NameLists::abilities);
// The order matters beyond the numbers: the first name decides what an empty owner cell reads as,
// and the latent pools accept only items whose owner is -1.
const NameTable charaIds = fromRuns(NameLists::charas);
const NameTable playableCharaIds = fromRuns(NameLists::playableCharas);
const NameTable charadicIds = fromRuns(NameLists::charadics);
// The catalogue load walks this table, so an enchantment row whose number is not listed here gets
// no record from it.
const NameTable enchantIds = fromRuns(NameLists::enchantments);
// The list function's result goes straight to the table with no expansion step; the parentheses
// are needed because the table's constructor is explicit.
const NameTable eventIds(NameLists::events());
// Decides which item rows become records and which can enter the latent pools. The names matter as
// well, since the digits at the end of a name set the rank of its item there.
const NameTable itemIds(NameLists::items());
const NameTable jobIds = fromRuns(NameLists::jobs);
const NameTable mapIds(NameLists::maps());
const NameTable medalIds(NameLists::medals());
const NameTable musicIds = fromRuns(NameLists::music);
const NameTable partIds = fromRuns(NameLists::parts);
const NameTable scenarioIds(NameLists::scenarios());
const NameTable seIds = fromNumbers(NameLists::soundEffects);
const NameTable shopIds = fromRuns(NameLists::shops);
const NameTable skillIds = fromRuns(NameLists::skills);
const NameTable skillEffectIds = fromNumbers(NameLists::skillEffects);
const NameTable stateIds = fromNumbers(NameLists::states);
const NameTable terrainIds = fromNumbers(NameLists::terrains);
const NameTable textKeyIds = fromRuns(NameLists::textKeys);
const NameTable voiceIds = fromRuns(NameLists::voices);

int getAttributeId(const Zorel::String& name) { return attributeIds[name]; }
// Tells a listed name from an unknown one, which the number cannot do when it is 0.
bool isAttributeName(const Zorel::String& name) { return attributeIds.contains(name); }
Zorel::String getWeaponTypeLabel(const Zorel::String& name) { return weaponTypeLabels[name]; }
// The result is a key for getFaceId, not text to show; an unknown word gives the empty key, which
// getFaceId then reads as the first listed face.
Zorel::String getFaceKey(const Zorel::String& word) { return faceLabelKeys[word]; }
bool isFaceLabel(const Zorel::String& word) { return faceLabelKeys.contains(word); }
int getFaceId(const Zorel::String& key) { return faceIds[key]; }
int getWinLoseTypeId(const Zorel::String& name) { return winLoseTypeIds[name]; }
int getFieldAttributeId(const Zorel::String& name) { return fieldAttributeIds[name]; }
int getAiTypeId(const Zorel::String& name) { return aiTypeIds[name]; }
int getAbilityId(const Zorel::String& name) { return abilityIds[name]; }
int getCharaId(const Zorel::String& name) { return charaIds[name]; }
// Also true for the empty name, so a caller that needs an actual character has to rule that out
// itself.
bool isCharaName(const Zorel::String& name) { return charaIds.contains(name); }
// Searches a list separate from the one behind getCharaId, so being known there does not make a
// name known here.
int getPlayableCharaId(const Zorel::String& name) { return playableCharaIds[name]; }
int getCharadicId(const Zorel::String& name) { return charadicIds[name]; }
int getEnchantId(const Zorel::String& name) { return enchantIds[name]; }
int getItemId(const Zorel::String& name) { return itemIds[name]; }
int getJobId(const Zorel::String& name) { return jobIds[name]; }
int getMedalId(const Zorel::String& name) { return medalIds[name]; }
int getMusicId(const Zorel::String& name) { return musicIds[name]; }
int getSeId(const Zorel::String& name) { return seIds[name]; }
int getSkillId(const Zorel::String& name) { return skillIds[name]; }
int getStateId(const Zorel::String& name) { return stateIds[name]; }
int getTerrainId(const Zorel::String& name) { return terrainIds[name]; }
int getVoiceId(const Zorel::String& name) { return voiceIds[name]; }
