// The 1024-byte unit record: what is stored, and what a load makes of it.
#include <algorithm>
#include <functional>
#include <memory>

#include "saves/save_fixture.h"
#include "saves/unit_record.h"

namespace {

constexpr int at = 16000;  // any record offset

// One row of the round-trip table. prepare changes a fresh unit before it is written; check then
// sees both the raw record and the unit read from it, so a loss can be pinned to the writing or
// the reading side. The difficulty matters only on reading.
struct RecordCase {
    const char* name;
    int side;
    int difficulty;
    std::function<void(CChara&)> prepare;
    std::function<void(const GameSaveData&, const CChara&)> check;
};

// Writes single units into a save block at one offset and reads them back. The block belongs to
// the caller, so that a test can look at or alter the bytes between the two steps.
class UnitRecordTest : public SaveTest {
protected:
    // Writes the unit and reads it back at the difficulty.
    std::unique_ptr<CChara> roundTrip(const CChara& unit, int difficulty, GameSaveData& block) {
        writeUnitBlock(block, unit, at);
        // The reader hands over a new unit, which the caller must delete; the unique_ptr sees to
        // that.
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
             // The experience is in the record all the same: it is dropped on reading, because
             // level 50 is the highest.
             EXPECT_EQ(b.get(at + 8, 1), 100);
             EXPECT_EQ(u.level, 50);
             EXPECT_EQ(u.exp, 0);
         }},
        {"level 49 keeps its experience", 0, 0,
         [](CChara& u) {
             u.level = 49;
             u.exp = 77;
         },
         [](const GameSaveData&, const CChara& u) { EXPECT_EQ(u.exp, 77); }},
        {"growth and bonuses kept on normal", 0, 0,
         [](CChara& u) {
             // More than one byte can hold, so growth needs two.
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
             // The bonus is stored as on normal and set to 0 only when read at difficulty 1. Each
             // stat takes three bytes here, so bonus 2 lies at 17 + 6 = 23.
             EXPECT_EQ(b.get(at + 17 + 3 * 2, 1), 5);
             EXPECT_EQ(u.growthPoints[1], 0);
             EXPECT_EQ(u.statBonus[2], 0);
         }},
        {"state values -5 and -1001 as 0xFFFB and 64535 and back, a state of one turn too", 1, 0,
         [](CChara& u) {
             // A state takes three bytes from 256 on: one for the turns, then two for the value.
             // State 8 starts at 256 + 24 = 280 with its value at 281, where -5 is stored as 65536
             // - 5 = 0xFFFB.
             u.states[8] = {-5, 3};
             u.states[9] = {-1001, 1};
         },
         [](const GameSaveData& b, const CChara& u) {
             EXPECT_EQ(b.get(at + 256 + 3 * 8 + 1, 2), 0xFFFB);
             EXPECT_EQ(u.stateTurns(8), 3);
             EXPECT_EQ(u.stateValue(8), -5);
             EXPECT_EQ(b.get(at + 256 + 3 * 9 + 1, 2), 64535);
             EXPECT_EQ(u.stateTurns(9), 1);
             EXPECT_EQ(u.stateValue(9), -1001);
         }},
        {"state value -2000 comes back as 63536", 1, 0,
         [](CChara& u) {
             // Stored as 65536 - 2000 = 63536. Only the top of the 16-bit range is read as
             // negative: 64535 still comes back as -1001, but 63536 stays positive.
             u.states[8] = {-2000, 3};
         },
         [](const GameSaveData&, const CChara& u) { EXPECT_EQ(u.stateValue(8), 63536); }},
        {"300 turns stored as 44", 1, 0,
         [](CChara& u) {
             u.states[16] = {1, 300};
         },
         [](const GameSaveData& b, const CChara& u) {
             // The turns have one byte: 300 - 256 = 44.
             EXPECT_EQ(b.get(at + 256 + 3 * 16, 1), 44);
             EXPECT_EQ(u.stateTurns(16), 44);
         }},
        {"an enemy's situational skills stored as 0", 1, 0,
         [](CChara& u) {
             u.skills = {1120, 500, 603, 501};
         },
         [](const GameSaveData& b, const CChara& u) {
             // The two dropped skills leave zeros in their own places, and the others do not move
             // up. Reading passes over the zeros, so the list comes back as 500, 501.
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
             // All eight two-byte places, 224 to 239, stay zero for side 0, although the unit has
             // five skills.
             EXPECT_TRUE(std::all_of(b.bytes.begin() + at + 224, b.bytes.begin() + at + 240,
                                     [](uint8_t byte) { return byte == 0; }));
         }},
        {"armour enchantment 300 in slot 3 kept", 0, 0,
         [](CChara& u) {
             // The 300 goes to enchantment slot 3 and does not fit one byte, so a slot stored in a
             // single byte would come back as 44.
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
             // An empty item needs a mark of its own, and on reading 0xFFFF becomes an empty item
             // again.
             EXPECT_EQ(b.get(at + 39, 2), 0xFFFF);
             EXPECT_TRUE(u.weapon.isEmpty());
         }},
        {"parent and uid keep 16 bytes; counters and flags come back", 1, 0,
         [](CChara& u) {
             // Longer than the field: the first 16 characters, "parent-text-long", are what comes
             // back.
             u.setParent("parent-text-longer-than-sixteen");
             u.setUid("boss1");
             u.hp = 17;
             u.killCount = 4;
             // Above 65535, so a counter kept in two bytes would come back as 4464.
             u.turnCount = 70000;
             u.rematch = true;
             u.actionEnded = true;
             u.summoned = true;
         },
         [](const GameSaveData&, const CChara& u) {
             EXPECT_EQ(u.parent, "parent-text-long");
             EXPECT_EQ(u.uid, "boss1");
             EXPECT_EQ(u.hp, 17);
             EXPECT_EQ(u.killCount, 4);
             EXPECT_EQ(u.turnCount, 70000);
             EXPECT_TRUE(u.rematch);
             EXPECT_TRUE(u.actionEnded);
             EXPECT_TRUE(u.summoned);
             // Flags that were not set must come back false, which shows that the three set ones
             // did not spill into others.
             EXPECT_FALSE(u.alerted);
             EXPECT_FALSE(u.turnStartPending);
         }},
        // Every field its own value, so that two fields swapped, a field at
        // the wrong offset or a flag read the wrong way shows.
        {"every other field at its offset and back", 1, 0,
         [](CChara& u) {
             u.reserved = {1234, 2345, 67};
             u.mp = 23;
             u.emotion = 81;
             u.weapon = ItemObject(1, 11, 12, 0, 0, true);
             u.weapon.favMark = 2;
             u.weapon.key = 345;
             u.armor = ItemObject(1001, 0, 0, 0, 0, false);
             u.armor.favMark = 5;
             u.armor.key = 346;
             // Row 1, column 2 is place 1 * 5 + 2 = 7. The item ids at 60, the used-up marks at
             // 108 and the marks and keys at 832 all use this same place number.
             u.awakeSlots.at(1, 2) = ItemObject(8005, 0, 0, 0, 0, false);
             u.awakeSlots.at(1, 2).favMark = 4;
             u.awakeSlots.at(1, 2).key = 456;
             // The neighbour at place 6 is emptied, so an index that is off by one finds 0xFFFF in
             // place of 8005.
             u.awakeSlots.at(1, 1) = ItemObject();
             u.slotUsedUp[1][2] = true;
             u.sight = 5;
             u.activeTurn = 3;
             u.escapePercent = 40;
             // Flags next to each other differ.
             u.boss = u.done = u.guest = u.resurrectUsed = u.extraAction = true;
             u.aiMode = 6;
             u.turnStartX = 7;
             u.turnStartY = 8;
             u.hitCount = 9;
             u.keySkillCount = 10;
         },
         [](const GameSaveData& b, const CChara& u) {
             // Where a value lies from the start of the record, how many bytes it takes and what
             // it must be. The checks on the loaded unit follow separately, as a few fields are
             // stored but not restored.
             struct Byte {
                 int offset, width, value;
             };
             const Byte stored[] = {
                 {2, 2, 1234},        {4, 2, 2345},          {6, 1, 67},
                 {12, 2, 23},         {14, 1, 81},           {39, 2, 1},
                 {41, 2, 11},         {43, 2, 12},           {49, 1, 1},
                 {50, 2, 1001},       {60 + 2 * 7, 2, 8005}, {60 + 2 * 6, 2, 0xFFFF},
                 {108 + 7, 1, 1},     {108 + 6, 1, 0},       {138, 1, 5},
                 {139, 1, 3},         {140, 1, 40},          {173, 1, 1},
                 {174, 1, 0},         {175, 1, 6},           {176, 1, 1},
                 {177, 1, 0},         {178, 1, 1},           {179, 1, 0},
                 {180, 1, 1},         {181, 1, 0},           {182, 2, 7},
                 {184, 2, 8},         {186, 2, 9},           {190, 1, 10},
                 {197, 1, 1},         {198, 1, 2},           {199, 2, 345},
                 {201, 1, 5},         {202, 2, 346},         {204, 1, 0},
                 {832 + 3 * 7, 1, 4}, {833 + 3 * 7, 2, 456},
             };
             for (const Byte& s : stored) EXPECT_EQ(b.get(at + s.offset, s.width), s.value) << "offset " << s.offset;
             EXPECT_EQ(u.reserved, (std::array<int, 3>{0, 2345, 67}));  // the first is not read back
             EXPECT_EQ(u.mp, 23);
             // Reading sets both fields from the single stored value.
             EXPECT_EQ(u.savedMp, 23);
             EXPECT_EQ(u.emotion, 81);
             EXPECT_EQ(u.weapon.itemId, 1);
             EXPECT_EQ(u.weapon.enchant, (std::array<int, 4>{11, 12, 0, 0}));
             // The weapon was built with its last argument true, yet this mark is false after
             // loading.
             EXPECT_FALSE(u.weapon.redName);
             EXPECT_EQ(u.weapon.favMark, 2);
             EXPECT_EQ(u.weapon.key, 345);
             EXPECT_EQ(u.armor.favMark, 5);
             EXPECT_EQ(u.armor.key, 346);
             EXPECT_EQ(u.awakeSlots.at(1, 2).itemId, 8005);
             EXPECT_EQ(u.awakeSlots.at(1, 2).favMark, 4);
             EXPECT_EQ(u.awakeSlots.at(1, 2).key, 456);
             EXPECT_TRUE(u.awakeSlots.at(1, 1).isEmpty());
             EXPECT_TRUE(u.slotUsedUp[1][2]);
             EXPECT_FALSE(u.slotUsedUp[1][1]);
             EXPECT_EQ(u.sight, 5);
             EXPECT_EQ(u.activeTurn, 3);
             EXPECT_EQ(u.escapePercent, 40);
             EXPECT_TRUE(u.boss);
             EXPECT_FALSE(u.summoned);
             EXPECT_TRUE(u.guest);
             EXPECT_FALSE(u.alerted);
             EXPECT_TRUE(u.resurrectUsed);
             EXPECT_FALSE(u.rematch);
             EXPECT_TRUE(u.extraAction);
             EXPECT_FALSE(u.attacked);
             EXPECT_TRUE(u.done);
             EXPECT_FALSE(u.actionEnded);
             EXPECT_EQ(u.aiMode, 6);
             EXPECT_EQ(u.turnStartX, 7);
             EXPECT_EQ(u.turnStartY, 8);
             EXPECT_EQ(u.hitCount, 9);
             EXPECT_EQ(u.keySkillCount, 10);
         }},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a fresh unit of character 0 at cell (4, 9), so nothing set by one
        // row reaches the next.
        std::unique_ptr<CChara> unit(SaveTest::unit(0, 4, 9, c.side));
        c.prepare(*unit);
        GameSaveData block;
        std::unique_ptr<CChara> loaded = roundTrip(*unit, c.difficulty, block);
        // Checked for all rows: whatever prepare changed, the character, side and cell must
        // survive the round trip.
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
    // -1 is the value at risk, as two bytes hold it as 65535. The 0 and the ordinary ids show that
    // bringing it back does not disturb them.
    for (int skill : {-1, 0, 7, 1120}) {
        SCOPED_TRACE(skill);
        std::unique_ptr<CChara> unit(SaveTest::unit(0, 1, 1, 1));
        unit->lastSkill = skill;
        GameSaveData block;
        std::unique_ptr<CChara> loaded = roundTrip(*unit, 0, block);
        // The mask gives the stored form: -1 becomes 0xFFFF and 1120 stays 1120.
        EXPECT_EQ(block.get(at + 195, 2), skill & 0xFFFF);
        EXPECT_EQ(loaded->lastSkill, skill);
    }
}

