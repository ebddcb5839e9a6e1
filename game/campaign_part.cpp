// The campaign: the scenario runner (gameEnv->scenario) and the intermission
// (gameEnv->intermission), linked to the talk, the saves, the war map, the
// options screen and the music of the parts around them. It also serves the
// talk's campaign (the intermission at the end of a story talk, the scenario
// number, the title card, the finishing countdown) and the talk's war-map
// commands, and keeps the intermission's part of a game save.
#include <memory>

#include "game/scene_slot.h"
#include "game/startup.h"
#include "game/wiring.h"
#include "saves/save_game.h"
#include "shell/dialog.h"
#include "shell/frame_loop.h"
#include "shell/game_env.h"
#include "shell/menu.h"
#include "story/campaign_war.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"
#include "story/talk.h"
#include "story/talk_war_commands.h"
#include "tactical/war.h"
#include "units/chara.h"

namespace {

// The talk scene as the scenario reaches it: `set` loads the "before" talk,
// the end of the title card resets the talk, which starts it.
class TalkLink final : public CampaignTalk {
public:
    explicit TalkLink(const GameParts& parts) : parts(parts) {}
    bool active() const override { return parts.talk->isActive(); }
    void loadScript(const Zorel::String& name) override {
        if (CTalk* talk = gameEnv->talk) talk->loadScript(name);
    }
    void reset() override {
        if (CTalk* talk = gameEnv->talk) talk->reset();
    }
    void start(const Zorel::String& name, const Zorel::String& label) override { parts.talk->start(name, label); }
    bool windowForcedHidden() const override { return gameEnv->talk && gameEnv->talk->windowForcedHidden; }
    void setWindowForcedHidden(bool on) override {
        if (CTalk* talk = gameEnv->talk) talk->windowForcedHidden = on;
    }

private:
    const GameParts& parts;
};

class SavesLink final : public CampaignSaves {
public:
    explicit SavesLink(const GameParts& parts) : parts(parts) {}
    void saveGame(const Zorel::String& folder, int slot) override { parts.saves->saveGame(folder, slot); }
    void openScreen(const Zorel::String& folder, int x, int y, bool canSave, bool canLoad, bool canClose) override {
        parts.saves->openScreen(folder, x, y, canSave, canLoad, canClose);
    }
    bool isOpen() const override { return parts.saves->isOpen(); }
    void close() override { parts.saves->close(); }
    void update() override { parts.saves->update(); }
    void draw() override { parts.saves->draw(); }

private:
    const GameParts& parts;
};

// The war scene is made after the campaign: it is looked up at each call.
class WarLink final : public CampaignWar {
public:
    void loadMap(int mapId, const std::vector<CChara*>& units) override {
        if (CWar* war = gameEnv->war) WarMapLink(*war).loadMap(mapId, units);
    }
    void enterPreview() override {
        if (CWar* war = gameEnv->war) WarMapLink(*war).enterPreview();
    }
    bool listMenuOpen() const override { return gameEnv->war && WarMapLink(*gameEnv->war).listMenuOpen(); }
    void closeListMenu() override {
        if (CWar* war = gameEnv->war) WarMapLink(*war).closeListMenu();
    }
};

class ShellLink final : public CampaignShell {
public:
    explicit ShellLink(const GameParts& parts) : parts(parts) {}
    void setMode(int mode) override { gameEnv->setMode(static_cast<GameMode>(mode)); }
    bool developer() const override { return gameEnv->dev; }
    void playSe(int n) override { parts.music->playSe(n); }
    void playBgm(int track, int fadeFrames, bool fromStart) override {
        parts.music->playBgm(track, fadeFrames, fromStart);
    }
    void fadeOutBgm(int frames) override { parts.music->fadeOut(frames); }
    void openDialog(const Zorel::String& text, int buttonKind, int style, std::function<void()> first) override {
        ::openDialog(text, buttonKind, style, std::move(first));
    }
    void addTimedCallback(int delay, std::function<void()> callback) override {
        ::addTimedCallback(delay, std::move(callback));
    }
    // The options screen opens at its one place, (112, 66).
    void openConfig(int, int) override { parts.options->open(); }
    bool configOpen() const override { return parts.options->isOpen(); }
    void closeConfig() override { parts.options->close(); }
    void updateConfig() override { parts.options->update(); }
    void drawConfig() override { parts.options->draw(); }
    void setWindowTitle(const Zorel::String& title) override {
        gameEnv->windowTitle = title;
        applyWindowTitle();
        Zorel::String("window title: %s", title.c_str()).logInfo();
    }
    int& maxScenario() override { return gameEnv->maxScenario; }
    void setStoryFlag(int n) override {
        if (n >= 0 && n < storyFlagCount) gameEnv->storyFlags[static_cast<size_t>(n)] = true;
    }

private:
    const GameParts& parts;
};

class Campaign;

// The intermission's part of a game save: its sortie selection.
class IntermissionSaves final : public SaveIntermission {
public:
    explicit IntermissionSaves(Campaign& campaign) : campaign(campaign) {}
    std::vector<std::pair<int, bool>> sortieSelection() const override;
    void enterFromSave() override;
    void setSortieSelection(const std::vector<std::pair<int, bool>>& entries) override;

private:
    Campaign& campaign;
};

class Campaign final : public CampaignPart, public TalkCampaign {
public:
    // The talk's war-map commands go to the campaign's table over the war map.
    explicit Campaign(const GameParts& parts)
        : neighbours(parts), talk(parts), saves(parts), shell(parts), intermissionSaves(*this) {
        for (const Zorel::String& name : TalkWarCommands::names())
            registerTalkCommand(name, [this](CTalk& talk, const std::vector<Zorel::String>& fields) {
                runWarCommand(talk, fields);
                return TalkFlow::Next;
            });
    }
    // The commands stay registered for every talk; with the campaign gone they
    // find no war map.
    ~Campaign() override {
        for (const Zorel::String& name : TalkWarCommands::names())
            registerTalkCommand(name, [](CTalk&, const std::vector<Zorel::String>& fields) {
                skipWarCommand(fields);
                return TalkFlow::Next;
            });
    }
    Campaign(const Campaign&) = delete;
    Campaign& operator=(const Campaign&) = delete;

