// The phases in which the player commands the party: the map preview before
// a sortie, the free cursor with its system menu, selecting and moving a
// unit, the command menu with its skill and item lists, aiming, the unit
// detail screen and the troop panel.
#include <algorithm>

#include "database/sound_effects.h"
#include "database/database.h"
#include "database/skills.h"
#include "database/text_table.h"
#include "platform/input.h"
#include "shell/dia_menu.h"
#include "shell/menu.h"
#include "shell/config.h"
#include "shell/dialog.h"
#include "tactical/map.h"
#include "tactical/map_option.h"
#include "tactical/war.h"
#include "tactical/war_input.h"
#include "tactical/war_rules.h"
#include "units/chara.h"
#include "units/item_window.h"
#include "units/party_stock.h"
#include "units/unit_codes.h"

using namespace WarInput;

namespace {

// A click on an enemy counts as double when it comes fewer than 30 frames after the last one:
// clicks at frames 100 and 129 do, at 100 and 130 do not.
constexpr int doubleClickFrames = 30;
constexpr int focusFrames = 32;
constexpr int turnStartFrames = 128;
constexpr int warEndFrames = 16;
constexpr int listX = 144;
constexpr int listY = 240;
constexpr int skillListTitle = 48;
constexpr int itemListTitle = 49;
// The question that the war menu's suspend entry asks first.
constexpr const char* suspendQuestion = "中断してタイトルに戻りますか？";
// The items of the war map's bag and what each does to the unit using it.
enum class ItemUse { Heal, Mp, Cure, SplashHeal, SplashCure, Boost, Takoyaki, Kago };

// One row of the item table. The amount is read for Heal, Mp and SplashHeal; the other uses leave
// it at 0 and take their numbers from useWarItem.
struct WarItem {
    int id;
    ItemUse use;
    int amount;
    State state;  // the boost's state (Boost items only)
};

// clang-format off
const WarItem warItems[] = {
    {8001, ItemUse::Heal, 10, {}},              // Tintuzai
    {8002, ItemUse::Heal, 20, {}},              // Masuiyaku
    {8003, ItemUse::Heal, 40, {}},              // Moruhine
    {8015, ItemUse::Heal, 30, {}},              // Zundamoti
    {8005, ItemUse::Mp, 20, {}},                // Seisinantei
    {8004, ItemUse::Cure, 0, {}},               // Gedokuzai
    {8006, ItemUse::SplashHeal, 10, {}},        // Sanputintu
    {8007, ItemUse::SplashHeal, 20, {}},        // Sanpumasui
    {8008, ItemUse::SplashCure, 0, {}},         // Sanpugedoku
    {8009, ItemUse::Boost, 0, State::AtkUp},    // Kinryokukyouka
    {8010, ItemUse::Boost, 0, State::DefUp},    // Hihukyouka
    {8011, ItemUse::Boost, 0, State::MatkUp},   // Zunoukyouka
    {8012, ItemUse::Boost, 0, State::MdefUp},   // Seisinkyouka
    {8013, ItemUse::Boost, 0, State::LukUp},    // Saibouhatugen
    {8014, ItemUse::Boost, 0, State::LinkUp},   // Biyaku
    {8016, ItemUse::Takoyaki, 0, {}},           // Takoyaki
    {8017, ItemUse::Kago, 0, {}},               // Kago
};
// clang-format on

const WarItem* findWarItem(int id) {
    // The result points into the constant table, so it stays valid and must not be freed. An id
    // without a row gives null, which useWarItem treats as no effect.
    for (const WarItem& item : warItems)
        if (item.id == id) return &item;
    return nullptr;
}

// The Kago's counter of uses on this map.
constexpr int kagoUsesVar = 30;

bool inGrid(GridCell c) { return c.x >= 0 && c.y >= 0 && c.x < WarGrid::size && c.y < WarGrid::size; }

// A cell off the map reads as 0, so callers can pass the raw cursor cell without a bounds check of
// their own. The first index is x, the second y.
int gridAt(const WarGrid48& grid, GridCell c) {
    return inGrid(c) ? grid[static_cast<size_t>(c.x)][static_cast<size_t>(c.y)] : 0;
}

const char* selectVoice(const CChara& unit) {
    // The max keeps a unit with no maximum HP from dividing by zero. With 100 maximum HP, 33 HP
    // gives action3, 34 to 66 gives action2 and 67 or more gives action1.
    double ratio = static_cast<double>(unit.hp) / std::max(unit.maxHp(), 1);
    if (ratio <= 0.33) return "action3";
    if (ratio <= 0.66) return "action2";
    return "action1";
}

// The bag's items with their icons and detail windows, as the equipment
// screen lists items.
std::vector<MenuItem> bagMenuItems(const std::vector<ItemObject>& bag) {
    // Rows keep the order of the bag, because updateItemMenu uses the chosen row directly as the
    // bag index.
    std::vector<MenuItem> items;
    for (const ItemObject& item : bag) items.push_back(itemMenuEntry(item));
    return items;
}

}  // namespace

