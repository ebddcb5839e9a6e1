/*
 * Checks who is in the party and where items go. Members are kept sorted by character id, and one
 * who leaves gives the equipment back to the bags. Items are sorted into bags 0 to 4 by their
 * type, and the lists, indices and pointers read from a bag follow its order. Positions outside a
 * bag or the party are ignored or answered with null, and the toasts record what the player would
 * be told.
 */
#include "database/name_tables.h"
#include "story/story_fixture.h"
#include "units/chara.h"

namespace {

using PartyMembersTest = PartyTest;
using BagTest = PartyTest;

// Reads through partySize() and partyMember() and not the party list, so the public access is
// checked along with the order.
std::vector<int> charaIdsOf(const CPlayer& player) {
    std::vector<int> ids;
    for (int i = 0; i < player.partySize(); ++i) ids.push_back(player.partyMember(i)->charaId);
    return ids;
}

// Joining as 12, 3, 7 gives 3, 7, 12, and each joined id sets its flag in group 1. Positions -1
// and 3 lie just outside the three members and give null.
TEST_F(PartyMembersTest, MembersStaySortedAndMarkedAsJoined) {
    for (int id : {12, 3, 7}) player.addMember(unit(id));
    EXPECT_EQ(charaIdsOf(player), (std::vector<int>{3, 7, 12}));
    for (int id : {3, 7, 12}) EXPECT_TRUE(services.systemFlag(1, id)) << id;
    EXPECT_FALSE(services.systemFlag(1, 4));
    for (int i : {-1, 3, 100}) EXPECT_EQ(player.partyMember(i), nullptr) << i;
}

// The whole flag set is compared, so a flag written under any other number would show as well.
TEST_F(PartyMembersTest, CharacterSixtyFourJoinsWithoutAFlag) {
    const auto flagsBefore = services.systemFlags;
    player.addMember(unit(64));
    EXPECT_EQ(player.partySize(), 1);
    EXPECT_EQ(services.systemFlags, flagsBefore);
}

TEST_F(PartyMembersTest, LeavingReturnsEquipmentAndKeepsTheOrder) {
    for (int id : {2, 0, 1}) player.addMember(unit(id));
    // Character 5 is no member, so nothing changes and no farewell is announced.
    player.removeMember(5);
    EXPECT_EQ(player.partySize(), 3);
    EXPECT_TRUE(toasts.empty());

    player.removeMember(0);  // Sayuri: sword, hood, two group-0 items, one personal item
    EXPECT_EQ(charaIdsOf(player), (std::vector<int>{1, 2}));
    EXPECT_EQ(idsOf(player.bags[0]), (std::vector<int>{itemIds["Hanyousouken"]}));
    EXPECT_EQ(idsOf(player.bags[1]), (std::vector<int>{itemIds["Hood"]}));
    EXPECT_EQ(idsOf(player.bags[2]), (std::vector<int>{itemIds["Atk1"], itemIds["Atk2"], itemIds["Sayuri1"]}));
    EXPECT_EQ(toasts, (std::vector<RecordedToast>{{"サユリが離脱……", 3}}));
}

TEST_F(BagTest, ObtainedItemsGoToTheBagOfTheirType) {
    for (const char* name : {"Hanyousouken", "Hood", "Regene1", "Kago", "Efire"}) player.obtainItem(item(name), false);
    // An empty item goes with the announcement on, while the five real ones before it are silent.
    // That is why exactly one toast is expected.
    player.obtainItem(ItemObject(), true);
    EXPECT_EQ(idsOf(player.bags[0]), (std::vector<int>{itemIds["Hanyousouken"]}));
    EXPECT_EQ(idsOf(player.bags[1]), (std::vector<int>{itemIds["Hood"]}));
    EXPECT_EQ(idsOf(player.bags[2]), (std::vector<int>{itemIds["Regene1"]}));
    EXPECT_EQ(idsOf(player.bags[3]), (std::vector<int>{itemIds["Kago"]}));
    EXPECT_EQ(idsOf(player.bags[4]), (std::vector<int>{itemIds["Efire"]}));
    ASSERT_EQ(toasts.size(), 1u) << "the empty item is announced though nothing is added";
    EXPECT_EQ(toasts[0].kind, 0);

    player.obtainItem(item("Hanyousouken"), true);
    EXPECT_EQ(toasts.back(), (RecordedToast{"「汎用剣」を入手！", 0}));
}

TEST_F(BagTest, AwakeningGroupsSelectAndErase) {
    for (const char* name : {"Atk1", "Venomattack", "Regene1", "Venomguard"}) player.addToBag2(item(name));
    // The argument picks a group and -1 means every group. The order of the bag is kept within the
    // result.
    EXPECT_EQ(idsOf(player.bag2Items(2)), (std::vector<int>{itemIds["Venomattack"], itemIds["Venomguard"]}));
    EXPECT_EQ(player.bag2Items(-1).size(), 4u);

    // The position counts within the group, not the bag. Group 2 holds Venomattack at 0 and
    // Venomguard at 1, so this removes Venomguard, the fourth item of the bag.
    player.eraseBag2Item(1, 2);
    EXPECT_EQ(idsOf(player.bags[2]), (std::vector<int>{itemIds["Atk1"], itemIds["Venomattack"], itemIds["Regene1"]}));
    player.eraseBag2Item(1, 2);  // no second group-2 item left
    // Three items are left, so 3 is one past the end when all groups are counted.
    player.eraseBag2Item(3, -1);
    player.eraseBag2Item(-1, -1);
    player.eraseBag2Item(-1, 0);
    EXPECT_EQ(player.bags[2].size(), 3u);
    player.eraseBag2Item(0, -1);
    EXPECT_EQ(idsOf(player.bags[2]), (std::vector<int>{itemIds["Venomattack"], itemIds["Regene1"]}));
}

// Kago is the rescue item. Finding it gives the first position, 0, or -1 when there is none, and
// removing takes all three copies and leaves the other item.
TEST_F(BagTest, UseItemsAndTheRescueItem) {
    for (const char* name : {"Kago", "Tintuzai", "Kago", "Kago"}) player.obtainItem(item(name), false);
    EXPECT_EQ(player.findRescueItem(), 0);
    player.eraseBag3Item(4);
    player.eraseBag3Item(-1);
    EXPECT_EQ(player.bag3Items().size(), 4u);
    player.removeRescueItems();
    EXPECT_EQ(idsOf(player.bag3Items()), (std::vector<int>{itemIds["Tintuzai"]}));
    EXPECT_EQ(player.findRescueItem(), -1);
    player.eraseBag3Item(0);
    EXPECT_TRUE(player.bags[3].empty());
}

TEST_F(BagTest, ItemPointersListEachNamedBagOnceInBagOrder) {
    player.addToBag0(item("Hanyousouken"));
    player.addToBag0(item("Hyakkahalberd"));
    player.addToBag1(item("Hood"));
    player.obtainItem(item("Efire"), false);
    // Asking for 4, 0, 0 gives bag 0 first and only once. The pointers lead into the bags
    // themselves, so they hold only until a bag changes.
    std::vector<ItemObject*> pointers = player.itemPointers({4, 0, 0}, nullptr);
    EXPECT_EQ(pointers, (std::vector<ItemObject*>{&player.bags[0][0], &player.bags[0][1], &player.bags[4][0]}));

    // Naming a unit drops the weapons it cannot use: the halberd disappears from the list and the
    // indices, while null keeps both positions.
    CChara* sayuri = unit(0);  // swords and bows
    EXPECT_EQ(player.itemPointers({0, 1}, sayuri), (std::vector<ItemObject*>{&player.bags[0][0], &player.bags[1][0]}));
    EXPECT_EQ(idsOf(player.bag0Items(sayuri)), (std::vector<int>{itemIds["Hanyousouken"]}));
    EXPECT_EQ(player.bag0Indices(sayuri), (std::vector<int>{0}));
    EXPECT_EQ(player.bag0Indices(nullptr), (std::vector<int>{0, 1}));
    // This unit never joined the party, so the test has to delete it.
    delete sayuri;
}

TEST_F(BagTest, SortingKeepsTheItemsOfTheBag) {
    for (const char* name : {"Joukyusouken", "Hanyousouken", "Sayurisouken"}) player.addToBag0(item(name));
    player.sortBag(0, [](const ItemObject& a, const ItemObject& b) { return a.itemId < b.itemId; });
    EXPECT_EQ(idsOf(player.bags[0]),
              (std::vector<int>{itemIds["Sayurisouken"], itemIds["Hanyousouken"], itemIds["Joukyusouken"]}));
    // A comparison that is no ordering at all still leaves the same items.
    player.sortBag(0, [](const ItemObject&, const ItemObject&) { return true; });
    // std::sort requires a proper ordering and has undefined behaviour without one, so sortBag()
    // must cope with such a comparison by itself. The order is left open and only the count is
    // checked.
    EXPECT_EQ(player.bags[0].size(), 3u);
    // No check follows, because the call only has to return.
    player.sortBag(5, [](const ItemObject&, const ItemObject&) { return true; });
}

}  // namespace
