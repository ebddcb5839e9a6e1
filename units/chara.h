#pragma once
// CChara: one unit on the war map or in the party. It carries its character,
// level, experience, HP, MP and emotion, growth points and stat bonuses,
// weapon, armor and awakening items, state slots and ability totals, its
// reach grid, its skills, its battle actor and the small animation state of
// its map sprite. Stats are computed on demand from these fields.
//
// The unit's map position lives in the moving object's channels x and y:
// the pixel centre of its cell (cell * 64 + 32), so a queued tween glides it
// between cells.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/moving_object.h"
#include "units/item_object.h"
#include "units/war_scene.h"

class CBattler;
struct CharaData;

#include "database/skills.h"

// A unit's 48 x 48 reach grid, grid[x][y]: 0 nothing, 1 move, 2 weapon
// strike, 3 skill reach only, 101 jump cell.
using UnitRangeGrid = RangeGrid;

struct StateSlot {
    int value = 0;
    int turns = 0;  // 0 not running, 1..98 counting down, 99 or more permanent
};

struct LimitedSkillUse {
    int skill = 0;
    int usesLeft = 0;
};

// What a computer-led unit decides to do: the cell its action aims at, or no
// action at all (a unit standing on cell (0, 0) can still be aimed at).
struct AiDecision {
    GridCell target;
    bool acts = false;
};

constexpr int stateSlotCount = 192;
constexpr int abilityCount = 512;
constexpr int statCount = 8;
// How addState adds a state: the unit that gives it (null: none), past the
// ailment guards, and quiet (no Drug count, no effect, no range refresh).
struct StateOptions {
    CChara* source = nullptr;
    bool ignoreGuards = false;
    bool quiet = false;
};

// How takeDamage applies damage: lethal lets HP reach 0 (else it stops at 1);
// quiet is handed on to a unit the damage is redirected to.
struct DamageOptions {
    bool lethal = false;
    bool quiet = false;
};

// How heal applies healing: noSplash shares none of it with the units around
// (RevSplashHeal), force heals through NoHeal.
struct HealOptions {
    bool noSplash = false;
    bool force = false;
};

// The hit calcDamage answers for: struck by the unit that started the fight
// (not a counter), a critical hit, a follow-up of several hits.
struct DamageCase {
    bool initiator = false;
    bool critical = false;
    bool multiAttack = false;
};

// What buildRangeGrid takes in besides the moves: every skill the unit can
// use now, and the skill it is asked about.
struct RangeOptions {
    bool includeUsableSkills = false;
    bool includeGivenSkill = false;
};

// What checkTileEvents does besides ending the action: rebuild the reach of
// the units around, and leave the cell's own events out.
struct TileEventOptions {
    bool refreshRanges = false;
    bool skipTiles = false;
};

// Passed as turns or value to addState: the state.csv default.
constexpr int stateDefault = -65536;

// Stat order of growth points and bonuses.
enum class Stat : int { Hp = 0, Mp = 1, Atk = 2, Matk = 3, Def = 4, Mdef = 5, Luk = 6, Link = 7 };

class CChara : public CMovingObject {
public:
    // A unit of the character at cell (tileX, tileY); a levelOverride of 0
    // takes chara.csv "deflv".
    CChara(int charaId, int levelOverride, int tileX, int tileY, int side);
    ~CChara() override;
    CChara(const CChara&) = delete;
    CChara& operator=(const CChara&) = delete;

    // Stage-start reset; states and emotion are cleared only when asked.
    void resetForStage(bool clearStates);
    void update() override;
    void openDetailScreen();

    // Chara data, voices.
    static void buildCharaTable();
    const CharaData& data() const;
    bool hasAltVoice() const;
    int voiceId() const;