// ---- Shared steps ---------------------------------------------------------------

GridCell CWar::cursorCell() const { return screenToCell(mouseX(), mouseY()); }

// Without the dark option even a cell off the map counts as visible; with it, such a cell reads 0
// and is hidden.
bool CWar::isCellVisible(GridCell cell) const { return !hasDarkOption() || gridAt(visionGrid, cell) != 0; }

// Makes the unit under the cursor the active one, so the click handling that follows in the same
// frame acts on activeUnit without looking it up again.
void CWar::hoverUnit() {
    GridCell cell = cursorCell();
    CChara* unit = unitAtCell(cell.x, cell.y);
    // A unit in the dark is handled as if the cell were empty, so neither its range nor its detail
    // screen gives it away.
    if (unit && !isCellVisible(cell)) unit = nullptr;
    activeUnit = unit;
    targetUnit = nullptr;
    if (!unit) {
        clearTargetGrids();
        hoverStartFrame = -1;
        return;
    }
    // The grid filled here is the one updateUnitSelected tests after the click, so it has to be
    // current before the phase changes.
    unit->copyRangeGrid(targetGrid);
    // -1 means that nothing is hovered. The start frame is set only from that value, so sliding
    // straight from one unit to another does not restart it.
    if (hoverStartFrame == -1) hoverStartFrame = frameCount;
}

void CWar::openUnitDetail() {
    music().playSe(numberOf(SoundEffect::Cur));
    // There is no null check here: callers must have made sure that activeUnit is set.
    activeUnit->openDetailScreen();
    setPhase(WarPhase::UnitDetail);
}

// With the setting off, scrollCamera is not called at all and the map stands still behind the
// menu. Phases that use the wheel themselves, for a list or a partner, pass true.
bool CWar::scrollIfMenuScroll(bool wheelTaken) { return setting("menuScroll") == 1 && scrollCamera(wheelTaken); }

// ---- Preview -------------------------------------------------------------------

void CWar::updatePreview() {
    bool moved = scrollCamera(false);
    hoverUnit();
    // A frame that moved the map ignores clicks, though the hover above has still been brought up
    // to date.
    if (moved) return;
    if (leftPressed() && !activeUnit) {
        music().playSe(numberOf(SoundEffect::Ok));
        setPhase(WarPhase::PreviewMenu);
        previewMenu->reset();
    } else if (rightPressed() && activeUnit) {
        openUnitDetail();
    }
}

void CWar::updatePreviewMenu() {
    scrollIfMenuScroll(false);
    switch (previewMenu->getSelected()) {
    case 1:
        previewMenu->close(1);
        openTroops(168, 79, WarPhase::Preview);
        music().playSe(numberOf(SoundEffect::Cur));
        setPhase(WarPhase::TroopPanel);
        break;
    case 0:
        previewMenu->close(0);
        music().playSe(numberOf(SoundEffect::Cur));
        // Leaving does not change the phase here; it sets the end mode and starts a timer of
        // warEndFrames instead.
        warEndMode = static_cast<int>(WarEndMode::ToIntermission);
        warEndTimer = warEndFrames;
        break;
    case -2:
        previewMenu->close(-1);
        music().playSe(numberOf(SoundEffect::Cancel));
        setPhase(WarPhase::Preview);
        break;
    default:
        break;
    }
}

