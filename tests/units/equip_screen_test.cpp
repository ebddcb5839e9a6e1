/*
 * Plays mouse clicks through updateEquipScreen and checks how items move between a unit and the
 * party's bags. A click on a weapon, armour or slot opens the war scene's list, detailChoice
 * remembers what that list is for, and a click on a row carries out the choice. The list, the
 * dialog and the settings live outside the unit, so the fixture closes the first two around the
 * tests. Clicks on an enemy's items mark their item group as a favourite instead, and the last
 * tests follow those marks to the log and to a store.
 */
#include <gtest/gtest.h>

#include "support/local_party.h"
#include "database/name_tables.h"
#include "database/items.h"
#include "engine/log.h"
#include "shell/dialog.h"
#include "shell/menu.h"
#include "units/chara.h"
#include "units/favourite_marks.h"
#include "units/unit_codes.h"
#include "units/window_fixture.h"

namespace {

constexpr int sayuri = 0;  // Sword and Bow; slots A 2, B 0, C 1, personal 3
constexpr int norvi = 2;   // nine slots in group A (eight usable)
constexpr int sword = 1, halberd = 20, bow = 2;
constexpr int hood = 1001, bandana = 1002;
constexpr int atk1 = 2002, atk2 = 2003;  // group A, item groups 1 and 7
constexpr int lockItem = 2001;           // group A, item group 0
constexpr int sayuriPersonal = 3001;     // personal, level 1, item group 20
constexpr int moveEnd = 34, equipFix = 84;

ItemObject item(int id) { return ItemObject(id, 0, 0, 0, 0, false); }
// Keeps the bag order, so comparisons also pin down where a returned item lands.
std::vector<int> idsOf(const std::vector<ItemObject>& items) {
    std::vector<int> ids;
    for (const ItemObject& i : items) ids.push_back(i.itemId);
    return ids;
}

// Hit points of the screen.
constexpr int weaponX = 1100, weaponY = 260;
constexpr int armourX = 1100, armourY = 300;
// Each group starts 7 further left and 44 lower than the one before, and 18 moves the point inside
// the slot. Slot 2 of group 3 gives x = 1029 - 21 + 88 + 18 = 1114 and y = 53 + 132 + 18 = 203.
int slotX(int g, int k) { return 1029 - 7 * g + 44 * k + 18; }
int slotY(int g) { return 53 + 44 * g + 18; }

class EquipScreenTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        unit = std::make_unique<CChara>(sayuri, 1, 5, 5, 0);
        unit->weapon = item(sword);
        unit->armor = item(hood);
        for (int g = 0; g < 4; ++g)
            for (int k = 0; k < 8; ++k) unit->awakeSlots.at(g, k) = ItemObject();
        // Bag 0 holds weapons, bag 1 armour and bag 2 the items for slots. Tests rely on this
        // order when they pick rows.
        party.bags = {};
        party.bags[0] = {item(bow), item(halberd), item(sword)};
        party.bags[1] = {item(bandana)};
        party.bags[2] = {item(atk1), item(atk2), item(sayuriPersonal)};
        menu().close();
        unit->openDetailScreen();
    }
    void TearDown() override {
        menu().close();
        dialogState().open = false;
        unit.reset();
        WindowTest::TearDown();
    }

    static CMenu& menu() { return warScene().warListMenu(); }

    // A click on the screen, run through one frame of the screen.
    void clickScreen(CChara& who, int x, int y, int buttons = 1) {
        // The frame with no button down comes first so that the next one is a fresh press; the
        // helper itself leaves the button down. In buttons, 1 is left, 2 right and 4 middle.
        mouse(x, y, 0);
        who.updateEquipScreen(false);
        mouse(x, y, buttons);
        who.updateEquipScreen(false);
    }
    // A click on row n of the open list.
    void chooseRow(CChara& who, int n) {
        // A failed assertion here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(menu().isOpen());
        // The point is taken from the list's current position, since lists open in different
        // places. Row 2 is clicked 77 + 90 = 167 below the list's top.
        const int x = menu().x + 147, y = menu().y + 77 + 45 * n;
        mouse(x, y, 0);
        who.updateEquipScreen(false);
        mouse(x, y, 1);
        who.updateEquipScreen(false);
    }
    void giveAbility(const char* name) { unit->abilityTotals[static_cast<size_t>(abilityIds[name])] = 1; }

    std::unique_ptr<CChara> unit;
};

