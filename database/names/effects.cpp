// Enchantment kinds, skill-effect codes, states and terrains. Each table
// numbers its names its own way; the same name may stand in several. The
// skill-effect codes and the states are listed in
// database/names/skill_effect_list.h and database/names/state_list.h.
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

#define ZOREL_NAMED_NUMBER(name, ...) {#name, numberOf(EffectCode::name)},
constexpr NamedNumber skillEffectRows[] = {ZOREL_SKILL_EFFECT_NAMES(ZOREL_NAMED_NUMBER, ZOREL_NAMED_NUMBER)};
#undef ZOREL_NAMED_NUMBER

#define ZOREL_NAMED_NUMBER(name, ...) {#name, numberOf(State::name)},
constexpr NamedNumber stateRows[] = {ZOREL_STATE_NAMES(ZOREL_NAMED_NUMBER, ZOREL_NAMED_NUMBER)};
#undef ZOREL_NAMED_NUMBER

constexpr NameRun terrainsRuns[] = {
    {0, {"None"}},
    {1, {"Grass", "Asphalt", "Sigemi", "Sand", "Gareki", "Areti", "Yuka", "Nonemizu", "Mizu"}},
    {10, {"Kaihuku", "Bougyo", "Toutatu", "Hatena", "Hatena2", "Hatena3", "Move1a", "Move2a", "Move3a", "Move4a"}},
    {20, {"Move1b", "Move2b", "Move3b", "Move4b", "Move5a", "Move6a", "Move7a", "Move8a", "Move5b", "Move6b"}},
    {30, {"Move7b", "Move8b", "Hatena4", "Snowwall", "Snow", "Magma", "River1", "River2", "River3", "Magma2"}},
    {40, {"Trap1", "Trap2", "Trap3", "Trap4", "Trap5", "Trap6", "Trap7", "Trap8", "Baria", "Yukared"}},
    {50, {"Yukablue", "Mizu3", "Ontrap", "Bird", "Death", "Hatenaend", "Venom", "Shoot", "Damext1", "Damext2"}},
    {60, {"Damext3", "Damext4", "Damext5"}},
};

}  // namespace

constinit const NameRuns enchantments = enchantmentsRuns;
constinit const NamedNumbers skillEffects = skillEffectRows;
constinit const NamedNumbers states = stateRows;
constinit const NameRuns terrains = terrainsRuns;

}  // namespace NameLists
