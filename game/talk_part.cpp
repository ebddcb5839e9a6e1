// The talk: the one talk scene (gameEnv->talk), a layer over the story mode,
// the intermission and the war map. It is started by a new game (through the
// campaign), by the war map's events and by a unit's treasure tile, and it
// reaches the parts around it through the talk's own narrow interfaces
// (story/talk_services.h), served here from the game's parts.
#include <memory>

#include "game/talk_extras.h"
#include "game/wiring.h"
#include "shell/game_env.h"
#include "story/talk.h"
#include "tactical/map.h"
#include "tactical/war.h"
#include "units/chara.h"
#include "units/unit_talk.h"

namespace {

// The war map under an event talk, the title and the options screen.
class ShellForTalk final : public TalkShell {
public:
    explicit ShellForTalk(const GameParts& parts) : neighbours(parts) {}
    // The camera moves only while the war map runs: a story talk does not wait
    // for a camera that its scripted fight set moving on a map not shown.
    bool warCameraMoving() override {
        return gameEnv->mode == GameMode::War && gameEnv->war && gameEnv->war->isCameraMoving();
    }
    void clearWarTargets() override {
        if (gameEnv->war) gameEnv->war->clearTargets();
    }
    void updateWarUnits() override {
        CWar* war = gameEnv->war;
        if (!war) return;
        for (int i = 0; i < war->unitCount(); ++i)
            if (CChara* unit = war->unitAt(i)) unit->update();
    }
    void loadMapOptions(int map) override {
        if (gameEnv->war && gameEnv->war->stage) gameEnv->war->grid().loadOptions(map);
    }
    void resetTitle() override { neighbours.title->reset(); }
    void openConfig() override { neighbours.options->open(); }
    bool configOpen() override { return neighbours.options->isOpen(); }
    void updateConfig() override { neighbours.options->update(); }
    void drawConfig() override { neighbours.options->draw(); }

private:
    const GameParts& neighbours;
};

CTalk* liveTalk() { return gameEnv ? gameEnv->talk : nullptr; }

void startTalk(const Zorel::String& script, const Zorel::String& label) {
    if (CTalk* talk = liveTalk()) talk->start(script, label);
}

class Talk final : public TalkPart {
public:
    explicit Talk(const GameParts& parts) : neighbours(parts), extras(makeTalkExtras(parts)), shell(parts) {}
    // Made with the party's state, which exists from the wiring on.
    void create() override {
        gameEnv->talk =
            new CTalk({*neighbours.talkCampaign, *extras, *neighbours.talkFight, shell}, neighbours.party->player());
        setUnitTalkStarter(startTalk);
    }
    void destroy() override {
        setUnitTalkStarter(nullptr);
        delete gameEnv->talk;
        gameEnv->talk = nullptr;
    }
    void update() override {
        if (CTalk* talk = liveTalk()) talk->update();
    }
    void draw() override {
        if (CTalk* talk = liveTalk()) talk->draw();
    }
    void clear() override {
        if (CTalk* talk = liveTalk()) talk->clearCharacters();
    }
    bool isActive() const override { return liveTalk() && liveTalk()->active; }
    void start(const Zorel::String& name, const Zorel::String& label) override { startTalk(name, label); }
    std::vector<Zorel::String> labels(const Zorel::String& name) const override { return listTalkLabels(name); }

private:
    const GameParts& neighbours;
    std::unique_ptr<TalkExtras> extras;
    ShellForTalk shell;
};

// Made by each wiring of the game, with its parts.
std::unique_ptr<Talk> talk;

}  // namespace

void wireTalk(GameParts& parts) {
    talk = std::make_unique<Talk>(parts);
    parts.talk = talk.get();
}