TEST_F(EquipScreenTest, ChoosingAWeaponSwapsItWithTheBag) {
    clickScreen(*unit, weaponX, weaponY);
    ASSERT_TRUE(menu().isOpen());
    EXPECT_EQ(unit->detailChoice, 1);
    // "外す", then the weapons Sayuri can equip, in bag order.
    EXPECT_EQ(menu().items.size(), 3u);
    // Row 1 is the bow, the first weapon in the bag; the halberd is not offered. The bow leaves
    // the bag and the old sword is added at its end, which gives halberd, sword, sword.
    chooseRow(*unit, 1);
    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(unit->weapon.itemId, bow);
    EXPECT_EQ(idsOf(party.bags[0]), (std::vector<int>{halberd, sword, sword}));
    EXPECT_TRUE(unit->detailRedraw);
    EXPECT_EQ(unit->detailChoice, 0);
}

TEST_F(EquipScreenTest, TakingOffWithTheFirstRowReturnsTheOldItem) {
    clickScreen(*unit, armourX, armourY);
    ASSERT_EQ(unit->detailChoice, 2);
    // Row 0 takes nothing from the bag, so the hood is simply added after the bandana.
    chooseRow(*unit, 0);
    EXPECT_TRUE(unit->armor.isEmpty());
    EXPECT_EQ(idsOf(party.bags[1]), (std::vector<int>{bandana, hood}));
}

TEST_F(EquipScreenTest, AnActedUnitWithChangeWeaponChangesOnlyItsWeapon) {
    unit->done = true;
    for (auto [x, y] : {std::pair{armourX, armourY}, {slotX(0, 0), slotY(0)}}) {
        giveAbility("ChangeWeapon");
        clickScreen(*unit, x, y);
        EXPECT_FALSE(menu().isOpen()) << x << ", " << y;
    }
    // The ability is given again before each update because a total written by hand does not last:
    // the final click of this test, made without giving it, finds the unit unable to change.
    giveAbility("ChangeWeapon");
    mouse(weaponX, weaponY, 0);
    giveAbility("ChangeWeapon");
    unit->updateEquipScreen(false);
    giveAbility("ChangeWeapon");
    mouse(weaponX, weaponY, 1);
    unit->updateEquipScreen(false);
    EXPECT_TRUE(menu().isOpen());

    menu().close();
    unit->done = true;
    clickScreen(*unit, weaponX, weaponY);
    EXPECT_FALSE(menu().isOpen()) << "without ChangeWeapon an acted unit changes nothing";
}

TEST_F(EquipScreenTest, EquipFixNeedsChangeWeaponFixAndThenAllowsOnlyTheWeapon) {
    // The state alone blocks both ways of changing the weapon, the list and the middle button.
    // ChangeWeaponFix lifts the block for the weapon but not for armour.
    unit->states[equipFix] = {0, 3};
    clickScreen(*unit, weaponX, weaponY);
    EXPECT_FALSE(menu().isOpen());
    clickScreen(*unit, weaponX, weaponY, 4);
    EXPECT_EQ(unit->weapon.itemId, sword) << "nor does the middle button take it off";

    // clickScreen cannot be used here, because the ability has to be set again between its two
    // updates.
    auto clickWithFix = [&](int x, int y) {
        mouse(x, y, 0);
        giveAbility("ChangeWeaponFix");
        unit->updateEquipScreen(false);
        mouse(x, y, 1);
        giveAbility("ChangeWeaponFix");
        unit->updateEquipScreen(false);
    };
    clickWithFix(armourX, armourY);
    EXPECT_FALSE(menu().isOpen());
    clickWithFix(weaponX, weaponY);
    EXPECT_TRUE(menu().isOpen());
}

TEST_F(EquipScreenTest, MoveEndGuestsAndOtherSidesChangeNothing) {
    unit->states[moveEnd] = {0, 1};
    clickScreen(*unit, weaponX, weaponY);
    EXPECT_FALSE(menu().isOpen());
    // The state is cleared so that the next refusal can come only from the guest flag.
    unit->states[moveEnd] = {};
    unit->guest = true;
    clickScreen(*unit, weaponX, weaponY);
    EXPECT_FALSE(menu().isOpen());
}

