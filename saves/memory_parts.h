/*
 * Each class implements one of the save interfaces with public fields: the setters overwrite them
 * and the getters hand them back, so a state can be put in, saved, restored and compared directly.
 * Calls that would set the game going, such as resume or enterFromSave, do nothing. The war map
 * differs in that it also has to free units, and it keeps its cell data in flat arrays that share
 * one index function.
 */
#pragma once
// The saved parts held in plain memory: a talk scene, an intermission, a
// scenario position, a war map and music that only keep what the saves read
// and restore. The fuzz target, the benchmark and tools run the real save
// code against them; the war map owns the units of its list that are not the
// party's.
#include <array>
#include <vector>

#include "saves/save_game.h"
#include "units/chara.h"

class MemoryTalk : public SaveTalk {
public:
    Zorel::String scriptName() const override { return script; }
    int messageStartLine() const override { return line; }
    Zorel::String backgroundName() const override { return background; }
    std::vector<SavedPortrait> portraits() const override { return pictures; }
    void clearCharacters() override { pictures.clear(); }
    // Records the name only; the line, background and portraits keep their values until their own
    // setters are called.
    void start(const Zorel::String& name) override { script = name; }
    void setCurrentLine(int n) override { line = n; }
    void setBackground(const Zorel::String& name) override { background = name; }
    void addPortrait(const Zorel::String& name, int second, int picture, int x, float scale) override {
        // The stored order differs from the parameter order: picture comes before second. The
        // scale is kept as a whole percentage, so 0.5 becomes 50.
        pictures.push_back({name, picture, second, x, 640, static_cast<int>(scale * 100.0f)});
    }
    Zorel::String script, background;
    int line = 0;
    std::vector<SavedPortrait> pictures;
};

class MemoryIntermission : public SaveIntermission {
public:
    std::vector<std::pair<int, bool>> sortieSelection() const override { return selection; }
    void enterFromSave() override {}
    void setSortieSelection(const std::vector<std::pair<int, bool>>& entries) override { selection = entries; }
    std::vector<std::pair<int, bool>> selection;
};

class MemoryScenario : public SaveScenario {
public:
    int part() const override { return partNo; }
    int scenario() const override { return scenarioNo; }
    void setPosition(int p, int s) override {
        partNo = p;
        scenarioNo = s;
    }
    void restart(int p, int s) override { setPosition(p, s); }
    // The map number simply follows the scenario number; the part has no influence on it.
    int mapId() const override { return scenarioNo; }
    int partNo = 0, scenarioNo = 0;
};

class MemoryWar : public SaveWar {
public:
    // The overlays start at -1 and not at 0 like the other cell arrays, and the member has no
    // initializer of its own, so this fill is what gives it defined values.
    MemoryWar() { overlays.fill(-1); }
    ~MemoryWar() override { clearUnits(); }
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
        // Units of side 0 that are not guests belong to the party and are only dropped from the
        // list. The others are deleted here, so they must come from new and must not be freed
        // elsewhere.
        for (CChara* unit : list)
            if (unit->side != 0 || unit->guest) delete unit;
        list.clear();
    }
    // Replaces the list without deleting anything, so clearUnits has to run first when the old
    // list still owns units. The new list's units then fall under the same ownership rule.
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
    // Text a goes to slot n and text b to slot n + 2, so n has to be 0 or 1: n = 1 fills slots 1
    // and 3.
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
    // Cells are stored column by column: (2, 5) is 2 * 48 + 5 = 101. Both coordinates must be 0 to
    // 47; nothing is checked, and y = 48 would land in the next column.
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

class MemoryMusic : public SaveMusic {
public:
    int currentTrack() const override { return track; }
    // -1 means that no track is playing, as in a new object.
    void stopAll() override { track = -1; }
    void play(int n) override { track = n; }
    int track = -1;
};
