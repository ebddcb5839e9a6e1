#pragma once
// The stand-ins of the parts not built yet, one per interface. Each answers
// as if its part had nothing to show (no talk runs, no save screen is open,
// no movie plays, scenario 0) and writes "not built yet: <part>" to the log
// the first time it is asked anything (the log is on in developer mode).
// A part that is built replaces its stand-in's line in wireStandIns
// (game/stand_ins.cpp) with its own wire function.
#include "game/parts.h"
#include "saves/save_game.h"

// Logs "not built yet: <name>" once.
class MissingPart {
public:
    explicit MissingPart(const char* name) : name(name) {}
    void note() const;
    const char* partName() const { return name; }

private:
    const char* name;
    mutable bool noted = false;
};

// The war scene's fight: no exchange ever starts or ends.
class WarFightStandIn final : public WarFight {
public:
    explicit WarFightStandIn(const MissingPart& missing) : missing(missing) {}
    void start(CChara*, const std::vector<CChara*>&, CChara*, CChara*, CChara*, int, bool, int, bool) override;
    void setBackBase(const Zorel::String&) override;
    void setBackground(const Zorel::String&) override;
    int targetCount() const override;
    void resetExchange() override;
    void stop() override;
    void update() override;
    void draw() override;
    bool coversScreen() const override;

    const MissingPart& missing;
};

class FightStandIn final : public FightPart {
public:
    void loadBattlerScripts() override;
    void clearBattlerScriptCache() override;
    void drawOverlay() override;
    std::unique_ptr<WarFight> createFight() override;

    MissingPart missing{"fight scene"};
};

// No talk ever runs; the labels of a talk file are read all the same.
class TalkStandIn final : public TalkPart {
public:
    void create() override;
    void destroy() override;
    void update() override;
    void draw() override;
    void clear() override;
    bool isActive() const override;
    void start(const Zorel::String& name, const Zorel::String& label) override;
    std::vector<Zorel::String> labels(const Zorel::String& name) const override;

    MissingPart missing{"talk"};
};

// Scenario 0 always; nothing follows a map.
class CampaignStandIn final : public CampaignPart {
public:
    void createIntermission() override;
    void destroyIntermission() override;
    void createScenario() override;
    void destroyScenario() override;
    void updateIntermission() override;
    void drawIntermission() override;
    void updateScenario() override;
    void drawScenario() override;
    void clearScenarioTimers() override;
    void setScenario(int part, int scenario) override;
    int scenarioId() const override;
    void startAfterTalk() override;
    void startAdvance() override;
    void pickTip() override;
    void awardMedal(int medal) override;
    void returnToIntermission() override;

    MissingPart missing{"campaign"};
};

// What the saves read of the talk scene and the intermission: nothing runs,
// and a load restores nothing of either.
class TalkSaveStandIn final : public SaveTalk {
public:
    Zorel::String scriptName() const override;
    int messageStartLine() const override;
    Zorel::String backgroundName() const override;
    std::vector<SavedPortrait> portraits() const override;
    void clearCharacters() override;
    void start(const Zorel::String& script) override;
    void setCurrentLine(int line) override;
    void setBackground(const Zorel::String& name) override;
    void addPortrait(const Zorel::String& name, int second, int picture, int x, float scale) override;

    MissingPart missing{"talk scene (saves)"};
};

class IntermissionSaveStandIn final : public SaveIntermission {
public:
    std::vector<std::pair<int, bool>> sortieSelection() const override;
    void enterFromSave() override;
    void setSortieSelection(const std::vector<std::pair<int, bool>>& entries) override;

    MissingPart missing{"intermission (saves)"};
};
SaveTalk& talkSaveStandIn();
SaveIntermission& intermissionSaveStandIn();

class MovieStandIn final : public MoviePart {
public:
    void create() override;
    void destroy() override;
    bool playing() const override;
    void update() override;
    void draw() override;

    MissingPart missing{"movie"};
};

class EndingStandIn final : public EndingPart {
public:
    void create() override;
    void destroy() override;
    void update() override;
    void draw() override;

    MissingPart missing{"ending"};
};

class GalleryStandIn final : public GalleryPart {
public:
    void create() override;
    void destroy() override;
    void update() override;
    void draw() override;
    void openMedals() override;

    MissingPart missing{"gallery"};
};
