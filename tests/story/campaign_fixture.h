#pragma once
// The campaign's tests: the party fixture with a headless kit, a scenario
// and an intermission wired to recording fakes of the talk, the saves, the
// war map and the shell, and helpers that press the mouse for one frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "story/campaign_links.h"
#include "story/intermission.h"
#include "story/scenario.h"
#include "story/story_fixture.h"

struct FakeTalk : CampaignTalk {
    bool active() const override { return running; }
    void loadScript(const Zorel::String& name) override { calls.push_back("load " + name); }
    void reset() override { calls.push_back("reset"); }
    void start(const Zorel::String& name, const Zorel::String& label) override {
        calls.push_back("start " + name + (label.empty() ? "" : " " + label));
    }
    bool windowForcedHidden() const override { return hidden; }
    void setWindowForcedHidden(bool on) override {
        hidden = on;
        calls.push_back(on ? "hide" : "unhide");
    }
    bool running = false;
    bool hidden = false;
    std::vector<std::string> calls;
};

struct FakeSaves : CampaignSaves {
    void saveGame(const Zorel::String& folder, int slot) override {
        saves.push_back(folder + ":" + std::to_string(slot));
    }
    void openScreen(const Zorel::String&, int, int, bool, bool, bool) override { open = true; }
    bool isOpen() const override { return open; }
    void close() override { open = false; }
    void update() override { ++updates; }
    void draw() override {}
    std::vector<std::string> saves;
    bool open = false;
    int updates = 0;
};

struct FakeWar : CampaignWar {
    void loadMap(int mapId, const std::vector<CChara*>& units) override;
    void enterPreview() override { preview = true; }
    bool listMenuOpen() const override { return menuOpen; }
    void closeListMenu() override { menuOpen = false; }
    int loads = 0;
    int mapId = -1;
    std::vector<int> unitIds;
    bool preview = false;
    bool menuOpen = false;
};

struct RecordedDialog {
    std::string text;
    int buttonKind = 0;
    int style = 0;
    std::function<void()> first;
};

struct FakeShell : CampaignShell {
    void setMode(int n) override { mode = n; }
    bool developer() const override { return dev; }
    void playSe(int n) override { sounds.push_back(n); }
    void playBgm(int track, int, bool) override { music.push_back(track); }
    void fadeOutBgm(int frames) override { fadeOuts.push_back(frames); }
    void openDialog(const Zorel::String& text, int kind, int style, std::function<void()> first) override {
        dialogs.push_back({text, kind, style, std::move(first)});
    }
    void addTimedCallback(int delay, std::function<void()> callback) override {
        timed.push_back({delay, std::move(callback)});
    }
    void openConfig(int x, int y) override { config = {x, y}; }
    bool configOpen() const override { return !config.empty(); }
    void closeConfig() override { config.clear(); }
    void updateConfig() override {}
    void drawConfig() override {}
    void setWindowTitle(const Zorel::String& title) override { titles.push_back(title); }
    int& maxScenario() override { return highest; }
    void setStoryFlag(int n) override { storyFlags.push_back(n); }
    // Runs the timed callbacks due so far.
    void runTimed() {
        auto due = std::move(timed);
        timed.clear();
        for (auto& [delay, callback] : due) callback();
    }
    int mode = -1;
    bool dev = false;
    std::vector<int> sounds, music, fadeOuts, storyFlags;
    std::vector<RecordedDialog> dialogs;
    std::vector<std::pair<int, std::function<void()>>> timed;
    std::vector<int> config;
    std::vector<std::string> titles;
    int highest = 0;
};

class CampaignTest : public PartyTest {
protected:
    void SetUp() override;
    void TearDown() override;

    CampaignLinks links();
    // The mouse at (x, y) with the button pressed this frame (0 left, 1 right)
    // or with nothing pressed (-1).
    void mouse(int x, int y, int button);
    // Frames of the object with no button pressed.
    void idle(CObject<GameEnv>& object, int frames);
    // A party of these characters, in the order given.
    void party(std::initializer_list<int> ids);
    // Enters the intermission of the scenario with its own cells and runs
    // the frames until the main menu takes clicks (and the timed reset).
    void enterIntermission(int scenarioNumber);

    FakeTalk talk;
    FakeSaves saves;
    FakeWar war;
    FakeShell shell;
    std::unique_ptr<CScenario> scenario;
    std::unique_ptr<CIntermission> intermission;
};