// ---- The player's free cursor ----------------------------------------------------

void CWar::updatePlayerIdle(bool allPlayerUnitsDone) {
    // Cleared in each idle frame, so a skip from earlier does not cut short the next move in
    // updateUnitMoving.
    skipMode = false;
    // The turn passes to side 1 here and nowhere else in these phases: Wait, item use and the
    // system menu's first entry only finish units, and the caller reports when none is left.
    if (allPlayerUnitsDone) {
        activeUnit = nullptr;
        side = 1;
        phaseTimer = turnStartFrames;
        setPhase(WarPhase::TurnStart);
        return;
    }
    bool moved = scrollCamera(false);
    hoverUnit();
    // Must follow hoverUnit, since the jump starts from the unit just hovered. It also comes
    // before the return below, so a jump works in a frame that scrolled.
    if (setting("wheelFocus") == 1 && wheel() != 0) jumpToNextUnit(wheel());
    if (moved) return;

    CChara* unit = activeUnit;
    if (leftPressed()) {
        if (!unit) {
            music().playSe(numberOf(SoundEffect::Ok));
            setPhase(WarPhase::SystemMenu);
            warMenu->reset();
        } else if (unit->side == 0) {
            if (unit->isDone()) return;
            music().playSe(numberOf(SoundEffect::Cur));
            // activeUnit and targetGrid stay as the hover left them, because the selection phase
            // no longer calls hoverUnit. The cursor can then leave the unit without losing it.
            setPhase(WarPhase::UnitSelected);
            music().playVoice(selectVoice(*unit), unit->voiceId());
        } else {
            // The first click has already toggled one enemy's range, so the view is cleared before
            // all visible enemies are toggled on. The two clicks need not hit the same enemy.
            if (frameCount - lastClickFrame < doubleClickFrames) {
                clearRangeView();
                for (CChara* other : units)
                    if (other->side == 1 && isCellVisible({other->tileX(), other->tileY()}))
                        toggleRangeView(other, false);
            } else {
                toggleRangeView(unit, false);
            }
            // Also stored after a double click, so a third quick click rebuilds the full view
            // instead of toggling a single enemy off.
            lastClickFrame = frameCount;
        }
    } else if (rightPressed()) {
        if (unit)
            openUnitDetail();
        else
            clearRangeView();
    }
}

// The wheel jumps between the party's units that have not acted: down
// forward through the list, up backward, from the hovered party unit.
void CWar::jumpToNextUnit(int notches) {
    auto ready = [](const CChara* u) { return u->side == 0 && !u->isDone(); };
    int count = static_cast<int>(units.size());
    // -1 means no party unit is hovered; the search then goes over the whole list, from the front
    // for down and from the back for up.
    int from = -1;
    if (activeUnit && activeUnit->side == 0) {
        auto it = std::find(units.begin(), units.end(), activeUnit);
        if (it != units.end()) from = static_cast<int>(it - units.begin());
    }
    CChara* found = nullptr;
    // Looks past the hovered unit first, then wraps round. With ready units at 1 and 4 of six,
    // down from 4 finds nothing at 5 and wraps to 1. If the hovered unit is the only one ready,
    // the wrap finds it again.
    if (notches < 0) {
        if (from >= 0)
            for (int i = from + 1; i < count && !found; ++i)
                if (ready(units[i])) found = units[i];
        for (int i = 0; i < count && !found; ++i)
            if (ready(units[i])) found = units[i];
    } else {
        if (from >= 0)
            for (int i = from - 1; i >= 0 && !found; --i)
                if (ready(units[i])) found = units[i];
        for (int i = count - 1; i >= 0 && !found; --i)
            if (ready(units[i])) found = units[i];
    }
    if (!found) return;
    camera.x = static_cast<float>(found->pixelX());
    camera.y = static_cast<float>(found->pixelY());
    camera.z = 0;
    // The clamp has to come before the cursor is placed, because near the map's edge the camera
    // may not end up centred on the unit.
    clampCamera();
    // 640 and 360 are half the logical screen. If the clamp leaves camera.x at 300 for a unit at x
    // 100, the cursor goes to 100 + 640 - 300 = 440. The next hover then finds this unit, so
    // another notch goes on from it.
    platform::MoveMouseCursor(found->pixelX() + 640 - static_cast<int>(camera.x),
                              found->pixelY() + 360 - static_cast<int>(camera.y));
}

