/*
 * Operates the sortie and shop sub-screens with clicks at fixed screen points, each followed by
 * one update(), and checks what they leave in the selection, the ticket counters, the bags, the
 * dialogs and the sounds. A helper first enters the intermission, clicks into the sub-screen,
 * waits until it is ready and clears the sounds, so that a test sees only its own. In the shop an
 * entry opens a list and a row in it buys, at once or through a dialog's callback. An enchantment
 * takes a second list, where the item to receive it is chosen and the price is paid.
 */
#include "database/items.h"
#include "database/name_tables.h"
#include "shell/dia_menu.h"
#include "shell/scroll.h"
#include "story/campaign_fixture.h"
#include "units/chara.h"

namespace {

constexpr int sayuri = 0, hyakka = 1, norvi = 2;

class SortieTest : public CampaignTest {
protected:
    // Opens the sortie sub-screen and waits until it takes clicks.
    void openSortie(int scenarioNumber) {
        enterIntermission(scenarioNumber);
        mouse(1023, 377, 0);
        intermission->update();
        ASSERT_EQ(intermission->subMode, IntermissionScreen::Sortie);
        // The screen takes no clicks in its first frames, so these must pass or a test's first
        // click would be lost.
        idle(*intermission, 15);
        shell.sounds.clear();
    }
    void rightClickFace(int member) {
        // The faces are staggered in two columns, 30 pixels further down for each member: member 1
        // is at (78, 78), member 2 at (48, 108), member 3 at (78, 138). The argument is the
        // position in the party, which equals the id in these tests.
        mouse(48 + 30 * (member % 2), 48 + 30 * member, 1);
        intermission->update();
    }
    bool chosen(int id) const { return intermission->sortieSelection.at(id); }
};

TEST_F(SortieTest, RightClicksToggleWithinTheLimit) {
    party({sayuri, hyakka, norvi, 3});
    openSortie(2);  // force Sayuri, Norvi excluded, max 2: Sayuri and Hyakka chosen
    rightClickFace(3);
    EXPECT_FALSE(chosen(3)) << "nothing is added at the limit";
    rightClickFace(0);
    rightClickFace(2);
    EXPECT_TRUE(chosen(sayuri));
    EXPECT_FALSE(chosen(norvi));
    EXPECT_TRUE(shell.sounds.empty()) << "forced and excluded members do not toggle";
    // Taking Hyakka out brings the count below the limit of 2, so member 3, refused before, now
    // gets in. These two toggles make the only two sounds.
    rightClickFace(1);
    EXPECT_FALSE(chosen(hyakka));
    rightClickFace(3);
    EXPECT_TRUE(chosen(3));
    EXPECT_EQ(shell.sounds, (std::vector<int>{11, 11}));
    EXPECT_EQ(intermission->subMode, IntermissionScreen::Sortie);
}

TEST_F(SortieTest, SelectedMemberCanBeDeselectedOverTheLimit) {
    party({sayuri, hyakka});
    openSortie(3);  // two forced over a limit of 1
    // Hyakka was chosen as a forced member. Dropping her from the forced ids lets her be toggled
    // while two members are chosen against a limit of 1.
    intermission->forcedIds = {sayuri};
    rightClickFace(1);
    EXPECT_FALSE(chosen(hyakka));
    // After the removal one member is chosen, which equals the limit, so adding her back is
    // refused. The limit holds back additions but not removals.
    rightClickFace(1);
    EXPECT_FALSE(chosen(hyakka)) << "the limit is reached again";
}

TEST_F(SortieTest, LeftClickShowsTheMemberAndRightClickElsewhereLeaves) {
    party({sayuri, hyakka});
    openSortie(2);
    EXPECT_EQ(intermission->shownUnit, player.party[0]);
    // The face of member 1, by the same layout as in rightClickFace.
    mouse(78, 78, 0);
    intermission->update();
    EXPECT_EQ(intermission->shownUnit, player.party[1]);
    // While this is set the right click must not close the screen underneath. The same click is
    // repeated with it cleared to show that nothing else held it back.
    war.menuOpen = true;
    mouse(600, 600, 1);
    intermission->update();
    EXPECT_EQ(intermission->subMode, IntermissionScreen::Sortie) << "the equipment list is open";
    war.menuOpen = false;
    mouse(600, 600, 1);
    intermission->update();
    EXPECT_EQ(intermission->subMode, IntermissionScreen::Main);
    EXPECT_EQ(shell.sounds.back(), 10);
}

TEST_F(SortieTest, WithoutChoiceAFaceClickLeavesAndEarlyClicksAreIgnored) {
    party({sayuri, hyakka});
    enterIntermission(0);
    // Changed after entering, so that the sortie screen opens under a scenario where members
    // cannot be chosen.
    scenario->scenario = 5;  // "irekae" 0 and an intermission of its own
    mouse(1023, 377, 0);
    intermission->update();
    idle(*intermission, 5);
    rightClickFace(1);
    EXPECT_EQ(intermission->subMode, IntermissionScreen::Sortie) << "the first 16 frames take no clicks";
    idle(*intermission, 10);
    // With no choice to make, a right click on a face acts like one beside the faces: it leaves
    // the screen and does not touch the selection.
    rightClickFace(1);
    EXPECT_EQ(intermission->subMode, IntermissionScreen::Main);
    EXPECT_TRUE(chosen(hyakka));
}

class ShopTest : public CampaignTest {
protected:
    void openShop(int scenarioNumber) {
        enterIntermission(scenarioNumber);
        mouse(925, 475, 0);
        intermission->update();
        ASSERT_EQ(intermission->subMode, IntermissionScreen::Shop);
        shell.runTimed();
        idle(*intermission, 1);
        shell.sounds.clear();
    }
    void shopEntry(int entry) {
        static const int centres[5][2] = {{339, 226}, {211, 354}, {403, 418}, {275, 546}, {451, 587}};
        mouse(centres[entry][0], centres[entry][1], 0);
        intermission->update();
    }
    void clickRow(int row) {
        // Rows are 46 pixels apart with the first at y 143, so row 2 is clicked at 235.
        mouse(944, 143 + 46 * row, 0);
        intermission->update();
    }
    std::vector<int> listedIds() const {
        std::vector<int> ids;
        for (const ItemListEntry& entry : intermission->itemList) ids.push_back(entry.item->itemId);
        return ids;
    }
    // In a shop list the flag of a row says that the item is already owned.
    std::vector<bool> ownedFlags() const {
        std::vector<bool> flags;
        for (const ItemListEntry& entry : intermission->itemList) flags.push_back(entry.flag);
        return flags;
    }
};

TEST_F(ShopTest, ListsPayFromTheirCounters) {
    party({sayuri});  // Sayuri holds a Hanyousouken and a Hood
    // Both variables are needed, or the fourth entry would show a dialog or start a talk and open
    // no list.
    services.vars[enchantUnlockedVar] = 1;
    services.vars[enchantIntroducedVar] = 1;
    openShop(2);  // shop S1_2
    const struct {
        int entry;
        int kind;
        std::vector<int> ids;
    } cases[] = {
        {0, 0, {itemIds["Hanyousouken"], itemIds["Joukyusouken"], itemIds["Yoru"]}},
        {1, 1, {itemIds["Hood"], itemIds["Bandana"]}},
        {2, 2, {itemIds["Tintuzai"], itemIds["Kago"]}},
        {3, 3, {itemIds["Efire"], itemIds["Ewater"]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        shopEntry(c.entry);
        EXPECT_EQ(intermission->listMode, ItemListMode::Shop);
        EXPECT_EQ(listedIds(), c.ids);
        // ticketKindOf turns the type of the open list into an index of player.tickets. The two
        // numbers can differ: enchantments are type 4 for priceOf but are paid from counter 3.
        EXPECT_EQ(ticketKindOf(intermission->listType), c.kind);
    }
    EXPECT_EQ(priceOf(4, ItemObject(itemIds["Ewater"], 0, 0, 0, 0, false)), 400) << "enchant.csv price";
    EXPECT_EQ(priceOf(0, ItemObject(itemIds["Joukyusouken"], 0, 0, 0, 0, false)), 500);
}

TEST_F(ShopTest, BuyingPaysAddsACopyAndMarksTheRow) {
    party({sayuri});
    openShop(2);
    shopEntry(0);
    // The first flag comes from the sword Sayuri wears, since the bags are still empty. Worn items
    // count as owned.
    EXPECT_EQ(ownedFlags(), (std::vector<bool>{true, false, false})) << "owned from the start";
    // 700 pays for one sword at 500 and leaves 200, so the second attempt is refused.
    player.tickets = {700, 0, 0, 0};
    clickRow(1);
    ASSERT_EQ(shell.dialogs.size(), 1u);
    EXPECT_EQ(shell.dialogs[0].buttonKind, 2);
    // The purchase happens in the callback of the first button. Until it runs, nothing has been
    // paid or added.
    shell.dialogs[0].first();
    EXPECT_EQ(player.tickets[0], 200);
    EXPECT_EQ(idsOf(player.bags[0]), (std::vector<int>{itemIds["Joukyusouken"]}));
    EXPECT_EQ(ownedFlags(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(shell.sounds.back(), 16);
    EXPECT_EQ(listedIds().size(), 3u) << "the item stays on sale";

    clickRow(1);
    ASSERT_EQ(shell.dialogs.size(), 2u);
    EXPECT_EQ(shell.dialogs[1].text, "チケットが足りません。");
    EXPECT_EQ(shell.dialogs[1].buttonKind, 0);
    EXPECT_EQ(player.tickets[0], 200);
}

TEST_F(ShopTest, DialogOffBuysAtOnceAndItem348SetsItsVariable) {
    party({sayuri});
    openShop(2);
    services.settings["buyDialogOff"] = 1;
    shopEntry(0);
    player.tickets = {250, 0, 0, 0};
    clickRow(2);  // Yoru, item 348, 100 tickets
    EXPECT_TRUE(shell.dialogs.empty());
    EXPECT_EQ(player.tickets[0], 150);
    EXPECT_EQ(services.vars[boughtItem348Var], 1);
    // An owned item can be bought again: 250 falls to 150 and then to 50, and the bag holds two
    // separate entries.
    clickRow(2);
    EXPECT_EQ(player.tickets[0], 50);
    EXPECT_EQ(idsOf(player.bags[0]), (std::vector<int>{348, 348}));
}

// A price the counter cannot pay (negative in the table, or above the
// counter once the row was clicked) buys nothing and leaves the counter.
TEST_F(ShopTest, APriceTheCounterCannotPayBuysNothing) {
    party({sayuri});
    openShop(2);
    services.settings["buyDialogOff"] = 1;
    shopEntry(0);
    // A reference into the shared item table, so the listed price has to be put back at the end or
    // later tests would see the bad one.
    int& price = itemData(348).price;
    const int listed = price;
    // A negative price is below any counter, so a bare comparison would accept it and the
    // subtraction would add tickets. The second value is the smallest int, written as a sum
    // because 2147483648 does not fit an int.
    for (int bad : {-1, -2147483647 - 1}) {
        // Changed after the list was opened, so the price has to be checked when the row is
        // clicked.
        price = bad;
        player.tickets = {250, 0, 0, 0};
        clickRow(2);  // Yoru, item 348
        EXPECT_EQ(player.tickets[0], 250) << bad;
        EXPECT_TRUE(player.bags[0].empty()) << bad;
    }
    price = listed;
}

// The same entry passes through three stages: locked it only shows a dialog, unlocked it starts
// the introducing talk and opens no list, and once introduced it opens the enchantments.
TEST_F(ShopTest, EnchantingWaitsForItsUnlockAndIntroduction) {
    party({sayuri});
    openShop(2);
    shopEntry(3);
    ASSERT_EQ(shell.dialogs.size(), 1u);
    EXPECT_EQ(shell.dialogs[0].text, "改造は未開放です");
    services.vars[enchantUnlockedVar] = 1;
    shell.sounds.clear();
    shopEntry(3);
    EXPECT_EQ(talk.calls.back(), "start enchant");
    EXPECT_TRUE(shell.sounds.empty());
    EXPECT_EQ(intermission->listMode, ItemListMode::None);
    services.vars[enchantIntroducedVar] = 1;
    shopEntry(3);
    EXPECT_EQ(intermission->listMode, ItemListMode::Shop);
}

TEST_F(ShopTest, EnchantmentGoesIntoAFreeSlotUpToItsLimitAndIsPaidWhenApplied) {
    party({sayuri});
    // Three slots against a limit of 2 for Ewater, so the third attempt is stopped by the limit
    // and not by a lack of slots.
    player.party[0]->weapon = ItemObject(itemIds["Joukyusouken"], 0, 0, 0, 0, false);  // three slots
    services.vars[enchantUnlockedVar] = 1;
    services.vars[enchantIntroducedVar] = 1;
    services.settings["buyDialogOff"] = 1;
    openShop(2);
    shopEntry(3);
    player.tickets = {0, 0, 0, 2000};
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        // A paid enchantment returns to the shop list, so the same two clicks work in every round.
        // The counter goes from 2000 to 1600 to 1200. The third round is refused and leaves the
        // target list open for the right click below.
        clickRow(1);  // Ewater: weapons, limit 2, 400 tickets
        ASSERT_EQ(intermission->listMode, ItemListMode::EnchantTarget);
        EXPECT_EQ(player.tickets[3], 2000 - 400 * attempt) << "nothing is paid before the target";
        ASSERT_FALSE(intermission->itemList.empty());
        clickRow(0);
    }
    const ItemObject& sword = player.party[0]->weapon;
    EXPECT_EQ(sword.enchant, (std::array<int, 4>{2, 2, 0, 0}));
    EXPECT_EQ(player.tickets[3], 1200);
    ASSERT_EQ(shell.dialogs.size(), 1u);
    EXPECT_EQ(shell.dialogs[0].text, "水は1つの装備に\n2個まで付与可能です。");

    // A right click in the target list goes back without paying.
    mouse(0, 0, 1);
    // Goes back one level only: the chosen enchantment is dropped and the shop list returns, while
    // the shop itself stays open.
    intermission->update();
    EXPECT_EQ(intermission->listMode, ItemListMode::Shop);
    EXPECT_EQ(intermission->pendingEnchantId, 0);
    EXPECT_EQ(player.tickets[3], 1200);
    EXPECT_EQ(intermission->subMode, IntermissionScreen::Shop);
}

TEST_F(ShopTest, RowWithoutFreeSlotIsRefused) {
    party({sayuri});
    player.party[0]->armor = ItemObject(itemIds["Hood"], 1, 0, 0, 0, false);  // one slot, taken
    services.vars[enchantUnlockedVar] = 1;
    services.vars[enchantIntroducedVar] = 1;
    openShop(2);
    shopEntry(3);
    // More than enough tickets, so the refusal can only come from the occupied slot.
    player.tickets = {0, 0, 0, 5000};
    clickRow(0);  // Efire: armours
    // The list has changed with the first click, so this row 0 is a target and not an enchantment.
    clickRow(0);
    ASSERT_EQ(shell.dialogs.size(), 1u);
    EXPECT_EQ(shell.dialogs[0].text, "空きスロットがありません。");
}

// New means on sale here but not in the shop before, leaving means on sale here but not in the
// shop after. An empty neighbour therefore marks the whole stock: all 10 items leave in scenario
// 2, and all 10 are new in scenario 3.
TEST_F(ShopTest, NewAndLeavingMarksComeFromTheOtherShops) {
    party({sayuri});
    enterIntermission(2);  // S1_2 against "bshop" S1_1, "nshop" empty
    EXPECT_EQ(intermission->newItemIds.count(itemIds["Hanyousouken"]), 0u);
    EXPECT_EQ(intermission->newItemIds.count(itemIds["Joukyusouken"]), 1u);
    EXPECT_EQ(intermission->newItemIds.count(itemIds["Tintuzai"]), 0u) << "capitalised before the lookup";
    EXPECT_EQ(intermission->leavingItemIds.size(), 10u);
    enterIntermission(3);  // "bshop" empty, "nshop" S1_2: nothing leaves
    EXPECT_EQ(intermission->newItemIds.size(), 10u);
    EXPECT_TRUE(intermission->leavingItemIds.empty());
}

TEST_F(ShopTest, RightClickLeavesTheShop) {
    party({sayuri});
    openShop(2);
    // No list has been opened, so the right click leaves the shop at once and the main menu must
    // be visible again.
    mouse(0, 0, 1);
    intermission->update();
    EXPECT_EQ(intermission->subMode, IntermissionScreen::Main);
    EXPECT_EQ(shell.sounds, (std::vector<int>{10}));
    EXPECT_TRUE(intermission->mainMenu->visible);
}

}  // namespace
