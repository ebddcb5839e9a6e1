/*
 * Draws the item detail window with its corner at (100, 50) and checks where texts and icons land,
 * and that itemDetailHeight agrees with the same line counts. The window's output goes to two
 * records: texts to the recorder, pictures to the draw log. Both keep growing from call to call,
 * so a test that draws a second time calls clearRecords first. In the formulas, 20 is the height
 * of one text line.
 */
#include <gtest/gtest.h>

#include "database/item_icons.h"
#include "database/items.h"
#include "database/text_table.h"
#include "engine/text.h"
#include "units/item_window.h"
#include "units/window_fixture.h"

namespace {

constexpr int armourWithFlavour = 1003;  // no description, no slots, one line of flavour
constexpr int fourSlotWeapon = 3;        // scope 1..3, one line of description
constexpr int plainBow = 4;              // scope 2..2, empty category
constexpr int enchantStone = 8101;       // applies enchantment 7
constexpr int awakeMark = 2004;          // awakening item, icon 5

ItemObject item(int id) { return ItemObject(id, 0, 0, 0, 0, false); }

class ItemWindowTest : public WindowTest {
protected:
    // The text's point relative to the window's corner at (100, 50).
    void expectAt(const Zorel::String& text, int x, int y) {
        auto shown = drawnOnce(text);
        // A failed ASSERT leaves just this helper, before shown is dereferenced; the calling test
        // runs on.
        ASSERT_TRUE(shown) << text;
        EXPECT_FLOAT_EQ(shown->x, 100.0f + x) << text;
        EXPECT_FLOAT_EQ(shown->y, 50.0f + y) << text;
    }
};

TEST_F(ItemWindowTest, AnEmptyItemHasNoHeightAndDrawsNothing) {
    EXPECT_EQ(itemDetailHeight(ItemObject()), 0);
    drawItemDetailWindow(100, 50, ItemObject());
    EXPECT_TRUE(recorder.texts.empty());
    EXPECT_TRUE(platform::testing::DrawLog().empty());
}

TEST_F(ItemWindowTest, ArmourWithoutDescriptionOrSlotsPutsItsFlavourUnderTheNumbers) {
    const int flavourLines = measureText("軽くて丈夫な鎧", "windowFlavor", 250);
    ASSERT_EQ(flavourLines, 1);
    EXPECT_EQ(itemDetailHeight(item(armourWithFlavour)), 20 * flavourLines + 96);
    drawItemDetailWindow(100, 50, item(armourWithFlavour));
    expectAt("軽くて丈夫な鎧", 12, 88);
    expectAt("7", 52, 61);
    EXPECT_FALSE(drew("（空きスロット）"));
}

TEST_F(ItemWindowTest, OnlyThreeOfFourSlotsAreMeasuredAndShown) {
    // Three slot lines, no flavour, one description line; a weapon with slots.
    EXPECT_EQ(itemDetailHeight(item(fourSlotWeapon)), 20 * (3 + 0 + 1) + 20 + 6 + 102);
    drawItemDetailWindow(100, 50, item(fourSlotWeapon));
    const auto slots = drawn("（空きスロット）");
    // The item has four slots but the window has three rows; the ASSERT also guards slots[2]
    // below.
    ASSERT_EQ(slots.size(), 3u);
    // Slots start at 114 + 6 + 20 * (D + F) and go one line each.
    EXPECT_FLOAT_EQ(slots[0].y, 50.0f + 140);
    // With D = 1 and F = 0 the first slot is at 114 + 6 + 20 = 140, so the third, two lines lower,
    // is at 180.
    EXPECT_FLOAT_EQ(slots[2].y, 50.0f + 180);
    EXPECT_EQ(slots[0].style, "windowEmpty");
    expectAt("切れ味が鋭い", 12, 108);
}

TEST_F(ItemWindowTest, AFilledSlotIsListedInTheEnchantStyle) {
    ItemObject sword(fourSlotWeapon, 7, 0, 0, 0, false);
    drawItemDetailWindow(100, 50, sword);
    // Slot 0 is taken, so two of the three rows shown are still free.
    EXPECT_EQ(drawn("（空きスロット）").size(), 2u);
    bool enchantStyle = false;
    for (const auto& text : recorder.texts) enchantStyle = enchantStyle || text.style == "windowEnchant";
    EXPECT_TRUE(enchantStyle);
}

TEST_F(ItemWindowTest, WeaponRangeShowsBothEndsOnlyWhenTheyDiffer) {
    drawItemDetailWindow(100, 50, item(fourSlotWeapon));
    expectAt("1", 124, 61);
    expectAt("-", 137, 61);
    expectAt("3", 146, 61);

    // Without this the "-" of the first window would still be in the record.
    clearRecords();
    drawItemDetailWindow(100, 50, item(plainBow));
    expectAt("2", 124, 61);
    // The same bow draws "--" for its category, so drew must match a whole text and not a part of
    // one.
    EXPECT_FALSE(drew("-"));
}

TEST_F(ItemWindowTest, AWeaponWithoutCategoryShowsTwoDashes) {
    drawItemDetailWindow(100, 50, item(plainBow));
    expectAt("--", 84, 81);
    expectAt(textById(42), 84, 61);
}

TEST_F(ItemWindowTest, AnEnchantStoneShowsTheEnchantmentNotItsOwnTexts) {
    drawItemDetailWindow(100, 50, item(enchantStone));
    // The enchantment's name takes the place where an ordinary item shows its own, (60, 20).
    expectAt("毒", 60, 20);
    expectAt("防具", 52, 61);
    expectAt("1", 174, 61);
    for (const char* own : {"毒の石", "石の説明", "石の言い伝え"}) EXPECT_FALSE(drew(own)) << own;
}

TEST_F(ItemWindowTest, AnAwakeningItemHasItsIconAtElevenAndNoFlavour) {
    itemIconSheets().awake[5] = picture(35, 35);
    drawItemDetailWindow(100, 50, item(awakeMark));
    const auto icon = drawsOf(itemIconSheets().awake[5]);
    ASSERT_EQ(icon.size(), 1u);
    // The window's corner plus 11: 100 + 11 and 50 + 11.
    EXPECT_EQ(icon[0].args[0], 111);
    EXPECT_EQ(icon[0].args[1], 61);
    expectAt("攻撃が上がる", 12, 56);
    EXPECT_FALSE(drew("印の言い伝え"));
    EXPECT_EQ(itemDetailHeight(item(awakeMark)), 20 * 1 + 62);
    itemIconSheets().awake[5] = {};
}

TEST_F(ItemWindowTest, AUsableItemPutsItsFlavourUnderTheDescription) {
    struct Case {
        int id;
        int icon;
        const char* description;  // or null
        const char* flavour;
        // Without a description the flavour moves up to its place at 62. With one line of
        // description it starts at 62 + 20 + 6 = 88; the same gap of 6 raises the height from 20 *
        // 2 + 70 to 116.
        int flavourY;
        int height;
    };
    // Potion: flavour only (D 0, F 1); antidote: one line of each.
    const Case cases[] = {{8005, 60, nullptr, "苦い薬", 62, 20 * 1 + 70},
                          {8006, 61, "毒を消す", "よく効く", 68 + 20 * 1, 20 * 2 + 76}};
    for (const Case& c : cases) {
        clearRecords();
        itemIconSheets().items[static_cast<size_t>(c.icon)] = picture(48, 48);
        EXPECT_EQ(itemDetailHeight(item(c.id)), c.height) << c.id;
        drawItemDetailWindow(100, 50, item(c.id));
        const auto icon = drawsOf(itemIconSheets().items[static_cast<size_t>(c.icon)]);
        ASSERT_EQ(icon.size(), 1u) << c.id;
        // Usable items have their icon 5 in from the corner, not 11 as awakening items do.
        EXPECT_EQ(icon[0].args[0], 105);
        EXPECT_EQ(icon[0].args[1], 55);
        if (c.description) {
            expectAt(c.description, 12, 62);
            EXPECT_TRUE(drewIn(c.description, "windowDetail")) << c.id;
        }
        expectAt(c.flavour, 12, c.flavourY);
        EXPECT_TRUE(drewIn(c.flavour, "windowFlavor")) << c.id;
        expectAt(itemData(c.id).name, 60, 20);
        EXPECT_FALSE(drew("（空きスロット）")) << c.id;
        EXPECT_FALSE(drew(textById(42))) << c.id << ": no weapon numbers";
        itemIconSheets().items[static_cast<size_t>(c.icon)] = {};
    }
}

}  // namespace
