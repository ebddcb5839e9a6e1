#pragma once
// CWar: the war map scene, mode 5. There is one, built by the game loader and
// kept for the whole run; every stage reuses it. It owns the battle grid, the
// fight scene, the list menu, three diamond menus, the camera and the war
// map's images, and its fields are the state through which the phase
// machine, the unit rules, the fight scene and the talk commands cooperate.
// It is the war scene the units see (units/war_scene.h): the game installs
// it there when it builds the war map part and takes it out when it closes.
//
// The class is written across several files, one per concern; each section
// of this header names its file:
//   war.cpp          construction, accessors, the unit-deleted hook
//   war_units.cpp    unit list, range view, fog, area, camera, markers, music
//   war_spawn.cpp    placement, reinforcements, the fallen party member
//   war_setup.cpp    map setup and the win and lose conditions
//   war_events.cpp   map events
//   war_update.cpp … the phase machine (its own files)
//   war_draw.cpp …   drawing (its own files)
//   troop_panel.cpp  the troop panel
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "database/skills.h"
#include "engine/push_object.h"
#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/game_env.h"
#include "shell/moving_object.h"
#include "shell/scroll.h"
#include "engine/sound_playback.h"
#include "tactical/war_services.h"
#include "units/item_object.h"
#include "units/war_scene.h"

namespace Zorel {
class Color;
}
class CMap;
struct AiDecision;
class CMenu;
class CDiaMenu;

// The phase of the war map's state machine (CWar::phase).
enum class WarPhase : int {
    Preview = 0,
    PreviewMenu = 1,
    Opening = 2,
    BattleStart = 3,
    TurnStart = 4,
    PlayerIdle = 5,
    SystemMenu = 6,
    UnitSelected = 7,
    UnitMoving = 8,
    AttackTarget = 9,
    CommandMenu = 10,
    Battle = 11,
    AfterBattle = 12,
    AiSelect = 13,
    AiAct = 14,
    CounterChoice = 15,
    CounterLook = 16,
    EnemyAttack = 17,
    RoundEnd = 18,
    UnitDetail = 19,
    SkillMenu = 20,
    ItemMenu = 21,
    Victory = 23,
    Defeat = 24,
    TroopPanel = 25,
};

// How a map ends (CWar::warEndMode).
enum class WarEndMode : int {
    None = 0,
    ToIntermission = 1,
    MapCleared = 2,
    ToTitle = 3,
};

// The kinds of victory and defeat condition (name table winLoseTypeIds).
enum class WinLoseType : int {
    None = 0,
    AllDeath = 1,
    Death = 2,
    Turn = 3,
    Area = 4,
    MP = 5,
    Yakusoku = 6,
    CharaToutatu = 7,
    NPCDeath = 8,
    Burn = 9,
    AllArea = 10,
    VelkDeath = 11,
    Battle = 12,
    NoDeath = 13,
    PlayerCount = 14,
    AllHatena = 15,
    UsagiKillKaren = 16,
    MatsuriCount = 17,
    NoNpcDeath = 18,
    OtoyaKillHaya = 19,
    MVPHyakka = 20,
    SayuriKillKanae = 21,
    EnemyCount = 22,
    NpcCount = 23,
    Search = 24,
    BreakRock = 25,
    SayuriKillHanabi = 26,
    EmiSetsunaDeath = 27,
    AllDuskwynDeath = 28,
    SayuriKillYurika = 29,
};

// One victory or defeat condition: its type and its parameter (a chara name,
// a number or empty, by type).
struct WarCondition {
    int type = 0;  // a WinLoseType
    Zorel::String parameter;
};

// The trigger of a map event.
enum class MapEventType : int {
    WarStart = 0,
    Player = 1,
    Enemy = 2,
    Npc = 3,
    Pos = 4,
    Dead = 5,
    Battle = 6,
    BattleEnd = 7,
};

// How a turn event reads its turn number.
enum class TurnMode : int { Exact = 0, Odd = 1, Even = 2, All = 3 };

