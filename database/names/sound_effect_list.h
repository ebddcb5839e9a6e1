#pragma once
// The sound effects, numbered as the files of the sound-effect folder: the
// one list both the sound-effect name table and the `SoundEffect` numbers are
// generated from. FIRST(name, number) starts a run of consecutive numbers,
// NEXT(name) takes the next number. Names are spelt as the data spells them.
// clang-format off
#define ZOREL_SOUND_EFFECT_NAMES(FIRST, NEXT) \
    FIRST(None, -1)                                                                                               \
    FIRST(Cast, 0) NEXT(Hit) NEXT(Bomb) NEXT(Hyun) NEXT(Laser) NEXT(Meteor) NEXT(Ryusei) NEXT(Lvup) NEXT(Slash)   \
        NEXT(Ok)                                                                                                  \
    FIRST(Cancel, 10) NEXT(Cur) NEXT(Battle) NEXT(Heal) NEXT(Miss) NEXT(Critical) NEXT(Money) NEXT(Charge)        \
        NEXT(Bomb2) NEXT(Hyun2)                                                                                   \
    FIRST(Bomb3, 20) NEXT(Charge2) NEXT(Fdl) NEXT(Tuku) NEXT(Raimei) NEXT(Arrow) NEXT(Tunami) NEXT(Watercharge)   \
        NEXT(Rain) NEXT(Fire)                                                                                     \
    FIRST(Nya, 30) NEXT(Hit2) NEXT(Hit3) NEXT(Kaze) NEXT(Bokoboko) NEXT(Windbomb) NEXT(Souon) NEXT(Quake)         \
        NEXT(Blizzard) NEXT(Kira)                                                                                 \
    FIRST(Drain, 40) NEXT(Warui) NEXT(Ice) NEXT(Kirakira) NEXT(Thunder) NEXT(Bigfire) NEXT(Piro) NEXT(Part)       \
        NEXT(Scenario) NEXT(Up)                                                                                   \
    FIRST(Down, 50) NEXT(Notice) NEXT(Call) NEXT(Gaan) NEXT(Tiritiri) NEXT(Waa) NEXT(Zawa) NEXT(Satu)             \
        NEXT(Ange) NEXT(Arm)                                                                                      \
    FIRST(Arm2, 60) NEXT(Arm3) NEXT(Bigban) NEXT(Canon1) NEXT(Canon2) NEXT(Canon3) NEXT(Nutron) NEXT(Resonance)   \
        NEXT(Shining) NEXT(Song)                                                                                  \
    FIRST(Trinity1, 70) NEXT(Kioku) NEXT(Mezame)
// clang-format on
