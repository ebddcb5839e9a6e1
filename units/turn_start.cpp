// The two beats of a unit's turn on the war map: the turn start (summons,
// auras, poison and terrain damage, regeneration, the state countdown) and
// the end of each move or action (traps, venom cells, hidden treasures, goal
// and search outcomes, the position event). Warp tiles and the two area
// bursts belong here too.
#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/game_vars.h"
#include "database/database.h"
#include "database/items.h"
#include "database/latent_items.h"
#include "database/name_tables.h"
#include "database/states.h"
#include "engine/color.h"
#include "engine/game_services.h"
#include "shell/game_env.h"
#include "units/chara.h"
#include "units/unit_effects.h"
#include "units/unit_talk.h"

namespace {

constexpr int leftCtrlKey = 29;
// States with this many turns or more are left out of the countdown, so they stay until something
// else removes them.
constexpr int permanentTurns = 99;

// Terrain ids with a meaning at turn start and after a move.
constexpr int goalTile = 12;
constexpr int magmaTile = 35;
constexpr int onTrapTile = 52;
constexpr int birdTile = 53;
constexpr int deathTile = 54;
constexpr int openedTreasureTile = 55;
constexpr int venomTile = 56;

// Game variables.
constexpr int treasureFoundVar = numberOf(GameVar::TreasureFound);
constexpr int latentSeedVar = numberOf(GameVar::LatentSeed);
constexpr int treasureBitsVar = numberOf(GameVar::TreasureBits);
constexpr int enemyFireCountVar = numberOf(GameVar::EnemyFireCount);

// Win/lose condition types.
constexpr int conditionArea = 4;
constexpr int conditionAllArea = 10;
constexpr int conditionSearch = 24;

// The position map event.
constexpr int posEvent = 4;

// Warp pairs, in the order they are tried.
constexpr std::array<std::array<int, 2>, 8> warpPairs = {
    {{16, 20}, {17, 21}, {18, 22}, {19, 23}, {24, 28}, {25, 29}, {26, 30}, {27, 31}}};

// The four neighbours of a burst, in the order they are hit.
constexpr std::array<std::array<int, 2>, 4> burstNeighbours = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};

bool inGrid(int x, int y) { return x >= 0 && y >= 0 && x < WarGrid::size && y < WarGrid::size; }

// Sides 0 and 2 count as one group against side 1. This is wider than the exact side comparison
// used for friends in spreadAuras.
bool sameSideGroup(const CChara& a, const CChara& b) { return (a.side == 1) == (b.side == 1); }

int linkTotal(const CChara& unit) { return unit.link() + unit.linkBonus(); }

// Plain state writes of the turn start: no source, guards apply, not quiet.
void giveState(CChara& unit, State state, int turns, int value) { unit.addState(state, turns, value); }

// The unit on a neighbour cell, or null off the grid.
CChara* unitNextTo(const CChara& unit, int dx, int dy) {
    int x = unit.tileX() + dx;
    int y = unit.tileY() + dy;
    // The bounds test keeps bursts at the map edge from asking for a cell off the grid; the
    // callers take null as "nobody there".
    return inGrid(x, y) ? warScene().unitAtCell(x, y) : nullptr;
}

void startEffectOn(const CChara& unit, const char* name) {
    int x = unit.screenX(0);
    int y = unit.screenY(0);
    startUnitEffect(name, x, y, x, y);
}

