/*
 * Checks how a unit's spawn record is filled and what the spawned unit makes of it. The
 * constructor takes defaults from the character's row for a given level, then applyProperty
 * changes the record one name and value at a time. Order matters, since a later property can
 * replace or build on what an earlier one wrote. The last test pushes records into the war grid
 * and spawns units from them, to see which states really arrive.
 */
#include "tactical/spawn_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "database/name_tables.h"
#include "tactical/stage_fixture.h"
#include "tactical/war_fixture.h"

namespace {

using SpawnRecordTest = StageTest;

int item(const char* name) { return itemIds[name]; }

// Reduces the objects to their ids in the same order, so a whole list can be compared with one
// expectation.
std::vector<int> itemIdsOf(const std::vector<ItemObject>& items) {
    std::vector<int> ids;
    for (const ItemObject& object : items) ids.push_back(object.itemId);
    return ids;
}

TEST_F(SpawnRecordTest, DefaultsComeFromTheCharactersRow) {
    // The arguments are character id, column, row and level; the level also decides which skills
    // of the row are learned.
    SpawnRecord student(charaIds["Student1"], 2, 3, 5);
    EXPECT_EQ(student.x, 2);
    EXPECT_EQ(student.y, 3);
    EXPECT_EQ(student.level, 5);
    EXPECT_EQ(student.weapon.itemId, item("Sayurisouken"));
    EXPECT_EQ(student.weapon.enchant, (std::array<int, 4>{}));
    EXPECT_FALSE(student.weapon.redName);
    EXPECT_EQ(student.armor.itemId, item("Hood"));
    EXPECT_EQ(itemIdsOf(student.awakeItems), (std::vector<int>{item("Atk1"), item("Regene1")})) << "capitalised";
    EXPECT_EQ(student.skills, std::vector<int>{skillIds["Clearlance"]}) << "Firesword needs level 10";
    EXPECT_EQ(SpawnRecord(charaIds["Student1"], 0, 0, 10).skills,
              (std::vector<int>{skillIds["Clearlance"], skillIds["Firesword"]}));
    EXPECT_FALSE(student.boss);
    EXPECT_EQ(student.state, 0);
    EXPECT_EQ(student.uid, "");
}

TEST_F(SpawnRecordTest, EmptyDefaultsAndASkillWithoutALevel) {
    std::string log;
    std::optional<SpawnRecord> record;
    // The optional lets the record be built inside the captured call and still be inspected after
    // it.
    log = StageFixture::logOf([&] { record.emplace(charaIds["Student2"], 0, 0, 1); });
    // An id of -1 stands for no weapon or armour.
    EXPECT_EQ(record->weapon.itemId, -1);
    EXPECT_EQ(record->armor.itemId, -1);
    EXPECT_TRUE(record->awakeItems.empty());
    EXPECT_EQ(record->skills, std::vector<int>{skillIds["Bladerush"]}) << "no level reads as level 0";
    EXPECT_NE(log.find("[Warn]"), std::string::npos);
}

// Each case applies its properties in order to a level-5 Student1.
struct PropertyCase {
    const char* what;
    // A list of pairs keeps the written order and allows a name to appear twice, both of which the
    // cases rely on.
    std::vector<std::pair<const char*, const char*>> properties;
    std::function<void(const SpawnRecord&)> check;
};

TEST_F(SpawnRecordTest, PropertiesInOrder) {
    const int student = charaIds["Student1"];
    // An attribute such as "fire" resolves to the default weapon's id plus the attribute's id, so
    // the variants must follow their base item in the item numbering. A full item name is looked
    // up directly. Lower-case and capitalised spellings of both are accepted.
    const std::vector<PropertyCase> cases = {
        {"a numbered prefix is cut",
         {{"03_lv", "12"}},
         [&](const SpawnRecord& r) {
             EXPECT_EQ(r.level, 12);
             // Level 12 would be enough for Firesword, which needs 10, but skills were chosen by
             // the constructor at level 5 and are not chosen again.
             EXPECT_EQ(r.skills, std::vector<int>{skillIds["Clearlance"]}) << "skills stay those of the stage level";
         }},
        {"an empty value is ignored", {{"lv", ""}}, [](const SpawnRecord& r) { EXPECT_EQ(r.level, 5); }},
        {"an attribute turns the default weapon into its variant",
         {{"weapon", "fire"}},
         [](const SpawnRecord& r) { EXPECT_EQ(r.weapon.itemId, item("Sayurisouken") + attributeIds["Fire"]); }},
        {"an item name names the weapon",
         {{"weapon", "joukyusouken"}},
         [](const SpawnRecord& r) { EXPECT_EQ(r.weapon.itemId, item("Joukyusouken")); }},
        {"a weapon replaces the enchantments written before it",
         {{"weaponEnchant1", "fire"}, {"weapon", "hanyousouken"}, {"weaponEnchant3", "water"}},
         [](const SpawnRecord& r) {
             EXPECT_EQ(r.weapon.itemId, item("Hanyousouken"));
             // Naming a weapon clears its four enchantments, so the fire written earlier is lost.
             // The digit in the property counts from 1: weaponEnchant3 fills index 2.
             EXPECT_EQ(r.weapon.enchant, (std::array<int, 4>{0, 0, enchantIds["Water"], 0}));
         }},
        {"armour and its enchantments",
         {{"armor", "hood"}, {"armorEnchant1", "fire"}},
         [](const SpawnRecord& r) {
             EXPECT_EQ(r.armor.itemId, item("Hood"));
             EXPECT_EQ(r.armor.enchant[0], enchantIds["Fire"]);
         }},
        {"only true sets a flag",
         {{"boss", "True"}, {"npc", "true"}, {"object", "yes"}, {"reserve", "true"}},
         [](const SpawnRecord& r) {
             // The comparison is case-sensitive, so "True" leaves the flag off just as "yes" does.
             EXPECT_FALSE(r.boss);
             EXPECT_TRUE(r.npc);
             EXPECT_FALSE(r.object);
             EXPECT_TRUE(r.reserve);
         }},
        {"any name holding awake adds a latent item",
         {{"awake", "atk2"}, {"02_awakeExtra", "Atk3"}},
         [](const SpawnRecord& r) {
             // Both properties append to the two items of the character's row. The second one
             // matches after its "02_" prefix is cut, because the rest contains "awake".
             EXPECT_EQ(itemIdsOf(r.awakeItems),
                       (std::vector<int>{item("Atk1"), item("Regene1"), item("Atk2"), item("Atk3")}));
         }},
        {"skills are added",
         {{"skill", "firesword|bladerush"}},
         [](const SpawnRecord& r) {
             // The bar separates several skills in one value. They are added without a level
             // check: this level-5 record gets Firesword although the row asks for level 10.
             EXPECT_EQ(r.skills,
                       (std::vector<int>{skillIds["Clearlance"], skillIds["Firesword"], skillIds["Bladerush"]}));
         }},
        {"a new character changes what a later weapon builds on",
         {{"chara", "hyakka"}, {"weapon", "Fire"}},
         [](const SpawnRecord& r) {
             EXPECT_EQ(r.charaId, charaIds["Hyakka"]);
             // The attribute is added to the default weapon of the character named at that moment,
             // so "chara" has to come before "weapon" to have this effect.
             EXPECT_EQ(r.weapon.itemId, item("Hyakkahalberd") + 1);
         }},
        {"dropItem overrides the state written before it",
         {{"state", "burn"}, {"stateTurn", "3"}, {"stateParam", "7"}, {"dropItem", "hood"}},
         [](const SpawnRecord& r) {
             // dropItem writes all three state fields at once: state 35, 99 turns and the item's
             // id as parameter. The burn, 3 and 7 set before it are gone.
             EXPECT_EQ(r.state, 35);
             EXPECT_EQ(r.stateTurn, 99);
             EXPECT_EQ(r.stateParam, item("Hood"));
         }},
        {"and is overridden by what follows",
         {{"dropItem", "hood"}, {"stateTurn", "4"}, {"state", "burn"}},
         [](const SpawnRecord& r) {
             EXPECT_EQ(r.state, stateIds["Burn"]);
             EXPECT_EQ(r.stateTurn, 4);
             // The later properties replace only their own fields, so the parameter still holds
             // the hood.
             EXPECT_EQ(r.stateParam, item("Hood"));
         }},
        {"numbers and texts",
         {{"sight", "3"},
          {"active", "-2"},
          {"escape", "1x"},
          {"emotion", " 40"},
          {"parent", "boss1"},
          {"uid", "wave2"},
          {"ai", "Guard"},
          {"unknown", "9"}},
         [](const SpawnRecord& r) {
             EXPECT_EQ(r.sight, 3);
             EXPECT_EQ(r.active, -2);
             // Numbers are read up to the first character that does not fit, so "1x" gives 1; a
             // leading space and a minus sign are accepted. The property called "unknown" is
             // passed over.
             EXPECT_EQ(r.escape, 1);
             EXPECT_EQ(r.emotion, 40);
             EXPECT_EQ(r.parent, "boss1");
             EXPECT_EQ(r.uid, "wave2");
             EXPECT_EQ(r.aiType, aiTypeIds["Guard"]);
         }},
    };
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new record, so nothing carries over from the one before.
        SpawnRecord record(student, 1, 1, 5);
        for (const auto& [name, value] : c.properties) record.applyProperty(name, value);
        c.check(record);
    }
}

