/*
 * Turns the text cells of the skill table into records and answers the questions the menus ask
 * about them. Building a CSkill loads the icons and runs buildSkillRecords, which parses each
 * skill's states and effects and writes its description from them. The records live in one map
 * shared by the whole program, so they must be built before a lookup creates an empty entry in
 * their place. The detail window is measured, laid out as a list of texts and then drawn, and
 * these steps share the same widths and offsets. Sounds and the menu view pass through pointers
 * that can be exchanged.
 */
#include "battle/skill.h"

#include <algorithm>

#include "database/database.h"
#include "database/name_tables.h"
#include "database/states.h"
#include "database/text_table.h"
#include "engine/constants.h"
#include "engine/sound_playback.h"
#include "engine/text.h"
#include "shell/dialog.h"
#include "shell/menu.h"
#include "units/chara.h"
#include "units/war_scene.h"

// The map is created on first use, so it does not depend on the order in which globals are set up.
// References to its records stay valid while others are added, as unordered_map guarantees.
std::unordered_map<int, SkillRecord>& CSkill::records() {
    static std::unordered_map<int, SkillRecord> byNumber(8);
    return byNumber;
}

namespace {

void logSkillError(const char* message, const Zorel::String& name) { Zorel::String(message + name).logError(); }

// Both numbers are compared with effect.code, which comes from skillEffectIds, and so must change
// together with that table.
constexpr int keyEffect = 124;
constexpr int summonEffect = 110;

// Looks at the first character only, so a token such as "3x" or a lone "-" also passes.
bool startsNumber(const Zorel::String& token) {
    return !token.empty() && ((token[0] >= '0' && token[0] <= '9') || token[0] == '-');
}

// An entry is a state name followed by optional parts split by an apostrophe: "X'3'20" sets 3
// turns and value 20, and "X'attacker'3'20" does the same for the user of the skill. The name must
// already have passed knownEntryName.
SkillStateEntry parseStateEntry(const Zorel::String& piece) {
    std::vector<Zorel::String> tokens = piece.split("'");
    Zorel::String name = tokens.empty() ? Zorel::String() : tokens[0];
    SkillStateEntry entry;
    entry.stateId = stateIds[name];
    // The state's own turns and value are put in first, so a part that is left out or empty keeps
    // them: "X''20" changes only the value.
    entry.turns = gameDatabase().state.get(entry.stateId, "turn").toInt();
    entry.value = gameDatabase().state.get(entry.stateId, "value").toInt();
    // Too many parts are logged, but the entry is still read.
    if (tokens.size() >= 5) logSkillError("error paramater num ", name);
    int keywordSeen = 0;
    for (size_t p = 1; p < tokens.size(); ++p) {
        const Zorel::String& token = tokens[p];
        int position = static_cast<int>(p);
        if (token.empty()) {
            if (tokens.size() >= 4) logSkillError("error paramater num ", name);
        } else if (startsNumber(token)) {
            // A keyword takes up one place and moves the expected places of the numbers by one. In
            // "X'attacker'3'20" the 3 is at position 2 = 1 + 1 and the 20 at position 3 = 2 + 1. A
            // number anywhere else is dropped without a log.
            if (position == 1 + keywordSeen)
                entry.turns = token.toInt();
            else if (position == 2 + keywordSeen)
                entry.value = token.toInt();
        } else if (token == "attacker") {
            entry.toAttacker = true;
            keywordSeen = 1;
        } else if (token == "target") {
            entry.toAttacker = false;
            keywordSeen = 1;
        } else {
            logSkillError("error paramater ", name);
        }
    }
    return entry;
}

// Reads up to four parameters after the name and ignores further ones: "X'2'warp" sets the first
// to 2 and the second to 1. An empty or unknown word is logged and its parameter keeps its initial
// value, so later ones do not move up.
SkillEffect parseEffectEntry(const Zorel::String& piece) {
    std::vector<Zorel::String> tokens = piece.split("'");
    Zorel::String name = tokens.empty() ? Zorel::String() : tokens[0];
    SkillEffect effect;
    effect.code = skillEffectIds[name];
    for (size_t p = 1; p < tokens.size() && p <= 4; ++p) {
        const Zorel::String& token = tokens[p];
        int& param = effect.params[p - 1];
        if (token == "warp")
            param = 1;
        else if (startsNumber(token))
            param = token.toInt();
        else
            logSkillError("error paramater ", name);
    }
    return effect;
}

Zorel::String stateDetail(const SkillStateEntry& entry) {
    // stateDefault is a marker, not a number to show, so the state's table entry supplies the real
    // turns and value.
    int turns = entry.turns == stateDefault ? gameDatabase().state.get(entry.stateId, "turn").toInt() : entry.turns;
    int value = entry.value == stateDefault ? gameDatabase().state.get(entry.stateId, "value").toInt() : entry.value;
    Zorel::String detail;
    // The extra explanation is used only in the last return below; invincible and permanent states
    // are described without it.
    if (gameDatabase().state.get(entry.stateId, "realdetail").toInt() == 1) {
        Zorel::String stateName = gameDatabase().state.get(entry.stateId, "name");
        Zorel::String message = gameDatabase().state.get(entry.stateId, "message");
        detail = Zorel::String("・「%s」状態：%s", stateName.c_str(), message.c_str());
    }
    // The state's skillmessage is itself the format and receives the value, so its placeholder
    // must fit an int.
    Zorel::String line = Zorel::String(stateData(entry.stateId).skillmessage, value).fromCStr();
    if (gameDatabase().state.get(entry.stateId, "invincible").toInt() == 1) return line;
    // 99 turns stands for a state without end and is worded that way instead of showing the
    // number.
    if (turns == 99) return line + "を付与（永続）";
    return line + Zorel::String(Zorel::String("を付与（{}ターン"), turns).fromCStr() + detail + "）";
}

}  // namespace

