#pragma once
// The talk scene's test set-up: a headless kit, the database fixture tables
// with the talk's cutin.csv laid over them in a private working folder,
// scripts written there as the game reads them (Shift-JIS, CRLF), recording
// parts around the talk, a party, and helpers that run frames with input.
#include <memory>
#include <string>
#include <vector>

#include "engine/game_services.h"
#include "story/player.h"
#include "story/talk.h"
#include "support/headless_kit.h"
#include "support/installed_scene.h"
#include "support/local_war_scene.h"

// Every call to the talk's parts, in order, as one line each.
struct TalkCallLog {
    std::vector<std::string> calls;
    void add(const std::string& call) { calls.push_back(call); }
    bool has(const std::string& call) const;
};

class RecordingTalkCampaign : public TalkCampaign {
public:
    explicit RecordingTalkCampaign(TalkCallLog& log) : log(log) {}
    void enterIntermission() override { log.add("intermission"); }
    int scenarioNumber() override { return scenario; }
    bool titleCardRunning() override { return cardRunning; }
    void startAdvance() override { log.add("advance"); }
    void setScenario(int part, int number) override;
    void talkReset() override { log.add("talk reset"); }
    TalkCallLog& log;
    int scenario = 0;
    bool cardRunning = false;
};

class RecordingTalkExtras : public TalkExtras {
public:
    explicit RecordingTalkExtras(TalkCallLog& log) : log(log) {}
    void playMovie(const Zorel::String& name) override { log.add("movie " + name); }
    void startEnding(int variant) override { log.add("ending " + std::to_string(variant)); }
    void openSave(bool loading) override { log.add(loading ? "save+load" : "save"); }
    bool saveOpen() override { return false; }
    void updateSave() override {}
    void drawSave() override {}
    void drawCharacterCard(int chara, int x, int y) override;
    TalkCallLog& log;
};

class RecordingTalkFight : public TalkFight {
public:
    explicit RecordingTalkFight(TalkCallLog& log) : log(log) {}
    bool active() override { return running; }
    void update() override { log.add("fight update"); }
    void draw() override { log.add("fight draw"); }
    void initBattler(CChara&) override { log.add("battler"); }
    TalkCallLog& log;
    bool running = false;
};

class RecordingTalkShell : public TalkShell {
public:
    explicit RecordingTalkShell(TalkCallLog& log) : log(log) {}
    bool warCameraMoving() override { return cameraMoving; }
    void clearWarTargets() override { log.add("clear targets"); }
    void updateWarUnits() override { log.add("units"); }
    void loadMapOptions(int map) override { log.add("map options " + std::to_string(map)); }
    void resetTitle() override { log.add("title"); }
    void openConfig() override { log.add("config"); }
    bool configOpen() override { return false; }
    void updateConfig() override {}
    void drawConfig() override {}
    TalkCallLog& log;
    bool cameraMoving = false;
};

class TalkTest : public testsupport::HeadlessKit {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes data/scenario/<name>.txt: the lines (UTF-8 literals, already
    // Shift-JIS in this build) joined by CRLF.
    static void script(const std::string& name, const std::vector<std::string>& lines, bool finalNewline = false);
    // The talk in mode `mode` (3 story, 5 war map).
    void setMode(int mode);
    // Log capture: everything logged between the two calls.
    void beginLog();
    std::string endLog();
    // Frames with input: nothing, a left click, Ctrl held, a right click, a wheel notch.
    void frame();
    void frames(int n);
    void click(int x = 1, int y = 1);
    void rightClick();
    void ctrlFrame();
    void wheel();
    // Frames until the first message shows (the lead-in).
    void leadIn();
    // Starts the script "q", "", line, after... and clicks once past the
    // question, so that the line is read; returns the log of that click.
    std::string readAfterQuestion(const std::string& line, const std::vector<std::string>& after);

    Zorel::LocalGameServices services;
    TalkCallLog calls;
    RecordingTalkCampaign campaign{calls};
    RecordingTalkExtras extras{calls};
    RecordingTalkFight fight{calls};
    RecordingTalkShell shell{calls};
    // The units a talk makes read the game variables through the war scene;
    // the party is the units' party, as in the game.
    LocalWarScene warMap;
    testsupport::ScopedWarScene installedWarMap{warMap};
    CPlayer player;
    testsupport::ScopedPartyStock installedPlayer{player};
    std::unique_ptr<GameEnv> env;
    std::unique_ptr<CTalk> talk;
    bool capturing = false;
};
