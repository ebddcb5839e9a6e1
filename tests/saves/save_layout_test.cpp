// The game save block byte for byte: where the writer puts each part.
#include <algorithm>

#include "saves/save_fixture.h"
#include "saves/unit_record.h"

namespace {

ItemObject item(int id) { return ItemObject(id, 0, 0, 0, 0, false); }

class SaveLayoutTest : public SaveTest {
protected:
    // Two members, three items, the war list member 0, an enemy, member 1.
    void buildGoldenState() {
        env.mode = GameMode::War;
        first = member(0, 3, 4);
        second = member(1, 5, 6);
        player.obtainItem(item(1), false);     // weapon bag
        player.obtainItem(item(1001), false);  // armour bag
        player.obtainItem(item(8005), false);  // consumable
        onMap(first);
        enemy = onMap(unit(2, 10, 11, 1));
        onMap(second);
        war.turnNo = 7;
    }

    CChara* first = nullptr;
    CChara* second = nullptr;
    CChara* enemy = nullptr;
};

TEST_F(SaveLayoutTest, GoldenWarBlockPutsEveryPartAtItsOffset) {
    buildGoldenState();
    env.vars[5] = 300;
    env.vars[6] = -1;
    env.vars[701] = 9;
    env.strVars[2] = Zorel::String(40, 'x');
    player.equipmentSets[3][1] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};

    GameSaveData block = blockOf("default");

    EXPECT_EQ(std::string(block.bytes.begin(), block.bytes.begin() + 6), "v2save");
    EXPECT_EQ(block.get(18, 1), 2);
    EXPECT_EQ(block.get(20, 2), 7);
    EXPECT_EQ(block.get(64, 1), 2);
    EXPECT_EQ(block.get(1024 + 5, 1), 44);
    EXPECT_EQ(block.get(1024 + 6, 1), 255);
    EXPECT_EQ(block.text(2048 + 64, 40), Zorel::String(32, 'x'));
    EXPECT_EQ(block.get(2048 + 96, 1), 0);
    std::vector<int> stock;  // bag by bag
    for (const auto& bag : player.bags)
        for (const ItemObject& held : bag) stock.push_back(held.itemId);
    ASSERT_EQ(stock.size(), 3u);
    EXPECT_EQ(block.get(16000, 2), stock[0]);
    EXPECT_EQ(block.get(16016, 2), stock[1]);
    EXPECT_EQ(block.get(16032, 2), stock[2]);
    EXPECT_EQ(block.get(16048, 2), 0);  // member 0, full record
    EXPECT_EQ(block.get(16048 + 7, 1), first->level);
    EXPECT_EQ(block.get(17072, 2), 1);
    EXPECT_EQ(block.get(18096, 2), 255);  // (255, 0), the rest zero
    EXPECT_EQ(block.get(19120, 2), 2);    // the enemy in full
    EXPECT_EQ(block.get(19120 + 9, 1), 1);
    EXPECT_EQ(block.get(20144, 1), 255);
    EXPECT_EQ(block.get(20144 + 1, 1), 1);
    EXPECT_TRUE(looksLikeReference(block, 18096));
    EXPECT_EQ(block.usedLength, 21168);
    EXPECT_EQ(block.get(4099, 1), 3);
    // Set 1 of character 3 keeps its first 15 keys.
    int set = 13720 + 30 * (4 * 3 + 1);
    EXPECT_EQ(block.get(set, 2), 11);
    EXPECT_EQ(block.get(set + 28, 2), 25);
    EXPECT_EQ(block.get(set + 30, 2), 0);
    // No StatusCopy: variable 701 becomes 0 in the game too.
    EXPECT_EQ(env.vars[701], 0);
    EXPECT_EQ(block.get(1024 + 701, 1), 0);
}

// The counters a save keeps in one byte each come back as they were in the
// game: grants beyond 255 and below 0 leave the counter at the end it reached.
TEST_F(SaveLayoutTest, TicketCountersSaveAsTheGameHoldsThem) {
    player.addTickets(1, 255);
    player.addTickets(1, 255);
    player.addTickets(1, 250);
    player.addTickets(2, 7);
    player.addTickets(3, -5);
    player.addTickets(0, 100);
    player.addTickets(0, -40);
    ASSERT_EQ(player.tickets, (std::array<int, 4>{60, 255, 7, 0}));
    GameSaveData block = blockOf("default");
    for (int k = 0; k < 4; ++k) EXPECT_EQ(block.get(SaveLayout::tickets + k, 1), player.tickets[size_t(k)]) << k;
}

// Only a party member of side 0 is a reference in the war part: one that
// stands on another side is written in full.
TEST_F(SaveLayoutTest, APartyMemberOnAnotherSideIsWrittenInFullOnTheMap) {
    buildGoldenState();
    second->side = 1;
    GameSaveData block = blockOf("default");
    second->side = 0;                               // the party's again, so that the map does not delete it too
    EXPECT_TRUE(looksLikeReference(block, 18096));  // member 0
    EXPECT_FALSE(looksLikeReference(block, 20144));
    EXPECT_EQ(block.get(20144, 2), 1);
    EXPECT_EQ(block.get(20144 + 9, 1), 1);
}

TEST_F(SaveLayoutTest, StageSaveOnTheWarMapHasNoSceneBlockAndNoTurn) {
    buildGoldenState();
    GameSaveData block = blockOf("__stagesave");
    EXPECT_EQ(block.get(18, 1), 3);
    EXPECT_EQ(block.get(20, 2), 0);
    EXPECT_TRUE(std::all_of(block.bytes.begin() + 4096, block.bytes.begin() + 13720, [](uint8_t b) { return b == 0; }));
    // The war units are written all the same, after the party.
    EXPECT_EQ(block.usedLength, 21168);
}

