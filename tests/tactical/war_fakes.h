#pragma once
// Call-recording fakes of the services the war scene uses: the fight scene,
// the talk player, the party and the campaign, the saves, the music, the
// options screen and the title. Each records what it was asked in order;
// tests read the records and set the answers.
#include <algorithm>
#include <vector>

#include "shell/config.h"
#include "tactical/war_services.h"
#include "units/party_stock.h"

class CChara;
class CWar;

class RecordingFight : public WarFight {
public:
    struct Start {
        CChara* attacker;
        std::vector<CChara*> targets;
        CChara* partners[3];
        int skill;
        bool flag;
        int counterSkill;
        bool noCounter;
    };

    void start(CChara* attacker, const std::vector<CChara*>& targets, CChara* partner1, CChara* partner2,
               CChara* partner3, int skill, const ExchangeAnswer& answer) override {
        starts.push_back({attacker,
                          targets,
                          {partner1, partner2, partner3},
                          skill,
                          answer.isCounter,
                          answer.counterSkill,
                          answer.noCounter});
        pending = true;
    }
    void setBackBase(const Zorel::String& name) override { backBases.push_back(name); }
    void setBackground(const Zorel::String& name) override { backgrounds.push_back(name); }
    int targetCount() const override { return targets; }
    void stop() override { ++stops; }
    void resetExchange() override { ++exchangeResets; }
    // Plays a started exchange in one frame: the attacker's blow on the
    // first target (calcDamage once, a kill counted), then the end of the
    // fight through the war scene (tactical/war_fakes_helper.cpp).
    void update() override;
    void draw() override { ++draws; }
    bool coversScreen() const override { return covers; }

    CWar* war = nullptr;
    int draws = 0;
    bool covers = false;
    bool pending = false;
    int exchangeResets = 0;
    std::vector<int> damages;

    std::vector<Start> starts;
    std::vector<Zorel::String> backBases;
    std::vector<Zorel::String> backgrounds;
    int targets = 0;
    int stops = 0;
};

class RecordingTalk : public WarTalk {
public:
    struct Start {
        Zorel::String name;
        Zorel::String label;
    };

    bool isActive() const override { return active || framesLeft > 0; }
    // A started talk holds the map for `talkFrames` frames; the test steps it
    // once per frame, before the war map's update.
    void start(const Zorel::String& name, const Zorel::String& label) override {
        starts.push_back({name, label});
        framesLeft = talkFrames;
    }
    void step() {
        if (framesLeft > 0) --framesLeft;
    }
    // The given label lines when set, else the talk file's.
    std::vector<Zorel::String> labels(const Zorel::String& name) const override {
        labelRequests.push_back(name);
        return useLines ? lines : listTalkLabels(name);
    }
    void setLines(std::vector<Zorel::String> given) {
        lines = std::move(given);
        useLines = true;
    }

    bool active = false;
    int talkFrames = 0;
    int framesLeft = 0;
    std::vector<Start> starts;
    mutable std::vector<Zorel::String> labelRequests;
    std::vector<Zorel::String> lines;
    bool useLines = false;
};

// The party and the campaign in one: the party's answers come from the
// fields, the rescue items leave the installed party stock.
class RecordingCampaign : public WarParty, public WarCampaign {
public:
    int difficulty() const override { return level; }
    int scenarioId() const override { return scenario; }
    std::vector<CChara*> party() const override { return members; }
    void startAfterTalk() override { ++afterTalks; }
    void startAdvance() override { ++advances; }
    void pickTip() override { ++tips; }
    void awardMedal(int medal) override { medals.push_back(medal); }
    void returnToIntermission() override { ++intermissionResets; }
    void removeRescueItems() override {
        ++rescueRemovals;
        std::erase_if(partyStock().bag(3), [](const ItemObject& item) { return item.itemId == 8017; });
    }

    int level = 0;
    int scenario = 0;
    std::vector<CChara*> members;
    int afterTalks = 0;
    int advances = 0;
    int tips = 0;
    std::vector<int> medals;
    int rescueRemovals = 0;
    int intermissionResets = 0;
};

// The options screen over the map and the title the map returns to.
class RecordingScreens : public OptionsScreen, public WarTitle {
public:
    void open() override {
        ++opens;
        isShown = true;
    }
    bool isOpen() const override { return isShown; }
    void update() override { ++updates; }
    void draw() override { ++draws; }
    void close() override { isShown = false; }
    void reset() override { ++resets; }

    int resets = 0;
    int opens = 0;
    int updates = 0;
    int draws = 0;
    bool isShown = false;
};

class RecordingSaves : public WarSaves {
public:
    struct Save {
        Zorel::String folder;
        int slot;
    };

    void saveGame(const Zorel::String& folder, int slot) override { saves.push_back({folder, slot}); }
    bool trySaveGame(const Zorel::String& folder, int slot) override {
        saveGame(folder, slot);
        return !failWrites;
    }
    void deleteTurnSaves() override { ++turnSaveDeletes; }
    bool isOpen() const override { return open; }
    void openScreen(const Zorel::String& folder, int x, int y, bool canSave, bool canLoad, bool canClose) override {
        screens.push_back({folder, x, y, canSave, canLoad, canClose});
        open = true;
    }
    void update() override { ++updates; }
    void draw() override { ++draws; }

    struct Screen {
        Zorel::String folder;
        int x, y;
        bool canSave, canLoad, canClose;
    };

    std::vector<Save> saves;
    std::vector<Screen> screens;
    int turnSaveDeletes = 0;
    bool open = false;
    bool failWrites = false;  // every file "cannot be written"
    int updates = 0;
    int draws = 0;
};

class RecordingMusic : public WarMusic {
public:
    struct Play {
        int music;
        int fadeFrames;  // -1 for a pair
        int companion;   // -1 for a single track
    };

    void playBgm(int n, int fadeFrames, bool) override { plays.push_back({n, fadeFrames, -1}); }
    void playPair(int main, int companion) override { plays.push_back({main, -1, companion}); }
    void stopAll() override { ++stops; }
    void fadeOut(int frames) override { fadeOuts.push_back(frames); }
    void crossFadePair(bool toCompanion) override { crossFades.push_back(toCompanion); }
    void playSe(int n) override { ses.push_back(n); }
    void playVoice(const Zorel::String& category, int voiceSet) override { voices.push_back({category, voiceSet}); }

    struct Voice {
        Zorel::String category;
        int voiceSet;
    };

    std::vector<Play> plays;
    int stops = 0;
    std::vector<int> fadeOuts;
    std::vector<bool> crossFades;
    std::vector<int> ses;
    std::vector<Voice> voices;
};