    // Position and plain readings.
    int pixelX() const { return static_cast<int>(x); }
    int pixelY() const { return static_cast<int>(y); }
    int tileX() const { return static_cast<int>(x * (1.0f / 64)); }
    int tileY() const { return static_cast<int>(y * (1.0f / 64)); }
    Zorel::String name() const;
    int baseMove() const;
    // The seven shown stats with their equipment bonus, as the windows list
    // them: 0 ATK, 1 DEF, 2 MATK, 3 MDEF, 4 LUK, 5 LINK, 6 MOVE (the chara's
    // own move).
    struct StatWithBonus {
        int base;
        int bonus;
    };
    StatWithBonus shownStat(int i) const;
    int awakeSlotCount(int group) const;
    int abilityValue(int code) const;
    int stateTurns(int id) const;
    int stateValue(int id) const;
    bool isWeaponless() const;
    bool cannotCounter() const;
    bool isDead() const { return hp <= 0; }
    bool isNotEnemy() const { return side != 1; }
    bool isStopped() const;
    bool isDone() const { return done; }
    bool isSummoned() const { return summoned; }
    bool isGuest() const { return guest; }
    bool isHpAtOrBelowPercent(int code) const;
    void setHp(int n) { hp = n; }
    void setMp(int n) { mp = n; }
    void setEmotion(int n) { emotion = n; }
    void setAiMode(int n) { aiMode = n; }
    void addEmotion(int n);
    void setRematch(bool on) { rematch = on; }
    void setExtraAction(bool on) { extraAction = on; }
    void addKill() { ++killCount; }
    int getKillCount() const { return killCount; }
    bool hasExtraAction() const { return extraAction; }
    void setLastSkill(int skill) { lastSkill = skill; }
    void setTurnCount(int n) { turnCount = n; }
    void setParent(const Zorel::String& text) { parent = text; }
    void setUid(const Zorel::String& text) { uid = text; }
    int directionTo(const CChara& other) const;
    int distanceTo(const CChara& other) const;
    int distanceToTile(int x, int y) const;

    // Stats.
    int maxHp() const;
    int maxMp() const;
    int atk() const;
    int matk() const;
    int def() const;
    int mdef() const;
    int luk() const;
    int link() const;
    int commonBonus() const;
    int atkBonus() const;
    int matkBonus() const;
    int defBonus() const;
    int mdefBonus() const;
    int lukBonus() const;
    int linkBonus() const;
    int lukTotal(int unused = 0) const;
    int moveBonus() const;
    int movePoints() const;
    int waterMoveCost() const;

    // Experience.
    void addExp(int n);
    void addGrowthPoints(int stat, int n);
    void levelUp(int n);

    // Equipment, abilities, skills.
    bool canEquip(const ItemObject& item) const;
    bool equipAwakeItem(const ItemObject& item);
    void removeWeapon(bool force);
    void removeArmor();
    void recalcAbilities();
    void addItemEffects(const ItemObject& item);
    void returnEquipmentToStock();
    void refreshSkillLists();
    std::vector<ItemObject> personalAwakeItemsInStock() const;

    // States.
    void addState(int id, int turns, int value, StateOptions options = {});
    void addState(State id, int turns, int value, StateOptions options = {}) {
        addState(numberOf(id), turns, value, options);
    }
    void clearTemporaryStates();
    void cureAilments();

    // Ability totals and states by name.
    int total(Ability ability) const { return abilityValue(numberOf(ability)); }
    bool has(Ability ability) const { return total(ability) != 0; }
    bool lasts(State state) const { return stateTurns(numberOf(state)) != 0; }
    int valueOf(State state) const { return stateValue(numberOf(state)); }
    // Full HP, or at or below n percent of it (ForceHPMax counts as full).
    bool atFullHp() const;
    bool atOrBelowPercent(int percent) const;

    // Hits, healing, HP and MP.
    bool isCritical(int skill, const CChara& target) const;
    int attackCount(int skill, const CChara* target, bool initiator) const;
    int healAmount(int skill, const CChara& target) const;
    int takeDamage(int amount, DamageOptions options = {});
    void heal(int amount, HealOptions options = {});
    void changeMp(int delta);
    void spendMp(int n);

    // Reach and movement.
    void buildRangeGrid(UnitRangeGrid& grid, int skill, RangeOptions options = {}) const;
    void computeRange(bool includeUsableSkills) {
        buildRangeGrid(rangeGrid, -1, {.includeUsableSkills = includeUsableSkills});
    }
    void refreshRangeGrid();
    void copyRangeGrid(UnitRangeGrid& destination) const { destination = rangeGrid; }
    int weaponMaxRange() const;
    int weaponMinRange() const;
    void buildSkillRangeArea(UnitRangeGrid& grid, int skill) const;
    void buildSkillScopeArea(UnitRangeGrid& grid, int skill) const;
    int attribute() const;
    Zorel::String cutinName(int index) const;
    // chara.csv "battler" for variant 0, else "battler<variant>": the sheet
    // under "data/battler/" the battle actor is cut from.
    Zorel::String battlerImageName(int variant) const;
    // chara.csv "script", or "id" + ".psl" when it is empty.
    Zorel::String motionScriptName() const;
    struct MoveOptions {
        bool stopBeforeOccupied = false;  // end the walk before an occupied cell
        int stopDistance = 0;             // end it this many steps from the goal
        bool instant = false;             // place the sprite at once instead of walking
    };
    GridCell moveToward(int x, int y, MoveOptions options);
    void updatePartnerBonus();
    void slideToTile(int x, int y);
    void warpToTile(int x, int y, int frames);
    // Step cost of entering the cell for this unit (no wind).
    int stepCostAt(int x, int y, bool useAbilities = true) const;