// An unknown number gets a new record that holds nothing but that number, so callers never need to
// check for absence. Since buildSkillRecords passes over numbers already present, it has to run
// before the first lookup.
SkillRecord& getSkillRecord(int skill) {
    auto [found, inserted] = CSkill::records().try_emplace(skill);
    if (inserted) found->second.skill = skill;
    return found->second;
}

// `k` runs from 0 to 3. The first entry with the code wins if it appears twice. A result of 0 can
// mean a missing effect, a `k` out of range or a parameter that is really 0.
int getSkillEffectParam(int skill, int code, int k) {
    if (k < 0 || k > 3) return 0;
    for (const SkillEffect& effect : getSkillEffectList(skill))
        if (effect.code == code) return effect.params[static_cast<size_t>(k)];
    return 0;
}

namespace {

// Whether the table knows the name that leads an entry (the empty name
// included); an unknown name is logged and its entry refused, so a misspelt
// name in the data cannot stand for the table's first entry.
bool knownEntryName(const NameTable& table, const Zorel::String& piece, const char* what) {
    std::vector<Zorel::String> tokens = piece.split("'");
    Zorel::String name = tokens.empty() ? Zorel::String() : tokens[0];
    if (table.contains(name)) return true;
    Zorel::String("unknown %s %s", what, name.c_str()).logError();
    return false;
}

}  // namespace

// Entries are split by "|" and keep the order of the cell, which is also their order in the
// description. A refused entry is left out without affecting its neighbours.
std::vector<SkillStateEntry> parseSkillStates(const Zorel::String& cell) {
    std::vector<SkillStateEntry> entries;
    for (const Zorel::String& piece : cell.split("|"))
        if (knownEntryName(stateIds, piece, "state")) entries.push_back(parseStateEntry(piece));
    return entries;
}

SkillEffectList parseSkillEffects(const Zorel::String& cell) {
    SkillEffectList effects;
    for (const Zorel::String& piece : cell.split("|"))
        if (knownEntryName(skillEffectIds, piece, "skill effect")) effects.push_back(parseEffectEntry(piece));
    return effects;
}

// Only these two numbers have a name here; the empty string for the others makes a %s in the
// summon text vanish.
Zorel::String summonName(int p1) {
    if (p1 == 7) return "投石機";
    if (p1 == 8) return "夜";
    return {};
}