void CWar::updateSystemMenu() {
    scrollIfMenuScroll(false);
    switch (warMenu->getSelected()) {
    case 0:
        warMenu->close(0);
        music().playSe(numberOf(SoundEffect::Cur));
        setPhase(WarPhase::PlayerIdle);
        // Ends the turn for the units still waiting with the same calls that the Wait command
        // makes. The change of side itself is left to updatePlayerIdle.
        for (CChara* unit : units) {
            if (unit->side != 0 || unit->isDone()) continue;
            unit->setLastSkill(-1);
            unit->checkTileEvents();
        }
        break;
    case 1:
        warMenu->close(1);
        openTroops(240, 120, WarPhase::PlayerIdle);
        music().playSe(numberOf(SoundEffect::Cur));
        setPhase(WarPhase::TroopPanel);
        break;
    case 2:
        warMenu->close(2);
        saves().openScreen("", 40, 40, true, true, true);
        music().playSe(numberOf(SoundEffect::Cur));
        setPhase(WarPhase::PlayerIdle);
        break;
    case 3:
        warMenu->close(3);
        options().open();
        music().playSe(numberOf(SoundEffect::Cur));
        setPhase(WarPhase::PlayerIdle);
        break;
    case 4:
        warMenu->close(4);
        music().playSe(numberOf(SoundEffect::Cur));
        setPhase(WarPhase::PlayerIdle);
        // Nothing is saved until the dialog runs the callback. It holds a bare this, so the map
        // object must still exist at that moment.
        openDialog(suspendQuestion, 2, 0, [this] { suspend(); });
        break;
    case -2:
        warMenu->close(-1);
        music().playSe(numberOf(SoundEffect::Cancel));
        setPhase(WarPhase::PlayerIdle);
        break;
    default:
        break;
    }
}

// The suspend save, confirmed: the game is kept in the suspend slot, which
// the title's Continue offers, and the map gives way to the title. When the
// file cannot be written the map stays as it was, under the failure dialog,
// so the turn in progress is not lost.
void CWar::suspend() {
    if (!saves().trySaveGame("default", suspendSlot)) {
        Zorel::String("war: the suspend save of turn %d failed; the map stays", turn).logWarn();
        return;
    }
    Zorel::String("war: suspended on turn %d", turn).logInfo();
    // Reached only after the save has succeeded, because units cleared here could not be brought
    // back for a map that has to go on.
    clearUnits();
    if (gameEnv) gameEnv->setMode(GameMode::Title);
    title().reset();
}

// ---- Selecting and moving a unit ------------------------------------------------

