#pragma once
// The skill-effect codes: the one list both the skill-effect name table and
// the `EffectCode` numbers are generated from. FIRST(name, number) starts
// a run of consecutive numbers, NEXT(name) takes the next number. The effects
// tied to particular characters carry the placeholder names
// "CharaEffect<number>", which skill data uses as well. Names are spelt as the
// data spells them.
// clang-format off
#define ZOREL_SKILL_EFFECT_NAMES(FIRST, NEXT) \
    FIRST(None, 0)                                                                                                \
    FIRST(AttriFire, 1) NEXT(AttriWater) NEXT(AttriWind) NEXT(AttriGround) NEXT(AttriPoison) NEXT(AttriLight)     \
        NEXT(AttriDark) NEXT(AttriRandom) NEXT(IgnoreAttri)                                                       \
    FIRST(RemoveAttri, 10) NEXT(AreaFire) NEXT(AreaWater) NEXT(AreaWind) NEXT(AreaGround) NEXT(AreaPoison)        \
        NEXT(AreaLight) NEXT(AreaDark) NEXT(AreaVenom) NEXT(AreaDamExt)                                           \
    FIRST(AreaWaterTerrain, 20) NEXT(AreaRemove) NEXT(AreaPower) NEXT(AreaCrash) NEXT(TerrainBreak)               \
        NEXT(NearTerrainBreak) NEXT(MHPDam) NEXT(MPDam) NEXT(DecrementHPDamUp) NEXT(NearFriendDamUp)              \
    FIRST(NearWaterDamUp, 30) NEXT(NoEquipDamUp) NEXT(AttriDamUp) NEXT(HigherLvDamUp) NEXT(AtkDamUp)              \
        NEXT(MatkDamUp) NEXT(EnemyAtkDamUp) NEXT(EnemyMatkDamUp) NEXT(NearIcicleDamUp) NEXT(NearMusicDamUp)       \
    FIRST(CharaEffect40, 40) NEXT(NearAnimalDamUp) NEXT(CharaEffect42) NEXT(DizzyUp) NEXT(StateUp)                \
        NEXT(LeastMyHPKill) NEXT(Spiral) NEXT(ReturnDamage) NEXT(UseDefAttack) NEXT(UseDef)                       \
    FIRST(UseMdef, 50) NEXT(UseLeastDefMdef) NEXT(UseEnemyAtk) NEXT(Fix) NEXT(Least) NEXT(AllMPDam) NEXT(HPDam)   \
        NEXT(ToFlyExt) NEXT(ToAnimalExt) NEXT(ToRedExt)                                                           \
    FIRST(ToBlueExt, 60) NEXT(ToGreenExt) NEXT(Gravity) NEXT(OnlyFly) NEXT(OnlyAnimal) NEXT(OnlyNoMoon)           \
        NEXT(OnlyWitch) NEXT(OnlyDoll) NEXT(CharaEffect68) NEXT(IsNoHumanReturnDamage)                            \
    FIRST(IsAnimalAbsorb, 70) NEXT(IsAnimalAbsorbMP) NEXT(MyPassTarget) NEXT(CharaEffect73) NEXT(RepeatDam)       \
        NEXT(DamExtOnce) NEXT(HPPerAtkUp) NEXT(ChainAtkUp) NEXT(ChainMatkUp) NEXT(AllUpTurn)                      \
    FIRST(ForceAllStop, 80) NEXT(ForceVenom) NEXT(ForceStop) NEXT(ForceDizzy) NEXT(ForceSeal) NEXT(VenomKill)     \
        NEXT(TerrorKill) NEXT(StopKill) NEXT(BreakWeapon) NEXT(BreakArmor)                                        \
    FIRST(RemoveWeapon, 90) NEXT(RemoveEquip) NEXT(Absorb) NEXT(AbsorbMP) NEXT(AbsorbAttri) NEXT(MPHeal)          \
        NEXT(Cure) NEXT(Resurrect) NEXT(ResurrectReset) NEXT(Warp)                                                \
    FIRST(Move, 100) NEXT(MyToTarget) NEXT(TargetToMy) NEXT(Back) NEXT(Push) NEXT(Change) NEXT(React)             \
        NEXT(ForceReact) NEXT(KillReact) NEXT(CharaEffect109)                                                     \
    FIRST(Summon, 110) NEXT(SummonFamily) NEXT(SummonEnemy) NEXT(CharaEffect113) NEXT(CharaEffect114)             \
        NEXT(GetRandomItem) NEXT(Biorythme) NEXT(Divortion) NEXT(Temptation) NEXT(NoTemptation)                   \
    FIRST(RandomState, 120) NEXT(StatusCopy) NEXT(Steal) NEXT(UseMoney) NEXT(Key) NEXT(AttackNum) NEXT(DefExt)    \
        NEXT(BioUp) NEXT(RevFirst) NEXT(OnlyResurrection)                                                         \
    FIRST(MaxHPDamExt, 130) NEXT(DecHPDamExt) NEXT(EmotionDamExt) NEXT(AllStatusDamUp) NEXT(IgnoreStateUp)        \
        NEXT(MyFriendMoveUp) NEXT(RevDamExt) NEXT(EmotionUp) NEXT(Critical) NEXT(MPDrain)                         \
    FIRST(InRangeManyEnemyDamExt, 140) NEXT(MyNoRev) NEXT(FriendHit) NEXT(DizzyKill) NEXT(RepeatTurn)             \
        NEXT(Distruction) NEXT(UseLink) NEXT(DecMyHP) NEXT(MyHP) NEXT(DrugCount)                                  \
    FIRST(TargetToMyForce, 150) NEXT(HPChange) NEXT(AreaBurn) NEXT(BurnKill) NEXT(BurnDamExt) NEXT(ForceHeal)
// clang-format on
