// The saves: game saves through the files (the war map's turn and suspend
// saves, the title's Continue), the save screen over them (gameEnv->save),
// the system save read at start-up and the music-volume file.
#include <functional>
#include <memory>

#include "database/items.h"
#include "database/name_tables.h"
#include "game/scene_slot.h"
#include "game/wiring.h"
#include "platform/file.h"
#include "saves/save_files.h"
#include "saves/save_game.h"
#include "saves/save_screen.h"
#include "saves/system_save.h"
#include "saves/talk_state.h"
#include "saves/volumes.h"
#include "saves/war_state.h"
#include "shell/game_env.h"
#include "story/scenario.h"
#include "story/talk.h"
#include "tactical/war.h"
#include "units/favourite_marks.h"

namespace {

// The scenario position, kept by the scenario object; a restart starts the
// scenario as a new game starts one.
class ScenarioPosition final : public SaveScenario {
public:
    explicit ScenarioPosition(const GameParts& parts) : parts(parts) {}
    int part() const override { return gameEnv->scenario ? gameEnv->scenario->part : 0; }
    int scenario() const override {
        return gameEnv->scenario ? gameEnv->scenario->scenario : parts.campaign->scenarioId();
    }
    // Straight into the scenario object: setting it the usual way would show
    // its title card and start its opening talk over the restored one.
    void setPosition(int part, int scenario) override {
        if (!gameEnv->scenario) return;
        gameEnv->scenario->part = part;
        gameEnv->scenario->scenario = scenario;
    }
    void restart(int part, int scenario) override { parts.campaign->setScenario(part, scenario); }
    int mapId() const override { return CScenario::mapIdOf(scenario()); }

private:
    const GameParts& parts;
};

// A suspend save that failed to load would be offered again at every
// Continue and keep the player from the load screen: it goes under a name
// the game never reads, kept for a person to look at. A rename moves it
// whole or not at all, whatever its size; when it cannot be moved it stays
// where it is, and the failure's dialog has told the player already.
void setAsideSuspendSave() {
    const Zorel::String path = suspendSavePath();
    const Zorel::String setAside = suspendSetAsidePath();
    if (platform::fs::RenameFile(path.c_str(), setAside.c_str()))
        Zorel::String("読み込めない中断データ %s を %s に移しました", path.c_str(), setAside.c_str()).logWarn();
    else
        Zorel::String("読み込めない中断データ %s を %s に移せませんでした", path.c_str(), setAside.c_str()).logError();
}

// The save screen's view of the save files and of its own state.
class ScreenFiles final : public SaveScreenFiles {
public:
    explicit ScreenFiles(std::function<GameSaveCalls*()> games) : games(std::move(games)) {}
    bool saveGame(const Zorel::String& folder, int slot) override {
        GameSaveCalls* calls = games();
        return calls && calls->saveGame(folder, slot);
    }
    bool loadGame(const Zorel::String& folder, int slot) override {
        GameSaveCalls* calls = games();
        return calls && calls->loadGame(folder, slot);
    }
    SaveSlotSummary readSlot(const Zorel::String& folder, int slot) override {
        const SlotHeader header = readSlotHeader(folder, slot);
        return {header.part, header.scenario, header.turn, header.playTime, header.difficulty};
    }
    SaveScreenGlobals globals() override {
        SaveScreenState& state = saveScreenState();
        return {&state.folder, &state.currentPage, &state.lastPage, &state.lastSlot, &state.captureScreen};
    }

private:
    std::function<GameSaveCalls*()> games;
};

// The favourite marks are the system save's: a changed mark writes it at
// once, so the mark is there at the next start.
class SystemSaveMarks final : public FavouriteMarksStore {
public:
    void storeFavourites(const FavouriteMarks& marks) override {
        itemCatalogue().favourites = marks;
        if (gameEnv->player) writeSystemSaveFile(*gameEnv->player);
    }
};

class Saves final : public SavesPart {
public:
    explicit Saves(const GameParts& parts) : neighbours(parts), position(parts), files([this] { return gameSaves(); }) {
        setFavouriteMarksStore(&favouriteMarks);
    }
    ~Saves() override { setFavouriteMarksStore(nullptr); }
    Saves(const Saves&) = delete;
    Saves& operator=(const Saves&) = delete;

