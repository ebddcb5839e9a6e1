#pragma once
// The game's fixed name tables and their lookups. They are built before the
// program's entry code runs and never change afterwards; readers use them
// directly (subscript, contains, walk) or through the lookups below. Do not
// read them from another file's static initialisers.
#include "database/name_table.h"

extern const NameTable attributeIds;
extern const NameTable noneOnlyIdsA;
extern const NameTable weaponTypeIds;
extern const LabelTable weaponTypeLabels;
extern const NameTable skillKindIds;
extern const NameTable itemTypeIds;
extern const LabelTable faceLabelKeys;
extern const NameTable faceIds;
extern const NameTable winLoseTypeIds;
extern const NameTable skillTargetIds;
extern const NameTable fieldAttributeIds;
extern const NameTable aiTypeIds;
extern const NameTable noneOnlyIdsB;
extern const NameTable gameModeIds;
extern const NameTable mapOptionIds;
extern const NameTable abilityIds;
extern const NameTable charaIds;
extern const NameTable playableCharaIds;
extern const NameTable charadicIds;
extern const NameTable enchantIds;
extern const NameTable eventIds;
extern const NameTable itemIds;
extern const NameTable jobIds;
extern const NameTable mapIds;
extern const NameTable medalIds;
extern const NameTable musicIds;
extern const NameTable partIds;
extern const NameTable scenarioIds;
extern const NameTable seIds;
extern const NameTable shopIds;
extern const NameTable skillIds;
extern const NameTable skillEffectIds;
extern const NameTable stateIds;
extern const NameTable terrainIds;
extern const NameTable textKeyIds;
extern const NameTable voiceIds;

// Each returns the table's value for the name: 0 (or the empty text) for a
// name the table lacks, which in tables whose "None" is -1 is a real entry.
int getAttributeId(const Zorel::String& name);
bool isAttributeName(const Zorel::String& name);
Zorel::String getWeaponTypeLabel(const Zorel::String& name);
Zorel::String getFaceKey(const Zorel::String& word);
bool isFaceLabel(const Zorel::String& word);
int getFaceId(const Zorel::String& key);
int getWinLoseTypeId(const Zorel::String& name);
int getFieldAttributeId(const Zorel::String& name);
int getAiTypeId(const Zorel::String& name);
int getAbilityId(const Zorel::String& name);
int getCharaId(const Zorel::String& name);
bool isCharaName(const Zorel::String& name);
int getPlayableCharaId(const Zorel::String& name);
int getCharadicId(const Zorel::String& name);
int getEnchantId(const Zorel::String& name);
int getItemId(const Zorel::String& name);
int getJobId(const Zorel::String& name);
int getMedalId(const Zorel::String& name);
int getMusicId(const Zorel::String& name);
int getSeId(const Zorel::String& name);
int getSkillId(const Zorel::String& name);
int getStateId(const Zorel::String& name);
int getTerrainId(const Zorel::String& name);
int getVoiceId(const Zorel::String& name);
