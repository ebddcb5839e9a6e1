#pragma once
// The abilities, numbered as the rows of ability.csv and the slots of a
// unit's ability totals: the one list both the ability name table and the
// `Ability` numbers are generated from. FIRST(name, number) starts a run of
// consecutive numbers, NEXT(name) takes the next number. The abilities tied
// to particular characters carry the placeholder names "CharaAbility<number>",
// which ability data uses as well. Names are spelt as the data spells them.
// clang-format off
#define ZOREL_ABILITY_NAMES(FIRST, NEXT) \
    FIRST(None, 0)                                                                                                \
    FIRST(HPUp, 1) NEXT(MPUp) NEXT(AtkUp) NEXT(MatkUp) NEXT(DefUp) NEXT(MdefUp) NEXT(LukUp) NEXT(LinkUp)          \
        NEXT(MoveUp)                                                                                              \
    FIRST(AllUp, 10) NEXT(HalfAllUp) NEXT(HalfMoveUp) NEXT(DecHPMoveUp) NEXT(NoArmorHalfHPMoveUp)                 \
        NEXT(MaxHPMoveUp) NEXT(HalfUpMPMoveUp) NEXT(FriendAllUp) NEXT(FriendAtkUp) NEXT(FriendMatkUp)             \
    FIRST(NearCoupleAllUp, 20) NEXT(AllCoupleUp) NEXT(CoupleRelativeUp) NEXT(NearNoFriendStateAllUp)              \
        NEXT(NearFriendStateAllUp) NEXT(NearFriendEmotionUp) NEXT(FriendCountAllUp) NEXT(IsStateAllUp)            \
        NEXT(TurnStateAllUp) NEXT(FarCharaStateAllDown)                                                           \
    FIRST(MatkPerAtkUp, 30) NEXT(AllExt) NEXT(MagicAttack) NEXT(UseLeastDefMdef) NEXT(DamUp) NEXT(RevDamUp)       \
        NEXT(HPMaxDamUp) NEXT(HPMaxRevDamUp) NEXT(HPDecDamUp) NEXT(HPDecRevDamUp)                                 \
    FIRST(DoDamUp, 40) NEXT(DoRevDamUp) NEXT(DoneDamUp) NEXT(DoneRevDamUp) NEXT(WeakDamUp) NEXT(StrongDamUp)      \
        NEXT(MagicDamUp) NEXT(SkillDamUp) NEXT(HPMPMaxDamUp) NEXT(HPMPMaxRevDamUp)                                \
    FIRST(NoMoveRevDamUp, 50) NEXT(MyAttriSkillDamUp) NEXT(IsStateDamUp) NEXT(StateNumDamUp)                      \
        NEXT(StateNumRevDamUp) NEXT(RematchDamUp) NEXT(RematchRevDamUp) NEXT(TurnDamUp) NEXT(CrossFriendDamUp)    \
        NEXT(NearManyFriendDamUp)                                                                                 \
    FIRST(NearManyFriendRevDamUp, 60) NEXT(Near2FriendDamUp) NEXT(NearNoFriendDamUp) NEXT(NearNoFriendRevDamUp)   \
        NEXT(NearManyEnemyDamUp) NEXT(NearManyEnemyRevDamUp) NEXT(NearNoEnemyDamUp) NEXT(NearNoEnemyRevDamUp)     \
        NEXT(NearFriendDamUp) NEXT(NearFriendRevDamUp)                                                            \
    FIRST(HigherAtkDamUp, 70) NEXT(LowerAtkDamUp) NEXT(AbleRevDamUp) NEXT(NoRevDamUp) NEXT(NearRevDamUp)          \
        NEXT(FarRevDamUp) NEXT(DivortionDamUp) NEXT(NoTerrainDamUp) NEXT(NoTerrainRevDamUp) NEXT(TerrainDamUp)    \
    FIRST(TerrainRevDamUp, 80) NEXT(FatalFriendCountDamUp) NEXT(DeadFriendDamUpEvery) NEXT(KillDamUpEvery)        \
        NEXT(NearWaterDamUp) NEXT(NearWaterRevDamUp) NEXT(WaterTerrainRegene) NEXT(PhysicDamExt)                  \
        NEXT(MagicDamExt) NEXT(HalfPhysicDamExt)                                                                  \
    FIRST(HalfMagicDamExt, 90) NEXT(MyAttriSkillDamExt) NEXT(CriDamExt) NEXT(RevCriDamExt) NEXT(RevDamExt)        \
        NEXT(CriDamDefPer) NEXT(MyRevDamExt) NEXT(AllRevDamExt) NEXT(SkillRevDamExt) NEXT(NoUnweakAttriDamExt)    \
    FIRST(AttriExt, 100) NEXT(WeaponRelativeExt) NEXT(TerrainExt) NEXT(WeaponReverse) NEXT(ToFlyNormalDamExt)     \
        NEXT(ToFlyDamExt) NEXT(ToBossDamExt) NEXT(ToSpiritDamExt) NEXT(ToApparitionDamExt) NEXT(ToGodDamExt)      \
    FIRST(KillStateDamUp, 110) NEXT(KillStateAllUp) NEXT(KillTurnPhysicDamExt) NEXT(KillTurnMagicDamExt)          \
        NEXT(PhysicDamExtMP) NEXT(WaitRevStateDamDown) NEXT(WaitNearNoMoveTerrain) NEXT(KillGetMoney)             \
        NEXT(KillGetItem) NEXT(KillEnemyBomb)                                                                     \
    FIRST(StateAllDown, 120) NEXT(StateAtkDown) NEXT(StateMatkDown) NEXT(StateDefDown) NEXT(StateMdefDown)        \
        NEXT(StateLukDown) NEXT(StateLinkDown) NEXT(DecRevPhysicMPExt) NEXT(MyStateAllDownEvery)                  \
        NEXT(StateDamExt)                                                                                         \
    FIRST(RevStateDamUpEvery, 130) NEXT(RevStateRevDamUpEvery) NEXT(NormalAttackBreak) NEXT(ChangeAttack)         \
        NEXT(Surcide) NEXT(NoKill) NEXT(DeadHPDam) NEXT(HalfHPAllFriendDeadHPDam) NEXT(MaxHPDecDamage)            \
        NEXT(Spiral)                                                                                              \
    FIRST(DamDefPer, 140) NEXT(NoWeaponDamDefPer) NEXT(NormalDamDefPer) NEXT(FixDam) NEXT(FixRevDam)              \
        NEXT(SplitDamage) NEXT(ReturnDamage) NEXT(NoOverDam) NEXT(DamOverflow) NEXT(KillLeastHP)                  \
    FIRST(Gravity, 150) NEXT(NoGravity) NEXT(NearGravityAttack) NEXT(First) NEXT(NoRev) NEXT(NearRev)             \
        NEXT(FarRev) NEXT(LongWeaponAllRev) NEXT(NoNearRev) NEXT(NoMyRev)                                         \
    FIRST(DoubleAttack, 160) NEXT(AttackCount) NEXT(HPMaxDoubleAttack) NEXT(HPMaxRelativeDoubleAttack)            \
        NEXT(HPDecDoubleAttack) NEXT(NoArmorDoDoubleAttack) NEXT(RevDoubleAttack) NEXT(NearKaedeDoubleAttack)     \
        NEXT(NearNoFriendDoubleAttack) NEXT(NoMultiAttackDecExt)                                                  \
    FIRST(MultiGuard, 170) NEXT(NoCri) NEXT(NoRevCri) NEXT(CriBreakWeapon) NEXT(CriBreakArmor) NEXT(CriNearDam)   \
        NEXT(DoCriEP) NEXT(ProtectWeapon) NEXT(ProtectArmor) NEXT(React)                                          \
    FIRST(KillReact, 180) NEXT(KillRemove) NEXT(AbsorbHP) NEXT(KillAbsorbHP) NEXT(HealUp) NEXT(RevHealUp)         \
        NEXT(ReturnHeal) NEXT(ItemUp) NEXT(ItemUse) NEXT(RevSplashHeal)                                           \
    FIRST(NearFriendAbsorbHP, 190) NEXT(KillNormalHealMP) NEXT(FriendSelfDamMyMPHeal) NEXT(UseMPExt)              \
        NEXT(UseHealSupportMPExt) NEXT(RevEP) NEXT(RevDecHP) NEXT(RevDecMP) NEXT(DecMPAttack) NEXT(DecEPAttack)   \
    FIRST(NearEnemyHPDec, 200) NEXT(NearCharaHPDec) NEXT(ChargeEP) NEXT(EPExt) NEXT(Regene)                       \
        NEXT(NearFriendRegene) NEXT(MPRegene) NEXT(HPDec) NEXT(Resurrect) NEXT(LeastTurnResurrect)                \
    FIRST(ResurrectStateAllUp, 210) NEXT(ResurrectStateNoHeal) NEXT(Guts) NEXT(OnceGuts) NEXT(NoAttackCounter)    \
        NEXT(PhysicCounter) NEXT(MagicCounter) NEXT(RevStateAtkDown) NEXT(RevStateDefDown)                        \
        NEXT(RevStateMatkDown)                                                                                    \
    FIRST(RevStateMdefDown, 220) NEXT(RevStateLukDown) NEXT(RevStateLinkDown) NEXT(RevStateAllDown)               \
        NEXT(AttriFire) NEXT(AttriWater) NEXT(AttriWind) NEXT(AttriGround) NEXT(AttriLight) NEXT(AttriDark)       \
    FIRST(AttriPoison, 230) NEXT(FireDamExt) NEXT(WaterDamExt) NEXT(WindDamExt) NEXT(GroundDamExt)                \
        NEXT(LightDamExt) NEXT(DarkDamExt) NEXT(PoisonDamExt) NEXT(ToFireDamExt) NEXT(ToWaterDamExt)              \
    FIRST(ToWindDamExt, 240) NEXT(ToGroundDamExt) NEXT(ToLightDamExt) NEXT(ToDarkDamExt) NEXT(ToPoisonDamExt)     \
        NEXT(RevFireDamExt) NEXT(RevWaterDamExt) NEXT(RevWindDamExt) NEXT(RevGroundDamExt) NEXT(RevLightDamExt)   \
    FIRST(RevDarkDamExt, 250) NEXT(RevPoisonDamExt) NEXT(RevNoneDamExt) NEXT(FireCounter) NEXT(WaterCounter)      \
        NEXT(WindCounter) NEXT(GroundCounter) NEXT(PoisonCounter) NEXT(LightCounter) NEXT(DarkCounter)            \
    FIRST(UseFireMPExt, 260) NEXT(UseWaterMPExt) NEXT(UseWindMPExt) NEXT(UseGroundMPExt) NEXT(UseLightMPExt)      \
        NEXT(UseDarkMPExt) NEXT(UsePoisonMPExt) NEXT(NoBadAttri) NEXT(MyLastUseSkillAttri) NEXT(LastUseAttri)     \
    FIRST(AbsorbAttri, 270) NEXT(StateVenom) NEXT(StateBurn) NEXT(StateSeal) NEXT(StateTerror) NEXT(StateDizzy)   \
        NEXT(StateStone) NEXT(StateFreeze) NEXT(RevVenom) NEXT(RevBurn)                                           \
    FIRST(RevTerror, 280) NEXT(RevDizzy) NEXT(RevStone) NEXT(RevFreeze) NEXT(RevSeal) NEXT(VenomGuard)            \
        NEXT(BurnGuard) NEXT(SealGuard) NEXT(TerrorGuard) NEXT(DizzyGuard)                                        \
    FIRST(StoneGuard, 290) NEXT(FreezeGuard) NEXT(StateGuard) NEXT(NoEquipStateGuard) NEXT(VenomBreak)            \
        NEXT(BurnBreak) NEXT(DizzyBreak) NEXT(TerrorBreak) NEXT(StoneBreak) NEXT(FreezeBreak)                     \
    FIRST(SealBreak, 300) NEXT(MyVenom) NEXT(MyBurn) NEXT(MyDizzy) NEXT(NearVenom) NEXT(NearBurn)                 \
        NEXT(NearTerror) NEXT(NearDizzy) NEXT(NearStone) NEXT(NearFreeze)                                         \
    FIRST(NearSeal, 310) NEXT(NearFatalvenom) NEXT(StateTurn) NEXT(ToStateTurn) NEXT(StateAccumu)                 \
        NEXT(StateEternal) NEXT(StateClear) NEXT(StateEnemyClear) NEXT(StateCopy) NEXT(IsVenomRegene)             \
    FIRST(IsBurnDamUp, 320) NEXT(IsDizzyMoveUp) NEXT(IsTerrorEPExt) NEXT(IsStopRevDamUp)                          \
        NEXT(NoVenomBurnStatusDown) NEXT(KeySkillScope) NEXT(KeySkillRange) NEXT(KeySkillUseMPExt)                \
        NEXT(KeySkillCountDamUp) NEXT(KeySkillTargetStateDamUp)                                                   \
    FIRST(KeySkillHeal, 330) NEXT(Target) NEXT(NoSelfDamage) NEXT(Sakasama) NEXT(NoExp) NEXT(ViewBiorhythm)       \
        NEXT(NoExist) NEXT(Through) NEXT(WallThrough) NEXT(NearFriendMoveToMy)                                    \
    FIRST(PushAttack, 340) NEXT(NoForceMove) NEXT(NoTerrain) NEXT(Fly) NEXT(AbleMoveWater)                        \
        NEXT(NearSikigamiMyAllUp) NEXT(NearSikigamiStateAllUp) NEXT(CharaAbility347) NEXT(CharaAbility348)        \
        NEXT(CharaAbility349)                                                                                     \
    FIRST(NearDollStateAllUp, 350) NEXT(NearDoll2AllDollStateMoveUp) NEXT(NearMusic2DamUp)                        \
        NEXT(NearMusic2UseMPExt) NEXT(CharaAbility354) NEXT(CharaAbility355) NEXT(NearMoonStateAllUp)             \
        NEXT(KaeiCounter) NEXT(CharaAbility358) NEXT(CharaAbility359)                                             \
    FIRST(CharaAbility360, 360) NEXT(CharaAbility361) NEXT(CharaAbility362) NEXT(CharaAbility363)                 \
        NEXT(SimbolHuman) NEXT(SimbolAnimal) NEXT(SimbolFly) NEXT(LostSimbolFly) NEXT(ForceHPMax)                 \
        NEXT(ForceNoFriend)                                                                                       \
    FIRST(ForceKill, 370) NEXT(AbleEquipCrossbow) NEXT(UseSkillHeal) NEXT(MPDec) NEXT(AbleMoveWater1Cost)         \
        NEXT(AttackAttriNone) NEXT(ForceNoWeapon) NEXT(MagicToDamExt) NEXT(AttriReverse) NEXT(StateDamUpEvery)    \
    FIRST(RepeatDamAllMax, 380) NEXT(NearStateAllDown) NEXT(StateFatalvenom) NEXT(LostCallYoru)                   \
        NEXT(DistructionNoDeath) NEXT(KeySkillStateDefDown) NEXT(LostMyNoRev) NEXT(KeySkillAttackNum)             \
        NEXT(MaxHPDamExtUp) NEXT(KeySkillStateMoveUp)                                                             \
    FIRST(KeySkillDamExt, 390) NEXT(ChangeWeapon) NEXT(ChangeWeaponFix) NEXT(FixAllEquip)                         \
        NEXT(KeySkillStateAllUp) NEXT(KeySkillCallPowerUP) NEXT(ToDamExt) NEXT(Only1StateVenom)                   \
        NEXT(Only1StateBurn) NEXT(Only1StateSeal)                                                                 \
    FIRST(Only1StateTerror, 400) NEXT(Only1StateDizzy) NEXT(Only1StateStone) NEXT(Only1StateFreeze)               \
        NEXT(SupportAtk) NEXT(SupportDef) NEXT(SupportMatk) NEXT(SupportMdef) NEXT(SupportLink)                   \
        NEXT(SupportLuk)                                                                                          \
    FIRST(LinkUpPower, 410) NEXT(LinkUpGuard) NEXT(CouplingAttackDamExt) NEXT(RevAllRangeSkill)                   \
        NEXT(NearManyFriendDoubleAttack) NEXT(NearWaterUseMPExt) NEXT(RevHPMaxDoubleAttack) NEXT(HagiDummy)       \
        NEXT(UseDefAttack) NEXT(BabelDamage)                                                                      \
    FIRST(NoEmotion, 420) NEXT(AttriChange) NEXT(WeakAttriDamExt) NEXT(NearDam) NEXT(AttackAttriFire)             \
        NEXT(NoSensei) NEXT(NoCa) NEXT(NearGravityState) NEXT(DamNoDamState) NEXT(LimitDam)                       \
    FIRST(NearDamState, 430) NEXT(NearRevDamState) NEXT(MoveToNearFriend) NEXT(NoFireRevDamExt)                   \
        NEXT(FireAttackStateDefDown) NEXT(FewAllUp) NEXT(TripleAction) NEXT(StateAllClear) NEXT(SummonDuskwyn)    \
        NEXT(ExistDuskwynNoDam)                                                                                   \
    FIRST(RevDamTurnEnd, 440) NEXT(AllDeadHPDam) NEXT(AllCounter) NEXT(StateEternalEnemyOnly) NEXT(FriendDefUp)   \
        NEXT(FriendMdefUp) NEXT(FriendLukUp) NEXT(FriendLinkUp) NEXT(NoCurse) NEXT(NoCounter)                     \
    FIRST(NoDefper, 450) NEXT(KeySkillLeastUp) NEXT(IgnoreStateGuard) NEXT(ExistStarNoDam1)                       \
        NEXT(ExistStarNoDam2) NEXT(ExistStarNoDam3) NEXT(AutoResurrect) NEXT(IgnoreStateGuardRemelon)
// clang-format on