// The unit's summons of the turn start: the Duskwyn reinforcement and the
// three stars.
void summonAtTurnStart(CChara& unit) {
    WarScene& scene = warScene();
    if (unit.has(Ability::SummonDuskwyn)) {
        std::vector<Zorel::String> args = {"Jikkentai|Haiki|Nikukai",
                                           "36",
                                           Zorel::String("%d", unit.tileX()),
                                           Zorel::String("%d", unit.tileY()),
                                           "Enemy",
                                           "Soul|Lsoul|Soul",
                                           "None",
                                           "Halfdam2|Maxguard2|Sutemi2|Mcounter2|Counter2|Mitizure2",
                                           "Firenone|Waternone|Windnone|Groundnone|Darknone|Lightnone|Poisonnone"};
        CChara* spawned = scene.spawnFromScript(args, true);
        // A spawn can fail, so null is tested first. Only Haiki gets the extra skill; as it is
        // added after the spawn, the unit's range grid has to be built again to include it, and
        // the ranges around it follow.
        if (spawned && spawned->charaId == charaIds["Haiki"]) {
            spawned->skills.push_back(skillIds["Energystorm"]);
            spawned->buildRangeGrid(spawned->rangeGrid, -1, {.includeUsableSkills = true});
            scene.recomputeRangesNear(spawned->tileX(), spawned->tileY(), 8);
        }
    }
    // Given before onTurnStart looks at the ground, because the burn overlay, magma and death tile
    // checks there all ask for SimbolFly.
    if (unit.has(Ability::Fly)) giveState(unit, State::SimbolFly, 1, 0);
    if (unit.has(Ability::ExistStarNoDam1)) {
        struct Star {
            const char* name;
            int x, y;
        };
        static constexpr std::array<Star, 3> stars = {{{"Star1", 4, 15}, {"Star2", 26, 15}, {"Star3", 15, 26}}};
        for (const Star& star : stars) {
            int id = charaIds[star.name];
            bool present = false;
            for (int i = 0; i < scene.unitCount(); ++i) {
                // Presence is judged by being in the unit list, with no look at HP. Each star is
                // checked by itself, so only the missing ones are spawned.
                const CChara* other = scene.unitAt(i);
                if (other && other->charaId == id) present = true;
            }
            if (present) continue;
            std::vector<ItemObject> awake = {ItemObject(itemIds["Yurika6"], 0, 0, 0, 0, false),
                                             ItemObject(itemIds["Yurika7"], 0, 0, 0, 0, false)};
            CChara* spawned = scene.spawnUnit(id, star.x, star.y, {.search = true}, 37, 1, ItemObject(),
                                              ItemObject(itemIds["Ribbon"], 0, 0, 0, 0, false), awake);
            // With mode No, think returns before any awareness or search, so the star never acts
            // on its own.
            if (spawned) spawned->aiMode = aiTypeIds["No"];
        }
    }
}

// The seven ailments an aura gives to the other side, with their abilities.
struct AuraAilment {
    Ability ability;
    State state;
};
constexpr std::array<AuraAilment, 7> auraAilments = {{{Ability::NearVenom, State::Venom},
                                                      {Ability::NearBurn, State::Burn},
                                                      {Ability::NearDizzy, State::Dizzy},
                                                      {Ability::NearTerror, State::Terror},
                                                      {Ability::NearStone, State::Stone},
                                                      {Ability::NearFreeze, State::Freeze},
                                                      {Ability::NearSeal, State::Seal}}};

// Damage and regeneration are only gathered during the pass. onTurnStart adds them to its own sums
// and applies them together, so the unit's HP does not change halfway through the loop.
struct AuraResult {
    int damage = 0;
    int regen = 0;
    int nearFriends = 0;
};

