#pragma once
// The numbers of the abilities, states and skill-effect codes as the rules
// name them: Ability::NearKaedeDoubleAttack rather than a text, so a misspelt
// name does not compile. Each is generated from the same list as its name
// table (database/names/*_list.h), so the numbers and the names the data
// files use cannot drift apart.
#include "database/names/ability_list.h"
#include "database/names/skill_effect_list.h"
#include "database/names/state_list.h"
#include "database/names/terrain_list.h"

#define ZOREL_FIRST_NUMBER(name, number) name = number,
#define ZOREL_NEXT_NUMBER(name) name,

enum class Ability : int { ZOREL_ABILITY_NAMES(ZOREL_FIRST_NUMBER, ZOREL_NEXT_NUMBER) };
enum class State : int { ZOREL_STATE_NAMES(ZOREL_FIRST_NUMBER, ZOREL_NEXT_NUMBER) };
enum class EffectCode : int { ZOREL_SKILL_EFFECT_NAMES(ZOREL_FIRST_NUMBER, ZOREL_NEXT_NUMBER) };
enum class Terrain : int { ZOREL_TERRAIN_NAMES(ZOREL_FIRST_NUMBER, ZOREL_NEXT_NUMBER) };

#undef ZOREL_FIRST_NUMBER
#undef ZOREL_NEXT_NUMBER

constexpr int numberOf(Ability code) { return static_cast<int>(code); }
constexpr int numberOf(State id) { return static_cast<int>(id); }
constexpr int numberOf(EffectCode code) { return static_cast<int>(code); }
constexpr int numberOf(Terrain terrain) { return static_cast<int>(terrain); }
