/*
 * Builds the war map scene and holds the small accessors through which units and the phase machine
 * read and change it. The constructor takes over the fight scene and creates the map, the list
 * menu and three hidden diamond menus. The services are borrowed and arrive later through
 * setServices, so accessors that go through party() or campaign() must wait for that call. Units
 * are raw pointers spread over many fields, so deleteUnit unlists a unit, clears those references
 * and only then frees it.
 */
#include "tactical/war.h"

#include <algorithm>

#include "database/database.h"
#include "engine/file.h"
#include "engine/game_services.h"
#include "engine/sound_playback.h"
#include "shell/dia_menu.h"
#include "shell/menu.h"
#include "tactical/map.h"
#include "units/chara.h"
#include "units/party_stock.h"

namespace {

// Defeat loads this same count into the phase timer.
constexpr int victoryFrames = 120;

// The three diamond menus: picture and items {centre x, centre y, radius}.
// The war menu's fifth entry, the suspend, sits below and right of the save.
const std::vector<DiaMenuEntry> warMenuItems = {
    {156, 523, 125}, {287, 437, 83}, {373, 523, 83}, {287, 609, 83}, {459, 609, 83}};
const std::vector<DiaMenuEntry> previewMenuItems = {{156, 523, 125}, {287, 437, 83}};
const std::vector<DiaMenuEntry> commandMenuItems = {{388, 413, 125}, {257, 327, 83}, {171, 413, 83}, {257, 499, 83}};

// The explicit String makes the + a concatenation; two plain character pointers could not be
// added.
std::unique_ptr<CDiaMenu> makeHiddenMenu(const char* image, const std::vector<DiaMenuEntry>& items) {
    auto menu = std::make_unique<CDiaMenu>(Zorel::String("data/system/") + image, items);
    menu->visible = false;
    return menu;
}

// Removes every occurrence of the pointer and keeps the order of the rest; the unit itself is not
// freed.
template <class List>
void eraseUnit(List& list, CChara* unit) {
    std::erase(list, unit);
}

void clearIf(CChara*& slot, CChara* unit) {
    if (slot == unit) slot = nullptr;
}

}  // namespace

// ---- Services -------------------------------------------------------------

std::vector<Zorel::String> listTalkLabels(const Zorel::String& name) {
    Zorel::Bytes bytes = Zorel::readFile(Zorel::String("data/scenario/") + name + ".txt");
    Zorel::String text(std::string(bytes.begin(), bytes.end()));
    std::vector<Zorel::String> labels;
    // Labels are recognised only at the start of a CR LF line, and the star stays part of the
    // label. The empty test has to come before line[0] is read.
    for (const Zorel::String& line : text.split("\r\n"))
        if (!line.empty() && line[0] == '*') labels.push_back(line);
    return labels;
}

// ---- Construction ---------------------------------------------------------

CWar::CWar(std::unique_ptr<WarFight> fight) {
    loadImages();
    stage = std::make_unique<CMap>();
    battle = std::move(fight);
    listMenu = std::make_unique<CMenu>();
    warMenu = makeHiddenMenu("wardia.png", warMenuItems);
    previewMenu = makeHiddenMenu("previewdia.png", previewMenuItems);
    commandMenu = makeHiddenMenu("comdia.png", commandMenuItems);
    createRenderTargets();
    visionGrid = {};
    for (auto& column : visionGrid) column.fill(1);
}

// The party's units outlive the scene; the stage's own go with it.
CWar::~CWar() { clearUnits(); }

void CWar::setServices(const WarServiceSet& set) { services = set; }

int& CWar::var(int index) { return Zorel::gameServices().var(index); }

// ---- Accessors --------------------------------------------------------------

void CWar::setPhase(int n) {
    // prevPhase must be taken before phase is overwritten: going from 5 to 10 leaves 5 in
    // prevPhase. Entering the current phase again makes the two equal.
    phaseFrame = frameCount;
    prevPhase = phase;
    phase = n;
}

