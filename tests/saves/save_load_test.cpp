// Saving and loading through the files: each kind comes back equal, and a
// damaged file changes nothing.
#include <algorithm>
#include <filesystem>

#include "platform/testing_files.h"
#include "saves/save_fixture.h"
#include "saves/save_picture.h"
#include "saves/unit_record.h"
#include "tactical/war_services.h"
#include "shell/dialog.h"

namespace {

ItemObject item(int id) { return ItemObject(id, 0, 0, 0, 0, false); }

// Adds a war state that exercises both kinds of unit record. After a load the tests fetch units
// from player.party and war.list again instead of using the three pointers below.
class SaveLoadTest : public SaveTest {
protected:
    // A war map with two members on it between which an enemy stands.
    void warState() {
        env.mode = GameMode::War;
        first = member(0, 3, 4);
        second = member(1, 5, 6);
        player.obtainItem(item(1), false);
        // The enemy stands between the members on purpose: its full record lies between two party
        // references, so a load that loses the order or miscounts a record shows up in the list.
        onMap(first);
        enemy = onMap(unit(2, 10, 11, 1));
        onMap(second);
        war.turnNo = 4;
        war.defeated = {0, 2, 0};
        war.fallen = 1;
        war.fallenAt = {8, 9};
        war.broken[MemoryWar::idx(7, 1)] = true;
        war.overlays[MemoryWar::idx(3, 3)] = 2;
        war.overlayTurnsLeft[MemoryWar::idx(3, 3)] = 5;
        war.texts = {"勝利", "敗北", "補足", "注意"};
        war.wins = {{3, "Boss"}};
        war.losses = {{1, ""}, {2, "Sayuri"}};
    }