TEST_F(EquipScreenTest, WithoutOnlyAbleEquipTheListGreysWhatCannotBeEquipped) {
    Zorel::gameServices().setting("onlyAbleEquip") = 0;
    party.bags[0].push_back(item(bow));
    // The red name makes this bow unusable although its kind is allowed, so it is greyed like the
    // halberd.
    party.bags[0].back().redName = true;
    clickScreen(*unit, weaponX, weaponY);
    ASSERT_TRUE(menu().isOpen());
    EXPECT_EQ(menu().items.size(), 5u);
    // With nothing filtered out, row n stands for bag position n - 1, after the row that takes the
    // weapon off. The halberd is row 2 and the red bow row 4.
    EXPECT_EQ(menu().rowStates, (std::vector<int>{0, 0, -1, 0, -1}));
    chooseRow(*unit, 2);
    // The test leaves open whether the list stays up after a click on a greyed row, which is why
    // it is closed explicitly before the next click.
    EXPECT_TRUE(menu().isOpen() || unit->weapon.itemId == sword) << "a greyed row is not taken";
    EXPECT_EQ(unit->weapon.itemId, sword);

    menu().close();
    clickScreen(*unit, weaponX, weaponY);
    // Row 3 is the sword at bag position 2. Both swords have the same id, so only the order of the
    // bag shows that the swap took place: the red bow moves up and the old sword goes to the end.
    chooseRow(*unit, 3);
    EXPECT_EQ(unit->weapon.itemId, sword);
    EXPECT_EQ(idsOf(party.bags[0]), (std::vector<int>{bow, halberd, bow, sword}))
        << "the chosen sword left the bag at its own position and the old one came back";
}

TEST_F(EquipScreenTest, TheMiddleButtonEmptiesAFilledSlotAndOnlyRedrawsAnEmptyOne) {
    unit->awakeSlots.at(0, 1) = item(atk2);
    // Lowered before each click, so that a raised flag afterwards comes from that click.
    unit->detailRedraw = false;
    clickScreen(*unit, slotX(0, 1), slotY(0), 4);
    EXPECT_FALSE(menu().isOpen());
    EXPECT_TRUE(unit->awakeSlots.at(0, 1).isEmpty());
    // The removed item goes to the end of the bag and not back beside its twin.
    EXPECT_EQ(idsOf(party.bags[2]), (std::vector<int>{atk1, atk2, sayuriPersonal, atk2}));
    EXPECT_TRUE(unit->detailRedraw);

    unit->detailRedraw = false;
    clickScreen(*unit, slotX(0, 1), slotY(0), 4);
    EXPECT_EQ(party.bags[2].size(), 4u);
    EXPECT_TRUE(unit->detailRedraw);

    unit->detailRedraw = false;
    unit->weapon = ItemObject();
    clickScreen(*unit, weaponX, weaponY, 4);
    EXPECT_EQ(party.bags[0].size(), 3u);
    EXPECT_TRUE(unit->detailRedraw);
}

TEST_F(EquipScreenTest, SlotListsOfferTheirGroupAndThePersonalItems) {
    clickScreen(*unit, slotX(0, 1), slotY(0));
    ASSERT_TRUE(menu().isOpen());
    EXPECT_EQ(menu().items.size(), 3u);
    // The personal item is left out of this list, so the rows are take off, atk1 and atk2.
    chooseRow(*unit, 2);
    EXPECT_EQ(unit->awakeSlots.at(0, 1).itemId, atk2);
    EXPECT_EQ(idsOf(party.bags[2]), (std::vector<int>{atk1, sayuriPersonal}));

    clickScreen(*unit, slotX(3, 2), slotY(3));
    ASSERT_TRUE(menu().isOpen());
    ASSERT_EQ(menu().items.size(), 2u);
    // Rows count the items offered, not bag positions. In the next step the same rule would put
    // any personal item on row 1, however many group A items precede it.
    chooseRow(*unit, 1);
    EXPECT_EQ(unit->awakeSlots.at(3, 2).itemId, sayuriPersonal);
    EXPECT_EQ(idsOf(party.bags[2]), (std::vector<int>{atk1}));
}

TEST_F(EquipScreenTest, PersonalItemsOfTheUnitsLevelCarryTheNewMark) {
    // The clicks are written out because clickScreen passes false, and the marks need true. Row 0,
    // which takes the item off, carries none.
    mouse(slotX(3, 0), slotY(3), 0);
    unit->updateEquipScreen(true);
    mouse(slotX(3, 0), slotY(3), 1);
    unit->updateEquipScreen(true);
    ASSERT_TRUE(menu().isOpen());
    EXPECT_EQ(menu().newMarks, (std::vector<bool>{false, true}));
}

