#pragma once
// The running game the talk and save targets drive: the kit started without a
// window or sound, and a real war map wired as the game wires it, over the
// real party, with the talk scene that plays over the map.
#include <vector>

#include "engine/log.h"
#include "platform/kit.h"
#include "story/player.h"
#include "story/talk.h"
#include "tactical/war.h"
#include "tests/support/quiet_war.h"
#include "units/war_scene.h"

namespace Zorel::fuzz {

// For LLVMFuzzerInitialize: the kit with no window, no sound and no frame
// pacing, and the log quiet.
inline void startHeadlessKit() {
    platform::PlatformOptions options;
    options.headless = true;
    options.syncLoads = true;
    options.pace60 = false;
    options.audio = platform::AudioBackend::Null;
    platform::ConfigurePlatform(options);
    platform::InitializeKit();
    Zorel::logSettings().enabled = false;
}

// The war map's party and campaign: the real party's members.
class PartyCampaign final : public testsupport::QuietCampaign {
public:
    explicit PartyCampaign(CPlayer& player) : player(player) {}
    int difficulty() const override { return player.getDifficulty(); }
    std::vector<CChara*> party() const override { return player.party; }
    CPlayer& player;
};

// The talk as the war map sees it.
class TalkOverMap final : public WarTalk {
public:
    bool isActive() const override { return talk && talk->active; }
    void start(const Zorel::String& name, const Zorel::String& label) override {
        if (talk) talk->start(name, label);
    }
    std::vector<Zorel::String> labels(const Zorel::String& name) const override { return listTalkLabels(name); }
    CTalk* talk = nullptr;
};

// The war map, installed as the game's war scene while the world lasts; it
// lets go of its units when the world ends.
struct MapWorld {
    explicit MapWorld(CPlayer& player) : campaign(player) {
        services.talk = &talkOverMap;
        war = services.build();
        WarServiceSet set;
        set.talk = &talkOverMap;
        set.party = &campaign;
        set.campaign = &campaign;
        set.saves = &services.saves;
        set.music = &services.music;
        set.options = &services.screens;
        set.title = &services.screens;
        war->setServices(set);
        setWarScene(war.get());
    }
    ~MapWorld() {
        war->clearUnits();
        setWarScene(nullptr);
    }
    MapWorld(const MapWorld&) = delete;
    MapWorld& operator=(const MapWorld&) = delete;

    testsupport::QuietWar services;
    PartyCampaign campaign;
    TalkOverMap talkOverMap;
    testsupport::InstalledWar war;
};

}  // namespace Zorel::fuzz