void CWar::updateUnitSelected() {
    scrollIfMenuScroll(false);
    GridCell cell = cursorCell();
    // Looked up without regard to darkness; the visibility test on the click below is what keeps a
    // hidden cell from being chosen.
    targetUnit = unitAtCell(cell.x, cell.y);
    CChara* unit = activeUnit;
    if (!unit) {
        setPhase(WarPhase::PlayerIdle);
        return;
    }
    if (leftPressed()) {
        int g = gridAt(targetGrid, cell);
        // Both 1 and 101 are cells the unit may move to; 101 makes the move instant.
        bool reachable = g == 1 || g == 101;
        // The unit's own cell is allowed, so clicking it leads to the command menu without a step.
        // A cell with another unit on it is refused.
        if (reachable && (!targetUnit || targetUnit == unit) && isCellVisible(cell)) {
            music().playSe(numberOf(SoundEffect::Cur));
            // Must be stored before the move begins: cancelling the command menu puts the unit
            // back at this pixel position.
            moveOrigin = {unit->pixelX(), unit->pixelY()};
            unit->moveToward(cell.x, cell.y, {.stopBeforeOccupied = false, .stopDistance = 0, .instant = g == 101});
            setPhase(WarPhase::UnitMoving);
            clearTargetGrids();
        }
    }
    if (rightPressed()) {
        music().playSe(numberOf(SoundEffect::Cancel));
        // activeUnit can stay set, since the idle phase replaces it with whatever is under the
        // cursor on its next frame that hovers.
        setPhase(WarPhase::PlayerIdle);
    }
}

void CWar::updateUnitMoving() {
    CChara* unit = activeUnit;
    if (!unit) {
        setPhase(WarPhase::PlayerIdle);
        return;
    }
    // An empty queue means the unit has arrived. This phase is also the way back to the command
    // menu: refused commands and cancelled lists or aiming set UnitMoving, find the queue empty
    // and reopen the menu from here.
    if (unit->queue.empty()) {
        refreshRangeView();
        setPhase(WarPhase::CommandMenu);
        commandMenu->reset();
        focusUnit(unit, focusFrames, false);
    } else if (leftPressed() || ctrlPressed() || skipMode) {
        unit->finish();
    }
}

// ---- Command menu and its lists ---------------------------------------------------

void CWar::updateCommandMenu() {
    scrollIfMenuScroll(false);
    CChara* unit = activeUnit;
    int item = commandMenu->getSelected();
    // -1 and -3 leave the menu as it is for this frame; -2 is the cancel handled below.
    if (!unit || item == -1 || item == -3) return;
    // The entry has already closed the menu when this runs. Going to UnitMoving reopens it, as the
    // unit has no movement left.
    auto refuse = [this] {
        music().playSe(numberOf(SoundEffect::Cancel));
        setPhase(WarPhase::UnitMoving);
    };
    switch (item) {
    case 0:
        commandMenu->close(0);
        if (unit->lasts(State::NoAttack)) return refuse();
        music().playSe(numberOf(SoundEffect::Cur));
        // -1 stands for the plain attack wherever a skill number is expected: range, scope, and
        // the kind looked up in pickCouplePartner.
        currentSkill = -1;
        unit->buildSkillRangeArea(targetGrid, -1);
        unit->buildSkillScopeArea(scopePattern, -1);
        // A partner left from an earlier aim must not carry over into this attack;
        // updateAttackTarget picks anew.
        couplePartner = nullptr;
        setPhase(WarPhase::AttackTarget);
        break;
    case 1:
        commandMenu->close(1);
        // A unit that cannot attack is refused the skill list as well, not only the attack entry.
        if (stage->hasOption(MapOption::SealSkill) || unit->lasts(State::NoSkill) || unit->lasts(State::NoAttack))
            return refuse();
        music().playSe(numberOf(SoundEffect::Cur));
        setPhase(WarPhase::SkillMenu);
        // The rows follow usableSkills, and updateSkillMenu asks for that list again to turn the
        // row into a skill. Both must keep the same order, as must the row states set next.
        listMenu->openSkillList(textById(skillListTitle), unit->usableSkills(), listX, listY, unit, false);
        listMenu->setRowStates(skillRowStates(*unit));
        break;
    case 2:
        commandMenu->close(2);
        if (stage->hasOption(MapOption::SealItem) || unit->lasts(State::Dizzy)) return refuse();
        music().playSe(numberOf(SoundEffect::Cur));
        setPhase(WarPhase::ItemMenu);
        listMenu->openEquipList(textById(itemListTitle), bagMenuItems(partyStock().bag(3)), listX, listY);
        break;
    case 3:
        commandMenu->close(3);
        music().playSe(numberOf(SoundEffect::Cur));
        // Added before the unit's turn is closed below, with the ability's total as the strength
        // of the state.
        if (unit->has(Ability::WaitRevStateDamDown))
            unit->addState(State::RevDamDown, 1, unit->total(Ability::WaitRevStateDamDown));
        setPhase(WarPhase::PlayerIdle);
        unit->setLastSkill(-1);
        unit->checkTileEvents({.refreshRanges = true});
        // Cleared last, since the steps above still work on this unit.
        activeUnit = nullptr;
        break;
    case -2:
        commandMenu->close(-1);
        music().playSe(numberOf(SoundEffect::Cancel));
        // Takes the move back and returns to choosing a destination, not to the free cursor.
        // targetGrid was cleared when the move began, so it is copied again below; without that no
        // cell would be reachable.
        unit->x = static_cast<float>(moveOrigin[0]);
        unit->y = static_cast<float>(moveOrigin[1]);
        setPhase(WarPhase::UnitSelected);
        refreshRangeView();
        unit->copyRangeGrid(targetGrid);
        focusUnit(unit, focusFrames, false);
        break;
    default:
        break;
    }
}

