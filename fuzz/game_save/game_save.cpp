// A game save block as the loader meets it: written as the save chunk of a
// picture and loaded through the file, which runs the checks, the unit
// records and the restore of every kind. A refused block must leave the
// running game as it was; an accepted one, saved again and reloaded, must
// give the same block a second time.
#include <array>
#include <cstdlib>
#include <vector>

#include "engine/game_services.h"
#include "fuzz/support/fuzz.h"
#include "platform/file.h"
#include "saves/save_game.h"
#include "saves/save_picture.h"
#include "shell/game_env.h"
#include "story/player.h"
#include "units/chara.h"
#include "units/war_scene.h"

namespace {

class WorldTalk : public SaveTalk {
public:
    Zorel::String scriptName() const override { return script; }
    int messageStartLine() const override { return line; }
    Zorel::String backgroundName() const override { return background; }
    std::vector<SavedPortrait> portraits() const override { return pictures; }
    void clearCharacters() override { pictures.clear(); }
    void start(const Zorel::String& name) override { script = name; }
    void setCurrentLine(int n) override { line = n; }
    void setBackground(const Zorel::String& name) override { background = name; }
    void addPortrait(const Zorel::String& name, int second, int picture, int x, float scale) override {
        pictures.push_back({name, picture, second, x, 640, static_cast<int>(scale * 100.0f)});
    }
    Zorel::String script, background;
    int line = 0;
    std::vector<SavedPortrait> pictures;
};

class WorldIntermission : public SaveIntermission {
public:
    std::vector<std::pair<int, bool>> sortieSelection() const override { return selection; }
    void enterFromSave() override {}
    void setSortieSelection(const std::vector<std::pair<int, bool>>& entries) override { selection = entries; }
    std::vector<std::pair<int, bool>> selection;
};

class WorldScenario : public SaveScenario {
public:
    int part() const override { return partNo; }
    int scenario() const override { return scenarioNo; }
    void setPosition(int p, int s) override {
        partNo = p;
        scenarioNo = s;
    }
    void restart(int p, int s) override { setPosition(p, s); }
    int mapId() const override { return scenarioNo; }
    int partNo = 0, scenarioNo = 0;
};

class WorldWar : public SaveWar {
public:
    WorldWar() { overlays.fill(-1); }
    ~WorldWar() override { clearUnits(); }
    std::vector<CChara*> units() const override { return list; }
    int turn() const override { return turnNo; }
    bool bossBattle() const override { return boss; }
    std::array<int, 3> defeatedCounts() const override { return defeated; }
    int fallenCharaId() const override { return fallen; }
    std::array<int, 2> fallenCell() const override { return fallenAt; }
    int overlayKind(int x, int y) const override { return overlays[at(x, y)]; }
    int overlayTurns(int x, int y) const override { return turns[at(x, y)]; }
    bool isBroken(int x, int y) const override { return broken[at(x, y)]; }
    Zorel::String conditionText(int i) const override { return texts[static_cast<size_t>(i)]; }
    std::vector<SavedCondition> winConditions() const override { return wins; }
    std::vector<SavedCondition> loseConditions() const override { return losses; }
    void clearUnits() override {
        for (CChara* unit : list)
            if (unit->side != 0 || unit->guest) delete unit;
        list.clear();
    }
    void loadMap(int, const std::vector<CChara*>& units) override { list = units; }
    void setCounters(int t, bool b, const std::array<int, 3>& d, int f, const std::array<int, 2>& c) override {
        turnNo = t;
        boss = b;
        defeated = d;
        fallen = f;
        fallenAt = c;
    }
    void setOverlay(int x, int y, int kind, int n) override {
        overlays[at(x, y)] = kind;
        turns[at(x, y)] = n;
    }
    void setBroken(int x, int y) override { broken[at(x, y)] = true; }
    void setConditionTexts(int n, const Zorel::String& a, const Zorel::String& b) override {
        texts[static_cast<size_t>(n)] = a;
        texts[static_cast<size_t>(n + 2)] = b;
    }
    void replaceConditions(const std::vector<SavedCondition>& w, const std::vector<SavedCondition>& l) override {
        wins = w;
        losses = l;
    }
    void resume() override {}
    void firePlayerEvent() override {}
    static size_t at(int x, int y) { return static_cast<size_t>(x * 48 + y); }

    std::vector<CChara*> list;
    int turnNo = 0;
    bool boss = false;
    std::array<int, 3> defeated{};
    int fallen = -1;
    std::array<int, 2> fallenAt{};
    std::array<int, 48 * 48> overlays;
    std::array<int, 48 * 48> turns{};
    std::array<bool, 48 * 48> broken{};
    std::array<Zorel::String, 4> texts;
    std::vector<SavedCondition> wins, losses;
};

class WorldMusic : public SaveMusic {
public:
    int currentTrack() const override { return track; }
    void stopAll() override { track = -1; }
    void play(int n) override { track = n; }
    int track = -1;
};

// A running game: one party member and a few variables set.
struct World {
    World() {
        gameEnv = &env;
        setWarScene(&scene);
        setPartyStock(&player);
        env.mode = static_cast<int>(GameMode::Story);
        env.vars[3] = 7;
        env.frameCount = 99;
        player.addMember(new CChara(1, 5, 2, 2, 0));
        talk.script = "running";
        music.track = 4;
    }
    ~World() {
        war.clearUnits();
        player.reset();
        setPartyStock(nullptr);
        setWarScene(nullptr);
        gameEnv = nullptr;
    }
    SaveParts parts() { return {&player, &talk, &intermission, &scenario, &war, &music, {}}; }

    // What a refused load must not change.
    bool sameAsAtStart() const {
        return env.mode == static_cast<int>(GameMode::Story) && env.vars[3] == 7 && env.frameCount == 99 &&
               player.party.size() == 1 && player.party[0]->charaId == 1 && talk.script == "running" &&
               music.track == 4 && war.list.empty();
    }

    GameEnv env;
    LocalWarScene scene;
    CPlayer player;
    WorldTalk talk;
    WorldIntermission intermission;
    WorldScenario scenario;
    WorldWar war;
    WorldMusic music;
};

Zorel::Bytes savedBlock(GameSaves& saves) {
    GameSaveData block;
    Zorel::String reason;
    if (!saves.buildBlock("default", block, reason)) std::abort();
    block.bytes.resize(static_cast<size_t>(block.usedLength));
    return block.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 300000) return 0;
    Zorel::fuzz::enterScratch();
    platform::fs::MakeDirectory("save");
    platform::fs::MakeDirectory("save/default");
    Zorel::Bytes block(data, data + size);
    scrambleSaveBytes(block);
    if (!writeSaveFile("save/default/00.png", blankPng(16, 9), block)) return 0;

    World world;
    GameSaves saves(world.parts());
    if (!saves.loadGame("default", 0)) {
        if (!world.sameAsAtStart()) std::abort();
        return 0;
    }
    // An accepted block, saved and loaded once more, comes back the same.
    Zorel::Bytes first = savedBlock(saves);
    GameSaveData again(first);
    if (!validateGameSave(again, "default").empty()) std::abort();
    saves.applyBlock("default", again);
    if (savedBlock(saves) != first) std::abort();
    return 0;
}
