/*
 * Checks the catalogues built from the loaded tables: item and enchantment records, their composed
 * descriptions, personal items, icon requests and the pools for random latent items. The tests
 * share one global load, made by the first SetUp() and reused after that, so a test that alters
 * global data has to put it back. Several checks read the log kept from that load, because its
 * messages are not written again.
 */
#include "database/items.h"

#include <gtest/gtest.h>

#include "database/database.h"
#include "database/database_fixture.h"
#include "database/latent_items.h"
#include "database/name_tables.h"

namespace {

class ItemCatalogueTest : public testing::Test {
protected:
    void SetUp() override { DatabaseFixture::loadGameDatabase(); }
};

TEST_F(ItemCatalogueTest, RecordsHoldTheRowsConverted) {
    // itemIds reads 0 for an unlisted key, which would fetch another record without complaint. The
    // name and id checks show that the right one was found.
    const ItemData& item = itemData(itemIds["Joukyusouken"]);
    EXPECT_EQ(item.name, "上級双剣");
    EXPECT_EQ(item.id, "Joukyusouken");
    EXPECT_EQ(item.flavor, "上等な双剣");
    EXPECT_EQ(item.type, itemTypeIds["Weapon"]);
    EXPECT_EQ(item.category, weaponTypeIds["Twinsword"]);
    EXPECT_EQ(item.minscope, 1);
    EXPECT_EQ(item.maxscope, 2);
    EXPECT_TRUE(item.specialscope);
    EXPECT_EQ(item.value, 16);
    EXPECT_EQ(item.attri, attributeIds["Fire"]);
    EXPECT_EQ(item.icon, 3);
    EXPECT_EQ(item.slot, 3);
    EXPECT_EQ(item.price, 1500);
    EXPECT_EQ(item.sell, 750);
    // awakeTypeOf() gives 3 for a cell other than "A", "B" or "C"; Regene1 below has 1, the value
    // of "B".
    EXPECT_EQ(item.awaketype, 3);
    EXPECT_EQ(item.chara, -1);
    // The third ability slot is 0, which is the number of "None".
    EXPECT_EQ(item.ability, (std::array<int, 3>{abilityIds["HPUp"], abilityIds["AtkUp"], 0}));
    EXPECT_EQ(item.abilityparam, (std::array<int, 3>{10, 4, 0}));

    const ItemData& regene = itemData(itemIds["Regene1"]);
    EXPECT_EQ(regene.awaketype, 1);
    EXPECT_TRUE(regene.alwayslong);
    EXPECT_EQ(regene.effect, "再生");
    EXPECT_EQ(regene.longeffect, "毎ターン回復する");
    EXPECT_EQ(regene.group, 5);
    EXPECT_EQ(itemData(itemIds["Sayuri2a"]).lv, 10);
    EXPECT_EQ(itemData(itemIds["Sayuri2a"]).chara, charaIds["Sayuri"]);
}

// Ability texts are data: a field with a width would ask the formatter for
// a billion characters of padding. Only bare "{}" fields are filled in; any
// other text is kept as it stands, with a warning. (The texts are formatted
// exactly as the item catalogue does it, from the loaded ability table.)
TEST_F(ItemCatalogueTest, AbilityTextsFormatOnlyBareFields) {
    std::string ability = DatabaseFixture::sourceTable("ability.csv");
    // Ordinary literals in these tests are Shift-JIS, but sourceTable() returns UTF-8. The u8
    // literals are UTF-8 as well, so the search can match; the cast turns their char8_t into plain
    // char.
    auto utf8 = [](const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); };
    const std::string plain = utf8(u8"3,攻撃力+{}");
    // Stops here if the row is absent, since replace() would throw when given npos as its
    // position.
    ASSERT_NE(ability.find(plain), std::string::npos);
    ability.replace(ability.find(plain), plain.size(), utf8(u8"3,攻撃力+{:1000000000}"));
    Zorel::String text;
    std::string log;
    {
        DatabaseFixture::ScopedTable table("ability.csv", ability);
        log = DatabaseFixture::logOf([&] {
            // This overwrites the shared ability table while the altered file is in place.
            gameDatabase().ability.load("data/db/ability.csv");
            text = Zorel::String(gameDatabase().ability.get(3, "detail"), 5);
        });
    }
    // Must come after the block: only when ScopedTable has restored the file does this reload give
    // later tests the real texts back.
    gameDatabase().ability.load("data/db/ability.csv");
    EXPECT_EQ(std::string(text.c_str()), "攻撃力+{:1000000000}");
    EXPECT_NE(log.find("not formatted"), std::string::npos) << log;
    EXPECT_EQ(std::string(Zorel::String(gameDatabase().ability.get(3, "detail"), 5).c_str()), "攻撃力+5");
}