// One pass over the war map's units: what the unit's auras give the others
// and what the others' abilities take from or give to the unit.
AuraResult spreadAuras(CChara& unit) {
    AuraResult result;
    WarScene& scene = warScene();
    for (int i = 0; i < scene.unitCount(); ++i) {
        CChara* other = scene.unitAt(i);
        if (!other || other == &unit) continue;
        int d = unit.distanceTo(*other);
        // Friends need the same side number. A unit of side 0 and one of side 2 fit neither this
        // branch nor the hostile one, so only the effects below that ignore sides pass between
        // them.
        if (other->side == unit.side) {
            if (d <= 2) {
                if (unit.has(Ability::NearFriendStateAllUp))
                    giveState(*other, State::AllUp, 1, unit.total(Ability::NearFriendStateAllUp));
                if (unit.has(Ability::NearFriendEmotionUp)) {
                    float share = static_cast<float>(linkTotal(unit) / 100.0);
                    // The ability value is scaled by the LINK total: 10 with a total of 150 gives
                    // a gain of 15, and a fraction is dropped. The clamp keeps emotion within 0 to
                    // 100.
                    int gain = static_cast<int>(static_cast<float>(unit.total(Ability::NearFriendEmotionUp)) * share);
                    other->emotion = std::clamp(other->emotion + gain, 0, 100);
                }
                if (other->has(Ability::NearFriendAbsorbHP)) {
                    // The friend's own LINK total and ability count: 60 x 20 / 100 = 12. The
                    // friend is healed right here, while the unit pays later through the summed
                    // damage.
                    int absorbed =
                        static_cast<int>(double(linkTotal(*other) * other->total(Ability::NearFriendAbsorbHP)) / 100.0);
                    result.damage += absorbed;
                    other->heal(absorbed);
                }
                // Counts friends within 2 cells, whatever their abilities; onTurnStart uses the
                // count to decide whether the unit stands alone.
                ++result.nearFriends;
            }
            if (d <= 1) result.regen += other->total(Ability::NearFriendRegene);
        } else if (!sameSideGroup(unit, *other)) {
            if (d <= 1) {
                for (const AuraAilment& aura : auraAilments) {
                    if (unit.has(aura.ability)) giveState(*other, aura.state, stateDefault, stateDefault);
                }
                result.damage += other->total(Ability::NearCharaHPDec);
            }
            if (d <= 2 && unit.has(Ability::NearFatalvenom))
                giveState(*other, State::Fatalvenom, stateDefault, stateDefault);
            // Comes on top of NearCharaHPDec: an adjacent enemy with both abilities adds both
            // amounts.
            if (d <= 5) result.damage += other->total(Ability::NearEnemyHPDec);
        }
        // From here on the side is not asked, so these effects reach friends as well as enemies
        // within the distance.
        if (d <= 5 && unit.has(Ability::FarCharaStateAllDown))
            giveState(*other, State::AllDown, 1, unit.total(Ability::FarCharaStateAllDown));
        if (d <= 2) {
            if (unit.has(Ability::NearDamState)) giveState(*other, State::DamUp, 1, unit.total(Ability::NearDamState));
            if (unit.has(Ability::NearRevDamState))
                giveState(*other, State::RevDamUp, 1, unit.total(Ability::NearRevDamState));
        }
        if (d <= 1 && unit.lasts(State::Fatalvenom)) giveState(*other, State::Fatalvenom, stateDefault, stateDefault);
    }
    return result;
}

// What happens when a state runs out at the turn start.
void expireState(CChara& unit, int id) {
    // When this is called the slot's turns are already 0 but its value is still set; onTurnStart
    // clears the value only afterwards.
    const StateRecord& record = stateData(id);
    // onTurnStart sets done for these two states before its countdown. Clearing it here lets a
    // unit whose state has just run out act in this same turn.
    if (id == numberOf(State::AllStop) || id == numberOf(State::Freeze)) unit.done = false;
    if (record.resetability) unit.recalcAbilities();
    if (record.resetrange) unit.buildRangeGrid(unit.rangeGrid, -1, {.includeUsableSkills = true});
    if (id == numberOf(State::Hunger)) {
        unit.takeDamage(999, {.lethal = true, .quiet = true});
    } else if (id == numberOf(State::EnemyBomb)) {
        // The unit takes its own damage before the burst; blast then hits the neighbour cells
        // only.
        unit.takeDamage(999, {.lethal = true, .quiet = true});
        unit.blast();
    } else if (id == numberOf(State::EnemyFire)) {
        unit.takeDamage(999, {.lethal = true, .quiet = true});
        warScene().var(enemyFireCountVar) += 1;
    } else if (id == numberOf(State::NextTurnNearGravity)) {
        unit.gravityBurst();
    } else if (id == numberOf(State::Drug) || id == numberOf(State::DeadCount)) {
        unit.takeDamage(9999, {.lethal = true, .quiet = true});
    } else if (id == numberOf(State::EquipFix)) {
        unit.removeWeapon(true);
        startEffectOn(unit, "Crash");
    }
}

// The treasure bits of the scenario live in game variable 900 + scenario;
// a scenario whose slot lies past the last variable has none.
int* treasureBits(WarScene& scene) {
    int index = treasureBitsVar + scene.scenarioId();
    // The lower bound catches a negative scenario id, which would otherwise reach variables in
    // front of the treasure range.
    if (index < treasureBitsVar || index >= Zorel::gameVarCount) return nullptr;
    return &scene.var(index);
}

// The random latent treasure's seed, (variable 801 + 64)^3 + scenario^2,
// wrapping in 32 bits.
uint32_t latentSeed(WarScene& scene) {
    // Unsigned on purpose: overflow wraps by rule, while in int it would be undefined. With
    // variable 0 and scenario 3 the seed is 64 x 64 x 64 + 9 = 262153.
    uint32_t base = static_cast<uint32_t>(scene.var(latentSeedVar)) + 64u;
    uint32_t scenario = static_cast<uint32_t>(scene.scenarioId());
    return base * base * base + scenario * scenario;
}

