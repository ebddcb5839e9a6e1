// Enchantment kinds, skill-effect codes, states and terrains. Each table
// numbers its names its own way; the same name may stand in several. The
// skill-effect codes, the states and the terrains are listed in
// database/names/skill_effect_list.h, database/names/state_list.h and
// database/names/terrain_list.h.
#include "database/names/name_lists.h"
#include "database/rule_names.h"

namespace NameLists {
namespace {

// Enchantments 49 to 99 do not exist.
constexpr NameRun enchantmentsRuns[] = {
    {0, {"None"}},
    {1, {"Fire", "Water", "Wind", "Ground", "Light", "Dark", "Poison", "FireUp", "WaterUp"}},
    {10,
     {"WindUp", "GroundUp", "LightUp", "DarkUp", "PoisonUp", "VenomAttack", "BurnAttack", "FreezeAttack", "StoneAttack",
      "DizzyAttack"}},
    {20,
     {"TerrorAttack", "SealAttack", "FlyKill", "BossKill", "CriUp", "CriDam", "BreakWeapon", "BreakArmor",
      "ProtectWeapon", "MagicAttack"}},
    {30, {"AtkUp", "Absorb", "Soulgain", "Defper", "SkillDam", "MagicDam", "MaxDam", "DecDam", "ToHeal", "AtkSuijaku"}},
    {40,
     {"DefSuijaku", "MatkSuijaku", "MdefSuijaku", "LukSuijaku", "LinkSuijaku", "Sutemi", "LinkPower", "LinkGuard",
      "Coupling"}},
    {100,
     {"FireGuard", "WaterGuard", "WindGuard", "GroundGuard", "LightGuard", "DarkGuard", "PoisonGuard", "VenomGuard",
      "BurnGuard", "FreezeGuard"}},
    {110,
     {"StoneGuard", "DizzyGuard", "TerrorGuard", "SealGuard", "ProtectArmor", "DefUp", "Regene", "MoveUp",
      "NoForceMove", "MaxGuard"}},
    {120,
     {"HalfGuard", "FireSetuyaku", "WaterSetuyaku", "WindSetuyaku", "GroundSetuyaku", "LightSetuyaku", "DarkSetuyaku",
      "PoisonSetuyaku", "Counter", "MagicCounter"}},
    {130, {"Emotion", "SupportAtk", "SupportDef", "SupportMatk", "SupportMdef", "SupportLuk", "SupportLink"}},
};

// The text of each row is the enumerator's own spelling, so renaming one in the list also changes
// the name that lookups accept. The "..." swallows the number that starts a run, which lets one
// macro serve both list parameters.
#define ZOREL_NAMED_NUMBER(name, ...) {#name, numberOf(EffectCode::name)},
constexpr NamedNumber skillEffectRows[] = {ZOREL_SKILL_EFFECT_NAMES(ZOREL_NAMED_NUMBER, ZOREL_NAMED_NUMBER)};
#undef ZOREL_NAMED_NUMBER

// The enum is written into the macro body, so each list needs its own definition, and the #undef
// before it is required because redefining a macro with a different body is an error.
#define ZOREL_NAMED_NUMBER(name, ...) {#name, numberOf(State::name)},
constexpr NamedNumber stateRows[] = {ZOREL_STATE_NAMES(ZOREL_NAMED_NUMBER, ZOREL_NAMED_NUMBER)};
#undef ZOREL_NAMED_NUMBER

// The number comes from the Terrain enumerator and not from the row's position, so gaps in the
// numbering survive.
#define ZOREL_NAMED_NUMBER(name, ...) {#name, numberOf(Terrain::name)},
constexpr NamedNumber terrainRows[] = {ZOREL_TERRAIN_NAMES(ZOREL_NAMED_NUMBER, ZOREL_NAMED_NUMBER)};
#undef ZOREL_NAMED_NUMBER

}  // namespace

// "None" is 0 here, not -1, so a lookup that answers 0 for an unknown name gives the same result
// as "None".
constinit const NameRuns enchantments = enchantmentsRuns;
// The same word can carry another number elsewhere, so a name must be looked up in the table its
// data column belongs to: "MagicAttack" is enchantment 29 but ability 32.
constinit const NamedNumbers skillEffects = skillEffectRows;
constinit const NamedNumbers states = stateRows;
constinit const NamedNumbers terrains = terrainRows;

}  // namespace NameLists