// Fills the format by hand, so the names and the count may stand in any order: "%sx%d" with "A"
// and 2 gives "Ax2". The first two %s and the first %d are replaced, %% becomes %, and anything
// beyond that is copied as it stands.
Zorel::String formatSummonText(const Zorel::String& format, const Zorel::String& name1, const Zorel::String& name2,
                               int count) {
    const Zorel::String* names[2] = {&name1, &name2};
    size_t namesUsed = 0;
    bool countUsed = false;
    Zorel::String out;
    const char* text = format.c_str();
    for (size_t i = 0; text[i] != '\0'; ++i) {
        // Looking one character ahead is within bounds even for a % at the very end, where it
        // meets the terminating zero and the % is copied.
        char conversion = text[i] == '%' ? text[i + 1] : '\0';
        if (conversion == 's' && namesUsed < 2) {
            out += *names[namesUsed++];
            ++i;
        } else if (conversion == 'd' && !countUsed) {
            out += std::to_string(count);
            countUsed = true;
            ++i;
        } else if (conversion == '%') {
            out += '%';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The lines come in a fixed order: the heal line, the states, then the effects. For Attack and
// Magic, every state line opens with the words that place it after the skill's use.
Zorel::String buildSkillDescription(int kind, const std::vector<SkillStateEntry>& states,
                                    const SkillEffectList& effects) {
    const auto skillKind = static_cast<SkillKind>(kind);
    Zorel::String prefix = skillKind == SkillKind::Attack || skillKind == SkillKind::Magic ? "スキル使用後、" : "";
    Zorel::String text = skillKind == SkillKind::Heal ? "対象を回復" : "";
    for (const SkillStateEntry& entry : states) {
        // The break is added before a line and only when there is text already, so the description
        // neither starts nor ends with an empty line.
        if (!text.empty()) text += "\n";
        text += prefix;
        text += entry.toAttacker ? "自分に" : "対象に";
        text += stateDetail(entry);
    }
    for (const SkillEffect& effect : effects) {
        // Skipped before the line break is added, so a key effect leaves no blank line behind.
        if (effect.code == keyEffect) continue;
        if (!text.empty()) text += "\n";
        Zorel::String detail = gameDatabase().skillAbility.get(effect.code, "detail");
        if (detail.empty()) logSkillError("no detail skill ", gameDatabase().skillAbility.get(effect.code, "name"));
        // Unlike states, an effect gets the opening words only if its table row asks for them.
        if (gameDatabase().skillAbility.get(effect.code, "prefix").toInt() == 1) text += prefix;
        if (effect.code == summonEffect) {
            // The same name is passed twice because the format may hold two name places.
            Zorel::String name = summonName(effect.params[0]);
            text += formatSummonText(detail, name, name, effect.params[1]).fromCStr();
        } else {
            const auto& p = effect.params;
            text += Zorel::String(detail, p[0], p[1], p[2], p[3]).fromCStr();
        }
    }
    return text;
}

void buildSkillRecords() {
    // Looping over a copy keeps the iteration valid even if skillIds changes while the cells are
    // parsed.
    NameTable names = skillIds;
    for (const auto& [name, skill] : names) {
        // Skips numbers that are already built, so a second CSkill or a second name for the same
        // number does not do the work again.
        if (CSkill::records().contains(skill)) continue;
        SkillRecord& record = getSkillRecord(skill);
        record.states = parseSkillStates(gameDatabase().skill.get(skill, "state"));
        // Effects are kept in their own table, apart from the record. The description comes last
        // because it is written from both states and effects.
        skillEffectRecords()[skill] = parseSkillEffects(gameDatabase().skill.get(skill, "ability"));
        record.description = buildSkillDescription(getSkillType(skill), record.states, record.effects());
    }
}

// Sounds.

void SkillSounds::playSe(int n) { Zorel::playSe(n); }
void SkillSounds::playVoice(int voiceSet, const Zorel::String& category) {
    Zorel::playSeDelayed(Zorel::getVoice(category, voiceSet, -1), 0);
}

namespace {
SkillSounds engineSounds;
SkillSounds* installedSounds = nullptr;
}  // namespace

SkillSounds& skillSounds() { return installedSounds ? *installedSounds : engineSounds; }
// The pointer is kept but not owned, so the object must live until it is replaced. Null brings the
// engine's own sounds back.
void setSkillSounds(SkillSounds* sounds) { installedSounds = sounds; }

int fallenCharaId() { return warScene().fallenCharaId(); }

// CSkill.

CSkill::CSkill() {
    Zorel::loadDivSprites(systemPath + "attri.png", 8, 8, 1, 48, 48, attributeIcons.data());
    Zorel::loadDivSprites(systemPath + "heart.png", 5, 5, 1, 32, 32, heartIcons.data());
    // The counts passed here, 8 attributes and 10 skill icons, are the limits that
    // drawDetailWindow and iconIndex check against, so they must change together.
    Zorel::loadDivSprites(system3Path + "skill.png", 10, 10, 1, 37, 37, skillIcons.data());
    buildSkillRecords();
}

// The leading :: selects the free function; without it the method would call itself without end.
void CSkill::fillRangeGrid(RangeGrid& grid, int min, int max, int x, int y) { ::fillRangeGrid(grid, min, max, x, y); }

std::vector<int> CSkill::usableSkills(int charaId) { return usableSkillsOf(charaId); }

// Skills with a couple use the second half of the ten icons: a table value of 2 gives 2, or 7 with
// a couple. A result outside 0 to 9, such as 6 + 5 = 11, becomes -1, for which getIcon returns an
// empty sprite.
int CSkill::iconIndex(int skill) {
    int index = gameDatabase().skill.get(skill, "icon").toInt() + (skillHasCouple(skill) ? 5 : 0);
    return index >= 0 && index < 10 ? index : -1;
}

Zorel::Sprite CSkill::getIcon(int skill) const {
    int index = iconIndex(skill);
    return index < 0 ? Zorel::Sprite() : skillIcons[static_cast<size_t>(index)];
}

// Each text line and the partner row take 20 pixels. Three description lines and one flavor line
// give (3 + 1 - 1) * 20 + 142 = 202, or 222 with a partner. Without a description the flavor moves
// up by 6, giving 136 for one line.
int CSkill::detailWindowHeightFor(int descriptionLines, int flavorLines, bool partner) {
    int c = partner ? 1 : 0;
    return (descriptionLines + flavorLines - (1 - c)) * 20 - (descriptionLines == 0 ? 6 : 0) + 142;
}

// The styles and the width of 250 must match those in detailWindowTexts, or the window would not
// fit its text.
int CSkill::detailWindowHeight(int skill) {
    int d = measureText(getSkillDescription(skill), "windowDetail", 250);
    int f = measureText(getSkillFlavor(skill), "windowFlavor", 250);
    return detailWindowHeightFor(d, f, !getSkillCouplePartners(skill).empty());
}

// Only collects the texts and their places, without drawing; `x` and `y` are the window's top left
// corner.
std::vector<DetailText> CSkill::detailWindowTexts(int skill, const CChara* unit, int x, int y) {
    std::vector<DetailText> texts;
    auto add = [&texts](Zorel::String text, const char* style, int tx, int ty, int mode = -1, int limit = -1) {
        texts.push_back({std::move(text), style, tx, ty, mode, limit});
    };
    add(getSkillName(skill), "windowName", x + 60, y + 20, 0, 200);
    add(textById(31), "windowLabel", x + 12, y + 61);
    add(textById(32), "windowLabel", x + 84, y + 61);
    add(textById(34), "windowLabel", x + 12, y + 81);
    add(textById(35), "windowLabel", x + 84, y + 81);
    add(textById(36), "windowLabel", x + 168, y + 81);
    // With a unit, the cost is the one that unit pays; without one, it is the skill's own.
    int mp = unit ? unit->skillMpCost(skill) : getSkillMp(skill);
    add(Zorel::String(std::to_string(mp)), "windowValue", x + 52, y + 61);
    // The labels are not in numerical order: target 2 uses text 46 and target 3 uses 45. A target
    // outside 0 to 4 shows an empty text.
    static constexpr int targetLabels[5] = {43, 44, 46, 45, 47};
    int target = getSkillTarget(skill);
    add(target >= 0 && target < 5 ? textById(targetLabels[target]) : Zorel::String(), "windowValue", x + 124, y + 61);
    add(skillKindOf(skill) == SkillKind::Support ? Zorel::String("--")
                                                 : Zorel::String(std::to_string(getSkillPower(skill))),
        "windowValue", x + 52, y + 81);
    int scopeMin = getSkillScopeMin(skill);
    int scopeMax = getSkillScopeMax(skill);
    // Equal limits show one number and 1 to 3 shows "1-3". A larger maximum of 99 or more shows
    // only the infinity sign, and the minimum is dropped.
    if (scopeMin == scopeMax) {
        add(Zorel::String(std::to_string(scopeMin)), "windowValue", x + 124, y + 81);
    } else if (scopeMax < 99) {
        add(Zorel::String(std::to_string(scopeMin)), "windowValue", x + 124, y + 81);
        add("-", "windowValue", x + 137, y + 81);
        add(Zorel::String(std::to_string(scopeMax)), "windowValue", x + 146, y + 81);
    } else {
        add("∞", "windowValue", x + 124, y + 81);
    }
    int rangeMax = getSkillRangeMax(skill);
    // The stored range counts from 0, so 0 is shown as 1; 99 or more is shown as endless.
    add(rangeMax < 99 ? Zorel::String(std::to_string(rangeMax + 1)) : Zorel::String("∞"), "windowValue", x + 208,
        y + 81);
    std::vector<int> partners = getSkillCouplePartners(skill);
    bool partner = !partners.empty();
    if (partner) {
        add(textById(37), "windowLabel", x + 12, y + 101);
        // Only the first partner is named, even if the skill has several.
        add(gameDatabase().chara.get(partners[0], "name"), "windowValue", x + 124, y + 101, 0, 144);
    }
    Zorel::String description = getSkillDescription(skill);
    int d = measureText(description, "windowDetail", 250);
    // The partner row pushes the texts below it down by 20, the same amount detailWindowHeightFor
    // adds.
    int shift = partner ? 20 : 0;
    add(description, "windowDetail", x + 12, y + 108 + shift, 1, 250);
    // The flavor starts below the measured description: with three lines and a partner at y + 114
    // + 60 + 20 = y + 194. The 6 taken off for an empty description matches the height formula.
    add(getSkillFlavor(skill), "windowFlavor", x + 12, y + 114 + 20 * d - (d == 0 ? 6 : 0) + shift, 1, 250);
    return texts;
}

// `unit` may be null, which shows the skill's own MP cost. The window is drawn first so that the
// icons and texts lie on top of it.
void CSkill::drawDetailWindow(int skill, CChara* unit, int x, int y) const {
    int height = detailWindowHeight(skill);
    drawSubWindow(x, y, 280, height);
    getIcon(skill).draw(x + 11, y + 11, 1.0f, 0.0f, false);
    int attribute = getSkillAttribute(skill);
    if (attribute >= 0 && attribute < 8)
        attributeIcons[static_cast<size_t>(attribute)].drawRota(x + 252, y + 75, 1.0f, 0.0f, false);
    for (const DetailText& text : detailWindowTexts(skill, unit, x, y))
        drawText(text.text, text.style, static_cast<float>(text.x), static_cast<float>(text.y), 0, text.mode, -1, false,
                 static_cast<float>(text.limit), false);
}

// Works on a copy, so the line added for skill 67 is not stored in the record and follows the
// currently fallen unit at each call. The window's measuring also goes through here and so makes
// room for that line.
Zorel::String getSkillDescription(int skill) {
    Zorel::String text = getSkillRecord(skill).description;
    if (skill == 67) {
        int fallen = fallenCharaId();
        if (fallen < 0)
            text += "\n対象キャラ　無し";
        else
            text += Zorel::String("\n対象キャラ　%s", gameDatabase().chara.get(fallen, "name").c_str());
    }
    return text;
}

Zorel::String getSkillFlavor(int skill) { return gameDatabase().skill.get(skill, "flavor"); }

int getSkillUser(int skill) { return charaIds[gameDatabase().skill.get(skill, "user")]; }

namespace {

// Passes the menu's requests on to the CSkill in `owner`. Without an owner the icon is empty and
// nothing is drawn, while the height still works because it needs no object.
class SkillMenuView : public MenuSkillView {
public:
    Zorel::Sprite getIcon(int skill) override { return owner ? owner->getIcon(skill) : Zorel::Sprite(); }
    void drawDetailWindow(int skill, CChara* unit, int x, int y) override {
        if (owner) owner->drawDetailWindow(skill, unit, x, y);
    }
    int detailWindowHeight(int skill) override { return CSkill::detailWindowHeight(skill); }
    CSkill* owner = nullptr;
};
SkillMenuView menuView;

}  // namespace

// The view does not own `skill`, so this must be called with null before that object is destroyed.
// Null also takes the view out of the menu.
void installSkillMenuView(CSkill* skill) {
    menuView.owner = skill;
    setMenuSkillView(skill ? &menuView : nullptr);
}