void openTreasure(CChara& unit) {
    static constexpr std::array<int, 4> treasureTiles = {13, 14, 15, 32};
    WarScene& scene = warScene();
    int x = unit.tileX();
    int y = unit.tileY();
    int tile = scene.map().tileAt(x, y);
    for (int k = 1; k <= 4; ++k) {
        if (tile != treasureTiles[static_cast<size_t>(k - 1)]) continue;
        // Tile, bit and text key go together by position: tile 15 is k = 3, so its bit is 4 and
        // its text is hatena3. Reordering treasureTiles would change what existing bits mean.
        int bit = 1 << (k - 1);
        int* bits = treasureBits(scene);
        // A treasure already marked as taken gives nothing and keeps its tile. In a scenario
        // without a variable slot the pointer is null, and the treasure opens without being
        // recorded.
        if (bits && (*bits & bit)) continue;
        if (bits) *bits |= bit;
        Zorel::String text = gameDatabase().scenario.get(scene.scenarioId(), Zorel::String("hatena%d", k));
        // The digit test has to come first: a plain amount such as "500" has no dash either and
        // would otherwise be looked up as an item name.
        if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
            scene.var(treasureFoundVar) = text.toInt();
            startUnitTalk("tre", "*money");
        } else if (text.find('-') == std::string::npos) {
            scene.var(treasureFoundVar) = itemIds[Zorel::capitalize(text)];
            startUnitTalk("tre", "*item");
        } else {
            // A text with a dash names a random draw: "a-b" passes "a" and "b", and a missing part
            // is passed as an empty string.
            std::vector<Zorel::String> pieces = text.split("-");
            Zorel::String first = pieces.size() > 0 ? pieces[0] : Zorel::String();
            Zorel::String second = pieces.size() > 1 ? pieces[1] : Zorel::String();
            scene.var(treasureFoundVar) = drawRandomLatent(first, second, latentSeed(scene));
            startUnitTalk("tre", "*senzai");
        }
        // The new tile is not in treasureTiles, so standing here again opens nothing.
        scene.setTile(x, y, openedTreasureTile);
    }
}

void springTraps() {
    struct Trap {
        int tile;
        State state;
    };
    static constexpr std::array<Trap, 6> traps = {{{41, State::Venom},
                                                   {42, State::Burn},
                                                   {43, State::Stone},
                                                   {44, State::Seal},
                                                   {45, State::Dizzy},
                                                   {46, State::Terror}}};
    WarScene& scene = warScene();
    // One unit stepping on the trigger tile affects the whole map: every unit standing on a trap
    // tile at that moment gets its state, whatever its side. The trap tiles themselves are not
    // changed.
    for (int i = 0; i < scene.unitCount(); ++i) {
        CChara* other = scene.unitAt(i);
        if (!other) continue;
        int tile = scene.map().tileAt(other->tileX(), other->tileY());
        for (const Trap& trap : traps) {
            if (tile == trap.tile) giveState(*other, trap.state, stateDefault, stateDefault);
        }
        // Rebuilt for each unit, caught or not.
        other->buildRangeGrid(other->rangeGrid, -1);
    }
}

}  // namespace

