#pragma once
// The saved parts held in plain memory: a talk scene, an intermission, a
// scenario position, a war map and music that keep what the saves read and
// restore, and count the calls the saves make. The save tests, the fuzz
// target and the benchmark run the real save code against them; the war map
// owns the units of its list that are not the party's.
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "saves/save_game.h"
#include "units/chara.h"

class MemoryTalk : public SaveTalk {
public:
    Zorel::String scriptName() const override { return script; }
    int messageStartLine() const override { return startLine; }
    Zorel::String backgroundName() const override { return background; }
    std::vector<SavedPortrait> portraits() const override { return pictures; }
    void clearCharacters() override { pictures.clear(); }
    void start(const Zorel::String& name) override {
        script = name;
        currentLine = 0;
        ++starts;
    }
    void setCurrentLine(int line) override { currentLine = startLine = line; }
    void setBackground(const Zorel::String& name) override { background = name; }
    // Placed as the stand pictures place one: y is their fixed 640. The
    // scale is kept as the hundredths it was given in, rounded to the nearest
    // (negative ones too), so that it saves back the same.
    void addPortrait(const Zorel::String& name, int second, int picture, int x, float scale) override {
        pictures.push_back({name, picture, second, x, 640, static_cast<int>(std::lround(scale * 100.0f))});
    }
    int scriptLineCount(const Zorel::String&) const override { return scriptLines; }

    Zorel::String script;
    int startLine = 0;
    int currentLine = 0;
    Zorel::String background;
    std::vector<SavedPortrait> pictures;
    int starts = 0;
    int scriptLines = 1000;
};

class MemoryIntermission : public SaveIntermission {
public:
    std::vector<std::pair<int, bool>> sortieSelection() const override { return selection; }
    void enterFromSave() override { ++entered; }
    void setSortieSelection(const std::vector<std::pair<int, bool>>& entries) override { selection = entries; }

    std::vector<std::pair<int, bool>> selection;
    int entered = 0;
};

class MemoryScenario : public SaveScenario {
public:
    int part() const override { return partNo; }
    int scenario() const override { return scenarioNo; }
    void setPosition(int part, int scenario) override {
        partNo = part;
        scenarioNo = scenario;
    }
    void restart(int part, int scenario) override {
        setPosition(part, scenario);
        ++restarts;
    }
    // A map number apart from the scenario number, so that one read for the
    // other shows.
    int mapId() const override { return scenarioNo + 100; }

    int partNo = 1;
    int scenarioNo = 3;
    int restarts = 0;
};

class MemoryWar : public SaveWar {
public:
    MemoryWar() { overlays.fill(-1); }
    ~MemoryWar() override { clearUnits(); }
    MemoryWar(const MemoryWar&) = delete;
    MemoryWar& operator=(const MemoryWar&) = delete;

    std::vector<CChara*> units() const override { return list; }
    int turn() const override { return turnNo; }
    bool bossBattle() const override { return boss; }
    std::array<int, 3> defeatedCounts() const override { return defeated; }
    int fallenCharaId() const override { return fallen; }
    std::array<int, 2> fallenCell() const override { return fallenAt; }
    int overlayKind(int x, int y) const override { return overlays[idx(x, y)]; }
    int overlayTurns(int x, int y) const override { return overlayTurnsLeft[idx(x, y)]; }
    bool isBroken(int x, int y) const override { return broken[idx(x, y)]; }
    Zorel::String conditionText(int index) const override { return texts[static_cast<size_t>(index)]; }
    std::vector<SavedCondition> winConditions() const override { return wins; }
    std::vector<SavedCondition> loseConditions() const override { return losses; }

    void clearUnits() override {
        for (CChara* unit : list)
            if (unit->side != 0 || unit->guest) delete unit;
        list.clear();
    }
    void loadMap(int mapId, const std::vector<CChara*>& units) override {
        loadedMap = mapId;
        list = units;
    }
    void setCounters(int turn, bool bossFlag, const std::array<int, 3>& counts, int fallenId,
                     const std::array<int, 2>& cell) override {
        turnNo = turn;
        boss = bossFlag;
        defeated = counts;
        fallen = fallenId;
        fallenAt = cell;
    }
    void setOverlay(int x, int y, int kind, int turns) override {
        overlays[idx(x, y)] = kind;
        overlayTurnsLeft[idx(x, y)] = turns;
    }
    void setBroken(int x, int y) override {
        broken[idx(x, y)] = true;
        tiles[idx(x, y)] = 6;
    }
    void setConditionTexts(int n, const Zorel::String& text, const Zorel::String& partner) override {
        texts[static_cast<size_t>(n)] = text;
        texts[static_cast<size_t>(n + 2)] = partner;
    }
    void replaceConditions(const std::vector<SavedCondition>& win, const std::vector<SavedCondition>& lose) override {
        wins = win;
        losses = lose;
    }
    void resume() override {
        phase = 5;
        focused = list.empty() ? nullptr : list.front();
        ++resumes;
    }
    void firePlayerEvent() override { ++playerEvents; }

    static size_t idx(int x, int y) { return static_cast<size_t>(x * 48 + y); }

    std::vector<CChara*> list;
    int turnNo = 0;
    bool boss = false;
    std::array<int, 3> defeated{};
    int fallen = -1;
    std::array<int, 2> fallenAt{};
    std::array<int, 48 * 48> overlays;
    std::array<int, 48 * 48> overlayTurnsLeft{};
    std::array<bool, 48 * 48> broken{};
    std::array<int, 48 * 48> tiles{};
    std::array<Zorel::String, 4> texts;
    std::vector<SavedCondition> wins;
    std::vector<SavedCondition> losses;
    int loadedMap = -1;
    int phase = 0;
    CChara* focused = nullptr;
    int resumes = 0;
    int playerEvents = 0;
};

class MemoryMusic : public SaveMusic {
public:
    int currentTrack() const override { return track; }
    void stopAll() override {
        track = -1;
        ++stops;
    }
    void play(int n) override { track = n; }

    int track = -1;
    int stops = 0;
};
