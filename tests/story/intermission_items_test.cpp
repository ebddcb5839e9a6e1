/*
 * Checks two things the intermission does with the party's property: raising members to the
 * scenario's base level, and listing owned items in the storage. The catch-up tests enter a
 * scenario, let frames pass and read levels, dialogs and the flag in services.vars. The storage
 * tests fill player.bags, open the storage and click its areas, and each click is handled by one
 * update(). buildItemList turns worn items and bags into the rows of itemList, so a change to the
 * bags shows in the rows only after a rebuild.
 */
#include "database/item_icons.h"
#include "database/name_tables.h"
#include "platform/image.h"
#include "platform/testing_gfx.h"
#include "shell/scroll.h"
#include "story/campaign_fixture.h"
#include "support/scoped.h"
#include "units/chara.h"

namespace {

constexpr int sayuri = 0, hyakka = 1;

using CatchUpTest = CampaignTest;

// S1_1's base level is 20.
TEST_F(CatchUpTest, MembersBelowTheBaseLevelCatchUpOnceWithOneMessage) {
    party({sayuri, hyakka});
    player.party[0]->level = 4;
    player.party[1]->level = 20;
    enterIntermission(2);
    EXPECT_TRUE(shell.dialogs.empty());
    // Pins the catch-up to one frame: nothing has changed after 31 frames, and the 32nd raises the
    // level.
    idle(*intermission, 31);
    EXPECT_EQ(player.party[0]->level, 4);
    idle(*intermission, 1);  // frame 63
    EXPECT_EQ(player.party[0]->level, 20);
    EXPECT_EQ(player.party[1]->level, 20) << "at the base level: untouched";
    ASSERT_EQ(shell.dialogs.size(), 1u);
    // What the member learned on the way from level 4 to 20 is gathered into one dialog with a
    // line for each. Hyakka, already at 20, adds no line.
    EXPECT_EQ(shell.dialogs[0].text,
              "サユリがスキル「ファイアソード」を習得！\n"
              "サユリが固有潜在「サユリの潜在2a」を習得！\n");
    EXPECT_EQ(shell.dialogs[0].style, 2);
    EXPECT_EQ(services.vars[catchUpVarBase + 2], 1);

    // The level is lowered and the frames run past the catch-up point again. Only the flag, kept
    // in the variable for scenario 2, now prevents a second catch-up.
    player.party[0]->level = 1;
    intermission->reset();
    idle(*intermission, 70);
    EXPECT_EQ(player.party[0]->level, 1) << "once per scenario";
}

TEST_F(CatchUpTest, NobodyBelowOpensNothingButSetsTheFlag) {
    party({sayuri});
    player.party[0]->level = 30;
    enterIntermission(2);
    // 40 frames are enough to pass the catch-up point. The flag is set even when nobody was
    // raised, so the check counts as done for this scenario.
    idle(*intermission, 40);
    EXPECT_TRUE(shell.dialogs.empty());
    EXPECT_EQ(services.vars[catchUpVarBase + 2], 1);
}

class StorageTest : public CampaignTest {
protected:
    // Goes straight to the storage without clicking through the menus. The storage has no sub-mode
    // of its own here but runs under Shop.
    void openStorage() {
        enterIntermission(2);
        intermission->subMode = IntermissionScreen::Shop;
        intermission->enterStorage();
    }
    std::vector<int> listedIds() const {
        std::vector<int> ids;
        for (const ItemListEntry& entry : intermission->itemList) ids.push_back(entry.item->itemId);
        return ids;
    }
    void click(const Zorel::PushRect& area) {
        mouse(area.x, area.y, 0);
        intermission->update();
    }
};

TEST_F(StorageTest, EquippedItemsComeFirstWithTheirOwner) {
    party({sayuri, hyakka});
    for (const char* name : {"Joukyusouken", "Normalcrossbow"}) player.obtainItem(item(name), false);
    openStorage();
    // Two worn weapons and two from the bag. Rows from the bag have a null owner, so an owner must
    // be checked before it is used.
    ASSERT_EQ(intermission->itemList.size(), 4u);
    EXPECT_EQ(intermission->itemList[0].owner, player.party[0]);
    EXPECT_EQ(intermission->itemList[1].owner, player.party[1]);
    EXPECT_EQ(intermission->itemList[2].owner, nullptr);
    EXPECT_EQ(listedIds()[2], itemIds["Joukyusouken"]);
    EXPECT_EQ(intermission->listScroll->position, 0);
}

TEST_F(StorageTest, SortButtonsTurnTheDirectionAndReorderTheBag) {
    // There is no party, so the list holds bag items alone, in the order they were obtained: 2,
    // 201, 1.
    for (const char* name : {"Joukyusouken", "Normalcrossbow", "Hanyousouken"}) player.obtainItem(item(name), false);
    openStorage();
    const std::vector<int> byIdUp = {1, 2, 201};
    click(intermission->tabAreas[1][0]);  // "ＩＤ"
    EXPECT_EQ(listedIds(), byIdUp);
    EXPECT_EQ(idsOf(player.bags[0]), byIdUp) << "the bag keeps the order";
    // A second click on the same button turns the direction, here to descending. A click on
    // another button changes only the key.
    click(intermission->tabAreas[1][0]);
    EXPECT_EQ(listedIds(), (std::vector<int>{201, 2, 1}));
    click(intermission->tabAreas[1][2]);  // "効果値": the direction stays descending
    EXPECT_EQ(listedIds(), (std::vector<int>{2, 1, 201}));
    EXPECT_FALSE(intermission->sortAscending);
    click(intermission->tabAreas[0][1]);  // armours: the key is reset, the direction kept
    EXPECT_EQ(intermission->sortKey, -1);
    EXPECT_FALSE(intermission->sortAscending);
    EXPECT_EQ(intermission->listType, 1);
}

TEST_F(StorageTest, MarksAndFilters) {
    for (const char* name : {"Joukyusouken", "Normalcrossbow", "Hanyousouken"}) player.obtainItem(item(name), false);
    openStorage();
    // The first index is the row and the second the mark minus 1, so [1][2] puts mark 3 on the
    // second row. The filter buttons in tabAreas[2] count the same way.
    click(intermission->favouriteAreas[1][2]);  // mark 3 on the crossbow
    EXPECT_EQ(player.bags[0][1].favMark, 3);
    click(intermission->favouriteAreas[0][4]);  // mark 5 on the first
    click(intermission->favouriteAreas[2][4]);
    click(intermission->favouriteAreas[2][4]);  // the same mark again clears it
    EXPECT_EQ(player.bags[0][2].favMark, 0);
    EXPECT_EQ(listedIds().size(), 3u) << "marking does not rebuild";
    click(intermission->tabAreas[2][2]);  // filter mark 3
    EXPECT_EQ(listedIds(), (std::vector<int>{201}));
    click(intermission->tabAreas[2][4]);  // and mark 5: either
    // Item 1 stays out because its mark was cleared again. An item without a mark passes no
    // filter.
    EXPECT_EQ(listedIds(), (std::vector<int>{2, 201}));

    // The shop counts owned items even when the storage filters hide them.
    intermission->buildItemList(0, true);
    ASSERT_FALSE(intermission->itemList.empty());
    // This item has no mark, so the filters still switched on would hide it in the storage, yet
    // its shop row is flagged as owned.
    EXPECT_TRUE(intermission->itemList[0].flag) << "Hanyousouken is owned";
    click(intermission->tabAreas[1][0]);  // a sort clears the filters
    EXPECT_EQ(listedIds().size(), 3u);
}

// A favourite icon that is off, in the filter row and in the rows' marks
// alike, is drawn at opacity 128; one that is on (or a hovered filter) at
// the panel's full opacity.
TEST_F(StorageTest, FavouriteIconsThatAreOffAreDrawnAtHalfOpacity) {
    Zorel::Sprite(&favs)[8] = itemIconSheets().favs;
    // The icons are shared beyond this test, so the undo puts them back. It also turns the draw
    // log off, even if a failed assertion leaves the test early.
    const std::vector<Zorel::Sprite> saved(std::begin(favs), std::end(favs));
    testsupport::ScopedUndo restore([&] {
        std::copy(saved.begin(), saved.end(), std::begin(favs));
        platform::testing::EnableDrawLog(false);
    });
    // Every icon gets an image of its own, so that its handle identifies it in the draw log.
    for (Zorel::Sprite& icon : favs) icon = Zorel::Sprite(platform::CreateRenderGraph(16, 16, 1), 16, 16);
    player.obtainItem(item("Hanyousouken"), false);
    openStorage();
    // Marks count from 1 and filters from 0: mark 3 lights icon 2 in the item's row, while filter
    // 3 lights icon 3 in the filter row.
    player.bags[0][0].favMark = 3;
    intermission->favouriteFilter[3] = true;
    intermission->subModeFrames = 48;  // the panel has faded in
    // The pointer rests on filter 1, and since no update() follows, the button does not switch the
    // filter on and only the hover counts.
    mouse(intermission->tabAreas[2][1].x, intermission->tabAreas[2][1].y, 0);
    platform::testing::ClearDrawLog();
    platform::testing::EnableDrawLog(true);
    intermission->draw();
    platform::testing::EnableDrawLog(false);

    // Opacity of icon k drawn at height y, -1 when it was not drawn there.
    auto opacityAt = [&](int k, int y) {
        for (const platform::testing::DrawRecord& record : platform::testing::DrawLog())
            if (record.image == favs[k].getHandle() && record.args.size() > 1 && record.args[1] == y)
                return record.param;
        return -1;
    };
    const int filterY = intermission->tabAreas[2][0].y, markY = intermission->favouriteAreas[0][0].y;
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(opacityAt(k, filterY), k == 1 || k == 3 ? 255 : 128) << "filter 1 hovered, filter 3 on";
        EXPECT_EQ(opacityAt(k, markY), k == 2 ? 255 : 128) << "the item has mark 3";
    }
}

// buildItemList is what brings the position back into range: 8 survives with 20 rows, while 10
// rows or none force it to 0.
TEST_F(StorageTest, ScrollPositionStaysInRange) {
    for (int i = 0; i < 20; ++i) player.obtainItem(item("Hanyousouken"), false);
    openStorage();
    intermission->listScroll->position = 8;
    intermission->buildItemList(0, false);
    EXPECT_EQ(intermission->listScroll->position, 8);
    for (int i = 0; i < 10; ++i) player.bags[0].pop_back();
    intermission->buildItemList(0, false);
    EXPECT_EQ(intermission->listScroll->position, 0) << "10 items: no scrolling";
    intermission->listScroll->position = 5;
    player.bags[0].clear();
    intermission->buildItemList(0, false);
    EXPECT_EQ(intermission->listScroll->position, 0);
    EXPECT_TRUE(intermission->itemList.empty());
}

}  // namespace
