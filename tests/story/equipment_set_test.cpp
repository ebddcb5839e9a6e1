/*
 * Stores what a member wears as a list of item keys and puts it back on from that list. Storing
 * reads the slots as weapon, armour, then awake slots group by group, and gives items without a
 * key the next numbers of the counter in services.var(itemKeyVar). Applying looks each key up in
 * the bags and on members through the shared player object, and returns how many keys could not be
 * put on. The tests either store first and then disturb slots and bags, or write keys into a set
 * by hand.
 */
#include "database/name_tables.h"
#include "story/story_fixture.h"
#include "units/chara.h"

namespace {

class EquipmentSetTest : public PartyTest {
protected:
    // Sayuri wears a sword, a hood, two group-0 items and one of group 3.
    void SetUp() override {
        PartyTest::SetUp();
        sayuri = unit(0);
        player.addMember(sayuri);
    }

    // An item with a key chosen beforehand, so that a hand-written set can name it without a store
    // first.
    static ItemObject keyed(const char* name, int key) {
        ItemObject made = item(name);
        made.key = key;
        return made;
    }

    // Returns a reference, so a test can both read what the store wrote and plant keys of its own.
    std::vector<int>& set(int charaId, int s) {
        return player.equipmentSets[static_cast<size_t>(charaId)][static_cast<size_t>(s)];
    }