    CChara* first = nullptr;
    CChara* second = nullptr;
    CChara* enemy = nullptr;
};

TEST_F(SaveLoadTest, TalkComesBackAtItsMessageWithPortraitsBackgroundAndMusic) {
    talk.script = "S1_1_before_the_long_scene";  // 26 bytes
    talk.startLine = 57;
    talk.background = "school_gate_evening";
    talk.pictures = {{"Sayuri", 3, 0, 400, 500, 120}, {"Hyakka_second_costume", 1, 0, 900, 640, 100}};
    music.track = 12;
    env.frameCount = 123456;
    // The block keeps one byte per variable: 200 fits and comes back as it was, while -1 is stored
    // as 255 and stays 255 after the load.
    env.vars[40] = 200;
    env.vars[41] = -1;
    env.strVars[3] = "name";
    ASSERT_TRUE(saves.saveGame("default", 2));

    // Everything saved is overwritten with other values first, so that the expectations below can
    // be met only by what the file holds.
    talk = MemoryTalk();
    music.track = -1;
    env.frameCount = 9;
    env.vars = {};
    env.strVars = {};
    env.mode = GameMode::Title;
    ASSERT_TRUE(saves.loadGame("default", 2));

    EXPECT_EQ(env.mode, GameMode::Story);
    EXPECT_EQ(talk.script, "S1_1_before_the_long_scene");
    EXPECT_EQ(talk.currentLine, 57);
    EXPECT_EQ(talk.background, "school_gate_evening");
    ASSERT_EQ(talk.pictures.size(), 2u);
    EXPECT_EQ(talk.pictures[0].name, "Sayuri");
    EXPECT_EQ(talk.pictures[0].picture, 3);
    EXPECT_EQ(talk.pictures[0].x, 400);
    EXPECT_EQ(talk.pictures[0].scale, 120);
    EXPECT_EQ(talk.pictures[1].name, "Hyakka_second_costume");
    EXPECT_EQ(music.track, 12);
    EXPECT_EQ(env.frameCount, 123456);
    EXPECT_EQ(env.vars[40], 200);
    EXPECT_EQ(env.vars[41], 255);
    EXPECT_EQ(env.strVars[3], "name");
    // An ordinary slot survives its load, unlike the suspend save.
    EXPECT_TRUE(std::filesystem::exists("save/default/02.png"));

    // A talk saved without music starts none.
    music.track = -1;
    // The same slot is written again, now with track -1, which the block stores as 0xFFFF. The
    // load must turn that back into no music and not into a track number.
    ASSERT_TRUE(saves.saveGame("default", 2));
    ASSERT_TRUE(saves.loadGame("default", 2));
    EXPECT_EQ(music.track, -1);
}

// The line a talk save resumes at must lie in its script (line 0 up to its
// line count): one outside it, a huge one that would wrap, or a negative one
// is refused before anything changes.
TEST_F(SaveLoadTest, ATalkLineOutsideItsScriptIsRefused) {
    struct Case {
        int line;
        bool loads;
    };
    const Case cases[] = {{0, true}, {9, true}, {10, true}, {11, false}, {2147483647, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        talk = MemoryTalk();
        talk.script = "short";
        talk.startLine = c.line;
        env.mode = GameMode::Story;
        // Saving succeeds for every case, even a line outside the script: the range is checked
        // when loading, where the script's length is known.
        ASSERT_TRUE(saves.saveGame("default", 3));

        // A fresh talk forgets the saved script and line and restarts the count of starts, so a
        // refused load must leave that count at 0 and an accepted one must make it 1.
        talk = MemoryTalk();
        talk.scriptLines = 10;
        env.mode = GameMode::Title;
        dialogState().open = false;
        EXPECT_EQ(saves.loadGame("default", 3), c.loads);
        EXPECT_EQ(dialogState().open, !c.loads);
        EXPECT_EQ(talk.starts, c.loads ? 1 : 0);
        EXPECT_EQ(env.mode, c.loads ? GameMode::Story : GameMode::Title);
        if (c.loads) {
            EXPECT_EQ(talk.currentLine, c.line);
        }
    }
}

TEST_F(SaveLoadTest, IntermissionComesBackWithItsSortieSelection) {
    env.mode = GameMode::Intermission;
    intermission.selection = {{5, true}, {0, false}, {2, true}, {300, true}};  // an id takes two bytes
    // Only character 0 joins the party, yet the entries for 5, 2 and 300 are expected back too, so
    // the selection is restored as stored, in its order, without being matched against the party.
    member(0);
    ASSERT_TRUE(saves.saveGame("default", 0));
    intermission.selection.clear();
    env.mode = GameMode::Title;
    ASSERT_TRUE(saves.loadGame("default", 0));
    EXPECT_EQ(env.mode, GameMode::Intermission);
    EXPECT_EQ(intermission.entered, 1);
    EXPECT_EQ(intermission.selection,
              (std::vector<std::pair<int, bool>>{{5, true}, {0, false}, {2, true}, {300, true}}));
}

TEST_F(SaveLoadTest, WarComesBackWithTheSamePartyObjectsOnTheMap) {
    warState();
    ASSERT_TRUE(saves.saveGame("default", 1));
    war.clearUnits();
    ASSERT_TRUE(saves.loadGame("default", 1));

    EXPECT_EQ(env.mode, GameMode::War);
    ASSERT_EQ(player.party.size(), 2u);
    ASSERT_EQ(war.list.size(), 3u);
    // These compare pointers, not contents. A party member is stored on the map as a reference
    // holding its party index, so the load must put the party's own object in the list; a copy
    // with equal values would fail here.
    EXPECT_EQ(war.list[0], player.party[0]);
    EXPECT_EQ(war.list[2], player.party[1]);
    EXPECT_EQ(war.list[1]->charaId, 2);
    EXPECT_EQ(war.list[1]->side, 1);
    EXPECT_EQ(war.list[1]->tileX(), 10);
    EXPECT_EQ(war.loadedMap, scenario.mapId());
    EXPECT_EQ(war.turnNo, 4);
    EXPECT_EQ(war.defeated, (std::array<int, 3>{0, 2, 0}));
    EXPECT_EQ(war.fallen, 1);
    EXPECT_EQ(war.fallenAt, (std::array<int, 2>{8, 9}));
    // A broken cell is saved as a flag, and the load shows it by changing the map's tile there, so
    // the test looks at the tile.
    EXPECT_EQ(war.tiles[MemoryWar::idx(7, 1)], 6);
    EXPECT_EQ(war.overlays[MemoryWar::idx(3, 3)], 2);
    EXPECT_EQ(war.overlayTurnsLeft[MemoryWar::idx(3, 3)], 5);
    EXPECT_EQ(war.overlays[MemoryWar::idx(0, 0)], -1);  // a cell without one gets none
    EXPECT_EQ(war.texts[0], "勝利");
    EXPECT_EQ(war.texts[3], "注意");
    EXPECT_EQ(war.wins, (std::vector<SavedCondition>{{3, "Boss"}}));
    EXPECT_EQ(war.losses.size(), 2u);
    EXPECT_EQ(war.phase, 5);
    EXPECT_EQ(war.focused, war.list[0]);
    EXPECT_EQ(war.playerEvents, 0);  // a manual save does not refire "*player"
}

// A pair of condition texts (entries 0 and 2, 1 and 3) comes back only when
// both are there, and only then are the map's own conditions replaced by the
// saved ones.
TEST_F(SaveLoadTest, ConditionTextsComeBackOnlyAsWholePairs) {
    using Texts = std::array<Zorel::String, 4>;
    // Here saved is what goes into the file, loaded is what the four texts must be afterwards, and
    // replaced tells whether the saved victory and defeat conditions win over the map's.
    struct Case {
        Texts saved;
        Texts loaded;
        bool replaced;
    };
    // One whole pair is enough to bring back the saved conditions: the first row restores entries
    // 0 and 2 and leaves the map's b and d, the second restores 1 and 3 and leaves a and c. In the
    // third no pair is whole, so all four texts and the conditions stay the map's.
    const Case cases[] = {
        {{"勝利", "", "補足", ""}, {"勝利", "b", "補足", "d"}, true},
        {{"勝利", "敗北", "", "注意"}, {"a", "敗北", "c", "注意"}, true},
        {{"勝利", "", "", ""}, {"a", "b", "c", "d"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.saved[0]) + "/" + c.saved[1] + "/" + c.saved[2] + "/" + c.saved[3]);
        // Map first, then party, as in TearDown; warState adds its units anew, so without this
        // they would pile up from case to case.
        war.clearUnits();
        player.reset();
        warState();
        war.texts = c.saved;
        ASSERT_TRUE(saves.saveGame("default", 1));
        war.texts = {"a", "b", "c", "d"};  // what the map's own data set up
        war.wins = {{9, "map"}};
        war.losses = {};
        ASSERT_TRUE(saves.loadGame("default", 1));
        EXPECT_EQ(war.texts, c.loaded);
        EXPECT_EQ(war.wins,
                  (std::vector<SavedCondition>{c.replaced ? SavedCondition{3, "Boss"} : SavedCondition{9, "map"}}));
        // The two defeat conditions come from warState through the file; the map's own list was
        // emptied above, so 0 means that it was left alone.
        EXPECT_EQ(war.losses.size(), c.replaced ? 2u : 0u);
    }
}

// Every item comes back into the bag of its type with its enchantments, red
// name, favourite mark and instance key; the bag counts tell how many follow.
TEST_F(SaveLoadTest, ItemsComeBackIntoTheirBagsWithAllTheyCarry) {
    ItemObject weapon(1, 11, 0, 0, 12, true);
    weapon.favMark = 3;
    weapon.key = 7;
    player.obtainItem(weapon, false);
    player.obtainItem(item(1001), false);
    player.obtainItem(item(8005), false);
    // The same consumable twice: the size check below fails if the load merges or drops equal
    // items.
    player.obtainItem(item(8005), false);
    // A copy by value, which the load cannot change along with the live bags.
    const auto before = player.bags;
    ASSERT_TRUE(saves.saveGame("default", 0));
    ASSERT_TRUE(saves.loadGame("default", 0));
    for (size_t b = 0; b < before.size(); ++b) {
        ASSERT_EQ(player.bags[b].size(), before[b].size()) << "bag " << b;
        for (size_t i = 0; i < before[b].size(); ++i) {
            SCOPED_TRACE("bag " + std::to_string(b) + " item " + std::to_string(i));
            const ItemObject& was = before[b][i];
            const ItemObject& is = player.bags[b][i];
            EXPECT_EQ(is.itemId, was.itemId);
            EXPECT_EQ(is.enchant, was.enchant);
            EXPECT_EQ(is.redName, was.redName);
            EXPECT_EQ(is.favMark, was.favMark);
            EXPECT_EQ(is.key, was.key);
        }
    }
    // The loop only compares before with after and would also pass if the mark had been missing
    // both times; this makes sure that a red name was really there.
    EXPECT_TRUE(player.bags[0].at(0).redName);
}

TEST_F(SaveLoadTest, ATurnSaveFiresThePlayerEventAgain) {
    // The same state as in the manual save test, where the event count stays 0. Only the folder
    // and the slot differ, so it is the turn save folder that makes the load fire the event.
    warState();
    ASSERT_TRUE(saves.saveGame("__turnsave", 4));
    ASSERT_TRUE(saves.loadGame("__turnsave", 4));
    EXPECT_EQ(war.playerEvents, 1);
}

TEST_F(SaveLoadTest, AStageSaveRestartsTheScenarioWithPartyAndItems) {
    warState();
    scenario.scenarioNo = 6;
    ASSERT_TRUE(saves.saveGame("__stagesave", 6));
    // The live number moves on to 9, so the load has to bring back 6 for the restart.
    scenario.scenarioNo = 9;
    ASSERT_TRUE(saves.loadGame("__stagesave", 6));
    EXPECT_EQ(env.mode, GameMode::Story);
    EXPECT_EQ(scenario.restarts, 1);
    EXPECT_EQ(scenario.scenarioNo, 6);
    EXPECT_EQ(player.party.size(), 2u);
    EXPECT_EQ(player.bags[0].size(), 1u);
    // The stage save's block does contain the war units, and the live list was still full before
    // the load. The restart must neither restore the former nor keep the latter.
    EXPECT_TRUE(war.list.empty());
    EXPECT_TRUE(env.systemFlags[1][0]);
    EXPECT_TRUE(env.systemFlags[1][1]);
}

TEST_F(SaveLoadTest, TheSuspendSaveIsDeletedAfterItLoads) {
    warState();
    ASSERT_TRUE(saves.saveGame("default", suspendSlot));
    // Checked before the load, so that the missing file afterwards means the load deleted it and
    // not that the save never wrote it. The suspend slot has its own path outside the default
    // folder.
    ASSERT_TRUE(std::filesystem::exists("save/suspend.png"));
    ASSERT_TRUE(saves.loadGame("default", suspendSlot));
    EXPECT_FALSE(std::filesystem::exists("save/suspend.png"));
}

TEST_F(SaveLoadTest, VariableTwentyOneRisesAboveEveryKeyThatCameBack) {
    struct Case {
        int itemKey;
        int armourKey;
    };
    // Stored in one byte, 301 comes back as 301 - 256 = 45, below both keys. The load must
    // therefore raise the variable to at least 301 in the first case, where the armour has the
    // highest key, and 302 in the second, where the bag item has it.
    for (const Case& c : {Case{300, 301}, Case{302, 301}}) {  // the highest on a member, then in the stock
        SCOPED_TRACE(c.itemKey);
        player.reset();
        ItemObject keyed = item(1);
        keyed.key = c.itemKey;
        player.obtainItem(keyed, false);
        CChara* sayuri = member(0);
        sayuri->armor = ItemObject(1001, 0, 0, 0, 0, false);
        sayuri->armor.key = c.armourKey;
        env.vars[21] = 301;  // stored as 45
        ASSERT_TRUE(saves.saveGame("default", 0));
        ASSERT_TRUE(saves.loadGame("default", 0));
        EXPECT_GE(env.vars[21], std::max(c.itemKey, c.armourKey));
    }
}

// The equipment sets come back without the empty places of their slots.
TEST_F(SaveLoadTest, EquipmentSetsComeBackWithoutEmptyEntries) {
    // A slot holds 15 keys of two bytes, so two keys leave 13 zero places that must not come back
    // as entries.
    player.equipmentSets[3][1] = {11, 12};
    // The last slot before the items: 13720 + 30 * (4 * 18 + 3) = 15970, and its 30 bytes end at
    // 16000, where the item records begin. A wrong slot size or index would show here first.
    player.equipmentSets[18][3] = {7};
    ASSERT_TRUE(saves.saveGame("default", 0));
    player.equipmentSets[3][1].clear();
    player.equipmentSets[18][3].clear();
    ASSERT_TRUE(saves.loadGame("default", 0));
    EXPECT_EQ(player.equipmentSets[3][1], (std::vector<int>{11, 12}));
    EXPECT_EQ(player.equipmentSets[18][3], std::vector<int>{7});
    EXPECT_TRUE(player.equipmentSets[3][0].empty());
}

TEST_F(SaveLoadTest, AnEnemyOfCharacterIdTwoHundredFiftyFiveIsNoPartyReference) {
    env.mode = GameMode::War;
    onMap(member(0, 1, 1));
    // The hard case for telling records apart: id 255 in two bytes is 255, 0, the same start as a
    // reference to party member 0. A reference is zero after that, while this record goes on with
    // the unit's data, such as side 1.
    onMap(unit(255, 6, 6, 1));
    ASSERT_TRUE(saves.saveGame("default", 0));
    ASSERT_TRUE(saves.loadGame("default", 0));
    ASSERT_EQ(war.list.size(), 2u);
    EXPECT_EQ(war.list[0], player.party[0]);
    EXPECT_EQ(war.list[1]->charaId, 255);
    EXPECT_EQ(war.list[1]->side, 1);
    EXPECT_NE(war.list[1], player.party[0]);
}

TEST_F(SaveLoadTest, StatusCopyIsRelinkedToTheRestoredUnitOrEnds) {
    struct Case {
        const char* name;
        bool partnerOnMap;
    };
    for (const Case& c : {Case{"enemy partner on the map", true}, Case{"partner gone", false}}) {
        SCOPED_TRACE(c.name);
        war.clearUnits();
        player.reset();
        env.mode = GameMode::War;
        CChara* copier = onMap(member(0, 1, 1));
        CChara* partner = unit(5, 4, 4, 1);
        if (c.partnerOnMap) onMap(partner);
        // The pair is the state's value and its remaining turns. A relinked copy keeps the 3
        // turns, and one without a partner must lose both numbers, not just the pointer.
        copier->states[UnitRecord::statusCopyState] = {7, 3};
        copier->copiedUnit = partner;
        ASSERT_TRUE(saves.saveGame("default", 0));
        // The save needs the partner's id, so the unit is freed only after it. Nobody else does so
        // in this case, because a unit that never joined the war list is not the fake war's to
        // delete.
        if (!c.partnerOnMap) delete partner;
        ASSERT_TRUE(saves.loadGame("default", 0));
        // Read from the party again, because copier points at the unit from before the load.
        CChara* restored = player.party[0];
        if (c.partnerOnMap) {
            ASSERT_EQ(war.list.size(), 2u);
            EXPECT_EQ(restored->copiedUnit, war.list[1]);
            EXPECT_EQ(restored->stateTurns(UnitRecord::statusCopyState), 3);
        } else {
            EXPECT_EQ(restored->copiedUnit, nullptr);
            EXPECT_EQ(restored->stateTurns(UnitRecord::statusCopyState), 0);
            EXPECT_EQ(restored->stateValue(UnitRecord::statusCopyState), 0);
        }
    }
}

TEST_F(SaveLoadTest, ADanglingReferenceIsSkippedAndAnEmptyListLeavesTheCamera) {
    env.mode = GameMode::War;
    onMap(member(0, 1, 1));
    GameSaveData block = blockOf("default");
    // No party: the war list's reference record moves up and points at nobody.
    block.put(64, 1, 0);
    // Without items the member's record fills 16000 to 17023 and the reference 17024 to 18047.
    // Moving the reference down and cutting at 17024 leaves one record, which the unit count of 0
    // makes part of the war list.
    std::copy(block.bytes.begin() + 17024, block.bytes.begin() + 18048, block.bytes.begin() + 16000);
    block.bytes.resize(17024);
    // blockOf returns the plain block, so edits come first and the scrambling last, as the loader
    // expects scrambled bytes in the file.
    scrambleSaveBytes(block.bytes);
    ASSERT_TRUE(writeSaveFile("save/default/05.png", blankPng(256, 144), block.bytes));
    ASSERT_TRUE(saves.loadGame("default", 5));
    EXPECT_TRUE(war.list.empty());
    // With its only record skipped the list is empty, so there is no unit to focus on, yet the
    // load still succeeds and reaches the same phase as a full map.
    EXPECT_EQ(war.focused, nullptr);
    EXPECT_EQ(war.phase, 5);
}

// A side-0 unit of the map outside the party (the writer stores party
// members as references) is the map's own, like a guest, so it is not lost
// to nobody when the map is cleared.
TEST_F(SaveLoadTest, AnAllyOfTheMapOutsideThePartyLoadsAsTheMapsOwnUnit) {
    env.mode = GameMode::War;
    onMap(unit(2, 6, 6, 0));  // the fake war owns it only as a guest
    war.list.back()->guest = true;
    GameSaveData block = blockOf("default");
    // With no items and no party the map unit's record starts at 16000, and its guest flag is byte
    // 178. Clearing it in the file means that the guest mark expected below must be set by the
    // load itself.
    block.put(16000 + 178, 1, 0);  // not a guest in the file
    scrambleSaveBytes(block.bytes);
    ASSERT_TRUE(writeSaveFile("save/default/06.png", blankPng(256, 144), block.bytes));
    ASSERT_TRUE(saves.loadGame("default", 6));
    ASSERT_EQ(war.list.size(), 1u);
    EXPECT_EQ(war.list[0]->side, 0);
    EXPECT_TRUE(war.list[0]->guest);
    EXPECT_TRUE(player.party.empty());
}

// ---- Refusals -----------------------------------------------------------------

struct LiveState {
    std::array<int, Zorel::gameVarCount> vars;
    int frameCount;
    GameMode mode;
    // Pointers, so even a party rebuilt with equal values counts as a change; the same holds for
    // the war units below.
    std::vector<CChara*> party;
    size_t items;
    std::vector<CChara*> warUnits;
    Zorel::String script;
    // Counts stops, which catches music that was interrupted and started again on the same track.
    int musicStops;
    // The defaulted comparison covers every field, so a field added here is checked without
    // further code, as long as live() fills it.
    bool operator==(const LiveState&) const = default;
};

class SaveRefusalTest : public SaveLoadTest {
protected:
    LiveState live() const {
        size_t items = 0;
        for (const auto& bag : player.bags) items += bag.size();
        // The values follow the order in which LiveState declares its fields; keep both in step.
        return {env.vars, env.frameCount, env.mode, player.party, items, war.list, talk.script, music.stops};
    }
    // The plain block of a good war save.
    GameSaveData goodBlock() {
        // One item and two members give items at 16000, members at 16016 and 17040, war records at
        // 18064, 19088 and 20112, and the end at 21136. The damaged cases below rely on these
        // offsets.
        warState();
        GameSaveData block = blockOf("default");
        return block;
    }
    static Zorel::Bytes fileOf(GameSaveData block) {
        // The block is a copy of the caller's, so scrambling it in place leaves the good block
        // plain for the next case.
        scrambleSaveBytes(block.bytes);
        Zorel::Bytes file;
        EXPECT_TRUE(writeSaveFile("save/default/09.png", blankPng(256, 144), block.bytes));
        return fileBytes("save/default/09.png");
    }
};

TEST_F(SaveRefusalTest, ADamagedFileIsRefusedWithNothingChanged) {
    struct Case {
        const char* name;
        // Turns a copy of the good block into the bytes of a complete file with one kind of
        // damage.
        std::function<Zorel::Bytes(GameSaveData)> make;
    };
    const std::vector<Case> cases = {
        {"no chunk", [](GameSaveData) { return blankPng(256, 144); }},
        {"100 bytes",
         [](GameSaveData b) {
             b.bytes.resize(100);
             return fileOf(b);
         }},
        {"15,999 bytes",
         [](GameSaveData b) {
             // One byte short of 16000, where the fixed part ends and the records begin.
             b.bytes.resize(15999);
             return fileOf(b);
         }},
        {"a flipped byte",
         [](GameSaveData b) {
             Zorel::Bytes file = fileOf(b);
             // Changed in the finished file and not in the block: a PNG chunk carries a checksum
             // over its data, which would simply cover a change made before writing.
             file[file.size() - 400] ^= 0x10;
             return file;
         }},
        {"kind 4",
         [](GameSaveData b) {
             // The writer uses kinds 0 to 3 for talk, intermission, war and stage saves, so 4 is
             // the first unknown one.
             b.put(18, 1, 4);
             return fileOf(b);
         }},
        {"counts past the end",
         [](GameSaveData b) {
             // Forty members would need 16016 + 40 * 1024 = 56976 bytes, far more than the 21136
             // of the block.
             b.put(64, 1, 40);
             return fileOf(b);
         }},
        {"a bad unit record",
         [](GameSaveData b) {
             // Byte 7 of the first member's record is its level, and 60 is refused there. The
             // record is complete in length, so only a check of its values can find this.
             b.put(16016 + 7, 1, 60);
             return fileOf(b);
         }},
        {"over 256,000 bytes",
         [](GameSaveData b) {
             b.bytes.resize(256001);
             return fileOf(b);
         }},
    };
    GameSaveData good = goodBlock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Zorel::Bytes file = c.make(good);
        // The suspend slot is used because a successful load deletes its file; a refused one must
        // leave it for the player, as the last expectation in the loop checks.
        writeBytes("save/suspend.png", file);
        dialogState().open = false;
        LiveState before = live();
        EXPECT_FALSE(saves.loadGame("default", suspendSlot));
        EXPECT_TRUE(dialogState().open);
        EXPECT_NE(dialogState().text.find("save/suspend.png"), std::string::npos);
        EXPECT_TRUE(live() == before);
        EXPECT_EQ(fileBytes("save/suspend.png"), file);
    }
    // The good block itself loads.
    writeBytes("save/suspend.png", fileOf(good));
    // The counterpart to the refusals: the same block, path and slot load once nothing is damaged,
    // so the cases above failed because of their damage and not because of the setup.
    EXPECT_TRUE(saves.loadGame("default", suspendSlot));
}

TEST_F(SaveRefusalTest, AFailedOverwriteKeepsTheOldFileWhole) {
    warState();
    ASSERT_TRUE(saves.saveGame("default", 1));
    Zorel::Bytes old = fileBytes("save/default/01.png");
    // Makes the new save differ from the old one; otherwise a completed overwrite could look like
    // a kept file.
    war.turnNo = 9;
    platform::testing::FailWritesAfter(100);
    dialogState().open = false;
    EXPECT_FALSE(saves.saveGame("default", 1));
    // Switched off right after the save, before the expectations, so that the failure does not
    // reach later writes.
    platform::testing::ClearWriteFailure();
    EXPECT_TRUE(dialogState().open);
    EXPECT_NE(dialogState().text.find("ディスクがいっぱいです"), std::string::npos) << dialogState().text;
    EXPECT_EQ(fileBytes("save/default/01.png"), old);
    std::vector<std::string> names;
    // The folder must hold the old save and nothing else, so a partly written file left under
    // another name fails the test too.
    for (const auto& entry : std::filesystem::directory_iterator("save/default"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"01.png"});
}

}  // namespace
