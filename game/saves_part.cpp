// The saves: game saves through the files (the war map's turn and suspend
// saves, the title's Continue), the save screen over them (gameEnv->save),
// the system save read at start-up and the music-volume file.
#include <memory>

#include "database/items.h"
#include "database/name_tables.h"
#include "game/campaign_saves.h"
#include "engine/file.h"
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
// the game never reads, kept for a person to look at.
constexpr char setAsideSuspendPath[] = "save/suspend_damaged.png";

void setAsideSuspendSave() {
    const Zorel::String path = suspendSavePath();
    const Zorel::Bytes bytes = Zorel::readFile(path);
    if (platform::fs::WriteFileCreateAlways(setAsideSuspendPath, bytes.data(), bytes.size())) {
        Zorel::String("読み込めない中断データ %s を %s に移しました", path.c_str(), setAsideSuspendPath).logWarn();
    } else {
        Zorel::String("読み込めない中断データ %s を %s に移せませんでした", path.c_str(), setAsideSuspendPath)
            .logError();
    }
    if (!platform::fs::DeleteFile(path.c_str()))
        Zorel::String("読み込めない中断データ %s を消せませんでした", path.c_str()).logError();
}

// The save screen's view of the save files and the save module's globals.
class ScreenFiles final : public SaveScreenFiles {
public:
    bool saveGame(const Zorel::String& folder, int slot) override { return games && games->saveGame(folder, slot); }
    bool loadGame(const Zorel::String& folder, int slot) override { return games && games->loadGame(folder, slot); }
    SaveSlotSummary readSlot(const Zorel::String& folder, int slot) override {
        const SlotHeader header = readSlotHeader(folder, slot);
        return {header.part, header.scenario, header.turn, header.playTime, header.difficulty};
    }
    SaveScreenGlobals globals() override {
        return {&saveFolder, &currentSavePage, &lastSavePage, &lastSaveSlot, &saveCaptureScreen};
    }

    GameSaveCalls* games = nullptr;
};

class Saves final : public SavesPart {
public:
    void create() override {
        // The war map and the talk scene are made before the saves.
        war = std::make_unique<WarSaveState>(*gameEnv->war);
        talk = std::make_unique<TalkSaveState>(*gameEnv->talk);
        position = std::make_unique<ScenarioPosition>(*neighbours);
        SaveParts saveParts;
        saveParts.player = gameEnv->player;
        saveParts.talk = talk.get();
        saveParts.intermission = &intermissionSaveState();
        saveParts.scenario = position.get();
        saveParts.war = war.get();
        saveParts.music = &engineSaveMusic();
        saveParts.closeScreens = [this] {
            neighbours->options->close();
            close();
        };
        games = std::make_unique<GameSaves>(saveParts);
        files.games = games.get();
        gameEnv->save = new CSave(files);
    }
    void destroy() override {
        delete gameEnv->save;
        gameEnv->save = nullptr;
        files.games = nullptr;
        games.reset();
        war.reset();
        talk.reset();
        position.reset();
    }
    void close() override {
        if (gameEnv->save) gameEnv->save->isOpen = false;
    }
    void loadVolumes() override { ::loadVolumes(); }
    void loadSystemData() override {
        if (gameEnv->player) ::loadSystemData(*gameEnv->player);
    }
    void openForLoading() override { openScreen("", 40, 40, false, true, true); }
    bool loadSuspendSave() override {
        if (!games) return false;
        if (games->loadGame(defaultSaveFolder, suspendSlot)) return true;
        setAsideSuspendSave();
        return false;
    }
    void saveGame(const Zorel::String& folder, int slot) override { trySaveGame(folder, slot); }
    bool trySaveGame(const Zorel::String& folder, int slot) override { return games && games->saveGame(folder, slot); }
    void deleteTurnSaves() override { ::deleteTurnSaves(); }
    bool isOpen() const override { return gameEnv->save && gameEnv->save->isOpen; }
    void openScreen(const Zorel::String& folder, int x, int y, bool canSave, bool canLoad, bool canClose) override {
        if (gameEnv->save) gameEnv->save->open(folder, x, y, canSave, canLoad, canClose);
    }
    void update() override {
        if (gameEnv->save) gameEnv->save->update();
    }
    void draw() override {
        if (gameEnv->save) gameEnv->save->draw();
    }

    const GameParts* neighbours = nullptr;

private:
    ScreenFiles files;
    std::unique_ptr<WarSaveState> war;
    std::unique_ptr<TalkSaveState> talk;
    std::unique_ptr<ScenarioPosition> position;
    std::unique_ptr<GameSaves> games;
};

Saves saves;

// The favourite marks are the system save's: a changed mark writes it at
// once, so the mark is there at the next start.
class SystemSaveMarks final : public FavouriteMarksStore {
public:
    void storeFavourites(const FavouriteMarks& marks) override {
        itemCatalogue().favourites = marks;
        if (gameEnv->player) writeSystemSaveFile(*gameEnv->player);
    }
};

SystemSaveMarks favouriteMarks;

}  // namespace

void wireSaves(GameParts& parts) {
    saves.neighbours = &parts;
    parts.saves = &saves;
    setFavouriteMarksStore(&favouriteMarks);
}