// A skill that needs partners is offered only while each stands within two
// cells of the unit; a one-partner skill needs only the first.
std::vector<int> CWar::skillRowStates(const CChara& unit) const {
    std::vector<int> states;
    // Seal does not keep the list from opening, as NoSkill does; it marks each row as unusable
    // instead.
    bool sealed = unit.lasts(State::Seal);
    for (int skill : unit.usableSkills()) {
        std::vector<int> partners = getSkillCouplePartners(skill);
        // The second flag starts true for a one-partner skill, so the test below can ask for both.
        // With two partners at distances 2 and 3 the flags end as true and false, and the row gets
        // -1.
        std::array<bool, 2> near{false, partners.size() == 1};
        for (const CChara* other : units)
            for (size_t j = 0; j < 2 && j < partners.size(); ++j)
                if (partners[j] == other->charaId && other->distanceTo(unit) <= 2) near[j] = true;
        bool usable = unit.canUseSkill(skill) && !sealed && (partners.empty() || (near[0] && near[1]));
        states.push_back(usable ? 0 : -1);
    }
    return states;
}

void CWar::updateSkillMenu() {
    scrollIfMenuScroll(true);
    int r = listMenu->updateSelect();
    CChara* unit = activeUnit;
    if (!unit) return;
    if (r >= 0) {
        std::vector<int> skills = unit->usableSkills();
        // The list is fetched afresh, so the row is checked against its present length before it
        // is used as an index.
        if (r >= static_cast<int>(skills.size())) return;
        music().playSe(numberOf(SoundEffect::Cur));
        currentSkill = skills[static_cast<size_t>(r)];
        unit->buildSkillRangeArea(targetGrid, currentSkill);
        unit->buildSkillScopeArea(scopePattern, currentSkill);
        couplePartner = nullptr;
        setPhase(WarPhase::AttackTarget);
    } else if (r == -2) {
        music().playSe(numberOf(SoundEffect::Cancel));
        setPhase(WarPhase::UnitMoving);
    }
}

