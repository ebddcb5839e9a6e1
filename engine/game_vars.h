#pragma once
// The game variables the program's own rules read or write, by what they
// hold. Talk and stage scripts address the same variables by number, so the
// numbers are fixed.
enum class GameVar : int {
    CoupleSkills = 16,         // couple skills offered when not 0, couple counters too when 1
    GrassFire = 17,            // the grass of the stage has caught fire
    TreasureFound = 100,       // the item the last opened treasure gave
    UsagiDefeatedKaren = 101,  // the stage's extra win conditions: who defeated whom
    HayaDefeatedOtoya = 102,
    SayuriDefeatedKanae = 103,
    MatsuriDrugUses = 107,        // the NpcMatsuri unit's Masuiyaku uses (MatsuriCount)
    BarrierSwitchesBroken = 108,  // barriers are down from 2
    AltLookChara1 = 109,          // character 1 speaks and fights in its second look
    AltLookChara0 = 110,          // the same for character 0
    SecondStagePicture = 111,     // maps 23 and 24 show their second picture
    RepeatTurnUsed = 112,         // a RepeatTurn skill was used this turn
    RockBroken1 = 113,            // the four rocks of BreakRock
    RockBroken2 = 114,
    RockBroken3 = 115,
    RockBroken4 = 116,
    SayuriDefeatedHanabi = 117,
    MagmaCooled = 118,        // Magma2 reads as Magma; map 31 shows its first picture
    YorusanoideBarred = 119,  // skill 321 is not offered (set by buying item 348)
    AltLookAltChara = 120,    // the same for `altLookChara`
    SayuriDefeatedYurika = 121,
    FinalStageWeather = 122,  // the final stage's drifting pictures and falling sparkles
    EnemyFireCount = 700,     // enemy fires burnt out; the Burn defeat counts them
    CampaignRandom = 800,     // a random byte drawn when a campaign starts
    LatentSeed = 801,         // the random byte that seeds latent item draws
    TreasureBits = 900,       // first of the per-scenario opened-treasure bit sets
};

// The third character with a second look.
constexpr int altLookChara = 80;

constexpr int numberOf(GameVar var) { return static_cast<int>(var); }
