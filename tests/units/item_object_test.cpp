/*
 * Builds items from catalogue records and checks what ItemObject derives from them. The effect
 * list is computed from the item id and the four enchantment slots, so a direct change to a slot
 * needs rebuildEffects before the list follows. The icon test fills picture sheets and favourites
 * that the drawing code shares, clears the draw records before each draw and empties the sheets
 * afterwards.
 */
#include "units/item_object.h"

#include "database/item_icons.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "support/scoped.h"
#include "units/unit_fixture.h"
#include "units/window_fixture.h"

namespace {

using ItemObjectTest = UnitTest;
using ItemIconTest = WindowTest;

int item(const char* name) { return itemIds[name]; }

TEST_F(ItemObjectTest, EmptyItemHasNoEffectsAndMatchesEveryEmptyItem) {
    ItemObject empty;
    EXPECT_EQ(empty.itemId, -1);
    EXPECT_TRUE(empty.effects.empty());
    EXPECT_EQ(empty.enchant, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(empty.key, 0);
    EXPECT_EQ(empty.favMark, 0);
    EXPECT_TRUE(empty.isSameItem(ItemObject()));
    EXPECT_FALSE(empty.isSameItem(ItemObject(item("Hood"), 0, 0, 0, 0, false)));
    // Enchantment 5 and the red name do not count: both sides are a Hood, so they are the same
    // item.
    EXPECT_TRUE(ItemObject(item("Hood"), 5, 0, 0, 0, true).isSameItem(ItemObject(item("Hood"), 0, 0, 0, 0, false)));
}

TEST_F(ItemObjectTest, EffectsListItemAbilitiesThenEachEnchantmentSlotInOrder) {
    int atkUp = abilityIds["AtkUp"], defUp = abilityIds["DefUp"], hpUp = abilityIds["HPUp"];
    int attriLight = abilityIds["AttriLight"];
    ItemObject bow(item("Joukyusouken"), 7, 0, 5, 7, false);
    // The bow's own abilities come first (HPUp 10, AtkUp 4). Slot 0 holds 7, which gives AtkUp 4
    // and DefUp 2; slot 1 is empty; slot 2 holds 5, which gives AttriLight 0; slot 3 repeats the
    // pair from 7. Equal effects stay separate entries and are not summed.
    std::vector<ItemEffect> expected = {{hpUp, 10},      {atkUp, 4}, {atkUp, 4}, {defUp, 2},
                                        {attriLight, 0}, {atkUp, 4}, {defUp, 2}};
    EXPECT_EQ(bow.effects, expected) << "a zero param is kept; an enchantment in two slots counts twice";

    bow.enchant[0] = 0;
    // Writing to the slot does not touch the list. After the rebuild slot 0 no longer gives its
    // two effects, so 7 - 2 = 5 remain.
    bow.rebuildEffects();
    EXPECT_EQ(bow.effects.size(), 5u) << "an empty slot adds nothing";
}

TEST_F(ItemObjectTest, DisplayNameGroupsEqualEnchantmentsInFirstSlotOrder) {
    const Zorel::String light = enchantName(5), poison = enchantName(7), fire = enchantName(1);
    const Zorel::String name = itemData(item("Hanyousouken")).name;
    struct Case {
        std::array<int, 4> enchant;
        bool red;
        Zorel::String expected;
    };
    // An enchantment held twice gets the prefix ダブル and one held three times トリプル, but four of the
    // same give the bare name. In {7, 5, 7, 7} slot 0 puts poison first with its count of three,
    // then light follows once, though the equal slots are not adjacent.
    const Case cases[] = {
        {{0, 0, 0, 0}, false, name},
        {{5, 0, 5, 7}, false, "ダブル " + light + " " + poison + " " + name},
        {{7, 5, 7, 7}, false, "トリプル " + poison + " " + light + " " + name},
        {{5, 5, 5, 5}, false, light + " " + name},
        {{1, 5, 7, 0}, false, fire + " " + light + " " + poison + " " + name},
        {{0, 0, 0, 0}, true, "@color[255,0,0]" + name},
    };
    for (const Case& c : cases) {
        ItemObject sword(item("Hanyousouken"), c.enchant[0], c.enchant[1], c.enchant[2], c.enchant[3], c.red);
        EXPECT_EQ(sword.displayName(), c.expected);
        EXPECT_EQ(sword.enchant, c.enchant) << "naming leaves the slots alone";
    }
}

TEST_F(ItemObjectTest, TextsComeFromTheRecords) {
    ItemObject bow(item("Joukyusouken"), 0, 1, 0, 0, false);
    EXPECT_EQ(bow.flavorText(), "上等な弓");
    EXPECT_EQ(bow.effectText(), "射撃");
    EXPECT_EQ(bow.longEffectText(), "遠くから射る");
    EXPECT_EQ(bow.slotLabel(0), "（空きスロット）");
    EXPECT_EQ(bow.slotLabel(1), enchantData(1).description);
    EXPECT_EQ(bow.value(), 16);
    EXPECT_EQ(bow.maxScope(), 3);
    EXPECT_EQ(bow.slotCount(), 3);
    EXPECT_EQ(bow.category(), weaponTypeIds["Bow"]);
    EXPECT_EQ(bow.type(), 0);

    ItemObject stone(item("Efire"), 0, 0, 0, 0, false);
    EXPECT_EQ(stone.type(), 4);
    EXPECT_EQ(stone.flavorText(), "") << "an enchantment stone shows no flavour text";

    ItemObject unknown(7777, 0, 0, 0, 0, false);
    EXPECT_EQ(unknown.displayName(), "");
    EXPECT_TRUE(unknown.effects.empty());
}

TEST_F(ItemObjectTest, CopiesKeepEverythingAndMovesTakeOnlyTheEffectList) {
    ItemObject original(item("Joukyusouken"), 5, 0, 5, 7, true);
    original.key = 12;
    original.favMark = 3;

    ItemObject copy(original);
    EXPECT_EQ(copy.effects, original.effects);
    EXPECT_EQ(copy.key, 12);

    // Reading the source after the move is part of the check: its effect list is emptied, but the
    // id, slots, red flag, key and mark must stay.
    ItemObject moved(std::move(copy));
    EXPECT_EQ(moved.effects, original.effects);
    EXPECT_TRUE(copy.effects.empty());
    EXPECT_EQ(copy.itemId, original.itemId);
    EXPECT_EQ(copy.enchant, original.enchant);
    EXPECT_TRUE(copy.redName);
    EXPECT_EQ(copy.key, 12);
    EXPECT_EQ(copy.favMark, 3);

    ItemObject target;
    target = std::move(moved);
    EXPECT_EQ(target.effects, original.effects);
    EXPECT_EQ(target.itemId, original.itemId);
    EXPECT_TRUE(moved.effects.empty());
    EXPECT_EQ(moved.itemId, original.itemId);

    // The alias puts the same object on both sides of the assignment, where a move that simply
    // empties its source would lose the list.
    ItemObject& self = target;
    target = std::move(self);
    EXPECT_EQ(target.effects, original.effects) << "a self-move keeps the list";
}

TEST_F(ItemObjectTest, AwakeSlotsHoldFourRowsOfEightEmptyItems) {
    AwakeSlots slots;
    for (int g = 0; g < AwakeSlots::groupCount; ++g)
        for (int i = 0; i < AwakeSlots::slotsPerGroup; ++i) EXPECT_TRUE(slots.at(g, i).isEmpty());
    // The write goes through one group and is read back by group and index, so group() must reach
    // the stored slots and not a copy.
    AwakeSlots::slotInGroup(slots.group(2), 5) = ItemObject(item("Atk1"), 0, 0, 0, 0, false);
    EXPECT_EQ(slots.at(2, 5).itemId, item("Atk1"));
}

// Catalogue values and marks outside the sheets draw nothing instead of
// reading past them; those inside draw their cell. The bow's icon (300) and
// the second awakening's (900) lie past their sheets, the hood's (10) and the
// first awakening's (1) inside; marks 1..8 are the favourite marks' cells.
TEST_F(ItemIconTest, IconIndexesOutsideTheSheetsAreSkipped) {
    // A 1 for every favourite entry makes the warning picture appear on each draw, which is the
    // constant + 1 in the expected count below.
    itemCatalogue().favourites.fill(1);
    testsupport::ScopedUndo sheets([] {
        itemIconSheets().items[10] = {};
        itemIconSheets().awake[1] = {};
        for (Zorel::Sprite& mark : itemIconSheets().favs) mark = {};
        itemIconSheets().warning = {};
    });
    itemIconSheets().items[10] = picture(8, 8);
    itemIconSheets().awake[1] = picture(8, 8);
    for (Zorel::Sprite& mark : itemIconSheets().favs) mark = picture(4, 4);
    itemIconSheets().warning = picture(4, 4);
    struct Case {
        const char* name;
        const Zorel::Sprite* icon;  // null: past its sheet
    };
    for (const Case& c : {Case{"Joukyusouken", nullptr}, Case{"Atk2", nullptr},
                          Case{"Hood", &itemIconSheets().items[10]}, Case{"Atk1", &itemIconSheets().awake[1]}}) {
        // 1 and 8 are the ends of the valid marks, 0 and 9 the values just outside, and -3 would
        // index before the sheet.
        for (int mark : {0, 1, 8, 9, -3}) {
            SCOPED_TRACE(std::string(c.name) + " mark " + std::to_string(mark));
            ItemObject icon(item(c.name), 0, 0, 0, 0, false);
            icon.favMark = mark;
            clearRecords();
            icon.drawIcon(10, 10, true);
            const bool markShown = mark >= 1 && mark <= 8;
            // A Hood with mark 8 gives 1 + 1 + 1 = 3 draws; a Joukyusouken with mark 9 gives the
            // warning alone, 1.
            EXPECT_EQ(platform::testing::DrawLog().size(), size_t((c.icon ? 1 : 0) + (markShown ? 1 : 0) + 1));
            if (c.icon) {
                EXPECT_EQ(drawsOf(*c.icon).size(), 1u);
            }
            if (markShown) {
                EXPECT_EQ(drawsOf(itemIconSheets().favs[mark - 1]).size(), 1u);
            }
            EXPECT_EQ(drawsOf(itemIconSheets().warning).size(), 1u) << "the group is marked";
        }
    }
}

}  // namespace
