// Enchantment kinds, skill-effect codes, states and terrains. Each table
// numbers its names its own way; the same name may stand in several.
#include "database/names/name_lists.h"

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

// The effects tied to particular characters carry the placeholder names
// "CharaEffect<number>", which skill data uses as well.
constexpr NameRun skillEffectsRuns[] = {
    {0, {"None"}},
    {1,
     {"AttriFire", "AttriWater", "AttriWind", "AttriGround", "AttriPoison", "AttriLight", "AttriDark", "AttriRandom",
      "IgnoreAttri"}},
    {10,
     {"RemoveAttri", "AreaFire", "AreaWater", "AreaWind", "AreaGround", "AreaPoison", "AreaLight", "AreaDark",
      "AreaVenom", "AreaDamExt"}},
    {20,
     {"AreaWaterTerrain", "AreaRemove", "AreaPower", "AreaCrash", "TerrainBreak", "NearTerrainBreak", "MHPDam", "MPDam",
      "DecrementHPDamUp", "NearFriendDamUp"}},
    {30,
     {"NearWaterDamUp", "NoEquipDamUp", "AttriDamUp", "HigherLvDamUp", "AtkDamUp", "MatkDamUp", "EnemyAtkDamUp",
      "EnemyMatkDamUp", "NearIcicleDamUp", "NearMusicDamUp"}},
    {40,
     {"CharaEffect40", "NearAnimalDamUp", "CharaEffect42", "DizzyUp", "StateUp", "LeastMyHPKill", "Spiral",
      "ReturnDamage", "UseDefAttack", "UseDef"}},
    {50,
     {"UseMdef", "UseLeastDefMdef", "UseEnemyAtk", "Fix", "Least", "AllMPDam", "HPDam", "ToFlyExt", "ToAnimalExt",
      "ToRedExt"}},
    {60,
     {"ToBlueExt", "ToGreenExt", "Gravity", "OnlyFly", "OnlyAnimal", "OnlyNoMoon", "OnlyWitch", "OnlyDoll",
      "CharaEffect68", "IsNoHumanReturnDamage"}},
    {70,
     {"IsAnimalAbsorb", "IsAnimalAbsorbMP", "MyPassTarget", "CharaEffect73", "RepeatDam", "DamExtOnce", "HPPerAtkUp",
      "ChainAtkUp", "ChainMatkUp", "AllUpTurn"}},
    {80,
     {"ForceAllStop", "ForceVenom", "ForceStop", "ForceDizzy", "ForceSeal", "VenomKill", "TerrorKill", "StopKill",
      "BreakWeapon", "BreakArmor"}},
    {90,
     {"RemoveWeapon", "RemoveEquip", "Absorb", "AbsorbMP", "AbsorbAttri", "MPHeal", "Cure", "Resurrect",
      "ResurrectReset", "Warp"}},
    {100,
     {"Move", "MyToTarget", "TargetToMy", "Back", "Push", "Change", "React", "ForceReact", "KillReact",
      "CharaEffect109"}},
    {110,
     {"Summon", "SummonFamily", "SummonEnemy", "CharaEffect113", "CharaEffect114", "GetRandomItem", "Biorythme",
      "Divortion", "Temptation", "NoTemptation"}},
    {120,
     {"RandomState", "StatusCopy", "Steal", "UseMoney", "Key", "AttackNum", "DefExt", "BioUp", "RevFirst",
      "OnlyResurrection"}},
    {130,
     {"MaxHPDamExt", "DecHPDamExt", "EmotionDamExt", "AllStatusDamUp", "IgnoreStateUp", "MyFriendMoveUp", "RevDamExt",
      "EmotionUp", "Critical", "MPDrain"}},
    {140,
     {"InRangeManyEnemyDamExt", "MyNoRev", "FriendHit", "DizzyKill", "RepeatTurn", "Distruction", "UseLink", "DecMyHP",
      "MyHP", "DrugCount"}},
    {150, {"TargetToMyForce", "HPChange", "AreaBurn", "BurnKill", "BurnDamExt", "ForceHeal"}},
};

// There is no "None" state: an empty or unknown name is state 0, "Venom".
constexpr NameRun statesRuns[] = {
    {0, {"Venom"}},
    {1, {"Burn", "Stone", "Freeze", "Terror", "Seal", "Dizzy", "AllUp", "AtkUp", "MatkUp"}},
    {10, {"DefUp", "MdefUp", "LukUp", "LinkUp", "MoveUp", "AllDown", "AtkDown", "MatkDown", "DefDown", "MdefDown"}},
    {20,
     {"LukDown", "LinkDown", "MoveDown", "DamUp", "DamDown", "RevDamUp", "RevDamDown", "PhysicExt", "MagicExt",
      "StateGuard"}},
    {30,
     {"ItemUp", "NoRev", "First", "UseMPExtOnce", "MoveEnd", "HaveItem", "EnemyBomb", "Attri", "MaxHPDec", "NoHeal"}},
    {40,
     {"AllCounter", "MultiNormalAttack", "AtkPlusMatk", "MatkPlusAtk", "DamDefPer", "Absorb", "RevDamExtOnceDown",
      "EnemyAtkAttack", "EnemyAtkPlusAttack", "TargetFix"}},
    {50,
     {"RevDamExtOnce", "NextTurnNearGravity", "DamDeath", "StatusCopy", "StatusChange", "Regene", "DamMdefPer",
      "UseMPExt", "KeySkillRange", "NoSkill"}},
    {60,
     {"EnemyFire", "NoSkillDam", "Hunger", "Fatalvenom", "NoSelectTarget", "NoLastSkillDam", "NoAttack", "Divortion",
      "DamExtOnce", "Cloaking"}},
    {70,
     {"NoTarget", "CoupleUp", "Simbol", "NormalScopeUp", "SealSimbol", "CriDamExt", "Sasakama", "EquipProtect",
      "AttriPower", "AllStop"}},
    {80,
     {"RepeatDam", "Fly", "AirKnock", "CoupleRange", "EquipFix", "Drug", "DrugCount", "DeadCount", "KillCount",
      "SimbolFly"}},
    {90, {"SimbolBoss", "StopEmotion"}},
};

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
constinit const NameRuns skillEffects = skillEffectsRuns;
constinit const NameRuns states = statesRuns;
constinit const NameRuns terrains = terrainsRuns;

}  // namespace NameLists
