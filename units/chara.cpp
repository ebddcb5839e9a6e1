/*
 * Builds a unit from its character table row, resets it for a stage, advances its map animation
 * and answers questions about its state and position. The constructor sets level, equipment,
 * position and side before it creates the battle actor and runs the stage reset, since both read
 * those fields. update then moves the glide, the timers and the warp forward by one frame. Ability
 * and state queries go through range-checked readers that give 0 for an id outside their tables.
 */
#include "units/chara.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/game_vars.h"
#include "database/database.h"
#include "database/name_tables.h"
#include "engine/color.h"
#include "shell/menu.h"
#include "units/battler.h"
#include "units/chara_data.h"
#include "units/unit_codes.h"

std::array<Zorel::Sprite, 384> CChara::stateIcons;

namespace {

constexpr int reloadCharaTableKey = 0x13;  // R

// Cell 3 gives 224, and tileX turns 224 back into 3 because 3.5 is truncated.
int cellCentre(int cell) { return cell * 64 + 32; }

// Degrees of atan2(dy, dx) in single precision, truncated into 0..359.
int angleDegrees(float dy, float dx) {
    float degrees = std::atan2(dy, dx) / std::numbers::pi_v<float> * 180.0f;
    // atan2 gives -180 to 180 degrees, so negative results are lifted by a full turn: straight up
    // the screen is -90 and becomes 270.
    int a = static_cast<int>(degrees) % 360;
    return a < 0 ? a + 360 : a;
}

bool developerMode() { return gameEnv && gameEnv->dev; }

// An item named in chara.csv; a name the item table does not know is no item.
ItemObject namedItem(const Zorel::String& name) {
    int id = itemIds.contains(name) ? itemIds[name] : -1;
    return ItemObject(id, 0, 0, 0, 0, false);
}

}  // namespace

CChara::CChara(int charaId, int levelOverride, int tileX, int tileY, int side) : charaId(charaId) {
    Zorel::DB& chara = gameDatabase().chara;
    level = chara.get(charaId, "deflv").toInt();
    weapon = namedItem(chara.get(charaId, "defweapon"));
    armor = namedItem(chara.get(charaId, "defarmor"));
    for (const Zorel::String& piece : chara.get(charaId, "defawake").split("|")) {
        // The name is capitalised before the lookup in the item table; a piece that matches no
        // item is skipped.
        ItemObject item = namedItem(Zorel::capitalize(piece));
        if (!item.isEmpty()) equipAwakeItem(item);
    }
    if (levelOverride != 0) level = levelOverride;
    x = static_cast<float>(cellCentre(tileX));
    y = static_cast<float>(cellCentre(tileY));
    // The parameter hides the field of the same name, hence this->. The field must be set before
    // the actor is made, because resetForSide(-1) reads it through the owner.
    this->side = side;
    battler = new CBattler(this, side == 1);
    battler->init();
    battler->resetForSide(-1);
    loadWalkFrames();
    if (side == 0) refreshSkillLists();
    // This comes last because it fills HP and MP to their maxima, which depend on the level and
    // equipment set above.
    resetForStage(true);
}

// The unit owns its battle actor through a raw pointer; copying is deleted in the class, so no
// second unit can free the same actor.
CChara::~CChara() { delete battler; }

void CChara::resetForStage(bool clearStates) {
    abilityTotals.fill(0);
    if (clearStates) {
        states.fill({});
        emotion = 0;
    }
    for (auto& group : slotUsedUp) group.fill(false);
    done = false;
    coupleLevel = 0;
    coupleBonus.fill(0);
    coupleExtra = 0;
    adjacentAlly = false;
    gaugeTimer = gaugeIcon = iconPopTimer = iconPopIndex = 0;
    // The maxima are computed on demand, so the totals, states and couple bonuses are cleared
    // before HP and MP are filled from them.
    hp = maxHp();
    mp = maxMp();
    attacked = false;
    mapMotionKind = mapMotionDir = mapMotionTimer = warpTimer = 0;
    resurrectUsed = rematch = false;
    hitCount = killCount = keySkillCount = 0;
    lastSkill = -1;
    extraAction = actionEnded = false;
    flipX = side == 1 ? warScene().isDefDirection2() : warScene().isDefDirection1();
    turnStartPending = true;
    counterSkill = -1;
    declinedCounter = false;
    // The turn start is taken from the unit's present cell, so the unit must already be placed
    // when this runs.
    turnStartX = tileX();
    turnStartY = tileY();
    recordedTargets = {-1, -1};
    actionsThisTurn = 0;
    favouriteAwakeEquipped = false;
    detailRedraw = false;
}

void CChara::update() {
    updatePartnerBonus();
    // The position is saved before step() moves it, since the facing is worked out from the
    // difference.
    float oldX = x;
    float oldY = y;
    step();
    followGlideFacing(oldX, oldY);
    if (gaugeTimer > 0) --gaugeTimer;
    if (iconPopTimer > 0) --iconPopTimer;
    // The kind is cleared on the frame the timer runs out, so the motion ends by itself.
    if (mapMotionTimer > 0 && --mapMotionTimer == 0) mapMotionKind = 0;
    if (developerMode() && Zorel::isKeyPushed(reloadCharaTableKey)) buildCharaTable();
    stepWarp();
    ++frameCounter;
}

