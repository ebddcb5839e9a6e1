#pragma once
// The game's parts for the benches that measure the shell's own work: the
// game's own parts, but parts that build nothing for the units, the war map,
// the skills, the effects and the party.
#include "game/wiring.h"
#include "story/player.h"

namespace benchsupport {

class QuietUnits final : public UnitsPart {
public:
    void buildCharaTable() override {}
    void loadSharedImages() override {}
    CChara* createChara(int) override { return nullptr; }
};

class QuietWarMap final : public WarMapPart {
public:
    void loadTerrainTable() override {}
    void create() override {}
    void destroy() override {}
    void update() override {}
    void draw() override {}
    void clearUnits() override {}
    void closeMenu() override {}
    void finishCamera() override {}
    bool inBattle() const override { return false; }
};

class QuietSkills final : public SkillsPart {
public:
    void create() override {}
    void destroy() override {}
};

class QuietEffects final : public EffectsPart {
public:
    Zorel::psl::BindHook scriptNatives() override { return nullptr; }
    void create() override {}
    void destroy() override {}
    void update() override {}
    void draw() override {}
    void clearDrawPasses() override {}
    void updateViewer(bool) override {}
    void drawViewer() override {}
};

class QuietParty final : public PartyPart {
public:
    CPlayer& player() override { return held; }
    void create() override {}
    void destroy() override {}
    void reset() override {}
    void setDifficulty(int) override {}
    bool medalHeld(int) const override { return false; }
    void obtainItem(int) override {}
    void addMember(CChara*) override {}
    int difficulty() const override { return 0; }
    std::vector<CChara*> party() const override { return {}; }
    void removeRescueItems() override {}

private:
    CPlayer held;
};

// The game's own wiring with the units, the war map, the skills, the effects
// and the party replaced by the quiet ones, so that every part the title and
// start-up reach is there and the parts that ask their neighbours see the
// quiet ones.
struct QuietParts {
    QuietParts() {
        parts.units = &units;
        parts.war = &war;
        parts.skills = &skills;
        parts.effects = &effects;
        parts.party = &party;
    }
    QuietParts(const QuietParts&) = delete;
    QuietParts& operator=(const QuietParts&) = delete;

    QuietUnits units;
    QuietWarMap war;
    QuietSkills skills;
    QuietEffects effects;
    QuietParty party;
    GameWiring wiring;
    GameParts& parts = wiring.parts;
};

}  // namespace benchsupport