void CChara::onTurnStart() {
    WarScene& scene = warScene();
    const MapQueries& map = scene.map();
    const int x0 = tileX();
    const int y0 = tileY();

    summonAtTurnStart(*this);

    static const int burnOverlay = fieldAttributeIds["Burn"];
    // Comes before the damage sum, so burning ground can already cost HP in this same turn start.
    if (!lasts(State::SimbolFly) && !has(Ability::NoTerrain) && map.overlayKind(x0, y0) == burnOverlay)
        giveState(*this, State::Burn, stateDefault, stateDefault);

    int damage = 0;
    // An eighth of the maximum, rounded down: 100 HP gives 12. IsVenomRegene cancels this loss and
    // adds to the regeneration further below instead.
    if (lasts(State::Venom) && !has(Ability::IsVenomRegene) && !has(Ability::NoVenomBurnStatusDown))
        damage += maxHp() / 8;
    if (lasts(State::Fatalvenom)) damage += 20;
    if (lasts(State::Burn) && !has(Ability::NoVenomBurnStatusDown)) damage += 4;
    damage += total(Ability::HPDec);
    if (!lasts(State::SimbolFly)) {
        int tile = map.tileAt(x0, y0);
        // NoTerrain protects from magma but not from the death tile, which takes half of the
        // current HP rounded down: 25 gives 12. Flying avoids both.
        if (tile == magmaTile && !has(Ability::NoTerrain)) damage += 5;
        if (tile == deathTile) damage += hp / 2;
    }

    AuraResult auras = spreadAuras(*this);
    damage += auras.damage;
    int regen = auras.regen;
    // Has to stand between the aura pass and the test below: it makes the unit count as alone even
    // with friends around.
    if (has(Ability::ForceNoFriend)) auras.nearFriends = 0;
    if (!lasts(State::SimbolFly) && map.tileAt(x0, y0) == birdTile) giveState(*this, State::SimbolFly, 1, 0);
    if (has(Ability::NearNoFriendStateAllUp) && auras.nearFriends == 0)
        giveState(*this, State::AllUp, 1, total(Ability::NearNoFriendStateAllUp));

    regen += total(Ability::Regene);
    if (lasts(State::Regene)) regen += valueOf(State::Regene);
    if (lasts(State::Venom)) regen += total(Ability::IsVenomRegene);

    int terrainHeal = map.healAt(x0, y0);
    // TerrainExt raises only the terrain part, and the fraction is dropped at the end: regen 3
    // with terrain 5 and an extension of 50 is 3 + 7.5, so 10.
    int healing = static_cast<int>(regen + double(terrainHeal * (100 + total(Ability::TerrainExt))) / 100.0);
    if (has(Ability::WaterTerrainRegene) && countWaterCellsNear(map, x0, y0) > 0)
        healing += total(Ability::WaterTerrainRegene);

    // Damage and healing are applied one after the other, not netted, so a unit with equal amounts
    // still goes through both calls.
    if (damage > 0) takeDamage(damage, {.quiet = true});
    if (healing > 0) heal(healing);

    int mpDelta = total(Ability::MPRegene) - total(Ability::MPDec);
    if (mpDelta != 0) changeMp(mpDelta);

    // Must precede the countdown, where expireState may clear done again for a state on its last
    // turn.
    if (lasts(State::AllStop) || lasts(State::Freeze)) done = true;
    emotion = std::clamp(emotion + total(Ability::ChargeEP), 0, 100);

    for (int id = 0; id < stateSlotCount; ++id) {
        StateSlot& entry = states[static_cast<size_t>(id)];
        // Skips empty slots and permanent states; every other state loses one turn, and the one
        // going from 1 to 0 runs out now.
        if (entry.turns < 1 || entry.turns >= permanentTurns) continue;
        entry.turns -= 1;
        if (entry.turns != 0) continue;
        expireState(*this, id);
        states[static_cast<size_t>(id)].value = 0;
    }

    turnStartPending = false;

    // Given after the countdown on purpose: a state with 1 turn added earlier could be counted
    // down to 0 in this same call. Placed here it is still there at the next turn start, where the
    // damage sum reads it.
    if (has(Ability::MyVenom) && !lasts(State::Venom)) giveState(*this, State::Venom, 1, 0);
    if (has(Ability::MyBurn) && !lasts(State::Burn)) giveState(*this, State::Burn, 1, 0);
    if (has(Ability::MyDizzy) && !lasts(State::Dizzy)) giveState(*this, State::Dizzy, 1, 0);
    if (has(Ability::TurnStateAllUp)) {
        int v = total(Ability::TurnStateAllUp);
        // Grows turn by turn: with an ability value of 5 and a running AllUp of 10, the value
        // handed over is 15.
        giveState(*this, State::AllUp, permanentTurns, lasts(State::AllUp) ? v + valueOf(State::AllUp) : v);
    }
    // Cycles through 1 to 7 with the turn number: turn 6 gives 7 and turn 7 starts again at 1.
    if (has(Ability::AttriChange)) giveState(*this, State::Attri, 1, scene.getTurn() % 7 + 1);

    turnCount += 1;
    extraAction = false;
    actionEnded = false;
    actionsThisTurn = 0;
    turnStartX = tileX();
    turnStartY = tileY();
    // Empties the list that searchPatterns checks for units with TripleAction, so last turn's
    // targets may be attacked again.
    recordedTargets = {-1, -1};
}