void CWar::updateItemMenu() {
    scrollIfMenuScroll(true);
    int r = listMenu->updateSelect();
    CChara* unit = activeUnit;
    if (!unit) return;
    if (r == -2) {
        music().playSe(numberOf(SoundEffect::Cancel));
        setPhase(WarPhase::UnitMoving);
        return;
    }
    // A reference to the party's real bag, so the erase below uses the item up for good.
    std::vector<ItemObject>& bag = partyStock().bag(3);
    if (r < 0 || r >= static_cast<int>(bag.size())) return;
    music().playSe(numberOf(SoundEffect::Cur));
    // Copied out first, because the erase shifts the later items into this place.
    ItemObject item = bag[static_cast<size_t>(r)];
    bag.erase(bag.begin() + r);
    bool boost = useWarItem(item.itemId, *unit);
    int itemUse = unit->total(Ability::ItemUse);
    // With a total of 0 an item ends the unit's turn. With 1 the turn stays open after an item
    // unless useWarItem reported a boost; from 2 up it stays open after boosts too. MoveEnd is
    // added in those cases.
    if (itemUse > 0 && !(itemUse == 1 && boost)) {
        unit->addState(State::MoveEnd, stateDefault, stateDefault);
        unit->computeRange(true);
    } else {
        unit->setLastSkill(-1);
        unit->checkTileEvents({.refreshRanges = true});
    }
    setPhase(WarPhase::PlayerIdle);
    activeUnit = nullptr;
}

// Applies a bag item to the unit; true when it was a boost.
bool CWar::useWarItem(int itemId, CChara& unit) {
    const WarItem* entry = findWarItem(itemId);
    if (!entry) return false;
    // The ability adds percent and the state multiplies by 1.5 on top. An ability total of 50 with
    // the state gives 1.5 * 1.5 = 2.25, so an item of 10 heals 22 after the fraction is cut off.
    double potency = 1 + unit.total(Ability::ItemUp) / 100.0;
    if (unit.lasts(State::ItemUp)) potency *= 1.5;
    int amount = static_cast<int>(potency * entry->amount);
    std::vector<CChara*> around = {&unit};
    // Splash items also reach the four cells that share an edge with the unit's. Side is not
    // checked, so an enemy standing there is healed or cured too.
    if (entry->use == ItemUse::SplashHeal || entry->use == ItemUse::SplashCure) {
        int x = unit.tileX();
        int y = unit.tileY();
        for (GridCell c : {GridCell{x + 1, y}, GridCell{x, y + 1}, GridCell{x - 1, y}, GridCell{x, y - 1}})
            if (CChara* other = unitAtCell(c.x, c.y)) around.push_back(other);
    }
    switch (entry->use) {
    case ItemUse::Heal:
        unit.heal(amount);
        break;
    case ItemUse::Mp:
        // Uses the table's amount as it stands: the potency worked out above applies to healing
        // only.
        unit.changeMp(entry->amount);
        music().playSe(numberOf(SoundEffect::Heal));
        break;
    case ItemUse::Cure:
        unit.cureAilments();
        music().playSe(numberOf(SoundEffect::Heal));
        break;
    case ItemUse::SplashHeal:
        for (CChara* u : around) u->heal(amount);
        break;
    case ItemUse::SplashCure:
        for (CChara* u : around) u->cureAilments();
        music().playSe(numberOf(SoundEffect::Heal));
        break;
    case ItemUse::Boost:
        unit.addState(entry->state, 7, 5);
        return true;
    case ItemUse::Takoyaki: {
        int biotype = gameDatabase().chara.get(unit.charaId, "biotype").toInt();
        // The turn count depends on the character's biotype; a value other than 0, 1 or 2 changes
        // nothing.
        if (biotype == 0) unit.setTurnCount(2);
        if (biotype == 1) unit.setTurnCount(1);
        if (biotype == 2) unit.setTurnCount(4);
        music().playSe(numberOf(SoundEffect::Heal));
        break;
    }
    case ItemUse::Kago: {
        // A reference, so the increment after the loop is kept for the next use. The first use
        // restores the party, the second also adds the two states at -50, and from the third on
        // side 1 drops to 1 HP as well.
        int& uses = var(kagoUsesVar);
        for (CChara* u : units) {
            if (u->side == 0) {
                u->heal(9999);
                u->changeMp(9999);
                if (uses >= 1) {
                    u->addState(State::PhysicExt, 99, -50);
                    u->addState(State::MagicExt, 99, -50);
                }
            } else if (u->side == 1 && uses >= 2) {
                u->setHp(1);
            }
        }
        // Counted after the loop, so all units are treated by the same number of earlier uses.
        uses += 1;
        // Reported as a boost, so a unit with an ItemUse total of 1 ends its turn after it.
        return true;
    }
    }
    return false;
}

