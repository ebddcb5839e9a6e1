// The stand-ins of the campaign's links: the parts of the game that the
// scenario and the intermission reach before the game gives them the real
// ones. Each says once in the log that it stands in.
#include "story/campaign_links.h"

#include "engine/missing_part.h"
#include "engine/sound_playback.h"
#include "shell/config.h"
#include "shell/dialog.h"
#include "shell/frame_loop.h"
#include "shell/game_env.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/war_scene.h"
#include "shell/menu.h"

namespace {

// The flag belongs to the caller, so the line is logged once for each flag, not once for each
// text. It is set before logging, and later calls return at once.
void sayOnce(bool& said, const char* what) {
    if (said) return;
    said = true;
    Zorel::String("%s: stand-in in use, nothing happens", what).logInfo();
}

// No script is loaded or run here. Since active() stays false, CIntermission::update, which
// returns early while a talk runs, carries on with its menus.
class StandInTalk final : public CampaignTalk {
public:
    // The comma operator calls note() first and then yields the value to its right, so a query can
    // report its use within a single return.
    bool active() const override { return missing.note(), false; }
    void loadScript(const Zorel::String&) override { missing.note(); }
    void reset() override { missing.note(); }
    void start(const Zorel::String&, const Zorel::String&) override { missing.note(); }
    bool windowForcedHidden() const override { return missing.note(), hidden; }
    void setWindowForcedHidden(bool on) override {
        missing.note();
        // No window changes here; the value is kept so that windowForcedHidden() gives back what
        // was last set.
        hidden = on;
    }

private:
    Zorel::MissingPart missing{"campaign talk"};
    bool hidden = false;
};

class StandInFight final : public CampaignFight {
public:
    void start(CChara*, CChara*) override { missing.note(); }
    bool active() const override { return missing.note(), false; }
    void initBattler(CChara& unit) override {
        missing.note();
        // The one call in this class that acts on the unit: an existing battler is initialised,
        // and a unit without one is passed over.
        if (unit.battler) unit.battler->init();
    }
    void updateSpriteSize(CChara&) override { missing.note(); }

private:
    Zorel::MissingPart missing{"campaign fight"};
};

// Writes nothing: the save files come with the saves.
class StandInSaves final : public CampaignSaves {
public:
    void saveGame(const Zorel::String& folder, int slot) override {
        missing.note();
        Zorel::String("saveGame(\"%s\", %d): no saves yet, nothing written", folder.c_str(), slot).logInfo();
    }
    // Opening leaves isOpen() false. The intermission asks isOpen() whether the save screen takes
    // the frame, so after its save entry is chosen the main menu keeps control.
    void openScreen(const Zorel::String&, int, int, bool, bool, bool) override { missing.note(); }
    bool isOpen() const override { return missing.note(), false; }
    void close() override { missing.note(); }
    void update() override { missing.note(); }
    void draw() override { missing.note(); }

private:
    Zorel::MissingPart missing{"saves"};
};

// loadMap only logs the map number and the unit count and keeps no unit pointers. The list menu
// calls differ: they reach the menu of warScene(), so closing it here has an effect.
class StandInWar final : public CampaignWar {
public:
    void loadMap(int mapId, const std::vector<CChara*>& units) override {
        missing.note();
        Zorel::String("war map stand-in: map %d with %d units not opened", mapId, static_cast<int>(units.size()))
            .logInfo();
    }
    void enterPreview() override { missing.note(); }
    bool listMenuOpen() const override { return missing.note(), warScene().warListMenu().isOpen(); }
    void closeListMenu() override { warScene().warListMenu().close(); }

private:
    Zorel::MissingPart missing{"war map"};
};

// The shell's own services, reached through the global environment when it
// exists.
class ShellStandIn final : public CampaignShell {
public:
    void setMode(int mode) override {
        if (gameEnv) gameEnv->setMode(static_cast<GameMode>(mode));
    }
    bool developer() const override { return gameEnv && gameEnv->dev; }
    void playSe(int n) override { Zorel::playSe(n); }
    void playBgm(int track, int fadeFrames, bool fromStart) override { Zorel::playBgm(track, fadeFrames, fromStart); }
    void fadeOutBgm(int frames) override { Zorel::fadeOutBgm(frames); }
    void openDialog(const Zorel::String& text, int buttonKind, int style, std::function<void()> first) override {
        ::openDialog(text, buttonKind, style, std::move(first));
    }
    // Without the game's environment there is no frame loop to run them.
    void addTimedCallback(int delay, std::function<void()> callback) override {
        if (gameEnv) ::addTimedCallback(delay, std::move(callback));
    }
    void openConfig(int x, int y) override {
        if (gameEnv && gameEnv->config) gameEnv->config->open(x, y);
    }
    bool configOpen() const override { return gameEnv && gameEnv->config && gameEnv->config->active; }
    void closeConfig() override {
        if (gameEnv && gameEnv->config) gameEnv->config->active = false;
    }
    void updateConfig() override {
        // configOpen() has already checked both gameEnv and its config, so the pointers need no
        // further test; drawConfig relies on the same.
        if (configOpen()) gameEnv->config->update();
    }
    void drawConfig() override {
        if (configOpen()) gameEnv->config->draw();
    }
    // The window belongs to the game: without it only the name is kept.
    void setWindowTitle(const Zorel::String& title) override {
        if (gameEnv) gameEnv->windowTitle = title;
        sayOnce(saidTitle, "window title");
    }
    // Callers may write through this reference. Before gameEnv exists it is localMax, whose value
    // is not carried over to gameEnv, so fetch the reference anew rather than keep it.
    int& maxScenario() override { return gameEnv ? gameEnv->maxScenario : localMax; }
    void setStoryFlag(int n) override {
        if (gameEnv && n >= 0 && n < storyFlagCount) gameEnv->storyFlags[static_cast<size_t>(n)] = true;
    }

private:
    int localMax = 0;
    bool saidTitle = false;
};

}  // namespace

CampaignLinks completeLinks(const CampaignLinks& links) {
    static StandInTalk talk;
    static StandInFight fight;
    static StandInSaves saves;
    static StandInWar war;
    static ShellStandIn shell;
    CampaignLinks out = links;
    if (!out.talk) out.talk = &talk;
    if (!out.fight) out.fight = &fight;
    if (!out.saves) out.saves = &saves;
    if (!out.war) out.war = &war;
    if (!out.shell) out.shell = &shell;
    return out;
}