// A state word the state table lacks ("venon", a typo of venom) is refused:
// the unit gets no state at all, whatever "stateTurn" says, and the log names
// the word. A state the object named before it stands; one named after it
// counts.
class SpawnedStateTest : public WarTest {
protected:
    void SetUp() override {
        WarTest::SetUp();
        // Spawning needs an open stage. Eight columns are enough to give each of the six cases its
        // own.
        openStage(8, 8);
    }
};

TEST_F(SpawnedStateTest, AnUnknownStateNameGivesNoStateAtSpawn) {
    const int venom = stateIds["Venom"], burn = stateIds["Burn"];
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> properties;
        // The one state that may have turns left after spawning; the slots of the others must be
        // empty.
        int givenState;  // -1: none
    };
    const std::vector<Case> cases = {
        {"unknown name, then turns", {{"state", "venon"}, {"stateTurn", "3"}}, -1},
        {"turns, then unknown name", {{"stateTurn", "3"}, {"state", "venon"}}, -1},
        {"a valid name before stands", {{"state", "burn"}, {"stateTurn", "3"}, {"state", "venon"}}, burn},
        {"a dropped item before stands", {{"dropItem", "hood"}, {"state", "venon"}}, stateIds["HaveItem"]},
        {"a valid name after counts", {{"state", "venon"}, {"state", "venom"}, {"stateTurn", "3"}}, venom},
        {"the typo's model", {{"state", "venom"}, {"stateTurn", "3"}}, venom},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        // The case number serves as the column, which keeps the spawned units on separate cells.
        SpawnRecord record(charaIds["Student1"], static_cast<int>(k), 0, 5);
        // The log is captured while the properties are applied, since an unknown word is reported
        // there and not at spawn.
        const std::string written = StageFixture::logOf([&] {
            for (const auto& [name, value] : c.properties) record.applyProperty(name, value);
        });
        // Works out from the case itself whether an error is due. The std::string is needed
        // because comparing two const char pointers would compare addresses and not letters.
        const bool unknown = std::any_of(c.properties.begin(), c.properties.end(),
                                         [](const auto& p) { return std::string(p.second) == "venon"; });
        EXPECT_EQ(written.find("[Error]\tunknown state venon") != std::string::npos, unknown) << written;

        war->grid().spawnRecords.push_back(record);
        // The unit is spawned by its index in the grid's record list, so the record must be pushed
        // first; size - 1 is the one just added.
        CChara* unit = war->spawnPlacedUnit(static_cast<int>(war->grid().spawnRecords.size()) - 1, false);
        ASSERT_TRUE(unit);
        // Goes through all the slots, so a refused word that ended up as some other state would be
        // noticed too.
        for (int id = 0; id < stateSlotCount; ++id) {
            if (id == c.givenState) continue;
            EXPECT_EQ(unit->stateTurns(id), 0) << "state " << id;
        }
        if (c.givenState >= 0) {
            // Asks only for a positive count, because the cases set 3 turns by hand or 99 through
            // dropItem.
            EXPECT_GT(unit->stateTurns(c.givenState), 0);
        }
    }
}

}  // namespace
