// A talk script as the talk scene plays it over a real party and war map:
// the bytes are the script, which is loaded and run for a few hundred frames
// with clicks, Ctrl, the choice bars and the backlog, the map, the fight and
// the talk drawn now and then. Its war-map commands act on a real war scene
// (a small stage with the party's units and two enemies) through the talk's
// war-map commands, its scripted fights play on a real fight scene, and its
// campaign commands change a real party, handed over as the game hands them.
// The first byte chooses the setting: "*" an event talk over the map started
// at "*a", anything else a story talk. It must end cleanly whatever the
// script holds: no hang, no read or write outside the game's tables and no
// unit used after a member left.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "battle/battle.h"
#include "database/database.h"
#include "engine/game_services.h"
#include "fuzz/support/fuzz.h"
#include "fuzz/support/map_world.h"
#include "shell/game_env.h"
#include "story/player.h"
#include "story/talk.h"
#include "story/talk_war_commands.h"
#include "tactical/map.h"
#include "tests/support/local_war_scene.h"
#include "tests/support/quiet_fight_war.h"
#include "tests/support/talk_fakes.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/party_stock.h"

namespace {

constexpr char cutinTable[] =
    "no,base,emo,emoyhosei,name,id,nameno,talky\n"
    "0,a_base,a_emo,12,A,Sayuri,0,40\n"
    "1,b_base,b_emo,8,B,Hyakka,1,36\n";

constexpr int framesPerInput = 300;
constexpr int stageSide = 20;

// The fight scene as the talk and its war-map commands drive it.
class ScriptedFight final : public TalkFight, public CampaignFight {
public:
    ScriptedFight() : battle(&fightWar) {}
    bool active() override { return battle.active; }
    bool active() const override { return battle.active; }
    void update() override { battle.update(); }
    void draw() override {
        battle.draw();
        battle.drawOverlay();
    }
    void initBattler(CChara& unit) override {
        if (unit.battler) unit.battler->init();
    }
    void start(CChara* attacker, CChara* target) override {
        FightSupport none;
        battle.start(attacker, {target}, &none, -1, {});
    }
    void updateSpriteSize(CChara& unit) override {
        if (unit.battler) unit.battler->updateSpriteSize();
    }

    testsupport::QuietFightWar fightWar;
    CBattle battle;
};

// The fight of the input's world, for the talk scene that outlives it.
ScriptedFight* currentFight = nullptr;

class ForwardFight final : public TalkFight {
public:
    bool active() override { return currentFight && currentFight->active(); }
    void update() override {
        if (currentFight) currentFight->update();
    }
    void draw() override {
        if (currentFight) currentFight->draw();
    }
    void initBattler(CChara& unit) override {
        if (currentFight) currentFight->initBattler(unit);
    }
};

// The talk's campaign: its war-map commands (registered for every talk, as
// the game does) go to the real war scene; nothing else of the campaign runs.
class MapCampaign final : public testsupport::QuietTalkCampaign {
public:
    void warCommand(CTalk& talk, const std::vector<Zorel::String>& fields) {
        if (!commands) return;
        commands->battleFrames = 0;
        commands->run(fields);
        if (commands->battleFrames > 0) talk.battleFrames = commands->battleFrames;
    }
    void talkReset() override {
        if (!commands || commands->fightUnits.empty()) return;
        if (fight && fight->battle.active) fight->battle.stop();
        commands->releaseFightUnits(true);
    }
    TalkWarCommands* commands = nullptr;
    ScriptedFight* fight = nullptr;
};

// The war map under the talk.
class MapShell final : public testsupport::QuietTalkShell {
public:
    bool warCameraMoving() override { return war && war->isCameraMoving(); }
    void clearWarTargets() override {
        if (war) war->clearTargets();
    }
    void updateWarUnits() override {
        if (!war) return;
        for (int i = 0; i < war->unitCount(); ++i) war->unitAt(i)->update();
    }
    CWar* war = nullptr;
};

struct World : Zorel::fuzz::MapWorld {
    explicit World(CPlayer& player) : MapWorld(player) {
        commands = std::make_unique<TalkWarCommands>(*war, player, fight);
        player.leaverRelease = [this](std::unique_ptr<CChara> unit) { commands->releaseLeaver(std::move(unit)); };
        openStage(player);
    }
    ~World() {
        fight.battle.stop();
        commands->releaseFightUnits(true);
        commands.reset();
    }

