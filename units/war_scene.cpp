#include "units/war_scene.h"

#include "engine/game_services.h"
#include "shell/menu.h"

namespace {

// The grid while no war map runs: no stage, so every cell is outside it.
class NoStage final : public MapQueries {
public:
    int tileAt(int, int) const override { return 0; }
    bool hasOption(int) const override { return false; }
    int overlayKind(int, int) const override { return -1; }
    int overlayTurns(int, int) const override { return 0; }
    int moveCost(int, int, bool, int, bool, bool) const override { return 99; }
    bool isRotatingBlocked(int, int) const override { return false; }
    int defenceAt(int, int) const override { return 0; }
    int healAt(int, int) const override { return 0; }
    bool isWaterTerrain(int, int) const override { return false; }
    int mapNumber() const override { return 0; }
    std::vector<GridCell> findPath(int, int, int, int, bool, bool, bool, int, bool, bool) const override { return {}; }
};

// What the units see while no war map runs (the title, the intermission's
// screens): no units, no stage, turn 0, no fight; the game variables are the
// shell's, and the list menu is the one the equipment screen opens its lists
// in wherever it is shown. The hooks have no map to change.
class NoWarMap final : public WarScene {
public:
    int unitCount() const override { return 0; }
    CChara* unitAt(int) const override { return nullptr; }
    CChara* unitAtCell(int, int) const override { return nullptr; }
    int getTurn() const override { return 0; }
    int actingSide() const override { return 0; }
    int sideBonus(SideStat, int) const override { return 0; }
    int losses(int) const override { return 0; }
    int lastSkill() const override { return -1; }
    int fightTargetCount() const override { return 0; }
    bool isSkipMode() const override { return false; }
    bool isFastForward() const override { return false; }
    MapQueries& map() override { return stage; }
    const MapQueries& map() const override { return stage; }
    bool isDefDirection1() const override { return false; }
    bool isDefDirection2() const override { return false; }
    int scenarioId() const override { return 0; }
    int& var(int index) override { return Zorel::gameServices().var(index); }
    // Kept for the whole program: its pictures must not outlive the kit's end.
    CMenu& warListMenu() override {
        static CMenu* menu = new CMenu;
        return *menu;
    }

    void recomputeRangesNear(int, int, int) override {}
    void refreshRangeView() override {}
    void toggleRangeView(CChara*, bool) override {}
    void updateFogVision() override {}
    bool isCellFree(int, int) const override { return false; }
    CChara* spawnFromScript(const std::vector<Zorel::String>&, bool) override { return nullptr; }
    CChara* spawnUnit(int, int, int, SpawnPlacement, int, int, const ItemObject&, const ItemObject&,
                      const std::vector<ItemObject>&) override {
        return nullptr;
    }
    void fireMapEvent(int, const Zorel::String&, int, const Zorel::String&, int, int) override {}
    std::vector<CChara*> unitsInScope(const RangeGrid&, int, int, int, ScopeSides) const override { return {}; }
    int checkVictory(CChara*, CChara*) const override { return 0; }
    bool hasWinCondition(int) const override { return false; }
    bool hasLoseCondition(int) const override { return false; }
    void enterVictory() override {}
    void enterDefeat() override {}
    bool isCameraMoving() const override { return false; }
    void focusUnit(CChara*, int, bool) override {}
    void setTile(int, int, int) override {}
    GridCell aimedCell() const override { return {}; }
    void setLastFightSkill(int) override {}
    void setCellOverlay(int, int, int, int) override {}
    bool isBreakableCell(int, int) const override { return false; }
    void breakCell(int, int) override {}
    int mapWidth() const override { return 0; }
    int mapHeight() const override { return 0; }
    int fallenCharaId() const override { return -1; }
    void reviveFallenUnit() override {}
    float cameraX() const override { return 0; }
    float cameraY() const override { return 0; }

private:
    NoStage stage;
};

WarScene* installedScene = nullptr;

}  // namespace

WarScene& warScene() {
    static NoWarMap noWarMap;
    return installedScene ? *installedScene : noWarMap;
}

void setWarScene(WarScene* scene) { installedScene = scene; }
