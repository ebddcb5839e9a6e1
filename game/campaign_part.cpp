// The campaign: the scenario runner (gameEnv->scenario) and the intermission
// (gameEnv->intermission), linked to the talk, the saves, the war map, the
// options screen and the music of the parts around them.
#include "game/wiring.h"
#include "shell/dialog.h"
#include "shell/frame_loop.h"
#include "shell/game_env.h"
#include "shell/menu.h"
#include "story/campaign_war.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"
#include "tactical/war.h"

namespace {

// The talk part as the scenario reaches it: a loaded "before" talk starts
// when the title card ends.
class TalkLink final : public CampaignTalk {
public:
    bool active() const override { return parts->talk->isActive(); }
    void loadScript(const Zorel::String& name) override { loaded = name; }
    void reset() override { parts->talk->start(loaded, ""); }
    void start(const Zorel::String& name, const Zorel::String& label) override { parts->talk->start(name, label); }
    bool windowForcedHidden() const override { return hidden; }
    void setWindowForcedHidden(bool on) override { hidden = on; }

    const GameParts* parts = nullptr;

private:
    Zorel::String loaded;
    bool hidden = false;
};

class SavesLink final : public CampaignSaves {
public:
    void saveGame(const Zorel::String& folder, int slot) override { parts->saves->saveGame(folder, slot); }
    void openScreen(const Zorel::String& folder, int x, int y, bool canSave, bool canLoad, bool canClose) override {
        parts->saves->openScreen(folder, x, y, canSave, canLoad, canClose);
    }
    bool isOpen() const override { return parts->saves->isOpen(); }
    void close() override { parts->saves->close(); }
    void update() override { parts->saves->update(); }
    void draw() override { parts->saves->draw(); }

    const GameParts* parts = nullptr;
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
    void setMode(int mode) override { gameEnv->setMode(static_cast<GameMode>(mode)); }
    bool developer() const override { return gameEnv->dev; }
    void playSe(int n) override { parts->music->playSe(n); }
    void playBgm(int track, int fadeFrames, bool fromStart) override {
        parts->music->playBgm(track, fadeFrames, fromStart);
    }
    void fadeOutBgm(int frames) override { parts->music->fadeOut(frames); }
    void openDialog(const Zorel::String& text, int buttonKind, int style, std::function<void()> first) override {
        ::openDialog(text, buttonKind, style, std::move(first));
    }
    void addTimedCallback(int delay, std::function<void()> callback) override {
        ::addTimedCallback(delay, std::move(callback));
    }
    // The options screen opens at its one place, (112, 66).
    void openConfig(int, int) override { parts->options->open(); }
    bool configOpen() const override { return parts->options->isOpen(); }
    void closeConfig() override { parts->options->close(); }
    void updateConfig() override { parts->options->update(); }
    void drawConfig() override { parts->options->draw(); }
    void setWindowTitle(const Zorel::String& title) override {
        gameEnv->windowTitle = title;
        Zorel::String("window title: %s", title.c_str()).logInfo();
    }
    void playMovie(const Zorel::String& name) override {
        Zorel::String("movie \"%s\": no movie scene yet, skipped", name.c_str()).logInfo();
    }
    int& maxScenario() override { return gameEnv->maxScenario; }
    void setStoryFlag(int n) override {
        if (n >= 0 && n < storyFlagCount) gameEnv->storyFlags[static_cast<size_t>(n)] = true;
    }

    const GameParts* parts = nullptr;
};

class Campaign final : public CampaignPart {
public:
    // The intermission is made before the party and the scenario: both are
    // linked again once the party exists.
    void createIntermission() override {
        ensureScenario();
        intermission = std::make_unique<CIntermission>(*scenario, links());
        gameEnv->intermission = intermission.get();
    }
    void destroyIntermission() override {
        gameEnv->intermission = nullptr;
        intermission.reset();
    }
    void createScenario() override {
        ensureScenario();
        scenario->setLinks(links());
        if (intermission) intermission->setLinks(links());
        gameEnv->scenario = scenario.get();
    }
    void destroyScenario() override {
        destroyIntermission();
        gameEnv->scenario = nullptr;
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
    void awardMedal(int medal) override {
        if (gameEnv->player) gameEnv->player->awardMedal(medal);
    }
    // Back from the map preview: the visit starts again with its selection.
    void returnToIntermission() override {
        if (intermission) intermission->reset();
    }

    void wire(const GameParts& parts) {
        talk.parts = &parts;
        saves.parts = &parts;
        shell.parts = &parts;
    }

private:
    void ensureScenario() {
        if (!scenario) scenario = std::make_unique<CScenario>(links());
    }
    CampaignLinks links() {
        CampaignLinks out;
        out.talk = &talk;
        out.saves = &saves;
        out.war = &war;
        out.shell = &shell;
        out.player = gameEnv->player;
        return out;
    }

    TalkLink talk;
    SavesLink saves;
    WarLink war;
    ShellLink shell;
    std::unique_ptr<CScenario> scenario;
    std::unique_ptr<CIntermission> intermission;
};

Campaign campaign;

}  // namespace

void wireCampaign(GameParts& parts) {
    campaign.wire(parts);
    parts.campaign = &campaign;
}
