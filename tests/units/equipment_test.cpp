/*
 * Checks how a CChara takes on, counts, loses and hands back its weapon, armor and awakening
 * items, and how its skill and personal item lists come about. The tests find items, abilities and
 * states by name, change the unit's public fields directly and read the outcome from the unit or
 * from the shared party bags, where 0 takes weapons, 1 armor and 2 awakening items. Ability totals
 * are derived data: recalcAbilities rebuilds them from the equipment, so tests call it after
 * changing an item, and a total written by hand lasts just until the next rebuild.
 */
#include <algorithm>

#include "database/database.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "units/chara.h"
#include "units/chara_data.h"
#include "units/unit_fixture.h"

namespace {

class EquipmentTest : public UnitTest {
protected:
    static ItemObject make(const char* name) { return ItemObject(itemIds[name], 0, 0, 0, 0, false); }
    static int ability(const char* name) { return abilityIds[name]; }
    // Writes the total itself, without any item behind it. The next recalcAbilities replaces the
    // value, so call this after the last rebuild a test needs.
    static void setAbility(CChara& unit, const char* name, int value) {
        unit.abilityTotals[static_cast<size_t>(ability(name))] = value;
    }
    // The pair holds the value first and the turns second. Zero turns means the state is not
    // running.
    static void setState(CChara& unit, const char* name, int turns) {
        unit.states[static_cast<size_t>(stateIds[name])] = {0, turns};
    }
};

TEST_F(EquipmentTest, WearingFollowsTheEquipListAndTheExceptions) {
    CChara sayuri(charaIds["Sayuri"], 0, 0, 0, 0);  // Sword|Bow
    EXPECT_TRUE(sayuri.canEquip(make("Hanyousouken")));
    EXPECT_TRUE(sayuri.canEquip(make("Joukyusouken")));
    EXPECT_FALSE(sayuri.canEquip(make("Normalcrossbow")));
    EXPECT_FALSE(sayuri.canEquip(make("Hyakkahalberd")));
    // The ability widens the list by one kind of weapon: the crossbow now passes, while the
    // halberd is still refused.
    setAbility(sayuri, "AbleEquipCrossbow", 1);
    EXPECT_TRUE(sayuri.canEquip(make("Normalcrossbow")));
    EXPECT_FALSE(sayuri.canEquip(make("Hyakkahalberd")));
    setAbility(sayuri, "FixAllEquip", 1);
    EXPECT_FALSE(sayuri.canEquip(make("Hyakkahalberd"))) << "FixAllEquip needs EquipFix running";
    // Ability and state are now both present, and even a halberd outside Sword|Bow can be worn.
    setState(sayuri, "EquipFix", 2);
    EXPECT_TRUE(sayuri.canEquip(make("Hyakkahalberd")));

    CChara norvi(charaIds["Norvi"], 0, 0, 0, 0);  // empty equip list
    // An empty list permits nothing; it does not mean that there is no restriction.
    EXPECT_FALSE(norvi.canEquip(make("Hanyousouken")));
}

TEST_F(EquipmentTest, ConstructionEquipsTheDefaultsAndDropsWhatDoesNotFit) {
    CChara sayuri(charaIds["Sayuri"], 0, 0, 0, 0);  // slots 2, 0, 1, 3
    EXPECT_EQ(sayuri.weapon.itemId, itemIds["Hanyousouken"]);
    EXPECT_EQ(sayuri.armor.itemId, itemIds["Hood"]);
    EXPECT_EQ(sayuri.awakeSlots.at(0, 0).itemId, itemIds["Atk1"]) << "\"atk1\" is capitalised";
    EXPECT_EQ(sayuri.awakeSlots.at(0, 1).itemId, itemIds["Atk2"]);
    // Sayuri's group 0 holds two items, yet position 2 can still be addressed: it reads as empty,
    // and the surplus default item is dropped.
    EXPECT_TRUE(sayuri.awakeSlots.at(0, 2).isEmpty()) << "a third group-0 item has no slot";
    EXPECT_EQ(sayuri.awakeSlots.at(3, 0).itemId, itemIds["Sayuri1"]);

    CChara norvi(charaIds["Norvi"], 0, 0, 0, 0);
    EXPECT_TRUE(norvi.weapon.isEmpty()) << "an unknown item name gives no item";
    EXPECT_TRUE(norvi.armor.isEmpty());
    EXPECT_EQ(norvi.awakeSlots.at(1, 0).itemId, itemIds["Regene1"]);
    for (int i = 0; i < AwakeSlots::slotsPerGroup; ++i) EXPECT_TRUE(norvi.awakeSlots.at(0, i).isEmpty());
}

TEST_F(EquipmentTest, AwakeningSlotsPerGroup) {
    CChara sayuri(charaIds["Sayuri"], 0, 0, 0, 0);  // slots 2, 0, 1, 3
    EXPECT_FALSE(sayuri.equipAwakeItem(make("Regene1"))) << "group 1 has no slot";
    EXPECT_FALSE(sayuri.equipAwakeItem(make("Matk1"))) << "group 0 is full";
    // Group 2 has a single slot that starts out empty, so the first item fits and the next one is
    // refused.
    EXPECT_TRUE(sayuri.equipAwakeItem(make("Venomguard")));
    EXPECT_FALSE(sayuri.equipAwakeItem(make("Venomattack")));

    CChara norvi(charaIds["Norvi"], 0, 0, 0, 0);  // slot count 9 for group 0
    // The count of 9 is cut to AwakeSlots::slotsPerGroup. Equal items may fill a group, so the
    // same Atk1 goes in eight times and the ninth try fails.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(norvi.equipAwakeItem(make("Atk1")));
    EXPECT_FALSE(norvi.equipAwakeItem(make("Atk1"))) << "a group has eight slots at most";
}

TEST_F(EquipmentTest, RemovedWeaponGoesToTheBagUnlessProtected) {
    CChara sayuri(charaIds["Sayuri"], 0, 0, 0, 0);
    setState(sayuri, "EquipProtect", 2);
    // The argument is the force flag: false respects EquipProtect, true takes the weapon in spite
    // of it.
    sayuri.removeWeapon(false);
    EXPECT_FALSE(sayuri.weapon.isEmpty());
    EXPECT_TRUE(party.bags[0].empty());
    sayuri.removeWeapon(true);
    EXPECT_TRUE(sayuri.weapon.isEmpty());
    // An assertion that stops the test, because the next lines index into the bag.
    ASSERT_EQ(party.bags[0].size(), 1u);
    EXPECT_EQ(party.bags[0][0].itemId, itemIds["Hanyousouken"]);
    EXPECT_TRUE(party.bags[0][0].redName);

    sayuri.removeArmor();
    EXPECT_FALSE(sayuri.armor.isEmpty()) << "the armor has no force: EquipProtect keeps it";
    setState(sayuri, "EquipProtect", 0);
    // Counting the Hood first puts its DefUp 2 into the totals, so the 0 expected at the end shows
    // that removeArmor rebuilds them itself.
    sayuri.recalcAbilities();
    sayuri.removeArmor();
    EXPECT_TRUE(sayuri.armor.isEmpty());
    ASSERT_EQ(party.bags[1].size(), 1u);
    EXPECT_TRUE(party.bags[1][0].redName);
    EXPECT_EQ(sayuri.abilityValue(ability("DefUp")), 0) << "the totals are rebuilt";
}

// A side 1 unit and a guest on side 0 lose the item just the same, but it is gone for good:
// neither the weapon bag nor the armor bag receives it.
TEST_F(EquipmentTest, GuestsAndOtherSidesLoseBrokenEquipment) {
    CChara enemy(charaIds["Sayuri"], 0, 0, 0, 1);
    enemy.removeArmor();
    enemy.removeWeapon(false);
    CChara guest(charaIds["Sayuri"], 0, 0, 0, 0);
    guest.guest = true;
    guest.removeWeapon(false);
    for (int n = 0; n < 2; ++n) EXPECT_TRUE(party.bags[static_cast<size_t>(n)].empty());
    EXPECT_TRUE(enemy.armor.isEmpty());
    EXPECT_TRUE(guest.weapon.isEmpty());

    CChara keeper(charaIds["Sayuri"], 0, 0, 0, 1);
    keeper.weapon = make("Hanyousouken");
    keeper.recalcAbilities();
    // Has to come after recalcAbilities, which would wipe a total that no equipment provides.
    setAbility(keeper, "ProtectWeapon", 1);
    keeper.removeWeapon(false);
    EXPECT_FALSE(keeper.weapon.isEmpty());
}

TEST_F(EquipmentTest, AbilityTotalsSumTheCountedEquipment) {
    CChara sayuri(charaIds["Sayuri"], 0, 0, 0, 0);
    sayuri.recalcAbilities();
    // Weapon AtkUp 2, Atk1 1, Atk2 2, Sayuri1 3; Hood DefUp 2.
    EXPECT_EQ(sayuri.abilityValue(ability("AtkUp")), 8);
    EXPECT_EQ(sayuri.abilityValue(ability("DefUp")), 2);

    // Slot [0][1] holds Atk2, so its 2 drops out: 8 - 2 = 6.
    sayuri.slotUsedUp[0][1] = true;
    sayuri.recalcAbilities();
    EXPECT_EQ(sayuri.abilityValue(ability("AtkUp")), 6) << "a used-up slot counts nothing";

    // Atk1 now falls out as well, leaving the weapon's 2 and Sayuri1's 3. Seal limits the
    // awakening groups, not the weapon.
    sayuri.states[static_cast<size_t>(stateIds["Seal"])] = {0, 2};
    sayuri.recalcAbilities();
    EXPECT_EQ(sayuri.abilityValue(ability("AtkUp")), 5) << "under Seal only group 3 counts";

    CChara mayuri(84, 0, 0, 0, 1);
    // Atk2 sits in group 0, which Seal shuts out for Sayuri above; here its 2 remains part of the
    // total.
    mayuri.awakeSlots.at(0, 0) = make("Atk2");
    mayuri.states[static_cast<size_t>(stateIds["Seal"])] = {0, 2};
    mayuri.recalcAbilities();
    EXPECT_EQ(mayuri.abilityValue(ability("AtkUp")), 2 + 2) << "character 84 keeps every group";
}

TEST_F(EquipmentTest, FavouritesAndSimbolFlyFollowTheTotals) {
    CChara sayuri(charaIds["Sayuri"], 0, 0, 0, 0);
    sayuri.recalcAbilities();
    EXPECT_FALSE(sayuri.favouriteAwakeEquipped);
    // Nothing on the unit changes between the two rebuilds. The flag turns true because the
    // catalogue now marks the group of an item she already wears.
    itemCatalogue().favourites[7] = 1;  // Atk2's group
    sayuri.recalcAbilities();
    EXPECT_TRUE(sayuri.favouriteAwakeEquipped);

    // An ability on an item becomes a state during the rebuild, with 99 turns. LostSimbolFly wins
    // over it although the weapon still carries both effects.
    sayuri.weapon.effects.push_back({ability("SimbolFly"), 1});
    sayuri.recalcAbilities();
    EXPECT_EQ(sayuri.stateTurns(stateIds["SimbolFly"]), 99);
    sayuri.weapon.effects.push_back({ability("LostSimbolFly"), 1});
    sayuri.recalcAbilities();
    EXPECT_EQ(sayuri.stateTurns(stateIds["SimbolFly"]), 0);
}

TEST_F(EquipmentTest, SealSkillMapClearsAbilitiesAndKeepsHp) {
    CChara unit(charaIds["Sayuri"], 0, 0, 0, 0);
    unit.armor = make("Bandana");  // HPUp 10
    unit.recalcAbilities();
    unit.hp = unit.maxHp();
    int raised = unit.hp;
    // The map option zeroes every total, HPUp included, so the maximum falls below the HP just
    // filled up.
    scene.grid.options.insert(mapOptionIds["SealSkill"]);
    unit.recalcAbilities();
    for (int total : unit.abilityTotals) ASSERT_EQ(total, 0);
    EXPECT_EQ(unit.hp, raised) << "HP above the lowered maximum stays";
    scene.grid.options.clear();
    // With the option gone, taking off the Bandana lowers the maximum again, and this time the
    // rebuild cuts HP down to it.
    unit.armor = ItemObject();
    unit.recalcAbilities();
    EXPECT_EQ(unit.hp, unit.maxHp()) << "elsewhere HP follows the maximum down";
}

TEST_F(EquipmentTest, LeavingThePartyReturnsEverythingButLock) {
    CChara sayuri(charaIds["Sayuri"], 0, 0, 0, 0);
    // Group 2 lies between groups 0 and 3, and the bag is filled in group order, so a returned
    // Lock would show up between Atk2 and Sayuri1.
    sayuri.awakeSlots.at(2, 0) = make("Lock");
    sayuri.returnEquipmentToStock();
    EXPECT_EQ(party.bags[0].size(), 1u);
    EXPECT_EQ(party.bags[1].size(), 1u);
    std::vector<int> awake;
    for (const ItemObject& i : party.bags[2]) awake.push_back(i.itemId);
    EXPECT_EQ(awake, (std::vector<int>{itemIds["Atk1"], itemIds["Atk2"], itemIds["Sayuri1"]}));
    EXPECT_FALSE(sayuri.weapon.isEmpty()) << "the unit keeps its own items";
}

TEST_F(EquipmentTest, SkillAndPersonalLists) {
    CChara sayuri(charaIds["Sayuri"], 0, 0, 0, 0);
    // Makes sure that row 21 exists and names her; otherwise its absence from the list would prove
    // nothing about the filter.
    ASSERT_EQ(getSkillType(21), static_cast<int>(SkillKind::Equip));
    ASSERT_EQ(gameDatabase().skill.get(21, "user"), Zorel::String("Sayuri"));
    EXPECT_EQ(sayuri.skills, (std::vector<int>{1, 2, 4})) << "her Equip skill 21 is not one to choose";
    // Emptying the list first shows that refreshSkillLists fills it again by itself, with the
    // result the constructor gave.
    sayuri.skills.clear();
    sayuri.refreshSkillLists();
    EXPECT_EQ(sayuri.skills, (std::vector<int>{1, 2, 4}));
    // Numbers without a row read the first row, whose "user" is "None": they
    // are left out, while the normal attack counts under both of its names.
    const std::vector<int> none = usableSkillsOf(charaIds["None"]);
    EXPECT_EQ(std::count(none.begin(), none.end(), -1), 2);
    for (int s : none) EXPECT_EQ(gameDatabase().skill.get(s, "no").toInt(), s) << "skill " << s << " has no row";
    EXPECT_EQ(sayuri.personalItems,
              (std::vector<int>{itemIds["Sayuri1"], itemIds["Sayuri2a"], itemIds["Sayuri2b"], itemIds["Sayuri2c"]}));
    CChara enemy(charaIds["Sayuri"], 0, 0, 0, 1);
    EXPECT_TRUE(enemy.skills.empty()) << "only party units take their skills from skill.csv";

    // The result keeps the order of the bag, not that of personalItems: Sayuri2b comes before
    // Sayuri1, and the two common items are left out.
    party.bags[2] = {make("Atk1"), make("Sayuri2b"), make("Venomguard"), make("Sayuri1")};
    std::vector<ItemObject> personal = sayuri.personalAwakeItemsInStock();
    ASSERT_EQ(personal.size(), 2u);
    EXPECT_EQ(personal[0].itemId, itemIds["Sayuri2b"]);
    EXPECT_EQ(personal[1].itemId, itemIds["Sayuri1"]);
}

}  // namespace
