// The demo's first stage, S1_1, in the real game on a copy of the demo
// folder: the unit detail screen opened over the war map with a right click
// and closed with another, the troop panel opened from the war menu, and the
// item list of the command menu, all read from the frames the game draws.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "database/item_icons.h"
#include "database/items.h"
#include "game_loop_run.h"
#include "glyph_log.h"
#include "platform/testing_gfx.h"
#include "shell/menu.h"
#include "story/player.h"
#include "story/talk.h"
#include "tactical/war.h"
#include "units/chara.h"

namespace {

using platform::testing::DrawRecord;

// The war menu opens on a click on an empty spot; its troops entry.
constexpr int emptySpotX = 640, emptySpotY = 600;
constexpr int troopsX = 287, troopsY = 437;
// The troop panel opened from the war menu: its top-left corner.
constexpr int panelX = 240, panelY = 120;
// The command menu's item entry, and the item list's top-left corner.
constexpr int itemEntryX = 171, itemEntryY = 413;
constexpr int listX = 144, listY = 240;

class WarMapRun : public gamerun::UpdateOnlyRun {
protected:
    void SetUp() override {
        UpdateOnlyRun::SetUp();
        if (HasFatalFailure()) return;
        gamerun::newParty(parts(), {0, 1});
        openFirstStageToPlayer();
    }
    void TearDown() override {
        platform::testing::EnableDrawLog(false);
        platform::testing::ClearDrawLog();
        UpdateOnlyRun::TearDown();
    }
    const GameParts& parts() const { return wiring.parts; }
    CWar& war() { return *gameEnv->war; }
    CChara* partyUnit() {
        for (int i = 0; i < war().unitCount(); ++i)
            if (war().unitAt(i)->side == 0) return war().unitAt(i);
        return nullptr;
    }
    int screenX(const CChara& unit) { return unit.pixelX() + 640 - static_cast<int>(war().camera.x); }
    int screenY(const CChara& unit) { return unit.pixelY() + 360 - static_cast<int>(war().camera.y); }
    // One drawn frame with its draw log.
    std::vector<DrawRecord> drawnLogged() {
        platform::testing::ClearDrawLog();
        platform::testing::EnableDrawLog(true);
        drawn();
        platform::testing::EnableDrawLog(false);
        return platform::testing::DrawLog();
    }
    // How many probes of a 32-pixel lattice over the rectangle differ
    // from the frame `before` by more than the tolerance.
    int changedProbes(const platform::testing::Image& before, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int x = x1; x < x2; x += 32)
            for (int y = y1; y < y2; y += 32) {
                const uint32_t p = before.at(x, y);
                n += gamerun::near(pixel(x, y), {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)}, 12) ? 0 : 1;
            }
        return n;
    }
    // A press and a release of a button, each frame drawn as the game draws
    // every frame.
    void drawnClick(int x, int y, bool rightButton) {
        mouseX = x;
        mouseY = y;
        (rightButton ? right : left) = true;
        drawn();
        left = right = false;
        drawn();
    }
    platform::testing::Image frameNow() {
        drawn();
        return platform::testing::Unpremultiplied(platform::testing::ReadPixels(platform::kBackBuffer));
    }
};

// A right click on a party unit opens its detail screen over a backdrop
// that blurs in: a quarter-size copy drawn four times larger for ten
// frames, then the full-size blurred still. Another right click returns to
// the free cursor and the map shows again.
TEST_F(WarMapRun, TheDetailScreenOpensOverTheMapAndCloses) {
    CChara* unit = partyUnit();
    ASSERT_NE(unit, nullptr);
    const int x = unit->pixelX() + 640 - static_cast<int>(war().camera.x);
    const int y = unit->pixelY() + 360 - static_cast<int>(war().camera.y);
    // The map with the unit hovered, its marks grown to full size.
    mouseX = x;
    mouseY = y;
    run(60);
    const platform::testing::Image map = frameNow();
    mouseX = x;
    mouseY = y;
    right = true;
    std::vector<DrawRecord> first = drawnLogged();  // the screen is captured in this frame
    right = false;
    ASSERT_EQ(war().currentPhase(), WarPhase::UnitDetail);
    EXPECT_EQ(war().activeUnit, unit);
    EXPECT_FALSE(of(first, war().renderTargets[2]).empty());

    bool blurringIn = false;
    for (int i = 0; i < 8; ++i)
        for (const DrawRecord& r : of(drawnLogged(), war().renderTargets[2])) blurringIn = blurringIn || r.args[2] == 4;
    EXPECT_TRUE(blurringIn) << "the quarter-size copy is drawn four times larger while it blurs in";
    for (int i = 0; i < 4; ++i) drawn();
    std::vector<DrawRecord> still = of(drawnLogged(), war().renderTargets[0]);
    ASSERT_FALSE(still.empty()) << "the blurred still stays behind the detail screen";
    EXPECT_EQ(still.back().args[0], 0);
    EXPECT_EQ(still.back().args[1], 0);
    EXPECT_GT(changedProbes(map, 0, 0, 1280, 720), 200) << "the detail screen covers the map";
    gamerun::UpdateOnlyRun::keepShot("war_detail_screen.png");

    drawnClick(x, y, true);
    EXPECT_EQ(war().currentPhase(), WarPhase::PlayerIdle);
    EXPECT_TRUE(of(drawnLogged(), war().renderTargets[0]).empty());
    EXPECT_LT(changedProbes(map, 0, 0, 1280, 720), 40) << "the map shows again";
}