// A glide to the right mirrors the sprite, one to the left does not, and a
// purely vertical glide keeps the facing.
void CChara::followGlideFacing(float oldX, float oldY) {
    float truncatedX = static_cast<float>(static_cast<int>(oldX));
    if (x == truncatedX) return;
    // The angle points from the new position back to the old one. A glide from x 96 to 100 at the
    // same height gives (-4, 0), which is 180 degrees and mirrors the sprite; a glide to the left
    // gives 0 and does not.
    int a = angleDegrees(static_cast<float>(static_cast<int>(oldY)) - y, truncatedX - x);
    flipX = a >= 180 && a < 270;
}

void CChara::stepWarp() {
    if (warpTimer <= 0) return;
    --warpTimer;
    // The unit jumps to its target with 30 frames left. The timer is lowered before this test, so
    // a warp has to start at 31 or more for the jump to happen.
    if (warpTimer == 30) {
        x = static_cast<float>(cellCentre(warpTargetX));
        y = static_cast<float>(cellCentre(warpTargetY));
    }
    // Ranges are rebuilt only when the warp has ended, by which time x and y hold the target cell.
    if (warpTimer == 0) {
        warScene().recomputeRangesNear(24, 24, 99);
        warScene().refreshRangeView();
    }
}

void CChara::openDetailScreen() {
    detailChoice = 0;
    detailFrame = 0;
    detailRedraw = true;
    warScene().warListMenu().close();
}

// The leading :: picks the free function; without it the method would call itself without end.
void CChara::buildCharaTable() { ::buildCharaTable(); }

const CharaData& CChara::data() const { return getCharaData(charaId); }

bool CChara::hasAltVoice() const {
    WarScene& scene = warScene();
    // CBattler::init tests the same characters and variables to pick the second battler sheet, so
    // a change here has to be made there too, or voice and picture will disagree.
    return (charaId == 1 && scene.var(numberOf(GameVar::AltLookChara1)) != 0) ||
           (charaId == 0 && scene.var(numberOf(GameVar::AltLookChara0)) != 0) ||
           (charaId == altLookChara && scene.var(numberOf(GameVar::AltLookAltChara)) != 0);
}

int CChara::voiceId() const { return voiceIds[gameDatabase().chara.get(charaId, hasAltVoice() ? "voice2" : "voice")]; }

Zorel::String CChara::name() const { return data().name; }
int CChara::baseMove() const { return data().move; }

CChara::StatWithBonus CChara::shownStat(int i) const {
    switch (i) {
    case 0:
        return {atk(), atkBonus()};
    case 1:
        return {def(), defBonus()};
    case 2:
        return {matk(), matkBonus()};
    case 3:
        return {mdef(), mdefBonus()};
    case 4:
        return {luk(), lukBonus()};
    case 5:
        return {link(), linkBonus()};
    // Index 6 and any index outside 0 to 5 give the move value.
    default:
        return {baseMove(), moveBonus()};
    }
}

int CChara::awakeSlotCount(int group) const {
    return group >= 0 && group < 4 ? data().slot[static_cast<size_t>(group)] : 0;
}

int CChara::abilityValue(int code) const {
    return code >= 0 && code < abilityCount ? abilityTotals[static_cast<size_t>(code)] : 0;
}

int CChara::stateTurns(int id) const { return validState(id) ? states[static_cast<size_t>(id)].turns : 0; }
int CChara::stateValue(int id) const { return validState(id) ? states[static_cast<size_t>(id)].value : 0; }

bool CChara::isWeaponless() const {
    // A unit can hold a weapon and still count as weaponless while the ability total is not 0.
    return weapon.isEmpty() || abilityValue(UnitCodes::abilities().forceNoWeapon) != 0;
}

bool CChara::cannotCounter() const {
    static const int noCounter = aiTypeIds["No"];
    static const int finalBoss = aiTypeIds["FinalYurika"];
    if (aiMode == noCounter || aiMode == finalBoss) return true;
    return declinedCounter;
}

bool CChara::isStopped() const {
    const UnitCodes::States& s = UnitCodes::states();
    return stateTurns(s.allStop) > 0 || stateTurns(s.freeze) > 0;
}

bool CChara::isHpAtOrBelowPercent(int code) const {
    int max = maxHp();
    int current = abilityValue(UnitCodes::abilities().forceHpMax) != 0 ? max : hp;
    // The code names an ability whose total is the percentage. With a total of 30 and 250 max HP
    // the limit is 75, so 75 HP passes and 76 does not. A unit with forceHpMax is measured as if
    // at full HP.
    return double(abilityValue(code) * max) / 100.0 >= current;
}

void CChara::addEmotion(int n) { emotion = std::clamp(emotion + n, 0, 100); }

int CChara::directionTo(const CChara& other) const {
    int dx = other.tileX() - tileX();
    int dy = other.tileY() - tileY();
    // Quarter turns give 0 right, 1 down, 2 left and 3 up, because y grows downwards. Slanted
    // directions are cut down, so (1, 1) at 45 degrees counts as right, and a unit on the same
    // cell also gives 0.
    return angleDegrees(static_cast<float>(dy), static_cast<float>(dx)) / 90;
}

int CChara::distanceTo(const CChara& other) const {
    // Distance is counted in steps along rows and columns: 3 cells across and 2 up make 5.
    return std::abs(other.tileX() - tileX()) + std::abs(other.tileY() - tileY());
}

int CChara::distanceToTile(int tx, int ty) const { return std::abs(tx - tileX()) + std::abs(ty - tileY()); }
