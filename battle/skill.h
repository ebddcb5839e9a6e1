#pragma once
// CSkill: the skill records built once at start-up from skill.csv's "state"
// and "ability" columns, the effect text of every skill, the icon sheets of
// the skill windows, the skill detail window, and the resolution of one hit
// of a fight (damage or healing, the abilities' reactions, the skill's own
// states and effect codes).
//
// The effect entries of a skill live in database/skills.h's
// `skillEffectRecords()`, which the unit rules read too; a SkillRecord holds
// the state entries and the text and reads its effects from there.
#include <array>
#include <functional>
#include <unordered_map>
#include <vector>

#include "database/skills.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/game_env.h"
#include "units/war_scene.h"

class CChara;

// One state a hit of the skill gives. Turns or value -65536 stand for the
// state's default.
struct SkillStateEntry {
    int stateId = 0;
    bool toAttacker = false;
    int turns = 0;
    int value = 0;
    bool operator==(const SkillStateEntry&) const = default;
};

struct SkillRecord {
    int skill = 0;
    std::vector<SkillStateEntry> states;
    Zorel::String description;
    // The skill's effect entries, in the order of its "ability" column.
    SkillEffectList& effects() const { return getSkillEffectList(skill); }
};

// The record of the skill; a number without one gets an empty record.
SkillRecord& getSkillRecord(int skill);
// Parameter k (0 for p1 .. 3 for p4) of the skill's first entry with the
// code; 0 when there is none.
int getSkillEffectParam(int skill, int code, int k);
inline int getSkillEffectParam(int skill, EffectCode code, int k) {
    return getSkillEffectParam(skill, numberOf(code), k);
}

// The "state" cell: entries split at "|", tokens at "'". Faults are logged as
// errors and parsing goes on.
std::vector<SkillStateEntry> parseSkillStates(const Zorel::String& cell);
// The "ability" cell: entries split at "|", tokens at "'".
SkillEffectList parseSkillEffects(const Zorel::String& cell);
// The effect text of a skill of that kind with those entries.
Zorel::String buildSkillDescription(int kind, const std::vector<SkillStateEntry>& states,
                                    const SkillEffectList& effects);
// The Summon line from a format read from data: each "%s" takes the next of
// the two names, the first "%d" takes the count and "%%" is a percent sign;
// every other "%" sequence, and a conversion whose arguments are used up,
// stays as written.
Zorel::String formatSummonText(const Zorel::String& format, const Zorel::String& name1, const Zorel::String& name2,
                               int count);
// Builds the records of every skill of `skillIds` (once; later calls keep the
// first records).
void buildSkillRecords();

// The first cell around (x, y) that `accepts`: distance 1 in the eight
// directions (+x first, then clockwise), then distance 2, up to 47; cells
// off the grid never pass. (-1, -1) when none does.
GridCell findCellAround(int x, int y, const std::function<bool(int, int)>& accepts);
// The random generator of the skill effects.
Zorel::RandomGen& skillRandom();

// The names the Summon text shows by p1.
Zorel::String summonName(int p1);
// The character keys the Summon effect places by p1 (0..8).
extern const std::array<const char*, 9> summonKeys;
// The items the GetRandomItem effect draws from.
extern const std::array<int, 16> randomItemTable;

// Where the skill code plays hit sounds and voices; the engine's playback by
// default. Tests install a recorder.
class SkillSounds {
public:
    virtual ~SkillSounds() = default;
    virtual void playSe(int n);
    virtual void playVoice(int voiceSet, const Zorel::String& category);
};
SkillSounds& skillSounds();
void setSkillSounds(SkillSounds* sounds);

// Where the war map remembers its fallen player unit (skill 67's text and
// the Resurrect effect); -1 none.
int fallenCharaId();

// One text of the skill detail window.
struct DetailText {
    Zorel::String text;
    Zorel::String style;
    int x = 0;
    int y = 0;
    int mode = -1;  // 0 shrink, 1 wrap, -1 neither
    int limit = -1;
};

// The hit resolveHit resolves: a critical hit, a counter's, the assisting
// unit's, in the fight's short form (no hit effects), a follow-up hit.
struct HitCase {
    bool critical = false;
    bool counter = false;
    bool assistHit = false;
    bool quick = false;
    bool followUp = false;
};

class CSkill : public CObject<GameEnv> {
public:
    // Loads the icon sheets and builds the skill records.
    CSkill();
    ~CSkill() override = default;

    // The records by skill number, filled by the constructor.
    static std::unordered_map<int, SkillRecord>& records();

    static void fillRangeGrid(RangeGrid& grid, int min, int max, int x, int y);
    // The skills the character can choose (`usableSkillsOf`), in table order
    // (not sorted; the normal attack may appear twice).
    static std::vector<int> usableSkills(int charaId);
    // The cell of skill.png the skill's icon is: "icon", plus 5 for a couple
    // skill; -1 outside 0..9.
    static int iconIndex(int skill);
    Zorel::Sprite getIcon(int skill) const;
    // The inner height of the detail window.
    static int detailWindowHeight(int skill);
    // The same from the line counts of description and flavour text.
    static int detailWindowHeightFor(int descriptionLines, int flavorLines, bool partner);
    // The window's texts for the skill (and the unit using it, or null).
    static std::vector<DetailText> detailWindowTexts(int skill, const CChara* unit, int x, int y);
    void drawDetailWindow(int skill, CChara* unit, int x, int y) const;

    // One hit of a fight: attacker, target, skill (-1 the weapon). The
    // result is the target's HP change (negative for a heal).
    static int resolveHit(CChara* attacker, CChara* target, int skill, HitCase hitCase = {});

    std::array<Zorel::Sprite, 4> spareIcons;
    std::array<Zorel::Sprite, 8> attributeIcons;
    std::array<Zorel::Sprite, 5> heartIcons;
    std::array<Zorel::Sprite, 10> skillIcons;
};

Zorel::String getSkillDescription(int skill);
Zorel::String getSkillFlavor(int skill);
int getSkillUser(int skill);

// Installs the skill's icon and detail window in the war map's list menu.
void installSkillMenuView(CSkill* skill);
