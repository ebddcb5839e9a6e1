/*
 * Gives the save code a narrow view of a battle, made of plain numbers, texts and small lists, so
 * that it can store and restore one without depending on the war's own types. The object holds no
 * battle state itself: each override works on the war passed at construction.
 */
#pragma once
// The war map as the saves see it: SaveWar over the real CWar.
#include "saves/save_game.h"

// A forward declaration is enough because the class holds just a reference; the full type is
// needed in the source file alone.
class CWar;

class WarSaveState : public SaveWar {
public:
    explicit WarSaveState(CWar& war) : war(war) {}

    // The returned vector is separate from the war's list, but its pointers lead to the same
    // units.
    std::vector<CChara*> units() const override;
    int turn() const override;
    bool bossBattle() const override;
    std::array<int, 3> defeatedCounts() const override;
    int fallenCharaId() const override;
    std::array<int, 2> fallenCell() const override;
    int overlayKind(int x, int y) const override;
    int overlayTurns(int x, int y) const override;
    bool isBroken(int x, int y) const override;
    Zorel::String conditionText(int index) const override;
    std::vector<SavedCondition> winConditions() const override;
    std::vector<SavedCondition> loseConditions() const override;

    void clearUnits() override;
    void loadMap(int mapId, const std::vector<CChara*>& units) override;
    void setCounters(int turn, bool boss, const std::array<int, 3>& defeated, int fallenCharaId,
                     const std::array<int, 2>& fallenCell) override;
    void setOverlay(int x, int y, int kind, int turns) override;
    void setBroken(int x, int y) override;
    void setConditionTexts(int n, const Zorel::String& text, const Zorel::String& partner) override;
    void replaceConditions(const std::vector<SavedCondition>& win, const std::vector<SavedCondition>& lose) override;
    void resume() override;
    void firePlayerEvent() override;

private:
    // Not owned: the war must outlive this object.
    CWar& war;
};
