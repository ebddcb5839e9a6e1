// The war map's frame: what runs around every phase (markers, the talk hold,
// menus, units, the save and options screens, developer keys, timers, the
// end of the map, the storm), the dispatch to the phase handlers, and the
// phases that open a map and start each side's turn.
#include <cmath>
#include <numbers>
#include <string>

#include "database/database.h"
#include "database/name_tables.h"
#include "engine/constants.h"
#include "platform/os.h"
#include "shell/dia_menu.h"
#include "shell/config.h"
#include "tactical/map.h"
#include "tactical/map_option.h"
#include "tactical/war.h"
#include "tactical/war_input.h"
#include "tactical/war_rules.h"
#include "units/chara.h"
#include "units/unit_codes.h"

using namespace WarInput;

namespace {

// Advances the map one frame in a fixed order: markers, menus and units, then the save screen, the
// options screen or the current phase's handler, and last the camera, timers and storm. A handler
// moves on by calling setPhase, often after loading phaseTimer, which finishFrame counts down once
// per frame. An active talk returns early, so phases and timers stand still under it. The opening
// leads to battle start and then turn start, where side decides between the player's idle phase
// and the AI. Leaving the map is also driven by a timer, which deletes the stage's units before
// the next mode takes over.
constexpr int turnStartFrames = 128;
constexpr int turnStartCueFrame = 119;
// Indexed by openingStep after it has been raised, so steps 1 and 2 hold for 32 and 30 frames.
constexpr int openingStepFrames[] = {0, 32, 30};
constexpr int focusFrames = 32;
constexpr int bgmFadeFrames = 120;
// The map's music scenario that goes on without an after-map talk.
constexpr int advanceOnlyScenario = 36;

bool developerMode() { return gameEnv && gameEnv->dev; }

void setMode(GameMode mode) {
    if (gameEnv) gameEnv->setMode(mode);
}

// Developer keys that act on the unit under the cursor.
struct DeveloperKey {
    int key;
    void (*act)(CChara& unit);
};

void addDevState(CChara& unit, State state) { unit.addState(state, 5, 5); }

// clang-format off
const DeveloperKey developerKeys[] = {
    {2, [](CChara& u) { u.levelUp(1); }},
    {3, [](CChara& u) { u.levelUp(-1); }},
    {4, [](CChara& u) { u.heal(9999); u.changeMp(9999); }},
    {5, [](CChara& u) { u.setHp(1); u.setMp(0); }},
    {6, [](CChara& u) { u.setEmotion(100); }},
    {7, [](CChara& u) { u.setEmotion(std::min(u.emotion + 10, 100)); }},
    {8, [](CChara& u) { u.setEmotion(std::max(u.emotion - 10, 0)); }},
    {9, [](CChara& u) { addDevState(u, State::Freeze); }},
    {10, nullptr},  // sets the turn: needs the scene, handled beside the table
    {11, [](CChara& u) { for (int i = 0; i < 20; ++i) u.levelUp(1); }},
    {16, [](CChara& u) { addDevState(u, State::Venom); }},
    {17, [](CChara& u) { addDevState(u, State::Burn); }},
    {18, [](CChara& u) { addDevState(u, State::Freeze); }},
    {19, [](CChara& u) { addDevState(u, State::Terror); }},
    {20, [](CChara& u) { addDevState(u, State::Stone); }},
    {21, [](CChara& u) { addDevState(u, State::Dizzy); }},
    {22, [](CChara& u) { addDevState(u, State::Seal); }},
};
// clang-format on
constexpr int developerTurnKey = 10;
constexpr int developerTurn = 11;

const char* const developerHelp =
    "デバッグ機能ヘルプ（戦闘マップ中編）\n"
    "\n"
    "F1...ヘルプ表示\n"
    "1...選択中のキャラをレベルアップ\n"
    "2...選択中のキャラをレベルダウン\n"
    "3...選択中のキャラを全回復\n"
    "4...選択中のキャラを瀕死化\n"
    "5...EP最大化\n"
    "Esc...ステージクリア\n"
    "Ctrl押しながら待機で再行動可能\n"
    "\n";

}  // namespace

// ---- The frame ----------------------------------------------------------------