TEST_F(UnitRecordTest, AnEnemyKeepsItsOwnAndExtraSkillsOnceEach) {
    std::unique_ptr<CChara> enemy(SaveTest::unit(0, 1, 1, 1));
    enemy->skills = {1, 2, 900};  // two skills of its character, one given by its placement
    GameSaveData block;
    std::unique_ptr<CChara> loaded = roundTrip(*enemy, 0, block);
    // The lists are compared whole, so a lost skill, a repeated one or a changed order fails.
    EXPECT_EQ(loaded->skills, (std::vector<int>{1, 2, 900}));
    // A second save and load does not add them again.
    GameSaveData second;
    // Writes the loaded unit and not the first one, as repeats would build up over several saves
    // and loads.
    writeUnitBlock(second, *loaded, at);
    std::unique_ptr<CChara> reread(readUnitBlock(second, at, 0));
    EXPECT_EQ(reread->skills, (std::vector<int>{1, 2, 900}));
}

// A record written elsewhere may hold extra-skill ids for a player unit: they
// are read for the other sides only.
TEST_F(UnitRecordTest, ExtraSkillIdsOfAPlayerRecordAreNotRead) {
    struct Case {
        int side;
        std::vector<int> added;
    };
    // The same bytes are read for both sides. For side 0 they must add nothing, for side 1 both
    // ids.
    const Case cases[] = {{0, {}}, {1, {500, 501}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        std::unique_ptr<CChara> unit(SaveTest::unit(0, 1, 1, c.side));
        GameSaveData block;
        writeUnitBlock(block, *unit, at);
        // Empties all eight places, so that the unit read next shows the skills it has without any
        // stored extras.
        for (int j = 0; j < 8; ++j) block.put(at + 224 + 2 * j, 2, 0);
        std::unique_ptr<CChara> without(readUnitBlock(block, at, 0));
        block.put(at + 224, 2, 500);
        // The first and the last place are filled, so both ends of the eight are covered and the
        // empty ones between them must be skipped.
        block.put(at + 224 + 2 * 7, 2, 501);
        std::unique_ptr<CChara> with(readUnitBlock(block, at, 0));
        std::vector<int> expected = without->skills;
        // Added ids come after the skills the unit already had, in the order of their places.
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(with->skills, expected);
    }
}

TEST_F(UnitRecordTest, AReferenceIsOnlyAZeroRecordOfAKnownMember) {
    CChara* zero = member(0);
    // Character 255 is stored low byte first as 255, 0. A check that looked only at the second
    // byte would take this full record for a reference.
    std::unique_ptr<CChara> shadow(SaveTest::unit(255, 2, 2, 1));  // its record begins 255, 0
    GameSaveData block;
    writeUnitBlock(block, *shadow, at);
    // The next record starts 1024 bytes on, so the full record and the reference lie side by side
    // in one block.
    writeUnitReference(block, *zero, at + 1024);
    EXPECT_EQ(block.get(at, 1), 255);
    EXPECT_EQ(partyReference(block, at, player.party), nullptr);
    // The very party member is returned and not a copy, so a unit on the map and its party entry
    // stay one object.
    EXPECT_EQ(partyReference(block, at + 1024, player.party), zero);
    // The same reference means nothing to a party without that member, and gives null.
    EXPECT_EQ(partyReference(block, at + 1024, {}), nullptr);
    // A full record that is not a reference must still pass as an ordinary unit.
    EXPECT_TRUE(checkUnitRecord(block, at).empty());
}

TEST_F(UnitRecordTest, CheckRefusesRecordsNoUnitCanBeBuiltFrom) {
    // One field to damage in a good record, given by its offset and width. 4000 needs two bytes;
    // the other values fit one.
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
        // The check answers with the problem as text, and empty means none. Asking before the
        // change proves that the refusal below comes from the one damaged field.
        EXPECT_TRUE(checkUnitRecord(block, at).empty());
        block.put(at + c.offset, c.width, c.value);
        EXPECT_FALSE(checkUnitRecord(block, at).empty());
    }
}

}  // namespace