TEST_F(SaveLayoutTest, StatusCopyOfAPartyMemberStoresTheCopiedIdPlusOne) {
    buildGoldenState();
    second->states[UnitRecord::statusCopyState] = {0, 3};
    second->copiedUnit = enemy;
    GameSaveData block = blockOf("default");
    EXPECT_EQ(block.get(1024 + 701, 1), 3);
    EXPECT_EQ(env.vars[701], 3);
}

TEST_F(SaveLayoutTest, TalkAndIntermissionSceneBlocks) {
    talk.script = "S1_1_before_with_a_long_name_over_32_bytes";
    talk.startLine = 1234;
    talk.background = "room";
    talk.pictures = {{"Sayuri", 3, 0, 400, 640, 120}, {"Hyakka", 1, 2, -20, 640, 90}};
    music.track = 12;
    GameSaveData talkBlock = blockOf("default");
    EXPECT_EQ(talkBlock.get(18, 1), 0);
    EXPECT_EQ(talkBlock.get(4096, 4), 1234);
    EXPECT_EQ(talkBlock.get(4100, 2), 12);
    EXPECT_EQ(talkBlock.text(4102, 32), "room");
    EXPECT_EQ(talkBlock.text(4134, 32), Zorel::String("S1_1_before_with_a_long_name_ove"));
    EXPECT_EQ(talkBlock.get(4166, 1), 2);
    EXPECT_EQ(talkBlock.text(4176 + 128, 32), "Hyakka");
    EXPECT_EQ(talkBlock.get(4176 + 128 + 32, 1), 1);
    EXPECT_EQ(talkBlock.get(4176 + 128 + 64, 1), 2);
    EXPECT_EQ(talkBlock.get(4176 + 128 + 65, 2), 0xFFEC);
    EXPECT_EQ(talkBlock.get(4176 + 128 + 67, 2), 640);
    EXPECT_EQ(talkBlock.get(4176 + 128 + 69, 2), 90);
    music.track = -1;
    EXPECT_EQ(blockOf("default").get(4100, 2), 0xFFFF);
    music.track = 0;  // the first track is a track
    EXPECT_EQ(blockOf("default").get(4100, 2), 0);

    env.mode = GameMode::Intermission;
    intermission.selection = {{5, true}, {0, false}};
    GameSaveData sortie = blockOf("default");
    EXPECT_EQ(sortie.get(18, 1), 1);
    EXPECT_EQ(sortie.get(4096, 1), 2);
    EXPECT_EQ(sortie.get(4100, 2), 5);
    EXPECT_EQ(sortie.get(4102, 1), 1);
    EXPECT_EQ(sortie.get(4104, 2), 0);
    EXPECT_EQ(sortie.get(4106, 1), 0);
}

TEST_F(SaveLayoutTest, WarSceneBlockStoresTheGridYMajorAndTheConditionsInTheirOrder) {
    env.mode = GameMode::War;
    war.turnNo = 300;
    war.boss = true;
    war.defeated = {1, 2, 3};
    war.overlays[MemoryWar::idx(2, 5)] = 4;
    war.overlayTurnsLeft[MemoryWar::idx(2, 5)] = 2;
    war.broken[MemoryWar::idx(7, 1)] = true;
    war.texts = {"win0", "lose1", "win2", "lose3"};
    war.wins = {{3, "Boss"}, {1, ""}, {2, "a"}, {4, "b"}, {5, "dropped"}};
    GameSaveData block = blockOf("default");
    EXPECT_EQ(block.get(4096, 2), 300);
    EXPECT_EQ(block.get(4098, 1), 1);
    EXPECT_EQ(block.get(4100, 1), 1);
    EXPECT_EQ(block.get(4102, 1), 3);
    EXPECT_EQ(block.get(4103, 2), 0xFFFF);
    EXPECT_EQ(block.get(4112 + 192 * 5 + 4 * 2, 1), 4);
    EXPECT_EQ(block.get(4112 + 192 * 5 + 4 * 2 + 1, 1), 2);
    EXPECT_EQ(block.get(4112, 1), 255);
    EXPECT_EQ(block.get(4112 + 192 * 1 + 4 * 7 + 2, 1), 1);
    EXPECT_EQ(block.text(13328, 64), "win0");
    EXPECT_EQ(block.text(13392, 64), "win2");
    EXPECT_EQ(block.text(13456, 64), "lose1");
    EXPECT_EQ(block.text(13520, 64), "lose3");
    EXPECT_EQ(block.text(13584, 16), "Boss");
    EXPECT_EQ(block.get(13584 + 16, 1), 3);
    EXPECT_EQ(block.get(13584 + 17 * 3 + 16, 1), 4);
    EXPECT_EQ(block.get(13652 + 16, 1), 0);  // the fifth victory record is not stored
}

TEST_F(SaveLayoutTest, TooManyUnitsAreRefusedBeforeAnyFileIsTouched) {
    env.mode = GameMode::War;
    for (int i = 0; i < 256; ++i) onMap(unit(2, i % 48, i / 48, 1));
    EXPECT_FALSE(saves.saveGame("default", 0));
    EXPECT_TRUE(fileBytes("save/default/00.png").empty());
    EXPECT_TRUE(fileBytes("save/save.png").empty());
}

}  // namespace
