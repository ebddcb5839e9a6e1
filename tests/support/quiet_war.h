#pragma once
// A war scene whose services answer that nothing else happens: no fight
// plays, no talk runs, the party is empty, scenario 0, no save screen, no
// sound, no options screen. For benches and fuzz targets that drive the map
// alone; each service may be derived from to count a call.
#include <memory>
#include <vector>

#include "shell/config.h"
#include "installed_war.h"
#include "tactical/war.h"

namespace testsupport {

class QuietFight : public WarFight {
public:
    void start(CChara*, const std::vector<CChara*>&, CChara*, CChara*, CChara*, int, const ExchangeAnswer&) override {}
    void setBackBase(const Zorel::String&) override {}
    void setBackground(const Zorel::String&) override {}
    int targetCount() const override { return 0; }
    void resetExchange() override {}
    void stop() override {}
    void update() override {}
    void draw() override {}
    bool coversScreen() const override { return false; }
};

class QuietTalk : public WarTalk {
public:
    bool isActive() const override { return false; }
    void start(const Zorel::String&, const Zorel::String&) override {}
    std::vector<Zorel::String> labels(const Zorel::String& name) const override { return listTalkLabels(name); }
};

class QuietCampaign : public WarParty, public WarCampaign {
public:
    int difficulty() const override { return 0; }
    std::vector<CChara*> party() const override { return {}; }
    void removeRescueItems() override {}
    int scenarioId() const override { return 0; }
    void startAfterTalk() override {}
    void startAdvance() override {}
    void pickTip() override {}
    void awardMedal(int) override {}
    void returnToIntermission() override {}
};

class QuietSaves : public WarSaves {
public:
    void saveGame(const Zorel::String&, int) override {}
    void deleteTurnSaves() override {}
    bool isOpen() const override { return false; }
    void openScreen(const Zorel::String&, int, int, bool, bool, bool) override {}
    void update() override {}
    void draw() override {}
};

class QuietMusic : public WarMusic {
public:
    void playBgm(int, int, bool) override {}
    void playPair(int, int) override {}
    void stopAll() override {}
    void fadeOut(int) override {}
    void crossFadePair(bool) override {}
    void playSe(int) override {}
    void playVoice(const Zorel::String&, int) override {}
};

class QuietScreens : public OptionsScreen, public WarTitle {
public:
    void open() override {}
    bool isOpen() const override { return false; }
    void update() override {}
    void draw() override {}
    void close() override {}
    void reset() override {}
};

// The services; talk may be replaced before the scene is built.
struct QuietWar {
    QuietTalk quietTalk;
    WarTalk* talk = &quietTalk;
    QuietCampaign campaign;
    QuietSaves saves;
    QuietMusic music;
    QuietScreens screens;

    // A scene with a quiet fight and these services.
    InstalledWar build() {
        auto war = std::make_unique<CWar>(std::make_unique<QuietFight>());
        WarServiceSet services;
        services.talk = talk;
        services.party = &campaign;
        services.campaign = &campaign;
        services.saves = &saves;
        services.music = &music;
        services.options = &screens;
        services.title = &screens;
        war->setServices(services);
        return installWar(std::move(war));
    }
};

}  // namespace testsupport