// One event of the stage's talk file: a label line and what makes it fire.
struct MapEvent {
    int type = 0;                          // a MapEventType
    int turn = -1;                         // -1 any turn
    int turnMode = 0;                      // a TurnMode
    int difficulty = 0;                    // 0 both, 1 normal only, 2 hard only
    std::array<int, 4> area{-1, 0, 0, 0};  // x1, y1, x2, y2 inclusive; x1 -1 no area
    int switchVar = -1;                    // game variable that makes it one-shot, -1 none
    int charaId = -1;                      // -1 any
    Zorel::String skillName;               // empty any
    Zorel::String uid;                     // empty any
    Zorel::String label;                   // the whole header line
};

// A ring over a cell, drawn while the talk points the player at it.
struct TargetMarker {
    int x = 0;
    int y = 0;
    int age = 0;
};

// One particle of the Storm option.
struct StormParticle {
    int x = 0;
    int y = 0;
    int age = 0;
    bool active = false;
    float angle = 0;
    float speed = 0;
    float scale = 0;
};

// A 48 x 48 byte grid of the war map, grid[x][y].
using WarGrid48 = RangeGrid;

class CWar;

// The boss music's speed on the map: in scenario 35 music 27 starts fast and
// speeds up further as character 84 falls below 60 % of its HP.
class WarTempo final : public Zorel::MusicSpeedRule {
public:
    explicit WarTempo(const CWar& war) : war(war) {}
    int startRate(int bgm) const override;
    int frameRate(int bgm) const override;

private:
    const CWar& war;
};

class CWar : public CObject<GameEnv>, public WarScene {
public:
    // Builds the scene with its fight scene. Whoever keeps the scene
    // installs it as the units' war scene and its boss tempo as the music's
    // speed rule (the game's war-map part; the tests' fixtures).
    explicit CWar(std::unique_ptr<WarFight> fight);
    CWar(const CWar&) = delete;
    CWar& operator=(const CWar&) = delete;
    ~CWar() override;

    // ---- Services (war.cpp) ------------------------------------------------
    // The talk player, the party, the campaign, the saves, the music, the
    // options screen and the title; all are set before the scene runs. The
    // scene does not own them.
    void setServices(const WarServiceSet& set);
    WarTalk& talk() const { return *services.talk; }
    WarParty& party() const { return *services.party; }
    WarCampaign& campaign() const { return *services.campaign; }
    WarSaves& saves() const { return *services.saves; }
    WarMusic& music() const { return *services.music; }
    OptionsScreen& options() const { return *services.options; }
    WarTitle& title() const { return *services.title; }
    // The boss tempo, the music's speed rule while the scene runs.
    const Zorel::MusicSpeedRule& tempoRule() const { return tempo; }
    WarFight& fight() const { return *battle; }
    CMap& grid() const { return *stage; }

    // ---- Accessors (war.cpp) -----------------------------------------------
    int unitCount() const override { return static_cast<int>(units.size()); }
    CChara* unitAt(int index) const override { return units[static_cast<size_t>(index)]; }
    int getTurn() const override { return turn; }
    int actingSide() const override { return side; }
    bool isFastForward() const override { return fastForward || skipMode; }
    bool isSkipMode() const override { return skipMode; }
    // Stores the phase and remembers the one before; the timer is the caller's.
    void setPhase(int n);
    void setPhase(WarPhase n) { setPhase(static_cast<int>(n)); }
    WarPhase currentPhase() const { return static_cast<WarPhase>(phase); }
    // Victory or defeat with a fresh 120-frame timer.
    void enterVictory() override;
    void enterDefeat() override;
    // map.csv "defdirection1" / "defdirection2" of the map equal 1.
    bool isDefDirection1() const override;
    bool isDefDirection2() const override;
    int scenarioId() const override;
    int difficulty() const;

    // What the units read of the scene.
    int sideBonus(SideStat stat, int side) const override;
    int losses(int side) const override;
    int lastSkill() const override { return fightSkill; }
    int fightTargetCount() const override;
    MapQueries& map() override;
    const MapQueries& map() const override;
    GridCell aimedCell() const override { return {attackCell[0], attackCell[1]}; }
    void setLastFightSkill(int skill) override { fightSkill = skill; }
    void setCellOverlay(int x, int y, int kind, int turns) override;
    bool isBreakableCell(int x, int y) const override;
    void breakCell(int x, int y) override;
    void setTile(int x, int y, int tile) override;
    int mapWidth() const override;
    int mapHeight() const override;
    int fallenCharaId() const override { return fallenChara; }

