// The 1024-byte unit record: what is stored, and what a load makes of it.
#include <algorithm>
#include <functional>
#include <memory>

#include "saves/save_fixture.h"
#include "saves/unit_record.h"

namespace {

constexpr int at = 16000;  // any record offset

struct RecordCase {
    const char* name;
    int side;
    int difficulty;
    std::function<void(CChara&)> prepare;
    std::function<void(const GameSaveData&, const CChara&)> check;
};

class UnitRecordTest : public SaveTest {
protected:
    // Writes the unit and reads it back at the difficulty.
    std::unique_ptr<CChara> roundTrip(const CChara& unit, int difficulty, GameSaveData& block) {
        writeUnitBlock(block, unit, at);
        return std::unique_ptr<CChara>(readUnitBlock(block, at, difficulty));
    }
};

TEST_F(UnitRecordTest, FieldsKeepOrLoseWhatTheFormatSays) {
    const std::vector<RecordCase> cases = {
        {"level 50 drops its experience", 0, 0,
         [](CChara& u) {
             u.level = 50;
             u.exp = 100;
         },
         [](const GameSaveData& b, const CChara& u) {
             EXPECT_EQ(b.get(at + 8, 1), 100);
             EXPECT_EQ(u.level, 50);
             EXPECT_EQ(u.exp, 0);
         }},
        {"level 12 keeps its experience", 0, 0,
         [](CChara& u) {
             u.level = 12;
             u.exp = 77;
         },
         [](const GameSaveData&, const CChara& u) { EXPECT_EQ(u.exp, 77); }},
        {"growth and bonuses kept on normal", 0, 0,
         [](CChara& u) {
             u.growthPoints[1] = 300;
             u.statBonus[2] = 5;
         },
         [](const GameSaveData&, const CChara& u) {
             EXPECT_EQ(u.growthPoints[1], 300);
             EXPECT_EQ(u.statBonus[2], 5);
         }},
        {"growth and bonuses 0 on hard", 0, 1,
         [](CChara& u) {
             u.growthPoints[1] = 300;
             u.statBonus[2] = 5;
         },
         [](const GameSaveData& b, const CChara& u) {
             EXPECT_EQ(b.get(at + 17 + 3 * 2, 1), 5);
             EXPECT_EQ(u.growthPoints[1], 0);
             EXPECT_EQ(u.statBonus[2], 0);
         }},
        {"state value -5 as 0xFFFB and back", 1, 0,
         [](CChara& u) {
             u.states[8] = {-5, 3};
         },
         [](const GameSaveData& b, const CChara& u) {
             EXPECT_EQ(b.get(at + 256 + 3 * 8 + 1, 2), 0xFFFB);
             EXPECT_EQ(u.stateTurns(8), 3);
             EXPECT_EQ(u.stateValue(8), -5);
         }},
        {"state value -2000 comes back as 63536", 1, 0,
         [](CChara& u) {
             u.states[8] = {-2000, 3};
         },
         [](const GameSaveData&, const CChara& u) { EXPECT_EQ(u.stateValue(8), 63536); }},
        {"300 turns stored as 44", 1, 0,
         [](CChara& u) {
             u.states[16] = {1, 300};
         },
         [](const GameSaveData& b, const CChara& u) {
             EXPECT_EQ(b.get(at + 256 + 3 * 16, 1), 44);
             EXPECT_EQ(u.stateTurns(16), 44);
         }},
        {"an enemy's situational skills stored as 0", 1, 0,
         [](CChara& u) {
             u.skills = {1120, 500, 603, 501};
         },
         [](const GameSaveData& b, const CChara& u) {
             EXPECT_EQ(b.get(at + 224, 2), 0);
             EXPECT_EQ(b.get(at + 226, 2), 500);
             EXPECT_EQ(b.get(at + 228, 2), 0);
             EXPECT_EQ(b.get(at + 230, 2), 501);
             EXPECT_EQ(u.skills, (std::vector<int>{500, 501}));
         }},
        {"a player unit stores no extra skills", 0, 0,
         [](CChara& u) {
             u.skills = {1, 2, 500, 501, 502};
         },
         [](const GameSaveData& b, const CChara&) {
             EXPECT_TRUE(std::all_of(b.bytes.begin() + at + 224, b.bytes.begin() + at + 240,
                                     [](uint8_t byte) { return byte == 0; }));
         }},
        {"armour enchantment 300 in slot 3 kept", 0, 0,
         [](CChara& u) {
             u.armor = ItemObject(1001, 0, 0, 0, 300, false);
             u.armor.key = 77;
             u.armor.favMark = 3;
         },
         [](const GameSaveData&, const CChara& u) {
             EXPECT_EQ(u.armor.itemId, 1001);
             EXPECT_EQ(u.armor.enchant[3], 300);
             EXPECT_EQ(u.armor.key, 77);
             EXPECT_EQ(u.armor.favMark, 3);
         }},
        {"no weapon stored as 0xFFFF", 1, 0, [](CChara& u) { u.weapon = ItemObject(); },
         [](const GameSaveData& b, const CChara& u) {
             EXPECT_EQ(b.get(at + 39, 2), 0xFFFF);
             EXPECT_TRUE(u.weapon.isEmpty());
         }},
        {"parent and uid keep 16 bytes; counters and flags come back", 1, 0,
         [](CChara& u) {
             u.setParent("parent-text-longer-than-sixteen");
             u.setUid("boss1");
             u.hp = 17;
             u.killCount = 4;
             u.turnCount = 70000;
             u.rematch = true;
             u.actionEnded = true;
         },
         [](const GameSaveData&, const CChara& u) {
             EXPECT_EQ(u.parent, "parent-text-long");
             EXPECT_EQ(u.uid, "boss1");
             EXPECT_EQ(u.hp, 17);
             EXPECT_EQ(u.killCount, 4);
             EXPECT_EQ(u.turnCount, 70000);
             EXPECT_TRUE(u.rematch);
             EXPECT_TRUE(u.actionEnded);
             EXPECT_FALSE(u.turnStartPending);
         }},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CChara> unit(SaveTest::unit(0, 4, 9, c.side));
        c.prepare(*unit);
        GameSaveData block;
        std::unique_ptr<CChara> loaded = roundTrip(*unit, c.difficulty, block);
        EXPECT_EQ(loaded->charaId, 0);
        EXPECT_EQ(loaded->side, c.side);
        EXPECT_EQ(loaded->tileX(), 4);
        EXPECT_EQ(loaded->tileY(), 9);
        c.check(block, *loaded);
    }
}

// Faults of the record format mended on reading; the stored bytes are those
// of the format.
TEST_F(UnitRecordTest, LastSkillMinusOneComesBackAsMinusOne) {
    for (int skill : {-1, 0, 7, 1120}) {
        SCOPED_TRACE(skill);
        std::unique_ptr<CChara> unit(SaveTest::unit(0, 1, 1, 1));
        unit->lastSkill = skill;
        GameSaveData block;
        std::unique_ptr<CChara> loaded = roundTrip(*unit, 0, block);
        EXPECT_EQ(block.get(at + 195, 2), skill & 0xFFFF);
        EXPECT_EQ(loaded->lastSkill, skill);
    }
}

TEST_F(UnitRecordTest, AnEnemyKeepsItsOwnAndExtraSkillsOnceEach) {
    std::unique_ptr<CChara> enemy(SaveTest::unit(0, 1, 1, 1));
    enemy->skills = {1, 2, 900};  // two skills of its character, one given by its placement
    GameSaveData block;
    std::unique_ptr<CChara> loaded = roundTrip(*enemy, 0, block);
    EXPECT_EQ(loaded->skills, (std::vector<int>{1, 2, 900}));
    // A second save and load does not add them again.
    GameSaveData second;
    writeUnitBlock(second, *loaded, at);
    std::unique_ptr<CChara> reread(readUnitBlock(second, at, 0));
    EXPECT_EQ(reread->skills, (std::vector<int>{1, 2, 900}));
}

TEST_F(UnitRecordTest, AReferenceIsOnlyAZeroRecordOfAKnownMember) {
    CChara* zero = member(0);
    std::unique_ptr<CChara> shadow(SaveTest::unit(255, 2, 2, 1));  // its record begins 255, 0
    GameSaveData block;
    writeUnitBlock(block, *shadow, at);
    writeUnitReference(block, *zero, at + 1024);
    EXPECT_EQ(block.get(at, 1), 255);
    EXPECT_EQ(partyReference(block, at, player.party), nullptr);
    EXPECT_EQ(partyReference(block, at + 1024, player.party), zero);
    EXPECT_EQ(partyReference(block, at + 1024, {}), nullptr);
    EXPECT_TRUE(checkUnitRecord(block, at).empty());
}

TEST_F(UnitRecordTest, CheckRefusesRecordsNoUnitCanBeBuiltFrom) {
    struct Bad {
        const char* name;
        int offset;
        int width;
        int value;
    };
    const std::vector<Bad> cases = {
        {"unknown character", 0, 2, 4000}, {"level 0", 7, 1, 0},        {"level 51", 7, 1, 51}, {"side 3", 9, 1, 3},
        {"cell x 48", 136, 1, 48},         {"cell y 200", 137, 1, 200},
    };
    std::unique_ptr<CChara> unit(SaveTest::unit(1, 3, 3, 1));
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        GameSaveData block;
        writeUnitBlock(block, *unit, at);
        EXPECT_TRUE(checkUnitRecord(block, at).empty());
        block.put(at + c.offset, c.width, c.value);
        EXPECT_FALSE(checkUnitRecord(block, at).empty());
    }
}

}  // namespace