void CWar::update() {
    for (TargetMarker& marker : targetMarkers) ++marker.age;
    // A talk over the map holds everything but the camera, and a menu that
    // was closing when the talk began: the command menu closes with the wait
    // that opens a treasure, and would otherwise stay drawn under the talk.
    if (talk().isActive()) {
        for (CDiaMenu* menu : {warMenu.get(), previewMenu.get(), commandMenu.get()})
            if (menu->closeFrames > 0) menu->update();
        // This path returns before finishFrame, so the camera has to be stepped here.
        camera.step();
        clampCamera();
        return;
    }
    warMenu->update();
    previewMenu->update();
    commandMenu->update();
    fastForward = leftHeld() || ctrlHeld();
    clampCamera();
    bool allPlayerUnitsDone = true;
    // Walked by index, so a unit appended during an update does not break the loop.
    for (size_t i = 0; i < units.size(); ++i) {
        CChara* unit = units[i];
        unit->update();
        // Tested after the unit's own update, so the phase handler sees this frame's state. With
        // no unit on side 0 the flag stays true.
        if (unit->side == 0 && !unit->isDone()) allPlayerUnitsDone = false;
    }
    // An open screen takes the place of the phase handler only; finishFrame still runs, so timers
    // go on counting beneath it.
    if (saves().isOpen())
        saves().update();
    else if (options().isOpen())
        options().update();
    else
        runPhase(allPlayerUnitsDone);
    finishFrame();
}

void CWar::runPhase(bool allPlayerUnitsDone) {
    // The phase is read once per frame, so a handler that calls setPhase hands over to the next
    // handler on the following frame.
    switch (static_cast<WarPhase>(phase)) {
    case WarPhase::Preview:
        updatePreview();
        break;
    case WarPhase::PreviewMenu:
        updatePreviewMenu();
        break;
    case WarPhase::Opening:
        updateOpening();
        break;
    case WarPhase::BattleStart:
        updateBattleStart();
        break;
    case WarPhase::TurnStart:
        updateTurnStart();
        break;
    case WarPhase::PlayerIdle:
        updatePlayerIdle(allPlayerUnitsDone);
        break;
    case WarPhase::SystemMenu:
        updateSystemMenu();
        break;
    case WarPhase::UnitSelected:
        updateUnitSelected();
        break;
    case WarPhase::UnitMoving:
        updateUnitMoving();
        break;
    case WarPhase::AttackTarget:
        updateAttackTarget();
        break;
    case WarPhase::CommandMenu:
        updateCommandMenu();
        break;
    case WarPhase::Battle:
        battle->update();
        break;
    case WarPhase::AiSelect:
        updateAiSelect();
        break;
    case WarPhase::AiAct:
        updateAiAct();
        break;
    case WarPhase::CounterChoice:
        updateCounterChoice();
        break;
    case WarPhase::CounterLook:
        updateCounterLook();
        break;
    case WarPhase::RoundEnd:
        updateRoundEnd();
        break;
    case WarPhase::UnitDetail:
        updateUnitDetail();
        break;
    case WarPhase::SkillMenu:
        updateSkillMenu();
        break;
    case WarPhase::ItemMenu:
        updateItemMenu();
        break;
    case WarPhase::Victory:
        updateVictory();
        break;
    case WarPhase::Defeat:
        updateDefeat();
        break;
    case WarPhase::TroopPanel:
        updateTroopPhase();
        break;
    // AfterBattle and EnemyAttack wait for the timers and operations that
    // leave them.
    default:
        break;
    }
}

void CWar::finishFrame() {
    if (developerMode()) runDeveloperKeys();
    camera.step();
    stage->update();
    ++frameCount;
    // Runs after the handler, so a timer loaded with 128 in one frame is first seen as 127 in the
    // next. It rests at 0, which handlers test as "wait over".
    if (phaseTimer > 0) --phaseTimer;
    // Zero means idle. The action fires only on the step from 1 to 0, so it runs once for each
    // time the timer is loaded; warEndTimer works the same way.
    if (afterBattleTimer > 0 && --afterBattleTimer == 0) afterAction();
    if (warEndTimer > 0 && --warEndTimer == 0) leaveMap();
    if (stage->hasOption(MapOption::Storm)) stepStorm();
    // Taken up after the phase handler has finished, and lowered first so that one request enters
    // the outcome once.
    if (forcedVictory) {
        forcedVictory = false;
        enterOutcome(WarOutcome::Victory);
    }
}

void CWar::runDeveloperKeys() {
    if (Zorel::isKeyPushed(keyF1)) platform::ConsoleWrite(developerHelp);
    if (!activeUnit) return;
    for (const DeveloperKey& entry : developerKeys) {
        // The active unit is tested again for each entry, because several keys can be pushed in
        // one frame and an earlier action may have left none.
        if (!Zorel::isKeyPushed(entry.key) || !activeUnit) continue;
        // The turn key's table entry has a null act, so this test must come before the call.
        if (entry.key == developerTurnKey)
            setTurn(developerTurn);
        else
            entry.act(*activeUnit);
    }
}

