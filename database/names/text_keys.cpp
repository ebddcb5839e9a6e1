// The rows of text.csv that hold the fixed interface texts.
#include "database/names/name_lists.h"

namespace NameLists {
namespace {

// "AttriNone" to "AttriDark" are 8 to 15 in the order of the attributes list, so an element's key
// is 8 plus its number: "Dark" is 7, its key 15. The target keys from 43 allow no such sum,
// because "TargetFloor" comes before "TargetUser" while skillTargets has "User" before "Floor".
constexpr NameRun textKeysRuns[] = {
    {0,
     {"GameMode", "Heroic", "Tactical", "HeroicRule", "TacticalRule", "HeroicComment", "TacticalComment", "SelectRank",
      "AttriNone", "AttriFire"}},
    {10,
     {"AttriWater", "AttriWind", "AttriGround", "AttriPoison", "AttriLight", "AttriDark", "ToastTitleGetItem",
      "ToastTitleJoin", "ToastTitleDie", "CouplingAttack"}},
    {20,
     {"CouplingCounter", "StatusAtk", "StatusDef", "StatusMatk", "StatusMdef", "StatusLuk", "StatusLink", "StatusMove",
      "TerrainLabelDef", "TerrainLabelHeal"}},
    {30,
     {"TerrainLabelMove", "SkillLabelMP", "SkillLabelTarget", "SkillLabelAttri", "SkillLabelPower", "SkillLabelScope",
      "SkillLabelRange", "SkillLabelCoupling", "ItemLabelCategory", "ItemLabelAtk"}},
    {40,
     {"ItemLabelDef", "ItemLabelAttri", "ItemLabelScope", "TargetPlayer", "TargetEnemy", "TargetFloor", "TargetUser",
      "TargetChara", "MenuSkill", "MenuItem"}},
    {50, {"MenuWeapon", "MenuArmor", "MenuAwake", "MenuRevSkill"}},
};

}  // namespace

constinit const NameRuns textKeys = textKeysRuns;

}  // namespace NameLists