    // Skill use and counters.
    std::vector<int> usableSkills() const;
    bool canUseSkill(int skill) const;
    int skillMpCost(int skill) const;
    bool canReachTile(int x, int y, bool counter, int skill) const;
    std::vector<int> counterSkillsAgainst(const CChara& attacker) const;
    void chooseCounterSkill(const CChara& attacker);

    // Damage.
    int calcDamage(int skill, const CChara& target, DamageCase hitCase = {}) const;
    float attributeAffinity(int skill, const CChara& target) const;
    float gravityFactor() const;

    // --- Turn rhythm and decisions of computer-led units ---
    // The turn start: summons, auras, poison and terrain damage, healing,
    // the state countdown and the reset of the per-turn fields.
    void onTurnStart();
    // The end of a move or an action: done mark, traps, venom cells,
    // treasures, goal and search outcomes, the position event, the fog and,
    // when asked, the ranges around the unit.
    void checkTileEvents(TileEventOptions options = {});
    // On a warp tile: queues the warp to the paired tile (the last one in an
    // x-then-y scan). Always marks the turn start as pending.
    void useWarpTile();
    // Explosions hitting the four neighbour cells: 30 % of max HP to anyone,
    // or 50 % to the unit's own side group.
    void blast();
    void gravityBurst();
    // Decides the turn of a unit the player does not lead: may queue a walk
    // or a warp, may write `skillOut` (-1 the weapon, else a skill number,
    // left as it was where nothing names one) and returns the target cell.
    // `units` is every unit on the map, this one included.
    AiDecision think(int& skillOut, const std::vector<CChara*>& units);
    // The nearest party unit of the war map's list; the first of equals; null
    // when there is none.
    CChara* nearestPartyUnit() const;
    // --- end of turn rhythm and decisions ---

    // The large, medium and small state icons, 128 of each.
    static std::array<Zorel::Sprite, 384> stateIcons;

    // ---- Map sprite, gauges and the shared interface pictures (unit_draw.cpp) ----
    // Loads every picture the units and the unit windows share; once, in
    // the first load phase.
    static void loadSharedImages();
    // The status picture, the walking frames and the glide frame.
    void loadWalkFrames();
    void loadStatusPicture();
    // Where the unit stands on the screen, moved by offset pixels; frames
    // taller than a cell stand on the cell.
    int screenX(int offset) const;
    int screenY(int offset) const;
    void draw() override;
    // kind: 1 hop toward direction (0 right, 1 down, 2 left, 3 up), 2 and 3
    // flash, 4 blink; 32 frames.
    void setMapMotion(int kind, int direction);
    // kind 0 HP, 1 MP (large or small bar), 2 the emotion gauge (large only).
    void drawGauge(int x, int y, int value, int max, int kind, bool small) const;

    static std::array<Zorel::Sprite, 2> infoWindowImages;
    static std::array<Zorel::Sprite, 4> forecastImages;
    static std::array<Zorel::Sprite, 4> gaugeImages;
    static std::array<Zorel::Sprite, 3> smallGaugeImages;
    static std::array<Zorel::Sprite, 3> detailImages;
    static std::array<Zorel::Sprite, 24> attributeIcons;
    static std::array<Zorel::Sprite, 300> faceImages;
    static std::array<Zorel::Sprite, 9> turnIcons;
    static std::array<Zorel::Sprite, 2> emotionImages;
    static Zorel::Sprite emotionCanvas;
    static std::array<Zorel::Sprite, 2> newMarkImages;
    static std::array<Zorel::Sprite, 2> setButtonImages;
    static Zorel::Sprite screenCanvas;
    // Venom, Burn, Freeze, Stone, Terror, Dizzy, Seal: 15 frames each.
    static std::array<std::array<Zorel::Sprite, 15>, 7> ailmentImages;

    // ---- Battle forecast panel (battle_forecast.cpp) ----
    // Draws this unit's forecast of skill on target (-1 the weapon) and
    // returns the damage or healing; 0 when nothing is drawn.
    int drawBattleForecast(bool leftSide, int skillId, CChara* target, CChara* partner, bool counter, int y);