void CWar::leaveMap() {
    // Each ending clears the units before it hands control to the campaign or the title. Only the
    // cleared map stops the music here. An unlisted mode does nothing, and since the timer is
    // already at 0 this is not called again until it is reloaded.
    switch (static_cast<WarEndMode>(warEndMode)) {
    case WarEndMode::ToIntermission:
        Zorel::String("war: map ends, to the intermission").logInfo();
        clearUnits();
        setMode(GameMode::Intermission);
        campaign().returnToIntermission();
        break;
    case WarEndMode::MapCleared:
        Zorel::String("war: map ends, cleared").logInfo();
        clearUnits();
        music().stopAll();
        setMode(GameMode::Story);
        if (scenarioId() == advanceOnlyScenario)
            campaign().startAdvance();
        else
            campaign().startAfterTalk();
        break;
    case WarEndMode::ToTitle:
        Zorel::String("war: map ends, to the title").logInfo();
        clearUnits();
        setMode(GameMode::Title);
        title().reset();
        break;
    default:
        break;
    }
}

// ---- Storm ------------------------------------------------------------------

void CWar::stepStorm() {
    for (StormParticle& p : stormParticles) {
        if (!p.active) continue;
        double radians = p.angle * std::numbers::pi / 180.0;
        // Positions are whole pixels, so the fraction is dropped each frame: at 120 degrees and
        // speed 14 the fall is 12.12, and y goes 0, 12, 24.
        p.x = static_cast<int>(static_cast<float>(p.x) + static_cast<float>(std::cos(radians)) * p.speed);
        p.y = static_cast<int>(static_cast<float>(p.y) + static_cast<float>(std::sin(radians)) * p.speed);
        ++p.age;
        p.scale -= 0.001f;
        // Age starts at a random value up to about 80, so particles born in the same frame end at
        // different times. A small scale can run out first: 0.1 lasts about 100 frames.
        if (p.age >= 128 || p.scale < 0 || p.x < 0 || p.y >= screenHeight) p.active = false;
    }
    bool odd = turn % 2 != 0;
    for (int i = 0; i < 6; ++i) {
        StormParticle p;
        p.active = true;
        p.age = randomGen.next(0, 80);
        p.scale = static_cast<float>(randomGen.next(1, 10)) / 10;
        // Angles are in degrees with y pointing down. Odd turns use 110 to 145, whose cosine is
        // negative, so the storm blows down to the left; even turns use 35 and blow down to the
        // right.
        p.angle = odd ? static_cast<float>(randomGen.next(1100, 1450)) / 10
                      : static_cast<float>(randomGen.next(350, 350)) / 10;
        p.speed = static_cast<float>(randomGen.next(1200, 1600)) / 100;
        // Two of the six start along the top edge and the other four on the side the wind comes
        // from: the right on odd turns, the left on even ones.
        if (i < 2) {
            p.x = randomGen.next(0, screenWidth);
            p.y = 0;
        } else {
            p.x = odd ? screenWidth : 0;
            p.y = randomGen.next(0, screenHeight);
        }
        spawnStormParticle(p);
    }
}

// Reuses the first inactive slot. When none is free the particle is dropped, so the number of
// slots caps the storm however many are offered per frame.
void CWar::spawnStormParticle(const StormParticle& particle) {
    for (StormParticle& slot : stormParticles) {
        if (slot.active) continue;
        slot = particle;
        return;
    }
}

// ---- Opening, battle start, turn start ------------------------------------------

void CWar::updateOpening() {
    // A click counts only once the previous step's hold has run out; clicks during the hold are
    // ignored.
    if (leftPressed() && openingStep < 2 && phaseTimer == 0) {
        ++openingStep;
        phaseTimer = openingStepFrames[openingStep];
    }
    if (openingStep == 2 && phaseTimer == 0) {
        if (!units.empty()) focusUnit(units.front(), focusFrames, true);
        // Same length as the camera move just queued, so battle start waits until the view has
        // reached the first unit.
        phaseTimer = focusFrames;
        setPhase(WarPhase::BattleStart);
    }
}

int CWar::mapMusic(const char* column) const { return musicIds[gameDatabase().map.get(mapId, column)]; }

bool CWar::bossMusicHolds() const { return bossStarted && !gameDatabase().map.get(mapId, "bossbgm").empty(); }

void CWar::updateBattleStart() {
    if (phaseTimer != 0) return;
    phaseTimer = turnStartFrames;
    setPhase(WarPhase::TurnStart);
    aiNoAction = false;
    // Fired after setPhase, so a phase set by the event stands instead of being overwritten with
    // TurnStart.
    fireMapEvent(static_cast<int>(MapEventType::WarStart), "", -1, "", -1, -1);
    // cueTurnStart leaves the music alone on paired maps, so the pair has to start here. The boss
    // test follows the event, which may itself have started the boss.
    if (usesFeifBgm() && !bossMusicHolds()) music().playPair(mapMusic("playerbgm"), mapMusic("enemybgm"));
    if (stage->hasOption(MapOption::Soutou)) {
        int atkDown = numberOf(State::AtkDown);
        int matkDown = numberOf(State::MatkDown);
        // Columns 0 to 23 get the attack penalty, 24 and up the magic one. This comes after the
        // start event, so side 0 units it adds are included.
        for (CChara* unit : units)
            if (unit->side == 0) unit->addState(unit->tileX() < 24 ? atkDown : matkDown, 99, 10);
    }
    if (stage->hasOption(MapOption::MovePlus)) {
        int moveUp = numberOf(State::MoveUp);
        for (CChara* unit : units)
            if (unit->side == 0) unit->addState(moveUp, 99, 3);
    }
}