    SaveIntermission& savedIntermission() { return intermissionSaves; }

    // The intermission is made before the scenario's slot is filled: the
    // scenario it reads is made with it. Both are made with the party's state,
    // which exists from the wiring on, and are linked once.
    void createIntermission() override {
        ensureScenario();
        intermission = std::make_unique<CIntermission>(*scenario, party(), links());
        intermissionSlot.fill(intermission.get());
    }
    void destroyIntermission() override {
        intermissionSlot.fill(nullptr);
        intermission.reset();
    }
    void createScenario() override {
        ensureScenario();
        scenarioSlot.fill(scenario.get());
        party().leaverRelease = [this](std::unique_ptr<CChara> unit) { releaseLeaver(std::move(unit)); };
    }
    void destroyScenario() override {
        party().leaverRelease = nullptr;
        destroyIntermission();
        scenarioSlot.fill(nullptr);
        scenario.reset();
    }
    void updateIntermission() override {
        if (intermission) intermission->update();
    }
    void drawIntermission() override {
        if (intermission) intermission->draw();
    }
    void updateScenario() override {
        if (scenario) scenario->update();
        // The units of a talk's scripted fight, and the members who left the
        // party while a fight ran, live until the fight is over.
        if (warCommands) warCommands->releaseFightUnits(false);
    }
    void drawScenario() override {
        if (scenario) scenario->draw();
    }
    void clearScenarioTimers() override {
        if (!scenario) return;
        scenario->advanceCountdown = 0;
        scenario->cardTimer = 0;
        scenario->cardFade = 0;
    }
    void setScenario(int part, int number) override {
        if (scenario) scenario->set(part, number);
    }
    int scenarioId() const override { return scenario ? scenario->scenario : 0; }
    void startAfterTalk() override {
        if (scenario) scenario->startAfterTalk();
    }
    void startAdvance() override {
        if (scenario) scenario->startAdvance();
    }
    void pickTip() override {
        if (scenario) scenario->pickTip();
    }
    void awardMedal(int medal) override { party().awardMedal(medal); }
    // Back from the map preview: the visit starts again with its selection.
    void returnToIntermission() override {
        if (intermission) intermission->reset();
    }

