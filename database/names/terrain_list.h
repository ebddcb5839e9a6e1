#pragma once
// The terrains, numbered as the stage files' tiles: the one list both the
// terrain name table and the `Terrain` numbers are generated from.
// FIRST(name, number) starts a run of consecutive numbers, NEXT(name) takes
// the next number. Names are spelt as the data spells them.
// clang-format off
#define ZOREL_TERRAIN_NAMES(FIRST, NEXT)                                                                          \
    FIRST(None, 0)                                                                                                \
    FIRST(Grass, 1) NEXT(Asphalt) NEXT(Sigemi) NEXT(Sand) NEXT(Gareki) NEXT(Areti) NEXT(Yuka) NEXT(Nonemizu)      \
        NEXT(Mizu)                                                                                                \
    FIRST(Kaihuku, 10) NEXT(Bougyo) NEXT(Toutatu) NEXT(Hatena) NEXT(Hatena2) NEXT(Hatena3) NEXT(Move1a)           \
        NEXT(Move2a) NEXT(Move3a) NEXT(Move4a)                                                                    \
    FIRST(Move1b, 20) NEXT(Move2b) NEXT(Move3b) NEXT(Move4b) NEXT(Move5a) NEXT(Move6a) NEXT(Move7a) NEXT(Move8a)  \
        NEXT(Move5b) NEXT(Move6b)                                                                                 \
    FIRST(Move7b, 30) NEXT(Move8b) NEXT(Hatena4) NEXT(Snowwall) NEXT(Snow) NEXT(Magma) NEXT(River1) NEXT(River2)  \
        NEXT(River3) NEXT(Magma2)                                                                                 \
    FIRST(Trap1, 40) NEXT(Trap2) NEXT(Trap3) NEXT(Trap4) NEXT(Trap5) NEXT(Trap6) NEXT(Trap7) NEXT(Trap8)          \
        NEXT(Baria) NEXT(Yukared)                                                                                 \
    FIRST(Yukablue, 50) NEXT(Mizu3) NEXT(Ontrap) NEXT(Bird) NEXT(Death) NEXT(Hatenaend) NEXT(Venom) NEXT(Shoot)   \
        NEXT(Damext1) NEXT(Damext2)                                                                               \
    FIRST(Damext3, 60) NEXT(Damext4) NEXT(Damext5)
// clang-format on
