/*
 * Checks that a scenario object returns the right cells of its row in the scenario table,
 * converted to numbers, flags or strings. The fixture writes a small CSV file and loads it into
 * the shared game database. The test then moves one object from row to row and compares its
 * getters, including for empty, malformed and missing cells.
 */
#include <gtest/gtest.h>

#include "database/database.h"
#include "database/name_tables.h"
#include "shell/scenario.h"
#include "widget_fixture.h"

namespace {

class ScenarioReadersTest : public shelltest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        std::filesystem::create_directories("data/db");
        std::ofstream csv("data/db/scenario.csv", std::ios::binary);
        csv << "no,map,irekae,noim,max,imback,force,ng,shop,scenarioname,name\n"
               "0,S1_1,1,0,5,im1.png,1|2,3,Shop1,第一章,旅立ち\n"
               "1,S1_2,2,1,,im2.png,,,,第二章,森\n"
               "2,Nowhere,,x,8,,,,,,\n"
               "3,,one,1,-2,,,,,,\n";
        // The stream would otherwise stay open until SetUp returns, and the load below could miss
        // text still in its buffer.
        csv.close();
        gameDatabase.scenario.load("data/db/scenario.csv");
    }
};

TEST_F(ScenarioReadersTest, CellsOfTheCurrentScenario) {
    const struct {
        int scenario;
        int mapId;
        bool selectable, noIntermission;
        int max;
        const char* imback;
    } cases[] = {
        {0, mapIds["S1_1"], true, false, 5, "im1.png"},
        {1, mapIds["S1_2"], false, true, 0, "im2.png"},   // "2" and an empty "max"
        {2, 0, false, false, 8, ""},                      // empty "irekae", a map not in the table
        {3, mapIds[""], false, true, -2, ""},             // "one" is no number
        {99, mapIds["S1_1"], true, false, 5, "im1.png"},  // no row: the first data row
    };
    // If this id were 0, the expected map of row 1 could not be told from the 0 of a map that is
    // not in the table.
    ASSERT_NE(mapIds["S1_2"], 0);
    CScenario scenario;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        // The same object is reused, so a value kept from the previous row would show up as a
        // mismatch.
        scenario.set(1, c.scenario);
        EXPECT_EQ(scenario.getMapId(), c.mapId);
        EXPECT_EQ(scenario.isSortieSelectable(), c.selectable);
        EXPECT_EQ(scenario.isNoIntermission(), c.noIntermission);
        EXPECT_EQ(scenario.getMax(), c.max);
        EXPECT_EQ(scenario.getImback(), Zorel::String(c.imback));
    }
    scenario.set(1, 0);
    // The cell comes back as written, with its bar, not split into parts.
    EXPECT_EQ(scenario.getForce(), Zorel::String("1|2"));
    EXPECT_EQ(scenario.getNg(), Zorel::String("3"));
    EXPECT_EQ(scenario.getShop(), Zorel::String("Shop1"));
    // The static getters take the row number themselves: this reads row 1 while the object stands
    // on row 0.
    EXPECT_EQ(CScenario::getScenarioName(1), Zorel::String("第二章"));
    EXPECT_EQ(CScenario::getName(0), Zorel::String("旅立ち"));
}

}  // namespace