    // ---- The talk's campaign ---------------------------------------------------------------
    // The end of a story talk: the intermission of the current scenario (the
    // talk has set mode 4).
    void enterIntermission() override {
        if (!scenario || !intermission) return;
        intermission->enter(scenario->getImback(), scenario->getMax(), scenario->getForce(), scenario->getNg(),
                            scenario->getShop(), false);
    }
    int scenarioNumber() override { return scenarioId(); }
    bool titleCardRunning() override { return scenario && (scenario->cardTimer != 0 || scenario->cardFade != 0); }
    // A talk starts over: the units its scripted fight made go with it (a
    // fight still holding them is stopped first).
    void talkReset() override {
        if (!warCommands || warCommands->fightUnits.empty()) return;
        if (neighbours.campaignFight->active() && gameEnv->war) gameEnv->war->fight().stop();
        warCommands->releaseFightUnits(true);
    }

    // A member who has left the party leaves the war map through the talk's
    // war-map commands; with no war map nothing else holds it.
    void releaseLeaver(std::unique_ptr<CChara> unit) {
        if (TalkWarCommands* commands = warCommandsFor()) commands->releaseLeaver(std::move(unit));
    }

    // A war-map command of a talk line, on the war scene and the party; a
    // scripted fight hands its veil frames to the talk.
    void runWarCommand(CTalk& talk, const std::vector<Zorel::String>& fields) {
        TalkWarCommands* commands = warCommandsFor();
        if (!commands) {
            skipWarCommand(fields);
            return;
        }
        commands->battleFrames = 0;
        commands->run(fields);
        if (commands->battleFrames > 0) talk.battleFrames = commands->battleFrames;
    }

    // The intermission's part of a game save: its sortie selection.
    std::vector<std::pair<int, bool>> savedSelection() const {
        std::vector<std::pair<int, bool>> entries;
        if (intermission)
            for (const auto& [id, on] : intermission->sortieSelection) entries.emplace_back(id, on);
        return entries;
    }
    void enterFromSave() {
        if (!scenario || !intermission) return;
        intermission->enter(scenario->getImback(), scenario->getMax(), scenario->getForce(), scenario->getNg(),
                            scenario->getShop(), true);
    }
    void restoreSelection(const std::vector<std::pair<int, bool>>& entries) {
        if (!intermission) return;
        intermission->sortieSelection.clear();
        for (const auto& [id, on] : entries) intermission->sortieSelection[id] = on;
    }

private:
    // The party's state, which exists from the wiring on (a party destroyed
    // leaves a new empty one).
    CPlayer& party() { return neighbours.party->player(); }
    void ensureScenario() {
        if (!scenario) scenario = std::make_unique<CScenario>(party(), links());
    }
    // The war-map commands over the running war scene and the party, made
    // once the war scene exists.
    TalkWarCommands* warCommandsFor() {
        CWar* war = gameEnv->war;
        if (!war) return nullptr;
        CPlayer& player = party();
        if (!warCommands || commandsWar != war || commandsPlayer != &player) {
            warCommands = std::make_unique<TalkWarCommands>(*war, player, *neighbours.campaignFight);
            commandsWar = war;
            commandsPlayer = &player;
        }
        return warCommands.get();
    }
    CampaignLinks links() { return {talk, saves, war, shell}; }
    static void skipWarCommand(const std::vector<Zorel::String>& fields) {
        Zorel::String("%s: no war map; the line is skipped", fields.empty() ? "" : fields[0].c_str()).logWarn();
    }

    const GameParts& neighbours;
    TalkLink talk;
    SavesLink saves;
    WarLink war;
    ShellLink shell;
    std::unique_ptr<CScenario> scenario;
    std::unique_ptr<CIntermission> intermission;
    std::unique_ptr<TalkWarCommands> warCommands;
    CWar* commandsWar = nullptr;
    CPlayer* commandsPlayer = nullptr;
    IntermissionSaves intermissionSaves;
    SceneSlot<CScenario> scenarioSlot{&GameEnv::scenario};
    SceneSlot<CIntermission> intermissionSlot{&GameEnv::intermission};
};

std::vector<std::pair<int, bool>> IntermissionSaves::sortieSelection() const { return campaign.savedSelection(); }
void IntermissionSaves::enterFromSave() { campaign.enterFromSave(); }
void IntermissionSaves::setSortieSelection(const std::vector<std::pair<int, bool>>& entries) {
    campaign.restoreSelection(entries);
}

}  // namespace

CampaignFaces makeCampaignPart(const GameParts& neighbours) {
    auto campaign = std::make_unique<Campaign>(neighbours);
    CampaignFaces faces;
    faces.talk = campaign.get();
    faces.saves = &campaign->savedIntermission();
    faces.part = std::move(campaign);
    return faces;
}