TEST_F(EquipScreenTest, EightSlotGroupsEquipTheirLastSlotsIntoTheirOwnGroup) {
    CChara wide(norvi, 1, 6, 6, 0);
    ASSERT_EQ(wide.awakeSlotCount(0), 9);
    for (int k : {6, 7}) {
        // Refilled on each pass, because equipping takes the item out of the bag.
        party.bags[2] = {item(atk1)};
        // If slots were counted six to a group, slot 6 of group 0 would be slot 0 of group 1, and
        // slot 7 would be slot 1. The neighbour's item must therefore stay as it was.
        const int besideBefore = wide.awakeSlots.at(1, k - 6).itemId;
        clickScreen(wide, slotX(0, k), slotY(0));
        ASSERT_TRUE(menu().isOpen()) << k;
        chooseRow(wide, 1);
        EXPECT_EQ(wide.awakeSlots.at(0, k).itemId, atk1) << k;
        EXPECT_EQ(wide.awakeSlots.at(1, k - 6).itemId, besideBefore) << k;
    }
}

TEST_F(EquipScreenTest, ARightClickOnTheListPlaysCancelAndChangesNothing) {
    loadSounds();
    clickScreen(*unit, weaponX, weaponY);
    ASSERT_TRUE(menu().isOpen());
    // Silences whatever opening the list played, so that the checks below hear the right click
    // alone.
    stopSounds();
    mouse(700, 400, 0);
    unit->updateEquipScreen(false);
    mouse(700, 400, 2);
    unit->updateEquipScreen(false);
    EXPECT_FALSE(menu().isOpen());
    EXPECT_TRUE(sePlaying(10));
    EXPECT_FALSE(sePlaying(11));
    EXPECT_EQ(unit->weapon.itemId, sword);
    EXPECT_EQ(party.bags[0].size(), 3u);
    EXPECT_EQ(unit->detailChoice, 0);
}

TEST_F(EquipScreenTest, TheSetButtonsMeetAt946WhereTheLoadListStays) {
    clickScreen(*unit, 946, 660);
    EXPECT_FALSE(menu().isOpen()) << "useSet 0 hides the buttons";
    Zorel::gameServices().setting("useSet") = 1;
    // The point where the two buttons meet belongs to loading, which detailChoice 201 and the
    // title confirm.
    clickScreen(*unit, 946, 660);
    ASSERT_TRUE(menu().isOpen());
    EXPECT_EQ(unit->detailChoice, 201);
    EXPECT_EQ(menu().title, "アイテムセット読み込み");
    EXPECT_EQ(menu().labels, (std::vector<Zorel::String>{"全体セット", "セット1", "セット2", "セット3"}));
}

// A party whose sets fail twice for every member.
class FailingSets : public LocalPartyStock {
public:
    void storeEquipmentSet(CChara* unit, int s) override { stored.emplace_back(unit, s); }
    // Returns the number of items that could not be equipped; the screen adds these up over the
    // members.
    int applyEquipmentSet(CChara* unit, int s) override {
        applied.emplace_back(unit, s);
        return 2;
    }
    std::vector<std::pair<CChara*, int>> stored, applied;
};

TEST_F(EquipScreenTest, LoadingTheWholePartysSetReportsEveryFailure) {
    FailingSets sets;
    CChara other(norvi, 1, 7, 7, 0);
    sets.members = {unit.get(), &other};
    setPartyStock(&sets);
    Zorel::gameServices().setting("useSet") = 1;

    clickScreen(*unit, 1000, 660);
    // Row 0 stands for set 3 and is applied to every member, while rows 1 to 3 stand for sets 0 to
    // 2. Two members with 2 failures each give the 4 in the message.
    chooseRow(*unit, 0);
    EXPECT_EQ(sets.applied, (std::vector<std::pair<CChara*, int>>{{unit.get(), 3}, {&other, 3}}));
    ASSERT_TRUE(dialogState().open);
    EXPECT_EQ(dialogState().text, Zorel::String("4件の装備に失敗しました。\n保存された装備が既に存在していないか、\n"
                                                "装備が変更不能である等の可能性があります。"));

    // Closed so that the last check can tell whether storing opens a dialog of its own.
    dialogState().open = false;
    clickScreen(*unit, 700, 660);
    // Row 2 stores set 1, and for this unit alone, although the party has two members.
    chooseRow(*unit, 2);
    EXPECT_EQ(sets.stored, (std::vector<std::pair<CChara*, int>>{{unit.get(), 1}}));
    EXPECT_FALSE(dialogState().open);
}

