/*
 * Translates between a running battle and the plain values a save holds. The getters copy
 * counters, cell overlays, broken tiles and conditions out of the war and its grid; the setters
 * put such values back, some by plain assignment and some through the war's own methods. Nothing
 * is cached here, so a getter called after a setter reads the war's current state.
 */
#include "saves/war_state.h"

#include "tactical/map.h"
#include "tactical/war.h"

namespace {

constexpr int cameraFrames = 32;
constexpr int playerEvent = 1;  // "*player"

// Keeps the list's order and takes just the type and parameter of each condition; an empty list
// gives an empty result.
std::vector<SavedCondition> savedList(const std::vector<WarCondition>& list) {
    std::vector<SavedCondition> out;
    for (const WarCondition& condition : list) out.push_back({condition.type, condition.parameter});
    return out;
}

}  // namespace

std::vector<CChara*> WarSaveState::units() const { return war.units; }
int WarSaveState::turn() const { return war.turn; }
bool WarSaveState::bossBattle() const { return war.bossStarted; }

std::array<int, 3> WarSaveState::defeatedCounts() const {
    return {war.lossCounts[0], war.lossCounts[1], war.lossCounts[2]};
}

int WarSaveState::fallenCharaId() const { return war.fallenChara; }
std::array<int, 2> WarSaveState::fallenCell() const { return war.fallenCell; }
int WarSaveState::overlayKind(int x, int y) const { return war.grid().overlayKind(x, y); }
int WarSaveState::overlayTurns(int x, int y) const { return war.grid().overlayTurns(x, y); }
// The flags lie in one flat array, so the cell must be on the map: the index is not checked here.
bool WarSaveState::isBroken(int x, int y) const { return war.grid().broken[static_cast<size_t>(cellIndex(x, y))] != 0; }

// An index outside the list, such as -1, gives an empty text, so callers may probe slots without
// knowing how many there are.
Zorel::String WarSaveState::conditionText(int index) const {
    return index >= 0 && index < static_cast<int>(war.conditionTexts.size())
               ? war.conditionTexts[static_cast<size_t>(index)]
               : Zorel::String();
}

std::vector<SavedCondition> WarSaveState::winConditions() const { return savedList(war.winConditions); }
std::vector<SavedCondition> WarSaveState::loseConditions() const { return savedList(war.loseConditions); }

void WarSaveState::clearUnits() { war.clearUnits(); }

void WarSaveState::loadMap(int mapId, const std::vector<CChara*>& units) { war.loadMap(mapId, units, true); }

void WarSaveState::setCounters(int turn, bool boss, const std::array<int, 3>& defeated, int fallenCharaId,
                               const std::array<int, 2>& fallenCell) {
    war.turn = turn;
    for (size_t s = 0; s < defeated.size(); ++s) war.lossCounts[s] = defeated[s];
    war.fallenChara = fallenCharaId;
    war.fallenCell = fallenCell;
    war.bossStarted = boss;
}

void WarSaveState::setOverlay(int x, int y, int kind, int turns) {
    CMap& grid = war.grid();
    // Kind and turns are parallel arrays under the same cell index and must be written together,
    // or a cell would pair a new kind with an old duration.
    grid.overlayKinds[static_cast<size_t>(cellIndex(x, y))] = kind;
    grid.overlayTurnCounts[static_cast<size_t>(cellIndex(x, y))] = turns;
}

void WarSaveState::setBroken(int x, int y) { war.grid().breakTile(x, y, true); }

void WarSaveState::setConditionTexts(int n, const Zorel::String& text, const Zorel::String& partner) {
    war.setConditionText(n, text);
    // The partner text sits two slots after its own: n = 0 fills slots 0 and 2, n = 1 fills 1 and
    // 3. Slot n + 2 must already exist, since the assignment does not grow the list.
    war.conditionTexts[static_cast<size_t>(n + 2)] = partner;
}

void WarSaveState::replaceConditions(const std::vector<SavedCondition>& win, const std::vector<SavedCondition>& lose) {
    // Both lists are emptied first, so the saved conditions take the place of those already in the
    // war instead of adding to them.
    war.winConditions.clear();
    war.loseConditions.clear();
    for (const SavedCondition& condition : win) war.addWinCondition(condition.type, condition.parameter);
    for (const SavedCondition& condition : lose) war.loseConditions.push_back({condition.type, condition.parameter});
}

// The player's turn goes on where it was saved; a list without units leaves
// the camera where it is.
void WarSaveState::resume() {
    war.setPhase(WarPhase::PlayerIdle);
    // The check comes first because front() on an empty list is undefined.
    if (!war.units.empty()) war.focusUnit(war.units.front(), cameraFrames, false);
    war.restoreBgm();
    war.recomputeRangesNear(24, 24, 99);
}

void WarSaveState::firePlayerEvent() { war.fireMapEvent(playerEvent, Zorel::String(), -1, Zorel::String(), -1, -1); }
