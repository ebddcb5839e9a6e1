// One HP figure for a unit levelled up in the intermission, in the real game:
// the walkthrough to the first stage's intermission, where the catch-up
// raises the party from level 2 (the prologue's ＠Lv、2) to the stage's base
// level 3 after the intermission has rested it. The party stays at its (now
// higher) maxima, as the map will start it: the save of the intermission
// holds Sayuri at 121 HP, and her status in the sortie selection shows the
// HP gauge full.
#include <gtest/gtest.h>

#include <string>

#include "saves/save_check.h"
#include "saves/unit_record_layout.h"
#include "walkthrough_run.h"

namespace level_hp_run {

// The walkthrough's Ctrl carries the first stage's talk to the intermission
// (up at 3600); the catch-up runs at its frame 63. Then: the menu's Save,
// slot 1's Save, the right button closes the screen, and the sortie
// selection shows Sayuri's status.
constexpr int atIntermission = 3600;
const char* const saveThenSortie =
    "3620 click 1186 637\n"
    "3690 click 140 336\n"
    "3730 button right down\n"
    "3731 button right up\n"
    "3810 click 1023 377\n";
constexpr int sortieShown = 3880;

// Sayuri's HP record in the demo: 120 at level 1, 0.8 more a level.
constexpr int sayuriMaxHpAtLevel3 = 121;

TEST(LevelHpRun, CatchUpLevelsKeepTheRestedPartyAtItsMaxima) {
    walkthrough::GameFolder folder("level-hp");
    const testsupport::GameRun run =
        folder.play(sortieShown + 1, walkthrough::inputUpTo(atIntermission) + saveThenSortie);
    ASSERT_EQ(run.status, 0) << run.output;

    const GameSaveData block(folder.save(1));
    ASSERT_GT(block.size(), 0) << "no save in slot 1\n" << run.output;
    ASSERT_EQ(block.get(SaveLayout::kind, 1), static_cast<int>(SaveKind::Intermission));
    const SaveCounts counts = saveCountsOf(block, "default");
    bool sayuri = false;
    for (int i = 0, at = firstUnitRecord(counts); i < counts.party; ++i, at += SaveLayout::unitRecordSize) {
        if (block.get(at + UnitRecordAt::charaId, 2) != 0) continue;
        sayuri = true;
        EXPECT_EQ(block.get(at + UnitRecordAt::level, 1), 3);
        EXPECT_EQ(block.get(at + UnitRecordAt::hp, 2), sayuriMaxHpAtLevel3);
    }
    EXPECT_TRUE(sayuri) << "Sayuri is not in the saved party";

    // Her info window at the bottom left: the HP gauge's fill (y 684) runs
    // from x 16 to its end at 165; one HP short it ends two pixels sooner.
    const testsupport::Shot& shot = run.shot;
    ASSERT_EQ(shot.width, 1280) << run.output;
    const testsupport::Colour fill = shot.at(20, 684);
    EXPECT_TRUE(testsupport::near(fill, {112, 32, 32}, 8))
        << "no HP gauge: " << fill.r << "," << fill.g << "," << fill.b;
    for (int x : {163, 164, 165})
        EXPECT_TRUE(testsupport::near(shot.at(x, 684), fill, 8)) << "the HP gauge ends before x " << x;

    EXPECT_NE(run.output.find("intermission: enter scenario 2"), std::string::npos) << run.output;
}

}  // namespace level_hp_run