    // ---- Deleting units (war.cpp) ------------------------------------------
    // Forgets every reference the scene and the listed units hold to the
    // unit: other units' copiedUnit, the last targets, the last spawned, the
    // active, target, saved and couple units, the MVP, the range view, and
    // whatever the hooks below clear. The unit list itself is the caller's.
    void forgetUnit(CChara* unit);
    // Takes the unit off the list, forgets it and deletes it.
    void deleteUnit(CChara* unit);
    // More places that hold units (the troop panel) register here.
    std::vector<std::function<void(CChara*)>> unitDeletedHooks;

    // ---- Unit list, range view, fog, area, camera, music (war_units.cpp) ---
    // Deletes the stage's own units (not the party's, guests excepted) and
    // empties the list.
    void clearUnits();
    void clearTargetGrids();
    void clearRangeView();
    void toggleRangeView(CChara* unit, bool mergeOnly) override;
    void refreshRangeView() override;
    void updateFogVision() override;
    bool hasDarkOption() const;
    // The units inside the effect area `pattern` (centred on (24, 24)) put on
    // cell (x, y), of the side (third-side units join side 0 with
    // playerSide), or of every side.
    std::vector<CChara*> unitsInScope(const WarGrid48& pattern, int x, int y, int side,
                                      ScopeSides sides = {}) const override;
    CChara* unitAtCell(int x, int y) const override;
    void focusUnit(CChara* unit, int frames, bool intro) override;
    bool isCameraMoving() const override { return !camera.queue.empty(); }
    void panCameraToCell(int x, int y);
    void clampCamera();
    // The camera's bounds: {lowest x, highest x, lowest y, highest y}.
    std::array<int, 4> cameraBounds() const;
    void addTargetMarker(int x, int y);
    // Removes every target marker (the talk's "＠ターゲットクリア" and its closing).
    void clearTargets() { targetMarkers.clear(); }
    void recomputeRangesNear(int x, int y, int extra) override;
    bool isCellFree(int x, int y) const override;
    bool usesFeifBgm() const;
    void restoreBgm();

    // ---- Placement and reinforcements (war_spawn.cpp) ----------------------
    // The first free cell around (x, y), eight cells per distance; {-1, -1}
    // when none is left within the grid.
    GridCell findFreeCellAround(int x, int y) const;
    CChara* spawnPlacedUnit(int recordIndex, bool search);
    CChara* spawnUnit(int charaId, int x, int y, SpawnPlacement placement, int level, int side,
                      const ItemObject& weapon, const ItemObject& armour,
                      const std::vector<ItemObject>& awakeItems) override;
    CChara* spawnFromScript(const std::vector<Zorel::String>& args, bool search) override;
    void spawnReserveGroup(const Zorel::String& uid, bool search);
    void setSpawnedUnitAi(int mode);
    void clearSpawnedUnitSight();
    void clearSpawnedUnitAware();
    void setSpawnedUnitActiveTurn(int turnNumber);
    void recordFallenUnit(CChara* unit);
    void reviveFallenUnit() override;

    // ---- Map setup and conditions (war_setup.cpp) --------------------------
    void loadMap(int mapNumber, std::vector<CChara*> units, bool resume);
    // The steps of loadMap.
    void placeResumedUnits(const std::vector<CChara*>& given);
    void placeNewUnits(const std::vector<CChara*>& given);
    void resetMapRun();
    void readMapConditions(int mapNumber);
    void addFriendSideBonus(CChara* unit);
    // The number of a WarOutcome; a and b are the two units of the fight
    // just finished, or null.
    int checkVictory(CChara* a, CChara* b) const override;
    // Enters the defeat or victory phase for a decided outcome; false while
    // the map goes on.
    bool enterOutcome(WarOutcome outcome);
    // Whether the victory or the defeat list holds a condition of the type.
    bool hasWinCondition(int type) const override;
    bool hasLoseCondition(int type) const override;
    void addWinCondition(int type, const Zorel::String& parameter);
    void setConditionText(int index, const Zorel::String& text);
    // Whether the extra win condition holds (judged when the map is won).
    bool exWinHolds() const;

