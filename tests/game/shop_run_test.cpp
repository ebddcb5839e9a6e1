// The intermission's shop in the real game on a copy of the demo folder:
// the shop menu comes and goes with the shop, and the item list reads on its
// white panel: each row's name and price, and the party's tickets.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game_loop_run.h"
#include "glyph_log.h"
#include "shell/dia_menu.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"
#include "story/talk.h"
#include "database/item_icons.h"
#include "units/item_object.h"

namespace {

using gamerun::Colour;
using gamerun::GlyphLog;

// Where the main menu's ショップ and the shop menu's 武器 diamonds stand.
constexpr int shopEntryX = 925, shopEntryY = 475;
constexpr int weaponsX = 339, weaponsY = 226;
// The shop menu's fill colours (tools/demodata), normal and hovered.
constexpr Colour shopDiamond{120, 72, 24};
constexpr Colour shopDiamondHovered{192, 120, 40};

// Reads on the panel's white: clearly darker than it.
bool readsOnWhite(const int tint[3]) { return (tint[0] * 3 + tint[1] * 6 + tint[2]) / 10 < 128; }

class ShopRun : public gamerun::GameLoopRun {
protected:
    void SetUp() override {
        GameLoopRun::SetUp();
        if (HasFatalFailure()) return;
        // A new game's party and some tickets to spend.
        gamerun::newParty(parts(), {0, 1});
        // The first stage's intermission, its main menu in place.
        gamerun::enterIntermission(parts(), 2);
        gameEnv->player->tickets = {7, 5, 3, 1};
        run(90);
        ASSERT_EQ(gameEnv->mode, GameMode::Intermission);
        ASSERT_TRUE(intermission().mainMenu->visible);
    }
    const GameParts& parts() const { return wiring.parts; }
    CIntermission& intermission() { return *gameEnv->intermission; }
    // Into the shop, its menu shown and its panel slid in.
    void openShop() {
        click(shopEntryX, shopEntryY);
        run(50);
        ASSERT_EQ(intermission().subMode, IntermissionScreen::Shop);
        ASSERT_TRUE(intermission().shopMenu->visible);
    }
    bool shopMenuShown(int x, int y) {
        const Colour c = pixel(x, y);
        return gamerun::near(c, shopDiamond, 12) || gamerun::near(c, shopDiamondHovered, 12);
    }
};

// A right click while the shop menu is still to appear leaves the shop for
// good: no shop diamond over the main menu or later screens, and the shop
// opens as before when chosen again.
TEST_F(ShopRun, TheRightButtonBeforeTheShopMenuAppearsLeavesNoShopMenu) {
    click(shopEntryX, shopEntryY);
    run(10);
    rightClick(640, 300);
    run(40);
    EXPECT_EQ(intermission().subMode, IntermissionScreen::Main);
    EXPECT_FALSE(intermission().shopMenu->visible);
    EXPECT_TRUE(intermission().mainMenu->visible);
    mouseX = 0;
    mouseY = 719;
    run(1);
    for (auto [x, y] : {std::pair{weaponsX, weaponsY}, {211, 354}, {403, 418}, {275, 546}, {451, 587}})
        EXPECT_FALSE(shopMenuShown(x, y)) << "a shop diamond at " << x << "," << y;
    keepShot("shop_right_button.png");

    // Where 武器 stood nothing answers; the shop itself still opens.
    click(weaponsX, weaponsY);
    run(2);
    EXPECT_EQ(intermission().listMode, ItemListMode::None);
    openShop();
    click(weaponsX, weaponsY);
    run(2);
    EXPECT_EQ(intermission().listMode, ItemListMode::Shop);
    EXPECT_FALSE(intermission().itemList.empty());
}

// The weapon list, mouse away from it: every row's name and price and the
// four ticket counters are drawn, each darker than the white panel, and the
// price stands right of what the ticket icon beside it shows.
TEST_F(ShopRun, TheWeaponListShowsEachRowsNameAndPriceAndTheTickets) {
    openShop();
    click(weaponsX, weaponsY);
    mouseX = 600;
    mouseY = 700;
    run(40);
    ASSERT_EQ(intermission().listMode, ItemListMode::Shop);
    const std::vector<ItemListEntry>& rows = intermission().itemList;
    ASSERT_FALSE(rows.empty());

    std::optional<GlyphLog> log;
    log.emplace();
    run(1);
    for (size_t r = 0; r < rows.size() && r < 12; ++r) {
        const ItemObject& item = *rows[r].item;
        const float middle = 120 + 46 * static_cast<float>(r) + 12;
        const GlyphLog::Text* name = log->find(item.displayName());
        ASSERT_NE(name, nullptr) << "row " << r << " has no name";
        EXPECT_NEAR(name->y, middle, 16) << "row " << r;
        EXPECT_GE(name->left, 744 - 4) << "row " << r;
        EXPECT_TRUE(readsOnWhite(name->tint)) << "row " << r << "'s name is white on white";
        const GlyphLog::Text* price = log->find(Zorel::String("%d", priceOf(0, item)));
        ASSERT_NE(price, nullptr) << "row " << r << " has no price";
        EXPECT_NEAR(price->right, 1184, 8) << "row " << r;  // glyph cells pad their ink
        EXPECT_TRUE(readsOnWhite(price->tint)) << "row " << r << "'s price is white on white";
    }
    const int tickets[4] = {7, 5, 3, 1};
    for (int k = 0; k < 4; ++k) {
        const GlyphLog::Text* count = log->find(Zorel::String("%d", tickets[k]));
        ASSERT_NE(count, nullptr) << "ticket counter " << k;
        EXPECT_TRUE(readsOnWhite(count->tint)) << "ticket counter " << k;
    }

    // The frame drawn with the log in place shows no text, only the
    // pictures: the ticket icons' ink ends before the widest price begins.
    int inkRight = 0;
    for (size_t r = 0; r < rows.size() && r < 12; ++r) {
        const int top = 120 + 46 * static_cast<int>(r);
        for (int y = top + 2; y < top + 44; ++y)
            for (int x = 1120; x < 1168; ++x) {
                const Colour c = pixel(x, y);
                if (c.r < 240 || c.g < 240 || c.b < 240) inkRight = std::max(inkRight, x + 1 - 1120);
            }
    }
    EXPECT_GT(inkRight, 0) << "no ticket icon beside the prices";
    float widest = 1184;
    for (const ItemListEntry& row : rows) {
        const GlyphLog::Text* price = log->find(Zorel::String("%d", priceOf(0, *row.item)));
        if (price) widest = std::min(widest, price->left);
    }
    EXPECT_LE(1120 + inkRight, widest) << "the price runs under the ticket icon";
    log.reset();
    run(1);
    keepShot("shop_weapons.png");
}

// While the panel's contents fade in (panel frames 32 to 48), everything in
// a row stands at the row's opacity: "所持" of an owned item as faint as
// the item's name, the pulsing new marks and the storage's favourite marks
// within it too, never at full strength over a faint row.
TEST_F(ShopRun, AnOwnedLabelAndTheMarksFadeInWithTheirRow) {
    struct Case {
        const char* list;
        int x, y;  // the shop menu's entry
    };
    for (const Case& c : {Case{"weapons", weaponsX, weaponsY}, Case{"storage", 451, 587}}) {
        SCOPED_TRACE(c.list);
        click(shopEntryX, shopEntryY);
        run(16);
        click(c.x, c.y);
        ASSERT_NE(intermission().listMode, ItemListMode::None);
        std::vector<ItemListEntry>& rows = intermission().itemList;
        ASSERT_FALSE(rows.empty());
        rows[0].flag = true;
        rows[0].item->favMark = 2;
        mouseX = 600;
        mouseY = 700;
        ASSERT_TRUE(runUntil([&] { return intermission().subModeFrames >= 35; }, 40));
        ASSERT_LT(intermission().subModeFrames, 40);

        std::optional<GlyphLog> log;
        log.emplace();
        const std::vector<platform::testing::DrawRecord> draws = loggedFrame();
        const GlyphLog::Text* name = log->find(rows[0].item->displayName());
        ASSERT_NE(name, nullptr);
        EXPECT_GT(name->opacity, 0);
        EXPECT_LT(name->opacity, 200) << "the row is not fading in";
        if (intermission().listMode == ItemListMode::Shop) {
            const GlyphLog::Text* owned = log->find("所持");
            ASSERT_NE(owned, nullptr);
            EXPECT_EQ(owned->opacity, name->opacity);
            std::vector<platform::testing::DrawRecord> marks = of(draws, intermission().newMarks[0]);
            for (const platform::testing::DrawRecord& mark : of(draws, intermission().newMarks[1]))
                marks.push_back(mark);
            ASSERT_FALSE(marks.empty()) << "no row of the list carries a mark";
            for (const platform::testing::DrawRecord& mark : marks) EXPECT_LE(mark.param, name->opacity);
        } else {
            // Row 0's eight mark buttons (the filters above the rows use
            // the same icons): its own mark at the row's opacity, the
            // others at about half of it.
            for (int k = 0; k < 8; ++k) {
                for (const platform::testing::DrawRecord& icon : of(draws, getFavIcon(k))) {
                    if (icon.args[1] < 120 || icon.args[1] >= 166) continue;
                    if (k == 1)
                        EXPECT_EQ(icon.param, name->opacity) << "mark " << k;
                    else
                        EXPECT_NEAR(icon.param, name->opacity / 2, 1) << "mark " << k;
                }
            }
        }
        log.reset();
        rows[0].item->favMark = 0;
        rightClick(640, 300);
        run(80);
        ASSERT_EQ(intermission().subMode, IntermissionScreen::Main);
    }
}

}  // namespace