// The war menu's troops entry opens the panel on the stage summary: its
// window over the map with the side marks and a unit count per side; a
// right click closes it into the free cursor.
TEST_F(WarMapRun, TheTroopPanelOpensFromTheWarMenuOverTheMap) {
    const platform::testing::Image map = frameNow();
    click(emptySpotX, emptySpotY);
    run(30);
    ASSERT_EQ(war().currentPhase(), WarPhase::SystemMenu);
    click(troopsX, troopsY);
    ASSERT_EQ(war().currentPhase(), WarPhase::TroopPanel);
    mouseX = 20;  // away from the panel's buttons
    mouseY = 20;
    run(40);  // the war menu's diamonds close
    std::vector<DrawRecord> log = drawnLogged();
    for (int side = 0; side < 3; ++side) {
        std::vector<DrawRecord> mark = of(log, war().sideMarks[static_cast<size_t>(side)]);
        ASSERT_EQ(mark.size(), 1u) << "side " << side;
        EXPECT_EQ(mark[0].args[0], panelX + 16 + 64 * side);
        EXPECT_EQ(mark[0].args[1], panelY + 78);
    }
    EXPECT_GT(changedProbes(map, panelX, panelY, panelX + 800, panelY + 480), 200) << "the panel covers the map";
    EXPECT_LT(changedProbes(map, 0, 200, 224, 600), 10) << "outside the panel the map stays";
    gamerun::UpdateOnlyRun::keepShot("war_troop_panel.png");

    click(20, 20, true);
    EXPECT_EQ(war().currentPhase(), WarPhase::PlayerIdle);
    EXPECT_TRUE(of(drawnLogged(), war().sideMarks[0]).empty());
}

// The command menu's item entry with two items in the war map's bag: the
// list draws each row's icon beside its name, and the hovered item's detail
// window beside the list, with the item's icon and description in it.
TEST_F(WarMapRun, TheItemListShowsEachItemsIconAndTheHoveredItemsWindow) {
    constexpr int painkiller = 8001, charm = 8017;
    gameEnv->player->bag(3) = {ItemObject(painkiller, 0, 0, 0, 0, false), ItemObject(charm, 0, 0, 0, 0, false)};
    CChara* unit = partyUnit();
    ASSERT_NE(unit, nullptr);
    click(screenX(*unit), screenY(*unit));
    ASSERT_EQ(war().currentPhase(), WarPhase::UnitSelected);
    click(screenX(*unit), screenY(*unit));  // a walk of length 0
    ASSERT_TRUE(runUntil([&] { return war().currentPhase() == WarPhase::CommandMenu; }, 60));
    run(30);  // the command menu's diamonds open
    click(itemEntryX, itemEntryY);
    ASSERT_EQ(war().currentPhase(), WarPhase::ItemMenu);
    ASSERT_TRUE(war().listMenu->isOpen());

    // The mouse on the second row, the charm; the list fades in and the
    // highlight sweeps in.
    const Zorel::PushRect& charmRow = war().listMenu->rows[1];
    ASSERT_EQ(charmRow.x, listX + 147);
    ASSERT_EQ(charmRow.y, listY + 77 + 45);
    mouseX = charmRow.x;
    mouseY = charmRow.y;
    run(20);
    const ItemIconSheets& icons = itemIconSheets();
    const Zorel::Sprite& painkillerIcon = icons.items[size_t(itemData(painkiller).icon)];
    const Zorel::Sprite& charmIcon = icons.items[size_t(itemData(charm).icon)];
    ASSERT_NE(painkillerIcon.getHandle(), charmIcon.getHandle());
    std::vector<DrawRecord> log;
    const ItemObject charmItem(charm, 0, 0, 0, 0, false);
    std::optional<gamerun::GlyphLog::Text> description;
    bool painkillerWindow = false;
    {
        gamerun::GlyphLog texts;
        log = drawnLogged();
        if (const gamerun::GlyphLog::Text* found = texts.find(charmItem.descriptionText())) description = *found;
        painkillerWindow = texts.find(ItemObject(painkiller, 0, 0, 0, 0, false).descriptionText()) != nullptr;
    }
    // Row r's icon: 48 x 48, centred 23 pixels into the row and on its middle.
    auto iconAt = [](const std::vector<DrawRecord>& draws, int x, int y) {
        for (const DrawRecord& r : draws)
            if (r.args.size() >= 2 && r.args[0] == x && r.args[1] == y) return true;
        return false;
    };
    const int iconX = listX + 147 - 140 + 23 - 24;
    EXPECT_TRUE(iconAt(of(log, painkillerIcon), iconX, listY + 77 - 22 + 22 - 24)) << "no icon on the first row";
    EXPECT_TRUE(iconAt(of(log, charmIcon), iconX, listY + 77 + 45 - 22 + 22 - 24)) << "no icon on the second row";
    // The detail window beside the list: the charm's icon in its corner and
    // its description below its name.
    const int windowX = listX + 336, windowY = listY + 54;
    EXPECT_TRUE(iconAt(of(log, charmIcon), windowX + 5, windowY + 5)) << "no detail window";
    ASSERT_TRUE(description) << "the detail window has no description";
    EXPECT_NEAR(description->left, windowX + 12, 8);
    EXPECT_NEAR(description->y, windowY + 62, 20);
    EXPECT_FALSE(painkillerWindow) << "the window of an item not hovered";
    drawn();
    gamerun::UpdateOnlyRun::keepShot("war_item_list.png");
}

}  // namespace
