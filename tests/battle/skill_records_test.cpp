// Skill records: the "state" and "ability" parsers, the effect texts and the
// table readers.
#include <gtest/gtest.h>

#include "battle/skill.h"
#include "battle_fixture.h"
#include "database/name_tables.h"
#include "units/chara.h"

using BattleFixture::loggedBy;

namespace {

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class SkillRecordTest : public BattleTest {};

TEST_F(SkillRecordTest, StateEntriesTakeNumbersByPositionAfterAnySideKeyword) {
    struct Case {
        const char* cell;
        int turns, value;
        bool toAttacker;
    } cases[] = {
        {"Venom'4'20'attacker", 4, 20, true},
        {"Venom'attacker'4'20", 4, 20, true},
        {"Venom'4'attacker'20", 4, 20, true},
        {"Venom'target'4'20", 4, 20, false},
        {"Venom'attacker'3'target", 3, 10, false},  // a later keyword wins
        {"Venom", 3, 10, false},                    // state.csv defaults
        {"Venom'attacker", 3, 10, true},
        {"Venom''3", 3, 3, false},  // the empty token is skipped silently
        {"Burn'-65536'7", -65536, 7, false},
    };
    for (const Case& c : cases) {
        std::vector<SkillStateEntry> entries;
        std::string log = loggedBy([&] { entries = parseSkillStates(c.cell); });
        SCOPED_TRACE(c.cell);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].turns, c.turns);
        EXPECT_EQ(entries[0].value, c.value);
        EXPECT_EQ(entries[0].toAttacker, c.toAttacker);
        EXPECT_EQ(log, "");
    }
}

TEST_F(SkillRecordTest, StateEntryFaultsAreLoggedAndParsingGoesOn) {
    std::vector<SkillStateEntry> entries;
    std::string log = loggedBy([&] { entries = parseSkillStates("Venom'1'2'attacker'5|Burn'x'4|Stone'1''2"); });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (SkillStateEntry{stateIds["Venom"], true, 1, 2}));
    EXPECT_EQ(entries[1].stateId, stateIds["Burn"]);
    EXPECT_EQ(entries[1].value, 4);  // the bad token keeps its position
    EXPECT_EQ(entries[2].turns, 1);
    EXPECT_EQ(countOf(log, "error paramater num Venom"), 1);
    EXPECT_EQ(countOf(log, "error paramater Burn"), 1);
    EXPECT_EQ(countOf(log, "error paramater num Stone"), 1);  // empty token in a four-token entry
}

TEST_F(SkillRecordTest, EmptyCellsAndEmptyPieces) {
    EXPECT_TRUE(parseSkillStates("").empty());
    EXPECT_TRUE(parseSkillEffects("").empty());
    std::vector<SkillStateEntry> states = parseSkillStates("Burn||Stone|");
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[1].stateId, 0);  // the empty name reads as the first state
    SkillEffectList effects = parseSkillEffects("Warp||Cure");
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[1].code, 0);
}

// A misspelt name would read as the table's first entry (Venom, None): the
// entry is refused with a log line instead, and its neighbours are kept.
TEST_F(SkillRecordTest, EntriesOfUnknownNamesAreRefusedAndLogged) {
    std::vector<SkillStateEntry> states;
    std::string log = loggedBy([&] { states = parseSkillStates("Burn|Venum'3'20|Stone"); });
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].stateId, stateIds["Burn"]);
    EXPECT_EQ(states[1].stateId, stateIds["Stone"]);
    EXPECT_EQ(countOf(log, "unknown state Venum"), 1);

    SkillEffectList effects;
    log = loggedBy([&] { effects = parseSkillEffects("Warp'warp|ForceVenon|Cure"); });
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].code, skillEffectIds["Warp"]);
    EXPECT_EQ(effects[1].code, skillEffectIds["Cure"]);
    EXPECT_EQ(countOf(log, "unknown skill effect ForceVenon"), 1);
}

TEST_F(SkillRecordTest, EffectEntriesTakeParametersByPosition) {
    struct Case {
        const char* cell;
        std::array<int, 4> params;
        const char* log;
    } cases[] = {
        {"Summon'3'2", {3, 2, 0, 0}, ""},
        {"Warp'warp", {1, 0, 0, 0}, ""},
        {"AreaFire'x", {0, 0, 0, 0}, "error paramater AreaFire"},
        {"MPDam'1'2'3'4'5'6", {1, 2, 3, 4}, ""},
        {"MPDam''-4", {0, -4, 0, 0}, "error paramater MPDam"},
    };
    for (const Case& c : cases) {
        SkillEffectList effects;
        std::string log = loggedBy([&] { effects = parseSkillEffects(c.cell); });
        SCOPED_TRACE(c.cell);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0].params, c.params);
        if (*c.log)
            EXPECT_EQ(countOf(log, c.log), 1);
        else
            EXPECT_EQ(log, "");
    }
    EXPECT_EQ(parseSkillEffects("Summon'3'2")[0].code, skillEffectIds["Summon"]);
}