TEST_F(ItemCatalogueTest, DescriptionsAreBuiltFromTheAbilityTexts) {
    EXPECT_EQ(itemData(itemIds["Sayurisouken"]).description, "攻撃力+5\n防御力+3\n全能力+1");
    EXPECT_EQ(itemData(itemIds["Hanyousouken"]).description, "汎用の双剣") << "a detail of its own wins";
    // HPUp has no text and AtkUp has 4, so the result is an empty part, the line break and
    // "攻撃力+4". The third slot is 0 and adds nothing, not even a separator.
    EXPECT_EQ(itemData(itemIds["Joukyusouken"]).description, "\n攻撃力+4")
        << "a first ability without text still puts the separator before the second";
    EXPECT_EQ(itemData(itemIds["Regene1"]).description, "毎ターンHPを5%回復");

    // Enchantments join their parts with "/" where items use a line break.
    EXPECT_EQ(enchantData(enchantIds["AtkUp"]).description, "攻撃力+10/防御力+5/全能力+1");
    EXPECT_EQ(enchantData(enchantIds["Fire"]).description, "炎属性を付与/攻撃力+3")
        << "a text without a placeholder is kept as it is";
    EXPECT_EQ(enchantData(enchantIds["Absorb"]).description, "/攻撃力+2");
    const EnchantData& fire = enchantData(enchantIds["Fire"]);
    EXPECT_EQ(fire.name, "炎");
    EXPECT_EQ(fire.type, 1);
    EXPECT_EQ(fire.price, 1000);
    EXPECT_EQ(fire.limit, 1);
    EXPECT_EQ(fire.param, (std::array<int, 3>{0, 3, 0}));
}

TEST_F(ItemCatalogueTest, BadAbilityTextsAreLoggedAndTheLoadGoesOn) {
    const std::string& log = DatabaseFixture::loadGameDatabase();
    // The text has two fields but only one value is supplied, so it stays unformatted.
    EXPECT_EQ(itemData(itemIds["Hyakkahalberd"]).description, "魔力{}{}");
    EXPECT_NE(log.find("[Warn]\tformat \"魔力{}{}\" not formatted"), std::string::npos) << log;
    EXPECT_NE(log.find("[Info]\t説明文が無いAbility HPUp\n"), std::string::npos) << log;
    EXPECT_EQ(itemData(itemIds["Efire"]).name, "炎のエンチャント") << "items after it are still read";
}

TEST_F(ItemCatalogueTest, CellMappings) {
    EXPECT_EQ(awakeTypeOf("A"), 0);
    EXPECT_EQ(awakeTypeOf("B"), 1);
    EXPECT_EQ(awakeTypeOf("C"), 2);
    // The match is exact: lower case, longer text and the empty cell all fall to 3.
    EXPECT_EQ(awakeTypeOf("a"), 3);
    EXPECT_EQ(awakeTypeOf("AB"), 3);
    EXPECT_EQ(awakeTypeOf(""), 3);
    EXPECT_EQ(weaponCategoryOf(""), 0);
    EXPECT_EQ(weaponCategoryOf("Halberd"), 2);
    // An unknown weapon type gives the same 0 as an empty cell.
    EXPECT_EQ(weaponCategoryOf("Laser"), 0);
}

TEST_F(ItemCatalogueTest, PersonalItemsComeSorted) {
    EXPECT_EQ(getCharaItems(charaIds["Sayuri"]), (std::vector<int>{3001, 3002, 3004}));
    EXPECT_EQ(getCharaItems(charaIds["Hyakka"]), std::vector<int>{3101});
    EXPECT_TRUE(getCharaItems(charaIds["Norvi"]).empty());
}

TEST_F(ItemCatalogueTest, UnknownNumbersGiveEmptyRecordsAndFavouritesStartCleared) {
    // Removes the record first, as itemData() enters an empty one for a number it lacks; the
    // contains check below shows that it did.
    itemCatalogue().items.erase(9999);
    const ItemData& none = itemData(9999);
    EXPECT_TRUE(none.name.empty());
    EXPECT_EQ(none.value, 0);
    EXPECT_FALSE(none.alwayslong);
    EXPECT_TRUE(itemCatalogue().items.contains(9999));
    EXPECT_TRUE(enchantData(77).description.empty());

    // loadGameDatabase() filled the marks with 1 before the catalogue load, so zeros here prove
    // that the load clears them.
    for (uint8_t mark : itemCatalogue().favourites) EXPECT_EQ(mark, 0);
}