    // A stage of grass in the middle of the grid, the party on its left and
    // two enemies on its right.
    void openStage(CPlayer& player) {
        CMap& grid = war->grid();
        grid.clearCells();
        grid.width = grid.height = stageSide;
        grid.offsetX = grid.offsetY = (48 - stageSide) / 2;
        for (int x = grid.offsetX; x < grid.offsetX + stageSide; ++x)
            for (int y = 48 - grid.offsetY - stageSide; y < 48 - grid.offsetY; ++y) grid.tileIds[cellIndex(x, y)] = 1;
        for (CChara* member : player.party) war->units.push_back(member);
        war->units.push_back(new CChara(116, 3, 30, 20, 1));
        war->units.push_back(new CChara(2, 4, 30, 22, 1));
    }

    ScriptedFight fight;
    std::unique_ptr<TalkWarCommands> commands;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Zorel::fuzz::startHeadlessKit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Zorel::LocalGameServices game;
    static GameEnv env;
    static CPlayer player;
    static MapCampaign campaign;
    static MapShell shell;
    static ForwardFight fight;
    static testsupport::QuietTalkExtras extras;
    static CTalk* talk = nullptr;
    static const bool registered = [] {
        for (const Zorel::String& name : TalkWarCommands::names())
            registerTalkCommand(name, [](CTalk& t, const std::vector<Zorel::String>& fields) {
                campaign.warCommand(t, fields);
                return TalkFlow::Next;
            });
        return true;
    }();
    (void)registered;
    Zorel::setGameServices(&game);
    gameEnv = &env;
    game.vars.fill(0);
    game.settings.clear();
    game.inputRecords = {};

    Zorel::fuzz::enterScratch();
    std::filesystem::create_directories("data/db");
    std::filesystem::create_directories("data/scenario");
    Zorel::fuzz::writeFile("data/db/cutin.csv", cutinTable);
    Zorel::fuzz::writeFile("data/scenario/fuzz.txt", data, size);
    gameDatabase().cutin.load("data/db/cutin.csv");

    // The party of the campaign: three members, a few tickets. They are made
    // before the war map opens, on a scene held in memory.
    static LocalWarScene beforeTheMap;
    setWarScene(&beforeTheMap);
    setPartyStock(&player);
    player.reset();
    int row = 20;
    for (int id : {0, 1, 5}) player.addMember(new CChara(id, 5, 16, row++, 0));
    player.addTickets(0, 3);

    const bool overMap = size > 0 && data[0] == '*';
    env.mode = overMap ? GameMode::War : GameMode::Story;
    {
        World world(player);
        campaign.commands = world.commands.get();
        campaign.fight = &world.fight;
        shell.war = world.war.get();
        // The talk's fight is the fight of this world; the talk itself lives
        // on, as the game's one talk scene does.
        currentFight = &world.fight;
        if (!talk) talk = new CTalk({campaign, extras, fight, shell}, player);
        world.talkOverMap.talk = talk;

        talk->start("fuzz", overMap ? "*a" : "");
        auto& in = game.inputRecords;
        for (int frame = 0; frame < framesPerInput && (talk->active || world.fight.battle.active); ++frame) {
            in.prevMouseButtons = in.mouseButtons;
            in.prevKeyState = in.keyState;
            in.mouseButtons = {};
            in.keyState = {};
            in.mouseWheel = 0;
            in.mouseX = 640;
            in.mouseY = frame % 4 == 0 ? 238 : 298;  // the bars of two choices
            in.mouseButtons[0] = frame % 2 == 0;
            in.keyState[29] = frame % 7 < 3;
            if (frame % 50 == 25) in.mouseWheel = 1;
            if (frame % 50 == 30) in.mouseButtons[1] = true;
            if (talk->active) talk->update();
            world.war->update();
            world.commands->releaseFightUnits(false);
            if (frame % 64 == 0) {
                world.war->draw();
                if (talk->active) talk->draw();
            }
        }
        talk->clearCharacters();
        campaign.commands = nullptr;
        campaign.fight = nullptr;
        shell.war = nullptr;
        world.talkOverMap.talk = nullptr;
        currentFight = nullptr;
    }
    player.leaverRelease = nullptr;
    player.reset();
    setPartyStock(nullptr);
    gameEnv = nullptr;
    return 0;
}