TEST_F(EquipScreenTest, AnEnemysItemsMarkTheirGroupButNotPersonalOrUngroupedOnes) {
    CChara enemy(sayuri, 1, 8, 8, 1);
    CChara otherEnemy(sayuri, 1, 9, 9, 1);
    scene.units = {&enemy, &otherEnemy};
    enemy.awakeSlots.at(0, 0) = item(atk1);
    enemy.awakeSlots.at(0, 1) = item(lockItem);
    enemy.awakeSlots.at(3, 0) = item(sayuriPersonal);
    otherEnemy.awakeSlots.at(0, 0) = item(atk1);
    // Computed while no group is marked, so the flag checked below can be raised only by the
    // recalculation that the click starts.
    otherEnemy.recalcAbilities();

    clickScreen(enemy, slotX(3, 0), slotY(3));
    clickScreen(enemy, slotX(0, 1), slotY(0));
    // Neither the personal item nor the one in item group 0 may set a mark, so all 256 entries are
    // still zero.
    EXPECT_EQ(std::count(itemCatalogue().favourites.begin(), itemCatalogue().favourites.end(), 0), 256);
    EXPECT_FALSE(menu().isOpen());

    clickScreen(enemy, slotX(0, 0), slotY(0));
    EXPECT_NE(itemCatalogue().favourites[1], 0);
    EXPECT_TRUE(otherEnemy.favouriteAwakeEquipped) << "every enemy recomputed its abilities";
    // A second click on the same item takes the mark away again.
    clickScreen(enemy, slotX(0, 0), slotY(0));
    EXPECT_EQ(itemCatalogue().favourites[1], 0);
}

// Without a store the mark still counts for this run, and the log says it is
// kept nowhere.
TEST_F(EquipScreenTest, AMarkWithoutAStoreSaysItLastsForThisRunOnly) {
    CChara enemy(sayuri, 1, 8, 8, 1);
    enemy.awakeSlots.at(0, 0) = item(atk2);
    const bool wasEnabled = Zorel::logSettings().enabled;
    // Logging is switched on for the click, since the message is read from standard output; the
    // previous setting is put back afterwards.
    Zorel::logSettings().enabled = true;
    testing::internal::CaptureStdout();
    clickScreen(enemy, slotX(0, 0), slotY(0));
    const std::string log = testing::internal::GetCapturedStdout();
    Zorel::logSettings().enabled = wasEnabled;
    EXPECT_NE(itemCatalogue().favourites[7], 0);
    EXPECT_NE(log.find("favourite marks: no store installed"), std::string::npos) << log;
}

}  // namespace

namespace {

// The system save as the marks see it: it keeps what it was handed and gives
// it back to a new run.
class SavedMarks : public FavouriteMarksStore {
public:
    void storeFavourites(const FavouriteMarks& marks) override {
        // Takes a copy, so the saved marks outlive a clearing of the catalogue.
        saved = marks;
        ++writes;
    }
    FavouriteMarks saved{};
    int writes = 0;
};

TEST_F(EquipScreenTest, MarksReachTheSystemSaveAndComeBackInTheNextRun) {
    SavedMarks save;
    setFavouriteMarksStore(&save);
    CChara enemy(sayuri, 1, 8, 8, 1);
    enemy.awakeSlots.at(0, 0) = item(atk2);
    clickScreen(enemy, slotX(0, 0), slotY(0));
    // The store is a local of this test, so it is withdrawn before it goes out of scope.
    setFavouriteMarksStore(nullptr);
    EXPECT_EQ(save.writes, 1);
    EXPECT_NE(save.saved[7], 0);

    // A new run: the catalogue clears the marks, the system save restores them.
    itemCatalogue().favourites.fill(0);
    itemCatalogue().favourites = save.saved;
    // Restoring the marks does not touch the unit; its flag follows when the abilities are
    // computed again.
    enemy.recalcAbilities();
    EXPECT_TRUE(enemy.favouriteAwakeEquipped);
}

}  // namespace