    // ---- Unit windows: the info window, the equipment and detail screens ----
    // The info window at the bottom of the screen (left or right edge); face
    // expression -1 picks one by HP; hpShown below 0 shows the current HP.
    struct InfoWindowOptions {
        bool leftSide = true;
        int faceExpression = -1;
        bool showFace = true;
        int hpShown = -1;
    };
    void drawInfoWindow(InfoWindowOptions options);
    // The HP threshold window; x is the left edge of the HP area.
    void drawHpThresholdWindow(int x);
    // One frame of the equipment screen's input while the detail screen is
    // shown; showNew marks what was gained at the unit's current level.
    void updateEquipScreen(bool showNew);
    // The detail screen of this unit, its panel cached in screenCanvas.
    void drawDetailScreen(bool showNew);

    std::array<Zorel::Sprite, 8> walkFrames;
    int walkFrameCount = 0;
    int walkFrameTicks = 18;
    Zorel::Sprite moveSprite;
    Zorel::Sprite statusPicture;
    int charaId = 0;
    std::array<int, 3> reserved{};
    int aiMode = 0;
    int side = 0;
    UnitRangeGrid rangeGrid{};
    bool done = false;
    int level = 1;
    int exp = 0;
    int hp = 0;
    int mp = 0;
    // HP and MP read from a save; 0 for a unit that was not read from one.
    int savedHp = 0;
    int savedMp = 0;
    int emotion = 0;
    std::array<int, statCount> growthPoints{};
    std::array<int, statCount> statBonus{};
    ItemObject weapon;
    ItemObject armor;
    AwakeSlots awakeSlots;
    std::array<std::array<bool, 8>, 4> slotUsedUp{};
    std::array<int, 4> coupleBond{};
    int coupleLevel = 0;
    std::array<int, 6> coupleBonus{};  // ATK, MATK, DEF, MDEF, LUK, LINK
    int coupleExtra = 0;
    bool adjacentAlly = false;
    int sight = 0;
    bool boss = false;
    bool summoned = false;
    bool guest = false;
    bool alerted = false;
    int activeTurn = 0;
    Zorel::String parent;
    Zorel::String uid;
    int escapePercent = 0;
    bool resurrectUsed = false;
    bool rematch = false;
    int turnStartX = 0;
    int turnStartY = 0;
    int hitCount = 0;
    int killCount = 0;
    int keySkillCount = 0;
    int turnCount = 0;
    int lastSkill = -1;
    bool extraAction = false;
    bool turnStartPending = true;
    bool favouriteAwakeEquipped = false;
    bool actionEnded = false;
    std::vector<GridCell> movePath;
    CBattler* battler = nullptr;
    std::array<StateSlot, stateSlotCount> states{};
    std::array<int, abilityCount> abilityTotals{};
    std::vector<int> skills;
    std::vector<int> personalItems;
    std::vector<LimitedSkillUse> limitedSkillUses;
    CChara* copiedUnit = nullptr;
    int counterSkill = -1;
    bool declinedCounter = false;
    int actionsThisTurn = 0;
    std::array<int, 2> recordedTargets{-1, -1};
    bool detailRedraw = false;
    int iconPopTimer = 0;
    int iconPopIndex = 0;
    int gaugeTimer = 0;
    int gaugeDelta = 0;
    int gaugeKind = 0;
    int gaugeIcon = 0;
    bool attacked = false;
    int mapMotionKind = 0;
    int mapMotionDir = 0;
    int mapMotionTimer = 0;
    int warpTimer = 0;
    int warpTargetX = 0;
    int warpTargetY = 0;
    int detailChoice = 0;
    bool flipX = false;
    int detailFrame = 0;
    int frameCounter = 0;

private:
    static bool validState(int id) { return id >= 0 && id < stateSlotCount; }
    StateSlot& slot(int id) { return states[static_cast<size_t>(id)]; }
    const CChara& statSource() const;
    int hpForBonus() const;
    int linkShare(int flat, int percent) const;
    int growthOf(Stat stat) const;
    bool stateRunning(int id) const { return stateTurns(id) > 0; }
    bool redirectingDamage = false;
    void handOutPersonalItems();
    void followGlideFacing(float oldX, float oldY);
    void stepWarp();

    // ---- Map sprite (unit_draw.cpp) ----
    void drawBody(int x, int y);
    void drawStoneFrame(const Zorel::Sprite& frame, int x, int y);
    void drawChangeDisplay(int x, int y) const;
    // The grey copy of the first walking frame a petrified unit shows, and
    // the picture it was made from.
    Zorel::Sprite stoneCopy;
    int stoneSource = -1;
};

// Cells within two steps of (x, y), the cell included, that are water: a
// closed river, a water terrain or a puddle overlay.
int countWaterCellsNear(const MapQueries& map, int x, int y);
