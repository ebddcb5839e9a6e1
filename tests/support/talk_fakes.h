#pragma once
// What the talk scene asks of the parts around it, answered as if nothing else
// ran: scenario 0 with no title card, no fight, no save screen, no options
// screen, no camera moving; movies, endings, cards, the title and the war
// map's units are not reached. For benches and fuzz targets that drive a talk
// alone or over a part of their own (derive and override what it serves);
// the story tests record the calls instead (tests/story/talk_fixture.h).
#include "story/talk_services.h"

namespace testsupport {

struct QuietTalkCampaign : TalkCampaign {
    void enterIntermission() override {}
    int scenarioNumber() override { return 0; }
    bool titleCardRunning() override { return false; }
    void startAdvance() override {}
    void setScenario(int, int) override {}
    void talkReset() override {}
};

struct QuietTalkExtras : TalkExtras {
    void playMovie(const Zorel::String&) override {}
    void startEnding(int) override {}
    void openSave(bool) override {}
    bool saveOpen() override { return false; }
    void updateSave() override {}
    void drawSave() override {}
    void drawCharacterCard(int, int, int) override {}
};

struct QuietTalkFight : TalkFight {
    bool active() override { return false; }
    void update() override {}
    void draw() override {}
    void initBattler(CChara&) override {}
};

struct QuietTalkShell : TalkShell {
    bool warCameraMoving() override { return false; }
    void clearWarTargets() override {}
    void updateWarUnits() override {}
    void loadMapOptions(int) override {}
    void resetTitle() override {}
    void openConfig() override {}
    bool configOpen() override { return false; }
    void updateConfig() override {}
    void drawConfig() override {}
};

// The four, handed to a talk by services().
struct QuietTalkParts {
    TalkServices services() { return {campaign, extras, fight, shell}; }
    QuietTalkCampaign campaign;
    QuietTalkExtras extras;
    QuietTalkFight fight;
    QuietTalkShell shell;
};

}  // namespace testsupport
