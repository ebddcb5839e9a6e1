#include "game/stand_ins.h"

#include "engine/game_services.h"
#include "shell/menu.h"
#include "units/party_stock.h"
#include "units/war_scene.h"

namespace {

// The grid while no war map runs: no stage, so every cell is outside it.
class NoStage final : public MapQueries {
public:
    // The comma operator notes the question first and then yields the value after it; the methods
    // below use the same form.
    int tileAt(int, int) const override { return missing.note(), 0; }
    bool hasOption(int) const override { return missing.note(), false; }
    int overlayKind(int, int) const override { return missing.note(), -1; }
    int overlayTurns(int, int) const override { return missing.note(), 0; }
    // A high cost instead of 0, which would read as a cell that is free to enter.
    int moveCost(int, int, bool, int, bool, bool) const override { return missing.note(), 99; }
    bool isRotatingBlocked(int, int) const override { return missing.note(), false; }
    int defenceAt(int, int) const override { return missing.note(), 0; }
    int healAt(int, int) const override { return missing.note(), 0; }
    bool isWaterTerrain(int, int) const override { return missing.note(), false; }
    int mapNumber() const override { return missing.note(), 0; }
    std::vector<GridCell> findPath(int, int, int, int, bool, bool, bool, int, bool, bool) const override {
        // The vector type is written out because a bare {} cannot follow the comma operator.
        // Callers get a path with no cells.
        return missing.note(), std::vector<GridCell>{};
    }
    // The grid keeps its own note, apart from the war map's, so each has to be cleared.
    void forgetNoted() { missing.forget(); }

private:
    MissingPart missing{"war map (its grid)"};
};

// What the units see while no war map runs: no units, no stage, turn 0, no
// fight; the game variables are the game's, and the list menu is the one the
// equipment screen opens its lists in wherever it is shown.
class NoWarMap final : public WarScene {
public:
    // With a count of 0, a loop over the units takes no step; code that asks for a single unit
    // gets null and has to test for it.
    int unitCount() const override { return missing.note(), 0; }
    CChara* unitAt(int) const override { return missing.note(), nullptr; }
    CChara* unitAtCell(int, int) const override { return missing.note(), nullptr; }
    int getTurn() const override { return missing.note(), 0; }
    int actingSide() const override { return missing.note(), 0; }
    int sideBonus(SideStat, int) const override { return missing.note(), 0; }
    int losses(int) const override { return missing.note(), 0; }
    int lastSkill() const override { return missing.note(), -1; }
    int fightTargetCount() const override { return missing.note(), 0; }
    bool isSkipMode() const override { return missing.note(), false; }
    bool isFastForward() const override { return missing.note(), false; }
    // Handing out the grid is not noted here; the grid notes the questions put to it.
    MapQueries& map() override { return stage; }
    const MapQueries& map() const override { return stage; }
    bool isDefDirection1() const override { return missing.note(), false; }
    bool isDefDirection2() const override { return missing.note(), false; }
    int scenarioId() const override { return missing.note(), 0; }
    // Returns a reference to the game's real variable, so a write through it lasts. The game
    // services must be installed before this is called.
    int& var(int index) override { return missing.note(), Zorel::gameServices().var(index); }
    // Its pictures may outlive the kit: their release after the kit's end is
    // refused quietly.
    CMenu& warListMenu() override { return missing.note(), listMenu; }

    // The hooks that would change a map only leave a note, so their callers need not ask whether a
    // map is running.
    void recomputeRangesNear(int, int, int) override { missing.note(); }
    void refreshRangeView() override { missing.note(); }
    void toggleRangeView(CChara*, bool) override { missing.note(); }
    void updateFogVision() override { missing.note(); }
    bool isCellFree(int, int) const override { return missing.note(), false; }
    // Nothing is created and the script's words are ignored; the caller gets null in place of a
    // unit.
    CChara* spawnFromScript(const std::vector<Zorel::String>&, bool) override { return missing.note(), nullptr; }
    CChara* spawnUnit(int, int, int, SpawnPlacement, int, int, const ItemObject&, const ItemObject&,
                      const std::vector<ItemObject>&) override {
        return missing.note(), nullptr;
    }
    void fireMapEvent(int, const Zorel::String&, int, const Zorel::String&, int, int) override { missing.note(); }
    std::vector<CChara*> unitsInScope(const RangeGrid&, int, int, int, ScopeSides) const override {
        return missing.note(), std::vector<CChara*>{};
    }
    int checkVictory(CChara*, CChara*) const override { return missing.note(), 0; }
    bool hasWinCondition(int) const override { return missing.note(), false; }
    bool hasLoseCondition(int) const override { return missing.note(), false; }
    void enterVictory() override { missing.note(); }
    void enterDefeat() override { missing.note(); }
    bool isCameraMoving() const override { return missing.note(), false; }
    void focusUnit(CChara*, int, bool) override { missing.note(); }
    void setTile(int, int, int) override { missing.note(); }
    GridCell aimedCell() const override { return missing.note(), GridCell{}; }
    void setLastFightSkill(int) override { missing.note(); }
    void setCellOverlay(int, int, int, int) override { missing.note(); }
    bool isBreakableCell(int, int) const override { return missing.note(), false; }
    void breakCell(int, int) override { missing.note(); }
    int mapWidth() const override { return missing.note(), 0; }
    int mapHeight() const override { return missing.note(), 0; }
    int fallenCharaId() const override { return missing.note(), -1; }
    void reviveFallenUnit() override { missing.note(); }
    float cameraX() const override { return missing.note(), 0; }
    float cameraY() const override { return missing.note(), 0; }

    // Clears both notes, its own and the grid's; with only one cleared, the other part would stay
    // silent in the log.
    void forgetNoted() {
        missing.forget();
        stage.forgetNoted();
    }

private:
    // Grid and menu are members because map() and warListMenu() return references to them, which
    // must stay valid after the call.
    NoStage stage;
    CMenu listMenu;
    MissingPart missing{"war map"};
};

// No game has a party yet: no members, and a bag asked for is empty and
// keeps nothing that is put in it.
class NoParty final : public PartyStock {
public:
    int partySize() const override { return missing.note(), 0; }
    CChara* partyMember(int) const override { return missing.note(), nullptr; }
    // The bag's number is ignored, and every request gets the same vector, cleared again. An item
    // pushed into it is gone at the next call, also for a caller that still holds the earlier
    // reference.
    std::vector<ItemObject>& bag(int) override {
        missing.note();
        emptyBag.clear();
        return emptyBag;
    }
    // The item is dropped, not kept for a party installed later.
    void obtainItem(const ItemObject&, bool) override { missing.note(); }
    void storeEquipmentSet(CChara*, int) override { missing.note(); }
    int applyEquipmentSet(CChara*, int) override { return missing.note(), 0; }
    void forgetNoted() { missing.forget(); }

private:
    std::vector<ItemObject> emptyBag;
    MissingPart missing{"party"};
};

// Built on first use and kept until the program ends, so the pointer given to setWarScene() stays
// good between installs.
NoWarMap& noWarMap() {
    static NoWarMap scene;
    return scene;
}

NoParty& noParty() {
    static NoParty party;
    return party;
}

}  // namespace

// Null is replaced before it reaches setWarScene(), so the units are never handed a null scene.
// The caller keeps ownership of a real scene and should install null before deleting it.
void installWarScene(WarScene* scene) {
    if (scene) noWarMap().forgetNoted();
    setWarScene(scene ? scene : &noWarMap());
}

void installPartyStock(PartyStock* party) {
    if (party) noParty().forgetNoted();
    setPartyStock(party ? party : &noParty());
}
