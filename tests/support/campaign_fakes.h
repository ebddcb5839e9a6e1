#pragma once
// What the scenario and the intermission ask of the parts around them,
// answered as if nothing else ran: no talk, no save screen, no war map, no
// options screen; sounds, dialogs, timed callbacks and the window title go
// nowhere, and the highest scenario reached is kept here. For benches and
// fuzz targets that drive the campaign alone (the story tests record the
// calls instead: tests/story/campaign_fixture.h).
#include <functional>
#include <vector>

#include "story/campaign_links.h"

namespace testsupport {

struct QuietCampaignTalk : CampaignTalk {
    bool active() const override { return false; }
    void loadScript(const Zorel::String&) override {}
    void reset() override {}
    void start(const Zorel::String&, const Zorel::String&) override {}
    bool windowForcedHidden() const override { return hidden; }
    void setWindowForcedHidden(bool on) override { hidden = on; }
    bool hidden = false;
};

struct QuietCampaignSaves : CampaignSaves {
    void saveGame(const Zorel::String&, int) override {}
    void openScreen(const Zorel::String&, int, int, bool, bool, bool) override {}
    bool isOpen() const override { return false; }
    void close() override {}
    void update() override {}
    void draw() override {}
};

struct QuietCampaignWar : CampaignWar {
    void loadMap(int, const std::vector<CChara*>&) override {}
    void enterPreview() override {}
    bool listMenuOpen() const override { return false; }
    void closeListMenu() override {}
};

struct QuietCampaignShell : CampaignShell {
    void setMode(int) override {}
    bool developer() const override { return false; }
    void playSe(int) override {}
    void playBgm(int, int, bool) override {}
    void fadeOutBgm(int) override {}
    void openDialog(const Zorel::String&, int, int, std::function<void()>) override {}
    void addTimedCallback(int, std::function<void()>) override {}
    void openConfig(int, int) override {}
    bool configOpen() const override { return false; }
    void closeConfig() override {}
    void updateConfig() override {}
    void drawConfig() override {}
    void setWindowTitle(const Zorel::String&) override {}
    int& maxScenario() override { return highest; }
    void setStoryFlag(int) override {}
    int highest = 0;
};

// The four, handed to a scenario or an intermission by links().
struct QuietCampaignParts {
    CampaignLinks links() { return {talk, saves, war, shell}; }
    QuietCampaignTalk talk;
    QuietCampaignSaves saves;
    QuietCampaignWar war;
    QuietCampaignShell shell;
};

}  // namespace testsupport