    // ---- Map events (war_events.cpp) ---------------------------------------
    void parseMapEvents(int mapNumber);
    void fireMapEvent(int type, const Zorel::String& uid, int charaId, const Zorel::String& skillName, int x,
                      int y) override;

    // ---- Phase machine (war_update.cpp, war_camera.cpp, war_player.cpp,
    //      war_fight.cpp, war_attack.cpp, war_after.cpp, war_sounds.cpp) ----
    // One frame of the war map: the prologue, the phase step, the epilogue.
    void update() override;
    // Raised by the talk command that wins the map; the next update enters
    // Victory.
    void forceVictory() { forcedVictory = true; }
    // Raised by the talk when the boss battle begins: boss music after fights.
    void setBossStarted(bool on) { bossStarted = on; }
    void setTurn(int n) { turn = n; }
    // One frame of camera input; true when the view moved (war_camera.cpp).
    bool scrollCamera(bool wheelTaken);
    // The cell under a screen point, divisions truncating toward zero, and
    // the start of a fight on a target cell (war_attack.cpp).
    GridCell screenToCell(int screenX, int screenY) const;
    void startAttack(int x, int y);
    // The end of a fight and what follows it (war_after.cpp). True from the
    // removal when a counted party unit fell.
    void onBattleEnd(bool immediate);
    void afterAction();
    bool removeDefeatedUnits(bool silent);

    // The phase machine's own state.
    bool aiNoAction = false;   // the acting unit's decision was no action
    int troopReturnPhase = 0;  // where the troop panel returns to

    // The phase handlers and their shared steps.
    void runPhase(bool allPlayerUnitsDone);
    void finishFrame();
    void runDeveloperKeys();
    void leaveMap();
    void stepStorm();
    void spawnStormParticle(const StormParticle& particle);
    void updateOpening();
    void updateBattleStart();
    void updateTurnStart();
    void cueTurnStart();
    void startPlayerTurn();
    void pushTyphoon();
    int mapMusic(const char* column) const;
    bool bossMusicHolds() const;
    GridCell cursorCell() const;
    bool isCellVisible(GridCell cell) const;
    void hoverUnit();
    void openUnitDetail();
    bool scrollIfMenuScroll(bool wheelTaken);
    void updatePreview();
    void updatePreviewMenu();
    void updatePlayerIdle(bool allPlayerUnitsDone);
    void jumpToNextUnit(int notches);
    void updateSystemMenu();
    void suspend();
    void updateUnitSelected();
    void updateUnitMoving();
    void updateCommandMenu();
    std::vector<int> skillRowStates(const CChara& unit) const;
    void updateSkillMenu();
    void updateItemMenu();
    bool useWarItem(int itemId, CChara& unit);
    void updateAttackTarget();
    void pickCouplePartner(const CChara& attacker);
    void updateUnitDetail();
    void runEquipScreen(CChara& unit);
    void openTroops(int x, int y, WarPhase returnPhase);
    void updateTroopPhase();
    void focusActing(CChara* unit);
    void updateAiSelect();
    // The unit rules the machine calls (war_unit_rules.cpp).
    void unitTurnStart(CChara& unit);
    void unitUseWarpTile(CChara& unit);
    void unitBlast(CChara& unit);
    ::AiDecision decide(CChara& unit);
    void endSideTurn();
    void updateAiAct();
    void openCounterList();
    void startEnemyAttack();
    void endAiActionWithoutFight(CChara& unit);
    void updateCounterChoice();
    void updateCounterLook();
    void updateRoundEnd();
    void updateVictory();
    void updateDefeat();
    CChara* firstUnitOfChara(int charaId) const;
    void addCoupleSkillPartners(int skill, std::array<CChara*, 3>& partners) const;
    void swapAfterAttack(CChara& attacker, CChara& target);
    void burnGrass();
    void settleExtraAction(CChara& attacker, const CChara* target, int targetId);
    void restartPlayerTurn();
    bool removeDefeated(size_t i, bool silent);

