#pragma once
// The game variables the program's own rules read or write, by what they
// hold. Talk and stage scripts address the same variables by number, so the
// numbers are fixed.
enum class GameVar : int {
    GrassFire = 17,         // the grass of the stage has caught fire
    TreasureFound = 100,    // the item the last opened treasure gave
    AltLookChara1 = 109,    // character 1 speaks and fights in its second look
    AltLookChara0 = 110,    // the same for character 0
    RepeatTurnUsed = 112,   // a RepeatTurn skill was used this turn
    AltLookAltChara = 120,  // the same for `altLookChara`
    EnemyFireCount = 700,   // enemy fires burnt out; the Burn defeat counts them
    CampaignRandom = 800,   // a random byte drawn when a campaign starts
    LatentSeed = 801,       // the random byte that seeds latent item draws
    TreasureBits = 900,     // first of the per-scenario opened-treasure bit sets
};

// The third character with a second look.
constexpr int altLookChara = 80;

constexpr int numberOf(GameVar var) { return static_cast<int>(var); }