// ---- Aiming ------------------------------------------------------------------------

void CWar::updateAttackTarget() {
    scrollIfMenuScroll(true);
    GridCell cell = cursorCell();
    targetUnit = unitAtCell(cell.x, cell.y);
    CChara* attacker = activeUnit;
    if (!attacker) {
        setPhase(WarPhase::PlayerIdle);
        return;
    }
    // Done before the click is read, so an attack started in this frame goes out with the partner
    // that fits the present target.
    pickCouplePartner(*attacker);
    if (leftPressed()) {
        if (targetUnit && targetUnit->lasts(State::NoSelectTarget)) return;
        // 2 marks a cell the skill can be aimed at. A unit on it is not required, so an empty cell
        // in range can be chosen as well.
        if (gridAt(targetGrid, cell) == 2 && isCellVisible(cell)) startAttack(cell.x, cell.y);
    } else if (rightPressed()) {
        couplePartner = nullptr;
        music().playSe(numberOf(SoundEffect::Cancel));
        setPhase(WarPhase::UnitMoving);
    }
}

// A party unit that reaches the enemy under the cursor with its weapon may
// join a close attack or spell; the wheel cycles through them.
void CWar::pickCouplePartner(const CChara& attacker) {
    SkillKind kind = skillKindOf(currentSkill);
    bool joinable = targetUnit && targetUnit->side == 1 && (kind == SkillKind::Attack || kind == SkillKind::Magic) &&
                    getSkillRangeMax(currentSkill) == 0;
    // Moving the cursor off a fitting enemy drops the partner at once, so coming back to that
    // enemy starts the choice over.
    if (!joinable) {
        couplePartner = nullptr;
        return;
    }
    targetUnit->chooseCounterSkill(attacker);
    std::vector<CChara*> candidates;
    for (CChara* unit : units)
        if (unit->side == 0 && unit != &attacker &&
            unit->canReachTile(targetUnit->tileX(), targetUnit->tileY(), false, -1))
            candidates.push_back(unit);
    // The candidates are rebuilt each frame, so the earlier choice is found again by pointer, not
    // by index. If that unit no longer qualifies, or there was none, the position is -1.
    auto it = std::find(candidates.begin(), candidates.end(), couplePartner);
    int pos = it == candidates.end() ? -1 : static_cast<int>(it - candidates.begin());
    int pick = WarRules::pickCouplePartner(static_cast<int>(candidates.size()), pos, wheel());
    // A negative pick means that no one joins.
    couplePartner = pick < 0 ? nullptr : candidates[static_cast<size_t>(pick)];
}

// ---- Detail screen and troop panel -------------------------------------------------

void CWar::updateUnitDetail() {
    CChara* unit = activeUnit;
    // While a list is open on the detail screen, the right button does not leave it, so one press
    // cannot close both.
    if (!listMenu->isOpen() && rightPressed()) {
        // Equipment may have been changed on this screen, so the unit's range is worked out again
        // before the map uses it.
        if (unit) unit->computeRange(true);
        music().playSe(numberOf(SoundEffect::Cancel));
        // The screen can be opened from the preview as well as from the free cursor, so it goes
        // back to the stored phase and not to a fixed one.
        setPhase(prevPhase);
        return;
    }
    if (unit) runEquipScreen(*unit);
}

// The unit's equipment screen takes the frame while the detail screen is
// shown; the troop panel runs its own frame and returns to the phase it was
// opened from.
void CWar::runEquipScreen(CChara& unit) { unit.updateEquipScreen(false); }

// Only opens the panel and hands over the phase to return to, as a number. The caller still has to
// switch to TroopPanel itself.
void CWar::openTroops(int x, int y, WarPhase returnPhase) { openTroopPanel(x, y, static_cast<int>(returnPhase)); }

void CWar::updateTroopPhase() { updateTroopPanel(); }