TEST_F(ItemCatalogueTest, IconSheetsAreCutRowByRow) {
    // The count is across times down: 32 x 24 = 768 and 8 x 32 = 256. The last entry comes from
    // recordPicture(), so it has no numbers. A second catalogue load in this program would append
    // to the list and break the comparison.
    EXPECT_EQ(DatabaseFixture::iconRequests(), (std::vector<std::string>{
                                                   "data/system2/awakeicon.png 768 32 24 35 35",
                                                   "data/system3/item.png 256 8 32 48 48",
                                                   "data/system3/fav.png 8 8 1 24 24",
                                                   "data/system3/warning.png",
                                               }));
}

// The pools hold the general awakening items of the fixture that have a row,
// are of type Awake and have no owner: category from the first ability,
// rank from the level at the end of the key.
TEST_F(ItemCatalogueTest, LatentPoolsFollowTheItemData) {
    // Rank index 0 is what drawRandomLatent() calls "C". Levels 4 and 10 share index 3, and
    // Venomattack, whose key ends in no number, is in index 0.
    auto pool = [](LatentCategory category, int rank) { return latentItems().pools[static_cast<int>(category)][rank]; };
    EXPECT_EQ(pool(LatentCategory::Status, 0), (std::vector<int>{2002, 2010}));  // Atk1, Matk1
    EXPECT_EQ(pool(LatentCategory::Status, 1), std::vector<int>{2003});
    EXPECT_EQ(pool(LatentCategory::Status, 2), std::vector<int>{2004});
    EXPECT_EQ(pool(LatentCategory::Status, 3), (std::vector<int>{2005, 2007}));  // Atk4, Atk10
    EXPECT_EQ(pool(LatentCategory::Heal, 0), std::vector<int>{2055});            // Regene1
    EXPECT_EQ(pool(LatentCategory::State, 0), std::vector<int>{2155});           // Venomattack
    int pooled = 0;
    for (const auto& ranks : latentItems().pools)
        for (const auto& items : ranks) pooled += static_cast<int>(items.size());
    // The pools above add up to 2 + 1 + 1 + 2 + 1 + 1 = 8, so no other pool holds an item.
    EXPECT_EQ(pooled, 8) << "Lock, the personal items and items without a row stay out";
    // Room for 48 numbers is expected in every pool, including the empty ones.
    for (const auto& ranks : latentItems().pools)
        for (const auto& items : ranks) EXPECT_GE(items.capacity(), 48u);
}

TEST_F(ItemCatalogueTest, LatentDrawDependsOnlyOnItsArguments) {
    // The seeds include 0 and the largest 32-bit value, where arithmetic on the seed would wrap.
    for (uint32_t seed : {0u, 1u, 801u + 64u, 4294967295u}) {
        int first = drawRandomLatent("Status", "C", seed);
        EXPECT_TRUE(first == 2002 || first == 2010) << first;
        EXPECT_EQ(drawRandomLatent("Status", "C", seed), first);
    }
    // A true comparison indexes drew[1], a false one drew[0], so both flags are set only if 64
    // successive seeds reach both items.
    bool drew[2] = {};
    for (uint32_t seed = 0; seed < 64; ++seed) drew[drawRandomLatent("Status", "C", seed) == 2010] = true;
    EXPECT_TRUE(drew[0] && drew[1]) << "both items of the pool come up";
    // With a single item in the pool, the seed makes no difference.
    EXPECT_EQ(drawRandomLatent("Heal", "C", 12345), 2055);
}

TEST_F(ItemCatalogueTest, WrongLatentDrawsGiveAtk1WithOneErrorLine) {
    // The cases cover a rank that is too long, a category in the wrong case, empty arguments, and
    // two categories without an item: the fixture's pooled items all lie in Status, Heal and
    // State.
    const std::pair<const char*, const char*> cases[] = {
        {"Status", "CC"}, {"status", "C"}, {"Status", ""}, {"", "S"}, {"Skill", "S"}, {"Attri", "C"},
    };
    for (const auto& entry : cases) {
        const char* category = entry.first;  // named variables: lambdas of clang 14 cannot capture bindings
        const char* rank = entry.second;
        SCOPED_TRACE(testing::Message() << category << "-" << rank);
        int item = 0;
        std::string log = DatabaseFixture::logOf([&] { item = drawRandomLatent(category, rank, 7); });
        EXPECT_EQ(item, fallbackLatentItem);
        // Comparing the whole log proves that exactly one line is written.
        EXPECT_EQ(log, "[Error]\tランダム潜在入手がおかしい\n");
    }
}

}  // namespace