    void create() override { screen.fill(new CSave(files)); }
    void destroy() override {
        screen.destroy();
        games.reset();
    }
    void close() override {
        if (CSave* save = screen.get()) save->isOpen = false;
    }
    void loadVolumes() override { ::loadVolumes(); }
    void loadSystemData() override {
        if (gameEnv->player) ::loadSystemData(*gameEnv->player);
    }
    void openForLoading() override { openScreen("", 40, 40, false, true, true); }
    bool loadSuspendSave() override {
        GameSaveCalls* calls = gameSaves();
        if (!calls) return false;
        if (calls->loadGame(defaultSaveFolder, suspendSlot)) return true;
        setAsideSuspendSave();
        return false;
    }
    void saveGame(const Zorel::String& folder, int slot) override { trySaveGame(folder, slot); }
    bool trySaveGame(const Zorel::String& folder, int slot) override {
        GameSaveCalls* calls = gameSaves();
        return calls && calls->saveGame(folder, slot);
    }
    void deleteTurnSaves() override { ::deleteTurnSaves(); }
    bool isOpen() const override { return screen.get() && screen.get()->isOpen; }
    void openScreen(const Zorel::String& folder, int x, int y, bool canSave, bool canLoad, bool canClose) override {
        if (CSave* save = screen.get()) save->open(folder, x, y, canSave, canLoad, canClose);
    }
    void update() override { screen.update(); }
    void draw() override { screen.draw(); }

private:
    // The game saves over the war scene, the talk scene and the party as they
    // are now: none while the save screen or one of them is not made, and
    // made again when one of them has been made anew.
    GameSaveCalls* gameSaves() {
        CWar* war = gameEnv ? gameEnv->war : nullptr;
        CTalk* talk = gameEnv ? gameEnv->talk : nullptr;
        CPlayer* player = gameEnv ? gameEnv->player : nullptr;
        if (!screen.get() || !war || !talk) {
            games.reset();
            return nullptr;
        }
        if (!games || games->war != war || games->talk != talk || games->player != player)
            games = std::make_unique<Built>(*this, *war, *talk, player);
        return &games->saves;
    }

    // The game saves and the views of the scenes they were made over.
    struct Built {
        Built(Saves& owner, CWar& war, CTalk& talk, CPlayer* player)
            : war(&war),
              talk(&talk),
              player(player),
              warState(war),
              talkState(talk),
              saves(owner.partsOver(warState, talkState, player)) {}
        CWar* war;
        CTalk* talk;
        CPlayer* player;
        WarSaveState warState;
        TalkSaveState talkState;
        GameSaves saves;
    };

    SaveParts partsOver(WarSaveState& war, TalkSaveState& talk, CPlayer* player) {
        SaveParts saveParts;
        saveParts.player = player;
        saveParts.talk = &talk;
        saveParts.intermission = neighbours.intermissionSaves;
        saveParts.scenario = &position;
        saveParts.war = &war;
        saveParts.music = &engineSaveMusic();
        saveParts.closeScreens = [this] {
            neighbours.options->close();
            close();
        };
        return saveParts;
    }

    const GameParts& neighbours;
    ScenarioPosition position;
    ScreenFiles files;
    SystemSaveMarks favouriteMarks;
    std::unique_ptr<Built> games;
    SceneSlot<CSave> screen{&GameEnv::save};
};

}  // namespace

std::unique_ptr<SavesPart> makeSavesPart(const GameParts& neighbours) { return std::make_unique<Saves>(neighbours); }