    CChara* sayuri = nullptr;
};

TEST_F(EquipmentSetTest, StoreKeysUnkeyedItemsAndApplyPutsThemBack) {
    // With the counter at 5 the weapon gets 6. The armour keeps its 50 and uses up no number, so
    // the three awake items get 7, 8 and 9, and the counter ends at 9.
    services.var(itemKeyVar) = 5;
    sayuri->armor.key = 50;
    player.storeEquipmentSet(sayuri, 3);
    EXPECT_EQ(set(0, 3), (std::vector<int>{6, 50, 7, 8, 9}));
    EXPECT_EQ(services.var(itemKeyVar), 9);
    EXPECT_EQ(sayuri->weapon.key, 6) << "the key is written back into the slot";

    // Everything off into the bags, then the set again.
    sayuri->returnEquipmentToStock();
    // Emptying each slot by hand makes sure that whatever apply puts on came out of the bags.
    sayuri->weapon = ItemObject();
    sayuri->armor = ItemObject();
    for (int g = 0; g < AwakeSlots::groupCount; ++g) sayuri->awakeSlots.group(g).fill(ItemObject());
    // A sword the set does not name: it must be the one item left in bag 0 at the end, which is
    // why the loop over empty bags starts at 1.
    player.addToBag0(item("Joukyusouken"));
    EXPECT_EQ(player.applyEquipmentSet(sayuri, 3), 0);
    EXPECT_EQ(sayuri->weapon.itemId, itemIds["Hanyousouken"]);
    EXPECT_EQ(sayuri->armor.key, 50);
    EXPECT_EQ(sayuri->awakeSlots.at(0, 1).itemId, itemIds["Atk2"]);
    EXPECT_EQ(sayuri->awakeSlots.at(3, 0).itemId, itemIds["Sayuri1"]);
    for (int k = 1; k < bagCount; ++k) EXPECT_TRUE(player.bags[static_cast<size_t>(k)].empty()) << k;
    ASSERT_EQ(player.bags[0].size(), 1u);
    EXPECT_EQ(player.bags[0][0].itemId, itemIds["Joukyusouken"]);
}

// A key counter that cannot go on (at the int limit, or negative, which
// would hand out the "no key" 0) starts again from 1, saying so.
TEST_F(EquipmentSetTest, AKeyCounterThatCannotGoOnStartsAgainFromOne) {
    for (int stuck : {2147483647, -1}) {
        services.var(itemKeyVar) = stuck;
        // The first round leaves keys 1 to 5 on the items. Without zeroing them the second round
        // would find nothing to number and the counter would not be tested at -1.
        sayuri->weapon.key = sayuri->armor.key = 0;
        for (int g = 0; g < AwakeSlots::groupCount; ++g)
            for (ItemObject& slot : sayuri->awakeSlots.group(g)) slot.key = 0;
        player.storeEquipmentSet(sayuri, 1);
        EXPECT_EQ(set(0, 1), (std::vector<int>{1, 2, 3, 4, 5})) << stuck;
        EXPECT_EQ(services.var(itemKeyVar), 5) << stuck;
    }
}

TEST_F(EquipmentSetTest, ASoldItemFailsAndLeavesItsSlotEmpty) {
    player.storeEquipmentSet(sayuri, 0);
    // The sword must be gone from both the slot and bag 0, so that its key is found nowhere. That
    // counts as one failure and does not stop the Hood from being put on.
    sayuri->removeWeapon(true);
    player.bags[0].clear();  // sold
    EXPECT_EQ(player.applyEquipmentSet(sayuri, 0), 1);
    EXPECT_TRUE(sayuri->weapon.isEmpty());
    EXPECT_EQ(sayuri->armor.itemId, itemIds["Hood"]);
    EXPECT_TRUE(player.bags[0].empty());
}

TEST_F(EquipmentSetTest, ApplyTakesOffWhatTheSetDoesNotName) {
    set(0, 1) = {40};
    player.addToBag1(keyed("Bandana", 40));
    // Everything worn goes back to the bag of its kind: the sword to bag 0, the Hood to bag 1
    // where the Bandana was, the three awake items to bag 2.
    EXPECT_EQ(player.applyEquipmentSet(sayuri, 1), 0);
    EXPECT_TRUE(sayuri->weapon.isEmpty());
    EXPECT_EQ(sayuri->armor.itemId, itemIds["Bandana"]);
    EXPECT_TRUE(sayuri->awakeSlots.at(0, 0).isEmpty());
    EXPECT_EQ(idsOf(player.bags[0]), std::vector<int>{itemIds["Hanyousouken"]});
    EXPECT_EQ(idsOf(player.bags[1]), std::vector<int>{itemIds["Hood"]});
    EXPECT_EQ(player.bags[2].size(), 3u);
}

TEST_F(EquipmentSetTest, ItemsThatCannotBePutOnStayInTheirBags) {
    // A key that now names a use item, and a third group-0 item for two slots.
    set(0, 2) = {70, 71, 72, 73};
    player.obtainItem(keyed("Kago", 70), false);
    for (int key : {71, 72, 73}) player.addToBag2(keyed("Matk1", key));
    // The two failures are the Kago with key 70 and the Matk1 with key 73. Keys are tried in list
    // order, so 71 and 72 fill both slots of group 0 before 73 comes up.
    EXPECT_EQ(player.applyEquipmentSet(sayuri, 2), 2);
    EXPECT_EQ(idsOf(player.bags[3]), std::vector<int>{itemIds["Kago"]});
    EXPECT_EQ(sayuri->awakeSlots.at(0, 0).key, 71);
    EXPECT_EQ(sayuri->awakeSlots.at(0, 1).key, 72);
    // Bag 2 also holds the awake items taken off Sayuri, so the leftover is looked for by its key
    // and not by position or count.
    bool leftOverKept = false;
    for (const ItemObject& kept : player.bags[2]) leftOverKept |= kept.key == 73;
    EXPECT_TRUE(leftOverKept);
}

TEST_F(EquipmentSetTest, TakeByKeySearchesBagsThenMembersThatHaveNotActed) {
    CChara* hyakka = unit(1);
    CChara* norvi = unit(2);  // group-1 slot 0 holds its regeneration item
    player.addMember(hyakka);
    player.addMember(norvi);
    hyakka->weapon.key = 77;
    // A member who is done is skipped: the key is not found and the weapon stays where it is.
    hyakka->done = true;
    EXPECT_TRUE(player.takeItemByKey(77).isEmpty());
    EXPECT_EQ(hyakka->weapon.key, 77);

    // The same key as on Hyakka's weapon, so this also shows that the search passes over her and
    // goes on to the next member.
    norvi->awakeSlots.at(1, 0).key = 77;
    ItemObject taken = player.takeItemByKey(77);
    EXPECT_EQ(taken.itemId, itemIds["Regene1"]);
    EXPECT_TRUE(norvi->awakeSlots.at(1, 0).isEmpty());

    // Bags come first, bag 4 never.
    player.obtainItem(keyed("Efire", 78), false);
    player.obtainItem(keyed("Tintuzai", 78), false);
    // Three items now share key 78. The first take finds the one in a searched bag, the second
    // Sayuri's sword, and the third nothing, although the Efire is still in bag 4.
    sayuri->weapon.key = 78;
    EXPECT_EQ(player.takeItemByKey(78).itemId, itemIds["Tintuzai"]);
    EXPECT_EQ(player.takeItemByKey(78).itemId, itemIds["Hanyousouken"]);
    EXPECT_TRUE(player.takeItemByKey(78).isEmpty());
    EXPECT_EQ(player.bags[4].size(), 1u);
}

TEST_F(EquipmentSetTest, CharactersFromSixtyFourAndUnknownSetsChangeNothing) {
    CChara* stranger = unit(64);
    stranger->weapon = item("Hanyousouken");
    player.addMember(stranger);
    // The store has to give up before it numbers anything, so both the weapon's key and the
    // counter stay 0.
    player.storeEquipmentSet(stranger, 0);
    EXPECT_EQ(stranger->weapon.key, 0);
    EXPECT_EQ(services.var(itemKeyVar), 0);
    EXPECT_EQ(player.applyEquipmentSet(stranger, 0), 0);
    EXPECT_EQ(stranger->weapon.itemId, itemIds["Hanyousouken"]);

    // If apply took an unknown set for an empty one, it would strip Sayuri. The checks after the
    // loop on her weapon and on the empty bags rule that out.
    for (int s : {-1, 9}) {
        player.storeEquipmentSet(sayuri, s);
        EXPECT_EQ(player.applyEquipmentSet(sayuri, s), 0);
    }
    EXPECT_EQ(sayuri->weapon.itemId, itemIds["Hanyousouken"]);
    EXPECT_EQ(services.var(itemKeyVar), 0);
    for (int k = 0; k < bagCount; ++k) EXPECT_TRUE(player.bags[static_cast<size_t>(k)].empty());
}

}  // namespace