    // ---- Drawing (war_draw.cpp, war_hud.cpp) --------------------------------
    // The war map's pictures in the order of its image table, and the render
    // targets (one of the client size, two of a quarter), made last.
    void loadImages();
    void createRenderTargets();
    float cameraX() const override { return camera.x; }
    float cameraY() const override { return camera.y; }
    // A filled 64 x 64 square over cell (x, y) in colour c.
    void fillCell(int x, int y, const Zorel::Color& c) const;
    // The whole frame: the map pass, then what lies over it.
    void draw() override;
    // Whether a unit's forecast panel or info window goes on the left half.
    bool forecastSide(const CChara* actor, const CChara* other, bool forActor) const;
    // Opacity 0 until the phase timer drops below threshold, then a 16-frame
    // cubic fade up to maxOpacity; returns the rise still to come (8 to 0).
    float fadeInAt(int threshold, int maxOpacity) const;

    // ---- Troop panel (troop_panel.cpp) -------------------------------------
    // The list menu the equipment screen opens its lists in.
    CMenu& warListMenu() override { return *listMenu; }
    // The game variables of the game services.
    int& var(int index) override;
    // Opens the panel with its top-left corner at (x, y) on the stage
    // summary; a right click returns to returnPhase (a WarPhase). The caller
    // sets WarPhase::TroopPanel.
    void openTroopPanel(int x, int y, int returnPhase);
    void updateTroopPanel();
    void drawTroopPanel();
    // Refills the list in list order (or reversed) from the shown sides and
    // keeps the scroll position inside it.
    void rebuildTroopList();
    // The sort key of a unit in a column (a TroopColumn); 0 for others.
    int troopSortKey(CChara* unit, int column) const;
    // Name order, reversed while the order is descending.
    bool troopNameLess(CChara* first, CChara* second) const;
    void drawTroopSummary();
    void drawTroopMinimap();

    // The panel's fields.
    std::unique_ptr<CScroll> troopScroll;          // made on open, deleted on close
    std::array<Zorel::PushRect, 16> troopHeaders;  // by TroopColumn; 0..10 used
    std::array<Zorel::PushRect, 8> troopButtons;   // side filters 0..2, latent, order, view
    std::array<Zorel::PushRect, 10> troopRows;
    int troopSortColumn = 0;  // a TroopColumn; 0 list order
    std::array<int, 2> troopOrigin{};
    std::vector<CChara*> troopList;
    bool troopAscending = true;
    bool troopLatentMode = false;
    bool troopListMode = false;
    std::array<bool, 3> troopSideFilter{true, true, true};
    // One 800 x 40 image of row texts per unit listed at the opening.
    std::unordered_map<CChara*, Zorel::Sprite> troopRowCache;
    bool troopHookInstalled = false;

    // ======================================================================
    // Fields, in the order of the scene's data.
    std::unique_ptr<WarFight> battle;
    std::unique_ptr<CMap> stage;
    std::unique_ptr<CMenu> listMenu;

