/*
 * Checks the state records that are converted from the state table and kept in a catalogue keyed
 * by state number. Tests find a number by name and read the record through a lookup that inserts
 * an empty record for an unknown number. The catalogue is shared, so a test that triggers such an
 * insertion has to remove it again.
 */
#include "database/states.h"

#include <gtest/gtest.h>

#include "database/database_fixture.h"
#include "database/name_tables.h"
#include "support/scoped.h"

namespace {

class StateCatalogueTest : public testing::Test {
protected:
    void SetUp() override { DatabaseFixture::loadGameDatabase(); }
};

TEST_F(StateCatalogueTest, RecordsHoldTheRowsConverted) {
    const StateRecord& venom = stateData(stateIds["Venom"]);
    EXPECT_EQ(venom.name, "毒");
    EXPECT_EQ(venom.id, "Venom");
    EXPECT_EQ(venom.icon, 1);
    EXPECT_EQ(venom.message, "毒に侵された");
    EXPECT_EQ(venom.turn, 3);
    EXPECT_EQ(venom.value, 10);
    EXPECT_EQ(venom.suffix, "%");
    EXPECT_EQ(venom.valuetext, 1);
}

TEST_F(StateCatalogueTest, SkillWordingFallsBackToTheNameOnlyWhenEmpty) {
    EXPECT_EQ(stateData(stateIds["Venom"]).skillmessage, "毒状態");
    // A single space counts as text and is kept, whereas Venom's wording is built from its name 毒.
    EXPECT_EQ(stateData(stateIds["Burn"]).skillmessage, " ");
    EXPECT_EQ(stateData(stateIds["Stone"]).skillmessage, "石化させる");
}

// A cell of 2 reads false, unlike a skill's move cell, where any non-zero count is true.
TEST_F(StateCatalogueTest, FlagsAreTrueOnlyForOne) {
    const StateRecord& stone = stateData(stateIds["Stone"]);  // every flag cell 2
    EXPECT_FALSE(stone.accume);
    EXPECT_FALSE(stone.invincible);
    const StateRecord& freeze = stateData(stateIds["Freeze"]);  // every flag cell 1
    EXPECT_TRUE(freeze.accume);
    EXPECT_TRUE(freeze.invincible);
    EXPECT_TRUE(freeze.resetability);
    EXPECT_TRUE(freeze.resetrange);
    EXPECT_EQ(freeze.effect, 7);
    EXPECT_EQ(freeze.valuetext, 3);
}

TEST_F(StateCatalogueTest, OneRecordPerStateNumberAndEmptyRecordsForOthers) {
    EXPECT_EQ(stateCatalogue().size(), stateIds.size() - 1) << "the empty name and Venom share 0";
    stateCatalogue().erase(500);
    // Runs when the test's scope ends, after the last use of the reference below, which points
    // into the catalogue.
    testsupport::ScopedUndo forget([] { stateCatalogue().erase(500); });  // the lookup's record goes again
    const StateRecord& none = stateData(500);
    EXPECT_TRUE(none.name.empty());
    EXPECT_TRUE(none.skillmessage.empty());
    EXPECT_EQ(none.turn, 0);
    EXPECT_TRUE(stateCatalogue().contains(500));
}

}  // namespace
