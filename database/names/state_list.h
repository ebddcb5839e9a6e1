#pragma once
// The states, numbered as their slots: the one list both the state name
// table and the `State` numbers are generated from. FIRST(name, number) starts
// a run of consecutive numbers, NEXT(name) takes the next number. There is no
// "None" state: an empty or unknown name reads as state 0, "Venom". Names are
// spelt as the data spells them.
// clang-format off
#define ZOREL_STATE_NAMES(FIRST, NEXT) \
    FIRST(Venom, 0)                                                                                              \
    FIRST(Burn, 1) NEXT(Stone) NEXT(Freeze) NEXT(Terror) NEXT(Seal) NEXT(Dizzy) NEXT(AllUp) NEXT(AtkUp)          \
        NEXT(MatkUp)                                                                                             \
    FIRST(DefUp, 10) NEXT(MdefUp) NEXT(LukUp) NEXT(LinkUp) NEXT(MoveUp) NEXT(AllDown) NEXT(AtkDown)              \
        NEXT(MatkDown) NEXT(DefDown) NEXT(MdefDown)                                                              \
    FIRST(LukDown, 20) NEXT(LinkDown) NEXT(MoveDown) NEXT(DamUp) NEXT(DamDown) NEXT(RevDamUp) NEXT(RevDamDown)   \
        NEXT(PhysicExt) NEXT(MagicExt) NEXT(StateGuard)                                                          \
    FIRST(ItemUp, 30) NEXT(NoRev) NEXT(First) NEXT(UseMPExtOnce) NEXT(MoveEnd) NEXT(HaveItem) NEXT(EnemyBomb)    \
        NEXT(Attri) NEXT(MaxHPDec) NEXT(NoHeal)                                                                  \
    FIRST(AllCounter, 40) NEXT(MultiNormalAttack) NEXT(AtkPlusMatk) NEXT(MatkPlusAtk) NEXT(DamDefPer)            \
        NEXT(Absorb) NEXT(RevDamExtOnceDown) NEXT(EnemyAtkAttack) NEXT(EnemyAtkPlusAttack) NEXT(TargetFix)       \
    FIRST(RevDamExtOnce, 50) NEXT(NextTurnNearGravity) NEXT(DamDeath) NEXT(StatusCopy) NEXT(StatusChange)        \
        NEXT(Regene) NEXT(DamMdefPer) NEXT(UseMPExt) NEXT(KeySkillRange) NEXT(NoSkill)                           \
    FIRST(EnemyFire, 60) NEXT(NoSkillDam) NEXT(Hunger) NEXT(Fatalvenom) NEXT(NoSelectTarget)                     \
        NEXT(NoLastSkillDam) NEXT(NoAttack) NEXT(Divortion) NEXT(DamExtOnce) NEXT(Cloaking)                      \
    FIRST(NoTarget, 70) NEXT(CoupleUp) NEXT(Simbol) NEXT(NormalScopeUp) NEXT(SealSimbol) NEXT(CriDamExt)         \
        NEXT(Sasakama) NEXT(EquipProtect) NEXT(AttriPower) NEXT(AllStop)                                         \
    FIRST(RepeatDam, 80) NEXT(Fly) NEXT(AirKnock) NEXT(CoupleRange) NEXT(EquipFix) NEXT(Drug) NEXT(DrugCount)    \
        NEXT(DeadCount) NEXT(KillCount) NEXT(SimbolFly)                                                          \
    FIRST(SimbolBoss, 90) NEXT(StopEmotion)
// clang-format on