    // Images (loaded by the drawing code; a failed load leaves an empty image).
    Zorel::Sprite terrainPanel;                      // "warterrain.png"
    Zorel::Sprite turnPlate;                         // "warturn.png"
    std::array<Zorel::Sprite, 3> turnBannerPlates;   // "bluefdl.png", "redfdl.png", "greenfdl.png"
    std::array<Zorel::Sprite, 3> turnBannerLabels;   // "turn1.png" .. "turn3.png"
    Zorel::Sprite cursorImage;                       // "warcur.png"
    std::array<Zorel::Sprite, 3> minimapCharaMarks;  // "minimapchara.png", 16 x 16 cells
    std::array<Zorel::Sprite, 3> sideMarks;          // "charanum.png", 24 x 24 cells
    std::array<Zorel::Sprite, 16> cellFrames;        // "masuwaku/waku%d.png"
    std::array<Zorel::Sprite, 16> cellFramesNarrow;  // "masuwaku/nwaku%d.png"
    std::array<Zorel::Sprite, 64> cellShades;        // "masushadow/a%d.png", 1..64
    Zorel::Sprite moveCellMark;                      // "bluemasu.png"
    Zorel::Sprite attackCellMark;                    // "redmasu.png"
    std::array<Zorel::Sprite, 10> distanceNumbers;   // "masunum/masu%d.png", 1..10
    Zorel::Sprite warningBubble;                     // "warninghukidasi.png"
    Zorel::Sprite titleCard;                         // "wartitle.png"
    std::array<Zorel::Sprite, 4> conditionHeadings;  // "condition.png", 320 x 48 cells
    Zorel::Sprite windImage;                         // "wind.png"
    std::array<Zorel::Sprite, 4> winLetters;         // "win.png", 96 x 96 cells
    int transitionPicture = -1;                      // "data/transition/black.png", kit handle
    int transitionMask = -1;                         // "data/transition/cloud.png", kit mask handle
    std::array<Zorel::Sprite, 3> targetCircles;      // "targetcircle1.png" .. "targetcircle3.png"
    Zorel::Sprite cloudShadow;                       // "shadow.png"
    Zorel::Sprite lightFog;                          // "lightfog.png"
    Zorel::Sprite auraLayer;                         // "back_title.png"
    std::array<Zorel::Sprite, 3> renderTargets;      // screen size, then two of a quarter

    int phase = 0;  // a WarPhase
    int prevPhase = 0;
    bool npcRound = false;
    CMovingObject camera;
    std::array<int, 2> moveOrigin{};
    int openingStep = 0;
    std::vector<CChara*> units;
    CChara* activeUnit = nullptr;
    CChara* targetUnit = nullptr;
    CChara* savedActiveUnit = nullptr;
    CChara* savedTargetUnit = nullptr;
    std::vector<int> counterSkills;
    CChara* couplePartner = nullptr;
    std::array<int, 2> aiTargetCell{};
    WarGrid48 shownRangeGrid{};
    std::vector<CChara*> rangeViewUnits;
    WarGrid48 targetGrid{};
    WarGrid48 scopePattern{};
    int hoverStartFrame = -1;
    int currentSkill = -1;
    CChara* lastSpawned = nullptr;
    std::array<int, sideCount> lossCounts{};  // counted units lost per side
    std::vector<MapEvent> mapEvents;
    int mapId = 0;
    int turn = 0;
    int side = 0;
    int warEndMode = 0;  // a WarEndMode
    bool bossStarted = false;
    int lastClickFrame = 0;
    int frameCount = 0;
    int phaseTimer = 0;
    int afterBattleTimer = 0;
    int warEndTimer = 0;
    int phaseFrame = 0;
    bool fastForward = false;
    bool skipMode = false;
    std::array<int, 2> attackCell{};
    bool turnRestartRequest = false;
    bool playerRefreshRequest = false;
    std::array<std::array<int, sideCount>, sideStatCount> sideBonusTable{};  // [stat][side]
    int fallenChara = -1;  // chara id of the party member that fell last
    std::array<int, 2> fallenCell{};
    WarGrid48 visionGrid{};  // 1 visible

    // The troop panel's block lives with the troop panel's section above.

    bool forcedVictory = false;
    CChara* mvpUnit = nullptr;
    std::vector<CChara*> lastTargets;
    int lostCharaId = -1;
    Zorel::Sprite snowImage;  // "snow.png"
    std::array<StormParticle, 256> stormParticles{};
    int fightSkill = -1;
    std::vector<TargetMarker> targetMarkers;
    std::unique_ptr<CDiaMenu> warMenu;
    std::unique_ptr<CDiaMenu> commandMenu;
    std::unique_ptr<CDiaMenu> previewMenu;
    std::array<Zorel::String, 5> conditionTexts;
    std::vector<WarCondition> winConditions;
    std::vector<WarCondition> loseConditions;
    int exWinType = 0;
    Zorel::String exWinParam;

private:
    WarServiceSet services;
    WarTempo tempo{*this};
};