void CWar::enterVictory() {
    Zorel::String("war: victory on turn %d", turn).logInfo();
    // setPhase leaves the timer alone, so it is loaded here.
    phaseTimer = victoryFrames;
    setPhase(WarPhase::Victory);
}

void CWar::enterDefeat() {
    Zorel::String("war: defeat on turn %d", turn).logInfo();
    phaseTimer = victoryFrames;
    setPhase(WarPhase::Defeat);
}

bool CWar::isDefDirection1() const { return gameDatabase().map.get(mapId, "defdirection1").toInt() == 1; }
bool CWar::isDefDirection2() const { return gameDatabase().map.get(mapId, "defdirection2").toInt() == 1; }

int CWar::scenarioId() const { return campaign().scenarioId(); }
int CWar::difficulty() const { return party().difficulty(); }

int CWar::sideBonus(SideStat stat, int s) const {
    // An unknown side reads as no bonus; stat is not checked and must be a valid row of the table.
    if (s < 0 || s >= sideCount) return 0;
    return sideBonusTable[static_cast<size_t>(stat)][static_cast<size_t>(s)];
}

int CWar::losses(int s) const { return s >= 0 && s < sideCount ? lossCounts[static_cast<size_t>(s)] : 0; }

int CWar::fightTargetCount() const { return battle->targetCount(); }

MapQueries& CWar::map() { return *stage; }
const MapQueries& CWar::map() const { return *stage; }

void CWar::setCellOverlay(int x, int y, int kind, int turns) {
    // Cells off the grid are ignored before cellIndex turns them into a position in the flat
    // arrays.
    if (!isOnGrid(x, y)) return;
    stage->overlayKinds[cellIndex(x, y)] = kind;
    stage->overlayTurnCounts[cellIndex(x, y)] = turns;
}

bool CWar::isBreakableCell(int x, int y) const {
    return isOnGrid(x, y) && terrainRow(static_cast<std::uint32_t>(stage->tileAt(x, y))).breakable;
}

void CWar::breakCell(int x, int y) { stage->breakTile(x, y, false); }

void CWar::setTile(int x, int y, int tile) {
    if (isOnGrid(x, y)) stage->tileIds[cellIndex(x, y)] = static_cast<std::uint32_t>(tile);
}

int CWar::mapWidth() const { return stage->width; }
int CWar::mapHeight() const { return stage->height; }

// ---- Deleting units ---------------------------------------------------------

void CWar::forgetUnit(CChara* unit) {
    if (!unit) return;
    // The stage list and the party are both searched, since a party member need not be on the
    // list.
    for (CChara* other : units)
        if (other && other->copiedUnit == unit) other->copiedUnit = nullptr;
    for (CChara* member : party().party())
        if (member->copiedUnit == unit) member->copiedUnit = nullptr;
    // Addresses of the fields are listed, so clearIf nulls the fields themselves and not copies.
    for (CChara** slot :
         {&activeUnit, &targetUnit, &savedActiveUnit, &savedTargetUnit, &couplePartner, &lastSpawned, &mvpUnit})
        clearIf(*slot, unit);
    eraseUnit(lastTargets, unit);
    // The view is refreshed only if the unit was part of it, and after its removal, so the rebuild
    // no longer meets it.
    if (std::find(rangeViewUnits.begin(), rangeViewUnits.end(), unit) != rangeViewUnits.end()) {
        eraseUnit(rangeViewUnits, unit);
        refreshRangeView();
    }
    // In deleteUnit the hooks run before the delete, so the pointer they receive is still valid.
    for (const auto& hook : unitDeletedHooks) hook(unit);
}

void CWar::deleteUnit(CChara* unit) {
    if (!unit) return;
    // Unlisting comes first, so the refresh and the hooks in forgetUnit no longer find the unit in
    // the list. Later entries move down one place, which matters to a caller looping by index.
    eraseUnit(units, unit);
    forgetUnit(unit);
    delete unit;
}
