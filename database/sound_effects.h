#pragma once
// The sound effects by name: SoundEffect::Ok rather than its file number.
// Generated from the list the sound-effect name table is built from
// (database/names/sound_effect_list.h).
#include "database/names/sound_effect_list.h"

#define ZOREL_FIRST_NUMBER(name, number) name = number,
#define ZOREL_NEXT_NUMBER(name) name,
enum class SoundEffect : int { ZOREL_SOUND_EFFECT_NAMES(ZOREL_FIRST_NUMBER, ZOREL_NEXT_NUMBER) };
#undef ZOREL_FIRST_NUMBER
#undef ZOREL_NEXT_NUMBER

constexpr int numberOf(SoundEffect sound) { return static_cast<int>(sound); }