void CWar::updateTurnStart() {
    // Battle start loads 128, so the timer passes 119 once, on the ninth frame of this phase; an
    // exact match keeps the cue from repeating.
    if (phaseTimer == turnStartCueFrame) cueTurnStart();
    // The turn also waits for queued camera moves, so it cannot begin while the view is still
    // travelling.
    if (phaseTimer > 0 || !camera.queue.empty()) return;
    if (side == 0)
        startPlayerTurn();
    else if (side == 1) {
        // Covers units of every side with the ability, but only when side 1's turn starts.
        for (CChara* unit : units)
            if (unit->has(Ability::StateAllClear)) unit->cureAilments();
        setPhase(WarPhase::AiSelect);
        fireMapEvent(static_cast<int>(MapEventType::Enemy), "", -1, "", -1, -1);
    } else {
        setPhase(WarPhase::AiSelect);
        fireMapEvent(static_cast<int>(MapEventType::Npc), "", -1, "", -1, -1);
    }
}

// The banner's cue: the tip, the countdown, the side's music and the wind.
void CWar::cueTurnStart() {
    // After the boss has started, or on a paired map, a change of side no longer changes the
    // track.
    bool ownMusic = !bossStarted && !usesFeifBgm();
    if (side == 0) {
        campaign().pickTip();
        stage->countdown = turnStartFrames;
        if (ownMusic) music().playBgm(mapMusic("playerbgm"), bgmFadeFrames, true);
        if (stage->hasOption(MapOption::Typhoon)) pushTyphoon();
    } else if (side == 1) {
        if (ownMusic) music().playBgm(mapMusic("enemybgm"), bgmFadeFrames, true);
    }
}

void CWar::startPlayerTurn() {
    // A restart goes straight to idle: the turn number is not raised, turn-start effects do not
    // run again, and neither the turn save nor the player event happens.
    if (turnRestartRequest) {
        turnRestartRequest = false;
        setPhase(WarPhase::PlayerIdle);
        return;
    }
    // Raised before the units' turn start and the save, so both work with the new turn number.
    ++turn;
    for (size_t i = 0; i < units.size(); ++i) unitTurnStart(*units[i]);
    bool anyDead = false;
    for (CChara* unit : units) anyDead = anyDead || unit->hp <= 0;
    // Turn-start effects may have brought units to 0 hp, and the typhoon moved units during the
    // cue, so ranges are stale even when nobody fell.
    if (anyDead || stage->hasOption(MapOption::Storm) || stage->hasOption(MapOption::River) ||
        stage->hasOption(MapOption::Typhoon)) {
        removeDefeatedUnits(false);
        refreshRangeView();
        // The corner farthest from 24,24 is 48 steps away, so 99 refreshes every unit on the grid.
        recomputeRangesNear(24, 24, 99);
    }
    // When an outcome is entered, the idle phase and the turn save are skipped, but the player
    // event below still fires.
    if (!enterOutcome(outcome(nullptr, nullptr))) {
        setPhase(WarPhase::PlayerIdle);
        if (difficulty() == 0) {
            // Written after the phase is set to idle and before the player event, so the save does
            // not contain what that event changes.
            saves().saveGame("__turnsave", turn);
            Zorel::String("war: turn save %d", turn).logInfo();
        }
    }
    fireMapEvent(static_cast<int>(MapEventType::Player), "", -1, "", -1, -1);
}

// The wind pushes the party along its rows once per player turn start.
void CWar::pushTyphoon() {
    // The two lists run in parallel, and targets are matched back to units by index, so all three
    // must keep the same order.
    std::vector<CChara*> party;
    std::vector<GridCell> cells;
    for (CChara* unit : units) {
        if (unit->side != 0) continue;
        party.push_back(unit);
        cells.push_back({unit->tileX(), unit->tileY()});
    }
    // All targets are worked out before anyone slides, so the free-cell test sees the whole party
    // still on its old cells.
    auto targets = WarRules::typhoonPush(cells, stage->getOffsetY(), [this](int x, int y) { return isCellFree(x, y); });
    // An empty target leaves that unit where it stands.
    for (size_t i = 0; i < party.size(); ++i)
        if (targets[i]) party[i]->slideToTile(targets[i]->x, targets[i]->y);
}
