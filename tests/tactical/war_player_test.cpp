// The player's phases: selecting, walking and cancelling, the command menu,
// the range view of enemies, the item list and the coupling partner.
#include <gtest/gtest.h>

#include <algorithm>

#include "database/name_tables.h"
#include "shell/dia_menu.h"
#include "shell/dialog.h"
#include "shell/menu.h"
#include "tactical/map_option.h"
#include "tactical/war_phase_fixture.h"
#include "units/unit_codes.h"

namespace {

using Phase = WarPhase;

class PlayerPhaseTest : public WarPhaseTest {
protected:
    void SetUp() override {
        WarPhaseTest::SetUp();
        openStage(20, 20);
    }
    // A party member with its reach computed, as the map setup leaves it.
    CChara* member(int charaId, int x, int y) {
        CChara* unit = addMember(charaId, x, y);
        unit->computeRange(true);
        return unit;
    }
    CChara* enemy(int x, int y) {
        CChara* unit = addUnit(100, x, y, 1);
        unit->computeRange(true);
        return unit;
    }
    // A click on a diamond of a menu, then a frame with the button released.
    void clickScreen(int x, int y, bool right = false) {
        frame({.x = x, .y = y, .left = !right, .right = right});
        frame({.x = x, .y = y});
    }
    // A click on row r of the open list menu.
    void clickRow(int r) {
        const auto& row = war->listMenu->rows[static_cast<size_t>(r)];
        clickScreen(row.x, row.y);
    }
    static void setAbility(CChara& unit, const char* name, int value) {
        unit.abilityTotals[static_cast<size_t>(abilityIds[name])] = value;
    }
};

TEST_F(PlayerPhaseTest, SelectingAUnitPlaysItsSoundAndVoiceByHp) {
    struct Case {
        int hpPercent;
        const char* voice;
    };
    const Case cases[] = {{100, "action1"}, {66, "action2"}, {33, "action3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice);
        restart();
        openStage(20, 20);
        CChara* unit = member(0, 3, 3);
        unit->hp = unit->maxHp() * c.hpPercent / 100;
        startPlayerTurn();
        clickCell(3, 3);
        EXPECT_EQ(phase(), Phase::UnitSelected);
        EXPECT_EQ(music.ses, std::vector<int>{11});
        ASSERT_EQ(music.voices.size(), 1u);
        EXPECT_STREQ(music.voices[0].category.c_str(), c.voice);
    }
}

TEST_F(PlayerPhaseTest, AWalkOfLengthZeroOpensTheCommandMenu) {
    CChara* unit = member(0, 3, 3);
    startPlayerTurn();
    clickCell(3, 3);
    clickCell(3, 3);
    EXPECT_EQ(phase(), Phase::CommandMenu);
    EXPECT_EQ(war->moveOrigin, (std::array<int, 2>{3 * 64 + 32, 3 * 64 + 32}));
    EXPECT_EQ(unit->tileX(), 3);
}

TEST_F(PlayerPhaseTest, CancellingTheCommandMenuPutsTheUnitBack) {
    for (bool jump : {false, true}) {
        SCOPED_TRACE(jump ? "jump" : "walk");
        restart();
        openStage(20, 20);
        CChara* unit = member(0, 3, 3);
        if (jump) unit->rangeGrid[6][3] = 101;
        startPlayerTurn();
        clickCell(3, 3);
        clickCell(jump ? 6 : 5, 3);
        idle(20);
        ASSERT_EQ(phase(), Phase::CommandMenu);
        EXPECT_EQ(unit->tileX(), jump ? 6 : 5);
        clickScreen(640, 360, true);
        EXPECT_EQ(phase(), Phase::UnitSelected);
        EXPECT_EQ(unit->tileX(), 3);
        EXPECT_EQ(unit->tileY(), 3);
        EXPECT_EQ(music.ses.back(), 10);
    }
}

TEST_F(PlayerPhaseTest, AClickOnAnotherUnitTheSelectedOneCannotReachDoesNothing) {
    member(0, 3, 3);
    member(1, 4, 3);
    startPlayerTurn();
    clickCell(3, 3);
    clickCell(4, 3);  // reachable, but taken
    EXPECT_EQ(phase(), Phase::UnitSelected);
    clickCell(15, 15);  // out of reach
    EXPECT_EQ(phase(), Phase::UnitSelected);
    clickCell(15, 15, true);
    EXPECT_EQ(phase(), Phase::PlayerIdle);
}

TEST_F(PlayerPhaseTest, ADoubleClickOnEnemiesShowsEveryVisibleEnemysRange) {
    member(0, 3, 3);
    CChara* first = enemy(10, 3);
    CChara* second = enemy(12, 6);
    CChara* hidden = enemy(16, 9);
    war->grid().options[static_cast<int>(MapOption::Dark)] = true;
    war->visionGrid[16][9] = 0;
    startPlayerTurn();
    idle(40);
    clickCell(10, 3);
    EXPECT_EQ(war->rangeViewUnits, std::vector<CChara*>{first});
    idle(40);
    clickCell(10, 3);  // a single click again takes it out
    EXPECT_TRUE(war->rangeViewUnits.empty());
    idle(40);
    clickCell(10, 3);
    idle(10);
    clickCell(12, 6);  // the second click of a double click may hit another enemy
    EXPECT_EQ(war->rangeViewUnits, (std::vector<CChara*>{first, second}));
    EXPECT_EQ(std::count(war->rangeViewUnits.begin(), war->rangeViewUnits.end(), hidden), 0);
}

TEST_F(PlayerPhaseTest, WaitEndsTheUnitsActionAndTheLastUnitEndsTheTurn) {
    CChara* unit = member(0, 3, 3);
    startPlayerTurn();
    clickCell(3, 3);
    clickCell(3, 3);
    clickScreen(257, 499);  // wait
    EXPECT_TRUE(unit->isDone());
    EXPECT_EQ(war->activeUnit, nullptr);
    frame();
    EXPECT_EQ(phase(), Phase::TurnStart);
    EXPECT_EQ(war->side, 1);
}

TEST_F(PlayerPhaseTest, RefusedCommandsShowTheMenuAgain) {
    CChara* unit = member(0, 3, 3);
    war->grid().options[static_cast<int>(MapOption::SealSkill)] = true;
    startPlayerTurn();
    clickCell(3, 3);
    clickCell(3, 3);
    clickScreen(257, 327);  // skill
    EXPECT_EQ(music.ses.back(), 10);
    frame();
    EXPECT_EQ(phase(), Phase::CommandMenu);
    unit->addState(stateIds["NoAttack"], 2, 0, {.ignoreGuards = true, .quiet = true});
    clickScreen(388, 413);  // attack
    EXPECT_EQ(music.ses.back(), 10);
    frame();
    EXPECT_EQ(phase(), Phase::CommandMenu);
}

// Whether an item ends the unit's action: ItemUse 1 keeps it for a heal but
// not for a boost, ItemUse 2 keeps it always.
TEST_F(PlayerPhaseTest, ItemsEndTheActionByItemUse) {
    struct Case {
        int itemUse;
        int item;
        bool ends;
    };
    const Case cases[] = {
        {0, 8001, true}, {1, 8001, false}, {1, 8009, true}, {2, 8009, false}, {2, 8001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ItemUse " << c.itemUse << " item " << c.item);
        restart();
        openStage(20, 20);
        CChara* unit = member(0, 3, 3);
        unit->hp = 10;
        setAbility(*unit, "ItemUse", c.itemUse);
        stock.bags[3] = {ItemObject(8017, 0, 0, 0, 0, false), ItemObject(c.item, 0, 0, 0, 0, false)};
        startPlayerTurn();
        clickCell(3, 3);
        clickCell(3, 3);
        clickScreen(171, 413);  // item
        ASSERT_EQ(phase(), Phase::ItemMenu);
        clickRow(1);
        // An ended action was the party's last: the turn passes to the enemy.
        EXPECT_EQ(phase(), c.ends ? Phase::TurnStart : Phase::PlayerIdle);
        EXPECT_EQ(unit->isDone(), c.ends);
        EXPECT_EQ(unit->stateTurns(stateIds["MoveEnd"]) != 0, !c.ends);
        ASSERT_EQ(stock.bags[3].size(), 1u);
        EXPECT_EQ(stock.bags[3][0].itemId, 8017);
        if (c.item == 8001) {
            EXPECT_EQ(unit->hp, 20);
        } else {
            EXPECT_GT(unit->stateTurns(stateIds["AtkUp"]), 0);
        }
    }
}

TEST_F(PlayerPhaseTest, ASplashHealItemHealsAnAdjacentEnemyToo) {
    CChara* unit = member(0, 3, 3);
    CChara* ally = member(1, 3, 4);
    CChara* foe = enemy(4, 3);
    CChara* far = enemy(5, 3);
    for (CChara* u : {unit, ally, foe, far}) u->hp = 10;
    setAbility(*unit, "ItemUp", 50);
    stock.bags[3] = {ItemObject(8006, 0, 0, 0, 0, false)};
    startPlayerTurn();
    clickCell(3, 3);
    clickCell(3, 3);
    clickScreen(171, 413);
    clickRow(0);
    EXPECT_EQ(unit->hp, 25);  // 10 x 1.5
    EXPECT_EQ(ally->hp, 25);
    EXPECT_EQ(foe->hp, 25);
    EXPECT_EQ(far->hp, 10);
}

TEST_F(PlayerPhaseTest, TheWheelCyclesTheCouplingPartnerInsideTheList) {
    CChara* attacker = member(0, 3, 3);
    CChara* foe = enemy(4, 3);
    CChara* a = member(1, 5, 3);
    CChara* b = member(3, 4, 4);
    CChara* c = member(0, 4, 2);
    startPlayerTurn();
    clickCell(3, 3);
    clickCell(3, 3);
    clickScreen(388, 413);  // attack
    ASSERT_EQ(phase(), Phase::AttackTarget);
    war->camera.finish();
    war->clampCamera();
    const int cameraY = static_cast<int>(war->camera.y);
    FrameInput over{.x = screenX(4), .y = screenY(3)};
    frame(over);
    EXPECT_EQ(war->couplePartner, a);
    std::vector<CChara*> picks;
    for (int notches : {-1, -1, -1, 1, 1}) {
        FrameInput turn = over;
        turn.wheel = notches;
        frame(turn);
        picks.push_back(war->couplePartner);
    }
    EXPECT_EQ(picks, (std::vector<CChara*>{c, b, a, b, c}));
    EXPECT_EQ(static_cast<int>(war->camera.y), cameraY);  // the wheel does not scroll here

    // The shown partner leaves the list: the wheel still picks inside it.
    c->x = 15 * 64 + 32;
    FrameInput down = over;
    down.wheel = -1;
    frame(down);
    EXPECT_EQ(war->couplePartner, b);
    (void)attacker;
    (void)foe;
}

TEST_F(PlayerPhaseTest, TheSystemMenu) {
    CChara* unit = member(0, 3, 3);
    startPlayerTurn();
    auto openMenu = [&] {
        clickCell(10, 10);
        ASSERT_EQ(phase(), Phase::SystemMenu);
    };
    openMenu();
    clickScreen(287, 437);  // troops
    EXPECT_EQ(phase(), Phase::TroopPanel);
    clickScreen(640, 360, true);
    EXPECT_EQ(phase(), Phase::PlayerIdle);

    openMenu();
    clickScreen(373, 523);  // save
    ASSERT_EQ(saves.screens.size(), 1u);
    EXPECT_EQ(saves.screens[0].x, 40);
    EXPECT_TRUE(saves.screens[0].canSave && saves.screens[0].canLoad && saves.screens[0].canClose);
    EXPECT_EQ(phase(), Phase::PlayerIdle);
    saves.open = false;

    openMenu();
    clickScreen(287, 609);  // options
    EXPECT_EQ(screens.opens, 1);
    screens.isShown = false;

    openMenu();
    clickScreen(640, 360, true);  // cancel
    EXPECT_EQ(phase(), Phase::PlayerIdle);
    EXPECT_EQ(music.ses.back(), 10);

    openMenu();
    clickScreen(156, 523);  // end of turn
    EXPECT_TRUE(unit->isDone());
    EXPECT_EQ(phase(), Phase::TurnStart);
}

// The fifth entry asks before it suspends: the second answer leaves the map
// as it was; the first keeps the game in the suspend slot, drops the stage's
// own units (the party's stay alive) and gives way to the title.
TEST_F(PlayerPhaseTest, TheSuspendEntryAsksThenSavesIntoTheSuspendSlotAndReturnsToTheTitle) {
    CChara* unit = member(0, 3, 3);
    enemy(8, 8);
    startPlayerTurn();
    gameEnv->mode = GameMode::War;
    clickCell(10, 10);
    ASSERT_EQ(phase(), Phase::SystemMenu);
    clickScreen(459, 609);
    EXPECT_EQ(phase(), Phase::PlayerIdle);
    EXPECT_EQ(music.ses.back(), 11);
    ASSERT_TRUE(dialogState().open);
    EXPECT_EQ(dialogState().text, "中断してタイトルに戻りますか？");
    EXPECT_EQ(dialogState().buttonKind, 2);
    EXPECT_TRUE(saves.saves.empty()) << "nothing is saved before the answer";
    EXPECT_EQ(war->unitCount(), 2);

    // The second answer only closes the question.
    dialogState().open = false;
    ASSERT_TRUE(dialogState().callbacks[1] == nullptr);
    EXPECT_TRUE(saves.saves.empty());

    // The first answer.
    dialogState().callbacks[0]();
    ASSERT_EQ(saves.saves.size(), 1u);
    EXPECT_EQ(saves.saves[0].folder, "default");
    EXPECT_EQ(saves.saves[0].slot, -1);
    EXPECT_EQ(war->unitCount(), 0);
    EXPECT_EQ(unit->charaId, 0);  // the party's unit lives on
    EXPECT_EQ(screens.resets, 1);
    EXPECT_EQ(gameEnv->mode, GameMode::Title);
}

// The preview before a sortie: a click on a unit does nothing, a right click
// shows its detail and the next right click returns; the menu's cancel, its
// troop panel (back to the preview) and its leave entry.
TEST_F(PlayerPhaseTest, ThePreviewAndItsMenu) {
    CChara* unit = member(0, 3, 3);
    startPlayerTurn();
    war->setPhase(Phase::Preview);
    clickCell(3, 3);
    EXPECT_EQ(phase(), Phase::Preview);
    clickCell(3, 3, true);
    EXPECT_EQ(phase(), Phase::UnitDetail);
    EXPECT_EQ(war->activeUnit, unit);
    EXPECT_EQ(music.ses.back(), 11);
    clickCell(3, 3, true);
    EXPECT_EQ(phase(), Phase::Preview);
    EXPECT_EQ(music.ses.back(), 10);

    auto openMenu = [&] {
        clickCell(10, 10);
        ASSERT_EQ(phase(), Phase::PreviewMenu);
        EXPECT_EQ(music.ses.back(), 9);
    };
    openMenu();
    clickScreen(640, 360, true);
    EXPECT_EQ(phase(), Phase::Preview);
    EXPECT_EQ(music.ses.back(), 10);

    openMenu();
    clickScreen(287, 437);  // troops
    EXPECT_EQ(phase(), Phase::TroopPanel);
    EXPECT_EQ(war->troopOrigin, (std::array<int, 2>{168, 79}));
    EXPECT_EQ(music.ses.back(), 11);
    clickScreen(640, 360, true);
    EXPECT_EQ(phase(), Phase::Preview);

    openMenu();
    gameEnv->mode = GameMode::War;
    clickScreen(156, 523);  // back to the intermission, 16 frames after the press
    EXPECT_EQ(war->warEndMode, static_cast<int>(WarEndMode::ToIntermission));
    EXPECT_EQ(war->warEndTimer, 14);
    idle(13);
    EXPECT_EQ(gameEnv->mode, GameMode::War);
    frame();
    EXPECT_EQ(gameEnv->mode, GameMode::Intermission);
    EXPECT_EQ(campaign.intermissionResets, 1);
    EXPECT_EQ(war->unitCount(), 0);
}

// The wheel over the free cursor jumps to the next party unit that has not
// acted: down forward from the hovered party unit, up backward, wrapping;
// with no party unit hovered the search starts at an end of the list.
TEST_F(PlayerPhaseTest, TheWheelJumpsToTheNextReadyPartyUnit) {
    game.settings["wheelFocus"] = 1;
    CChara* a = member(0, 5, 5);
    enemy(6, 6);
    CChara* done = member(1, 10, 10);
    CChara* c = member(3, 12, 8);
    done->checkTileEvents();
    struct Case {
        const char* name;
        int hoverX, hoverY;
        int wheel;
        CChara* expected;
    };
    const Case cases[] = {
        {"down from the first", 5, 5, -1, c},    {"down from the last wraps", 12, 8, -1, a},
        {"up from the first wraps", 5, 5, 1, c}, {"up from the last", 12, 8, 1, a},
        {"up over an empty cell", 2, 9, 1, c},   {"down over the enemy", 6, 6, -1, a},
    };
    startPlayerTurn();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        war->camera.x = 640;
        war->camera.y = 360;
        frame({.x = screenX(k.hoverX), .y = screenY(k.hoverY), .wheel = k.wheel});
        EXPECT_EQ(static_cast<int>(war->camera.x), k.expected->pixelX());
        EXPECT_EQ(static_cast<int>(war->camera.y), k.expected->pixelY());
    }
    // Nobody ready: the camera stays.
    a->checkTileEvents();
    c->checkTileEvents();
    war->camera.x = 640;
    war->camera.y = 360;
    frame({.x = screenX(2), .y = screenY(9), .wheel = -1});
    EXPECT_EQ(static_cast<int>(war->camera.x), 640);
}

// The bag items that are not plain heals or boosts, each used from the item
// list on a unit at (3, 3) with an enemy beside it at (4, 3) and another
// two cells away at (5, 3).
TEST_F(PlayerPhaseTest, WarItemsChangeTheUnitsTheyReach) {
    const int venom = stateIds["Venom"];
    struct Scene {
        CChara* unit;
        CChara* near;
        CChara* far;
    };
    struct Case {
        const char* name;
        int item;
        int charaId;
        int kagoUses;  // game variable 30 before the use
        void (*before)(Scene&);
        void (*check)(const Scene&, int venom);
        int kagoUsesAfter;
    };
    auto poison = [](Scene& s) {
        for (CChara* u : {s.unit, s.near, s.far})
            u->addState(stateIds["Venom"], 3, 10, {.ignoreGuards = true, .quiet = true});
    };
    const Case cases[] = {
        {"Mp item", 8005, 0, 0, [](Scene& s) { s.unit->mp = 5; },
         [](const Scene& s, int) { EXPECT_EQ(s.unit->mp, 25); }, 0},
        {"cure", 8004, 0, 0, poison,
         [](const Scene& s, int v) {
             EXPECT_EQ(s.unit->stateTurns(v), 0);
             EXPECT_NE(s.near->stateTurns(v), 0);
         },
         0},
        {"splash cure", 8008, 0, 0, poison,
         [](const Scene& s, int v) {
             EXPECT_EQ(s.unit->stateTurns(v), 0);
             EXPECT_EQ(s.near->stateTurns(v), 0);
             EXPECT_NE(s.far->stateTurns(v), 0);
         },
         0},
        {"takoyaki, biotype 0", 8016, 0, 0, nullptr, [](const Scene& s, int) { EXPECT_EQ(s.unit->turnCount, 2); }, 0},
        {"takoyaki, biotype 1", 8016, 1, 0, nullptr, [](const Scene& s, int) { EXPECT_EQ(s.unit->turnCount, 1); }, 0},
        {"takoyaki, biotype 2", 8016, 102, 0, nullptr, [](const Scene& s, int) { EXPECT_EQ(s.unit->turnCount, 4); }, 0},
        {"takoyaki, biotype 3", 8016, 103, 0, [](Scene& s) { s.unit->turnCount = 7; },
         [](const Scene& s, int) { EXPECT_EQ(s.unit->turnCount, 7); }, 0},
        {"first kago", 8017, 0, 0,
         [](Scene& s) {
             s.unit->hp = 1;
             s.unit->mp = 0;
         },
         [](const Scene& s, int) {
             EXPECT_EQ(s.unit->hp, s.unit->maxHp());
             EXPECT_EQ(s.unit->mp, s.unit->maxMp());
             EXPECT_EQ(s.unit->stateTurns(stateIds["PhysicExt"]), 0);
             EXPECT_EQ(s.near->hp, s.near->maxHp());
         },
         1},
        {"second kago", 8017, 0, 1, nullptr,
         [](const Scene& s, int) {
             EXPECT_EQ(s.unit->stateTurns(stateIds["PhysicExt"]), 99);
             EXPECT_EQ(s.unit->stateTurns(stateIds["MagicExt"]), 99);
             EXPECT_EQ(s.near->hp, s.near->maxHp());
         },
         2},
        {"third kago", 8017, 0, 2, nullptr,
         [](const Scene& s, int) {
             EXPECT_EQ(s.near->hp, 1);
             EXPECT_EQ(s.far->hp, 1);
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        openStage(20, 20);
        Scene s{member(c.charaId, 3, 3), enemy(4, 3), enemy(5, 3)};
        s.unit->hp = s.unit->maxHp();
        s.near->hp = s.near->maxHp();
        s.far->hp = s.far->maxHp();
        game.var(30) = c.kagoUses;
        if (c.before) c.before(s);
        stock.bags[3] = {ItemObject(c.item, 0, 0, 0, 0, false)};
        startPlayerTurn();
        clickCell(3, 3);
        clickCell(3, 3);
        clickScreen(171, 413);
        ASSERT_EQ(phase(), Phase::ItemMenu);
        clickRow(0);
        EXPECT_TRUE(stock.bags[3].empty());
        c.check(s, venom);
        EXPECT_EQ(game.var(30), c.kagoUsesAfter);
        bool quiet = c.item == 8017;
        EXPECT_EQ(std::count(music.ses.begin(), music.ses.end(), 13), quiet ? 0 : 1);
    }
}

// Every list and the aiming step give way to the command menu on a right
// click; the detail screen returns to the phase it was opened from.
TEST_F(PlayerPhaseTest, RightClicksLeaveTheListsAndTheAiming) {
    struct Case {
        const char* name;
        int menuX, menuY;
        Phase opened;
    };
    const Case cases[] = {
        {"item list", 171, 413, Phase::ItemMenu},
        {"skill list", 257, 327, Phase::SkillMenu},
        {"aiming", 388, 413, Phase::AttackTarget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        openStage(20, 20);
        CChara* unit = member(0, 3, 3);
        enemy(4, 3);
        stock.bags[3] = {ItemObject(8001, 0, 0, 0, 0, false)};
        startPlayerTurn();
        clickCell(3, 3);
        clickCell(3, 3);
        clickScreen(c.menuX, c.menuY);
        ASSERT_EQ(phase(), c.opened);
        war->couplePartner = unit;
        clickScreen(640, 360, true);
        EXPECT_EQ(music.ses.back(), 10);
        EXPECT_EQ(phase(), Phase::CommandMenu);  // through the walk phase, at rest
        EXPECT_EQ(war->activeUnit, unit);
        EXPECT_FALSE(unit->isDone());
        EXPECT_EQ(stock.bags[3].size(), 1u);
        if (c.opened == Phase::AttackTarget) {
            EXPECT_EQ(war->couplePartner, nullptr);
        }
    }

    // The detail screen opened from the free cursor returns to it.
    restart();
    openStage(20, 20);
    CChara* unit = member(0, 3, 3);
    startPlayerTurn();
    clickCell(3, 3, true);
    ASSERT_EQ(phase(), Phase::UnitDetail);
    unit->rangeGrid = {};
    clickCell(3, 3, true);
    EXPECT_EQ(phase(), Phase::PlayerIdle);
    EXPECT_EQ(unit->rangeGrid[3][3], 1) << "the range is built again";
}

// The free cursor's right click on an empty cell hides the shown ranges; a
// click during the walk ends it at once; waiting with WaitRevStateDamDown
// guards the unit for one turn.
TEST_F(PlayerPhaseTest, RangesOffTheWalkCutShortAndTheGuardedWait) {
    CChara* unit = member(0, 3, 3);
    CChara* foe = enemy(10, 3);
    setAbility(*unit, "WaitRevStateDamDown", 30);
    unit->turnStartPending = false;  // its turn has started: the guard lasts its one turn
    startPlayerTurn();
    idle(40);
    clickCell(10, 3);
    ASSERT_EQ(war->rangeViewUnits, std::vector<CChara*>{foe});
    clickCell(8, 4, true);
    EXPECT_TRUE(war->rangeViewUnits.empty());

    clickCell(3, 3);
    FrameInput press{.x = screenX(6), .y = screenY(3), .left = true};
    frame(press);  // the walk starts
    ASSERT_EQ(phase(), Phase::UnitMoving);
    ASSERT_FALSE(unit->queue.empty());
    frame({.x = press.x, .y = press.y});
    frame(press);  // a second press ends it at once
    EXPECT_TRUE(unit->queue.empty());
    EXPECT_EQ(unit->tileX(), 6);
    frame();
    ASSERT_EQ(phase(), Phase::CommandMenu);
    clickScreen(257, 499);  // wait
    const int guard = stateIds["RevDamDown"];
    EXPECT_EQ(unit->stateTurns(guard), 1);
    EXPECT_EQ(unit->stateValue(guard), 30);
    EXPECT_TRUE(unit->isDone());
}

// A coupling skill's row can be chosen only while its partner stands within
// two cells of the unit; a sealed unit can choose no row.
TEST_F(PlayerPhaseTest, CouplingSkillsNeedTheirPartnerNearby) {
    struct Case {
        const char* name;
        int partnerX;  // the partner (Hyakka) on row 3
        bool sealed;
        std::vector<int> states;  // rows: the coupling heal, then Bladerush
    };
    const Case cases[] = {
        {"partner two cells away", 5, false, {0, 0}},
        {"partner three cells away", 6, false, {-1, 0}},
        {"sealed", 4, true, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        openStage(20, 20);
        game.var(16) = 1;  // coupling skills are offered
        CChara* unit = member(0, 3, 3);
        unit->level = 10;
        unit->skills = {5, 3};
        member(1, c.partnerX, 3);
        if (c.sealed) unit->addState(stateIds["Seal"], 3, 0, {.ignoreGuards = true, .quiet = true});
        startPlayerTurn();
        clickCell(3, 3);
        clickCell(3, 3);
        clickScreen(257, 327);  // skill
        ASSERT_EQ(phase(), Phase::SkillMenu);
        EXPECT_EQ(war->listMenu->rowStates, c.states);
        if (c.sealed) continue;
        clickRow(1);  // Bladerush: aim it
        EXPECT_EQ(phase(), Phase::AttackTarget);
        EXPECT_EQ(war->currentSkill, 3);
        EXPECT_EQ(war->targetGrid[4][3], 2) << "the next cell is in its reach";
    }
}

// A suspend save that cannot be written keeps the map: the units, the mode
// and the phase stay, the title is not reset, and the player can go on.
TEST_F(PlayerPhaseTest, AFailedSuspendSaveStaysOnTheMap) {
    CChara* unit = member(0, 3, 3);
    enemy(8, 8);
    startPlayerTurn();
    gameEnv->mode = GameMode::War;
    saves.failWrites = true;
    clickCell(10, 10);
    ASSERT_EQ(phase(), Phase::SystemMenu);
    clickScreen(459, 609);
    ASSERT_TRUE(dialogState().open);
    dialogState().callbacks[0]();

    ASSERT_EQ(saves.saves.size(), 1u);
    EXPECT_EQ(saves.saves[0].slot, -1);
    EXPECT_EQ(war->unitCount(), 2);
    EXPECT_TRUE(war->unitAt(0) == unit || war->unitAt(1) == unit);
    EXPECT_EQ(screens.resets, 0);
    EXPECT_EQ(gameEnv->mode, GameMode::War);
    EXPECT_EQ(phase(), Phase::PlayerIdle);
}

}  // namespace