void CChara::useWarpTile() {
    WarScene& scene = warScene();
    const MapQueries& map = scene.map();
    int tile = map.tileAt(tileX(), tileY());
    for (const auto& pair : warpPairs) {
        // Works in both directions: standing on 16 looks for 20, and standing on 20 looks for 16.
        // The tile was read once before the loop, so arriving on the partner does not send the
        // unit back.
        int wanted = tile == pair[0] ? pair[1] : tile == pair[1] ? pair[0] : -1;
        if (wanted < 0) continue;
        for (int x = 0; x < WarGrid::size; ++x) {
            for (int y = 0; y < WarGrid::size; ++y) {
                if (map.tileAt(x, y) != wanted) continue;
                warpToTile(x, y, 60);
                if (!scene.isCameraMoving()) scene.focusUnit(this, 32, false);
            }
        }
    }
    // Set in any case, also when the unit stood on no warp tile.
    turnStartPending = true;
}

void CChara::blast() {
    startEffectOn(*this, "Nuclear");
    for (const auto& offset : burstNeighbours) {
        CChara* other = unitNextTo(*this, offset[0], offset[1]);
        // Sides are not asked here: friends and enemies next to the unit are hit alike, but fallen
        // and summoned units are spared.
        if (!other || other->hp <= 0 || other->summoned) continue;
        // The fraction is dropped: a maximum of 55 HP gives 16.
        other->takeDamage(static_cast<int>(other->maxHp() * 0.3), {.quiet = true});
        giveState(*other, State::AllDown, stateDefault, 5);
    }
}

void CChara::gravityBurst() {
    startEffectOn(*this, "Nuclear");
    for (const auto& offset : burstNeighbours) {
        CChara* other = unitNextTo(*this, offset[0], offset[1]);
        // Unlike blast, this one hits only the unit's own side group. It takes half of the maximum
        // HP and leaves no state behind.
        if (!other || other == this || !sameSideGroup(*this, *other) || other->hp <= 0 || other->summoned) continue;
        other->takeDamage(static_cast<int>(other->maxHp() * 0.5), {.quiet = true});
    }
}

// In developer mode the left Ctrl key keeps the unit free to act again.
void CChara::checkTileEvents(TileEventOptions options) {
    // The names are bound by position, so they must follow the order of the fields in
    // TileEventOptions.
    const auto [refreshRanges, skipTiles] = options;
    WarScene& scene = warScene();
    bool keepFree = gameEnv && gameEnv->dev && Zorel::isKeyDown(leftCtrlKey);
    if (!keepFree) done = true;
    if (!skipTiles) {
        const MapQueries& map = scene.map();
        int tile = map.tileAt(tileX(), tileY());
        if (tile == onTrapTile) springTraps();
        if (tile == venomTile) {
            // Half of the current HP, not of the maximum, with the fraction dropped: 9 HP costs 4.
            takeDamage(static_cast<int>(hp * 0.5));
            giveState(*this, State::Venom, stateDefault, stateDefault);
        }
        if (side == 0) openTreasure(*this);
        // Read again because openTreasure may have replaced the tile under the unit.
        tile = map.tileAt(tileX(), tileY());
        if (tile == goalTile) {
            // The outcome is asked for only when the map has an area condition, so reaching the
            // goal tile means nothing on other maps. Side 0 can win here and side 1 can bring
            // defeat; side 2 triggers neither.
            if (side == 0 && (scene.hasWinCondition(conditionArea) || scene.hasWinCondition(conditionAllArea)) &&
                scene.outcome(nullptr, nullptr) == WarOutcome::Victory)
                scene.enterVictory();
            if (side == 1 && (scene.hasLoseCondition(conditionArea) || scene.hasLoseCondition(conditionAllArea)) &&
                scene.outcome(nullptr, nullptr) == WarOutcome::Defeat)
                scene.enterDefeat();
        }
        if (scene.hasLoseCondition(conditionSearch) && scene.outcome(nullptr, nullptr) == WarOutcome::Defeat)
            scene.enterDefeat();
        // Only side 0 units set off the position event, and it comes after the outcome checks.
        if (side == 0) scene.fireMapEvent(posEvent, Zorel::String(), -1, Zorel::String(), tileX(), tileY());
        actionEnded = true;
    }
    scene.updateFogVision();
    // The radius is the unit's move points plus 4, so with 5 points the ranges within 9 are
    // renewed. Callers that do not need this can switch it off.
    if (refreshRanges) scene.recomputeRangesNear(tileX(), tileY(), movePoints() + 4);
}