TEST_F(SkillRecordTest, RecordsFillTheSharedEffectTableAndParamsReadTheFirstEntry) {
    // skill 45: "Venom|Burn'attacker" and "RemoveAttri"
    const SkillRecord& record = getSkillRecord(45);
    ASSERT_EQ(record.states.size(), 2u);
    EXPECT_TRUE(record.states[1].toAttacker);
    EXPECT_TRUE(skillHasEffect(45, skillEffectIds["RemoveAttri"]));
    EXPECT_EQ(&record.effects(), &getSkillEffectList(45));
    EXPECT_EQ(getSkillEffectParam(44, skillEffectIds["Summon"], 0), 8);
    EXPECT_EQ(getSkillEffectParam(44, skillEffectIds["Summon"], 1), 2);
    EXPECT_EQ(getSkillEffectParam(44, skillEffectIds["Summon"], 4), 0);
    EXPECT_EQ(getSkillEffectParam(44, skillEffectIds["Warp"], 0), 0);
    skillEffectRecords()[9999] = {{7, {1, 0, 0, 4}}, {7, {2, 0, 0, 0}}};
    EXPECT_EQ(getSkillEffectParam(9999, 7, 0), 1);
    EXPECT_EQ(getSkillEffectParam(9999, 7, 3), 4);       // the fourth, the last there is
    EXPECT_TRUE(getSkillRecord(123456).states.empty());  // inserted empty
    EXPECT_TRUE(CSkill::records().contains(123456));
}

TEST_F(SkillRecordTest, Descriptions) {
    EXPECT_EQ(getSkillDescription(40), "対象を回復");  // a bare Heal skill
    EXPECT_EQ(getSkillDescription(41), "");            // Key has no line
    EXPECT_EQ(getSkillDescription(42), "スキル使用後、対象に毒状態を付与（永続）");
    // state lines (with the state's detail when "realdetail" is 1), then the effect line
    EXPECT_EQ(getSkillDescription(45),
              "スキル使用後、対象に毒状態を付与（3ターン・「毒」状態：毒に侵された）\n"
              "スキル使用後、自分に火傷状態を付与（3ターン・「火傷」状態：火傷を負った）\n"
              "スキル使用後、属性を解除");
    // 99 turns read as lasting, any other count as turns
    SkillStateEntry venom{stateIds["Venom"], false, 98, 5};
    EXPECT_EQ(buildSkillDescription(0, {venom}, {}),
              "スキル使用後、対象に毒状態を付与（98ターン・「毒」状態：毒に侵された）");
    venom.turns = 99;
    EXPECT_EQ(buildSkillDescription(1, {venom}, {}), "スキル使用後、対象に毒状態を付与（永続）");
    // the state's own turns and value where the entry gives none
    venom = {stateIds["Venom"], false, stateDefault, stateDefault};
    EXPECT_EQ(buildSkillDescription(0, {venom}, {}),
              "スキル使用後、対象に毒状態を付与（3ターン・「毒」状態：毒に侵された）");
    // an invincible state: its line alone, no turns
    EXPECT_EQ(buildSkillDescription(0, {{90, false, 3, 0}}, {}), "スキル使用後、対象に無敵状態");
    // the "スキル使用後、" prefix only for effects whose "prefix" is 1
    EXPECT_EQ(buildSkillDescription(0, {}, {{97, {}}, {10, {}}}), "倒れた味方を蘇生\nスキル使用後、属性を解除");
    // the Summon format from data: its %n stays literal
    EXPECT_EQ(getSkillDescription(44), "夜を%n召喚（最大2体）");
}

TEST_F(SkillRecordTest, EffectWithoutDetailTextLogsAndLeavesItsLineEmpty) {
    std::string text;
    std::string log = loggedBy([&] { text = buildSkillDescription(3, {}, {{19, {50, 0, 0, 0}}, {3, {}}}); });
    EXPECT_EQ(text, "範囲ダメージ50%\n");
    EXPECT_EQ(countOf(log, "no detail skill "), 1);
}

TEST_F(SkillRecordTest, FallenUnitLineOfSkill67) {
    scene.fallenChara = -1;
    EXPECT_TRUE(getSkillDescription(67).ends_with("\n対象キャラ　無し"));
    scene.fallenChara = 1;
    EXPECT_TRUE(getSkillDescription(67).ends_with("\n対象キャラ　ヒャッカ"));
    scene.fallenChara = 0;  // character 0 is a unit too
    EXPECT_TRUE(getSkillDescription(67).ends_with("\n対象キャラ　サユリ"));
    EXPECT_EQ(getSkillDescription(42).find("対象キャラ"), std::string::npos);
}

TEST(SummonFormatTest, OnlyStringAndNumberConversionsAreFilled) {
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {
        {"%sと%sを%d体", "夜と夜を2体"},
        {"%sを%d体", "夜を2体"},
        {"%n%x%p%5d", "%n%x%p%5d"},
        {"%d%d%s%s%s", "2%d夜夜%s"},
        {"100%%", "100%"},
        {"%", "%"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(formatSummonText(c.format, "夜", "夜", 2), c.text) << c.format;
}

}  // namespace
