// A game save block loaded into the real scenes: written as the save chunk
// of a picture and loaded through the file into a real party, the real talk
// scene and a real war map, then the restored scene runs for a few hundred
// frames with clicks and Ctrl, drawn now and then. A refused block leaves
// the party and the map as they were; an accepted talk resumes at a line of
// its script. Nothing that a save holds may make the restored game read
// outside its tables, use a freed unit, overflow or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/game_services.h"
#include "engine/log.h"
#include "fuzz/support/fuzz.h"
#include "platform/file.h"
#include "platform/kit.h"
#include "saves/save_game.h"
#include "saves/save_picture.h"
#include "saves/war_state.h"
#include "shell/game_env.h"
#include "story/player.h"
#include "story/stand_picture.h"
#include "story/talk.h"
#include "tactical/war.h"
#include "tests/support/memory_saves.h"
#include "tests/support/quiet_war.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/party_stock.h"
#include "units/war_scene.h"

namespace {

constexpr int framesPerInput = 200;

// The script every talk save falls back on, and one a save may name.
constexpr char fallbackScript[] = "one\r\n\r\n*a\r\ntwo\r\n＠ジャンプ、*a\r\n\r\nthree\r\n";
constexpr char namedScript[] = "＠背景、../../secret\r\nfirst\r\n\r\nsecond\r\n\r\n";

// The talk scene's saved state over the real talk, as the game keeps it.
class TalkState final : public SaveTalk {
public:
    explicit TalkState(CTalk& talk) : talk(talk) {}
    Zorel::String scriptName() const override { return talk.scriptName; }
    int messageStartLine() const override { return talk.messageStartLine; }
    Zorel::String backgroundName() const override { return talk.backgroundName; }
    std::vector<SavedPortrait> portraits() const override {
        std::vector<SavedPortrait> saved;
        for (const CCutin* portrait : talk.portraits)
            saved.push_back({portrait->name, portrait->expression, portrait->tag, static_cast<int>(portrait->x),
                             static_cast<int>(portrait->y), static_cast<int>(portrait->getExtend() * 100.0f)});
        return saved;
    }
    void clearCharacters() override { talk.clearCharacters(); }
    void start(const Zorel::String& script) override { talk.start(script, Zorel::String()); }
    void setCurrentLine(int line) override { talk.currentLine = line; }
    void setBackground(const Zorel::String& name) override { talk.setBackground(name, Zorel::String()); }
    void addPortrait(const Zorel::String& name, int second, int picture, int x, float scale) override {
        auto* portrait = new CCutin;
        portrait->setPicture(name, second, picture, x, 640, scale, true);
        talk.portraits.push_back(portrait);
    }
    int scriptLineCount(const Zorel::String& script) const override { return talkScriptLineCount(script); }

private:
    CTalk& talk;
};

// The war map's party: the real party's members.
class PartyCampaign final : public testsupport::QuietCampaign {
public:
    explicit PartyCampaign(CPlayer& player) : player(player) {}
    int difficulty() const override { return player.getDifficulty(); }
    std::vector<CChara*> party() const override { return player.party; }
    CPlayer& player;
};

class TalkOverMap final : public WarTalk {
public:
    bool isActive() const override { return talk && talk->active; }
    void start(const Zorel::String& name, const Zorel::String& label) override {
        if (talk) talk->start(name, label);
    }
    std::vector<Zorel::String> labels(const Zorel::String& name) const override { return listTalkLabels(name); }
    CTalk* talk = nullptr;
};

class MapShell final : public StandInTalkShell {
public:
    bool warCameraMoving() override { return false; }
    void clearWarTargets() override {
        if (war) war->clearTargets();
    }
    CWar* war = nullptr;
};

// The running game: two members on a map, a talk of its own.
struct World {
    World(CPlayer& player, CTalk& talk) : campaign(player), talkState(talk) {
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
        warState = std::make_unique<WarSaveState>(*war);
        talkOverMap.talk = &talk;
        for (int id : {0, 1}) player.addMember(new CChara(id, 5, 16 + id, 20, 0));
        for (CChara* member : player.party) war->units.push_back(member);
    }
    ~World() {
        war->clearUnits();
        setWarScene(nullptr);
    }
    SaveParts parts(CPlayer& player) {
        return {&player, &talkState, &intermission, &scenario, warState.get(), &music, {}};
    }

    testsupport::QuietWar services;
    PartyCampaign campaign;
    TalkOverMap talkOverMap;
    TalkState talkState;
    MemoryIntermission intermission;
    MemoryScenario scenario;
    MemoryMusic music;
    testsupport::InstalledWar war;
    std::unique_ptr<WarSaveState> warState;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::PlatformOptions options;
    options.headless = true;
    options.syncLoads = true;
    options.pace60 = false;
    options.audio = platform::AudioBackend::Null;
    platform::ConfigurePlatform(options);
    platform::InitializeKit();
    Zorel::logEnabled = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 300000) return 0;
    static Zorel::LocalGameServices game;
    static GameEnv env;
    static CPlayer player;
    static MapShell shell;
    static CTalk* talk = nullptr;
    Zorel::setGameServices(&game);
    gameEnv = &env;
    game.vars.fill(0);
    game.inputRecords = {};
    env.mode = GameMode::Title;
    env.vars.fill(0);
    setPartyStock(&player);
    player.reset();

    Zorel::fuzz::enterScratch();
    platform::fs::MakeDirectory("save");
    platform::fs::MakeDirectory("save/default");
    std::filesystem::create_directories("data/scenario");
    Zorel::fuzz::writeFile("data/scenario/s1_1before.txt", fallbackScript);
    Zorel::fuzz::writeFile("data/scenario/talk.txt", namedScript);
    Zorel::fuzz::writeFile("secret.png", "outside the data folder");
    Zorel::Bytes block(data, data + size);
    scrambleSaveBytes(block);
    if (!writeSaveFile("save/default/00.png", blankPng(16, 9), block)) return 0;

    if (!talk) talk = new CTalk(TalkServices{nullptr, nullptr, nullptr, &shell}, &player);
    {
        World world(player, *talk);
        shell.war = world.war.get();
        GameSaves saves(world.parts(player));
        const std::vector<CChara*> partyBefore = player.party;
        const std::vector<CChara*> mapBefore = world.war->units;
        if (!saves.loadGame("default", 0)) {
            if (player.party != partyBefore || world.war->units != mapBefore || talk->active) std::abort();
        } else {
            if (talk->active && (talk->currentLine < 0 || talk->currentLine > static_cast<int>(talk->lines.size())))
                std::abort();
            auto& in = game.inputRecords;
            for (int frame = 0; frame < framesPerInput; ++frame) {
                in.prevMouseButtons = in.mouseButtons;
                in.prevKeyState = in.keyState;
                in.mouseButtons = {};
                in.keyState = {};
                in.mouseButtons[0] = frame % 2 == 0;
                in.keyState[29] = frame % 5 < 2;
                if (talk->active) talk->update();
                world.war->update();
                if (frame % 50 == 0) {
                    world.war->draw();
                    if (talk->active) talk->draw();
                }
            }
        }
        talk->clearCharacters();
        shell.war = nullptr;
        world.war->clearUnits();
        player.reset();
    }
    setPartyStock(nullptr);
    gameEnv = nullptr;
    return 0;
}
