// The talk: the one talk scene (gameEnv->talk), a layer over the story mode,
// the intermission and the war map. It is started by a new game (through the
// campaign), by the war map's events and by a unit's treasure tile, and it
// reaches the parts around it through the talk's own narrow interfaces
// (story/talk_services.h), served here from the game's parts.
#include <memory>

#include "game/scene_slot.h"
#include "game/talk_extras.h"
#include "game/wiring.h"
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
        scene.fill(
            new CTalk({*neighbours.talkCampaign, *extras, *neighbours.talkFight, shell}, neighbours.party->player()));
        setUnitTalkStarter(startTalk);
    }
    void destroy() override {
        setUnitTalkStarter(nullptr);
        scene.destroy();
    }
    void update() override { scene.update(); }
    void draw() override { scene.draw(); }
    void clear() override {
        if (CTalk* talk = scene.get()) talk->clearCharacters();
    }
    bool isActive() const override { return scene.get() && scene.get()->active; }
    void start(const Zorel::String& name, const Zorel::String& label) override { startTalk(name, label); }
    std::vector<Zorel::String> labels(const Zorel::String& name) const override { return listTalkLabels(name); }

private:
    const GameParts& neighbours;
    std::unique_ptr<TalkExtras> extras;
    ShellForTalk shell;
    SceneSlot<CTalk> scene{&GameEnv::talk};
};

}  // namespace

std::unique_ptr<TalkPart> makeTalkPart(const GameParts& neighbours) { return std::make_unique<Talk>(neighbours); }
