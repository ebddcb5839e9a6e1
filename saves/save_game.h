#pragma once
// saveGame and loadGame: a running game into a save block and back.
//
// The saves read and restore the talk scene, the intermission, the scenario
// position, the war map and the music through the narrow interfaces below,
// which the game implements over its real scenes (and the tests with fakes);
// the party is the real CPlayer and the environment the global gameEnv.
//
// A load reads and checks the whole file first and changes nothing live
// (music included) until the block has passed every check; a refused load
// keeps the running game and the file. Every failed save or load answers
// false, writes a log line and opens a one-button dialog naming the file and
// the reason.
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/string.h"
#include "saves/save_check.h"
#include "saves/save_data.h"
#include "saves/save_files.h"

class CChara;
class CPlayer;

// One portrait of the talk scene as a save keeps it.
struct SavedPortrait {
    Zorel::String name;  // character name of the stand picture
    int picture = 0;     // expression picture index in use
    int second = 0;      // the picture's second argument (0 from talk scripts)
    int x = 0;           // pixels, truncated
    int y = 0;
    int scale = 100;  // extend x 100, truncated
};

// The talk scene.
class SaveTalk : public SaveScriptLines {
public:
    virtual Zorel::String scriptName() const = 0;
    // The script line at which the showing message began.
    virtual int messageStartLine() const = 0;
    virtual Zorel::String backgroundName() const = 0;
    virtual std::vector<SavedPortrait> portraits() const = 0;

    // Deletes every portrait.
    virtual void clearCharacters() = 0;
    // Runs the script from its first line (empty label).
    virtual void start(const Zorel::String& script) = 0;
    virtual void setCurrentLine(int line) = 0;
    // The background with no transition mask.
    virtual void setBackground(const Zorel::String& name) = 0;
    // A new stand picture placed as the stand pictures place one (name,
    // second argument, picture index used directly, x, scale, 1; y is the
    // stand picture's own), appended to the portraits.
    virtual void addPortrait(const Zorel::String& name, int second, int picture, int x, float scale) = 0;
};

// The intermission's sortie selection (character id, selected).
class SaveIntermission {
public:
    virtual ~SaveIntermission() = default;
    // In the selection map's iteration order.
    virtual std::vector<std::pair<int, bool>> sortieSelection() const = 0;
    // Enters the intermission with the current scenario's scenario.csv
    // "imback", "max", "force", "ng" and "shop" values and 1.
    virtual void enterFromSave() = 0;
    virtual void setSortieSelection(const std::vector<std::pair<int, bool>>& entries) = 0;
};

// The scenario position.
class SaveScenario {
public:
    virtual ~SaveScenario() = default;
    virtual int part() const = 0;
    virtual int scenario() const = 0;
    // Written straight into the scenario object.
    virtual void setPosition(int part, int scenario) = 0;
    // Restarts the scenario from its opening talk.
    virtual void restart(int part, int scenario) = 0;
    // The current scenario's map.
    virtual int mapId() const = 0;
};

// One victory or defeat condition of the war map.
struct SavedCondition {
    int type = 0;  // 0 means no record
    Zorel::String parameter;
    bool operator==(const SavedCondition&) const = default;
};

// The war map and its grid.
class SaveWar {
public:
    virtual ~SaveWar() = default;
    virtual std::vector<CChara*> units() const = 0;
    virtual int turn() const = 0;
    virtual bool bossBattle() const = 0;
    virtual std::array<int, 3> defeatedCounts() const = 0;
    // -1 when none fell.
    virtual int fallenCharaId() const = 0;
    virtual std::array<int, 2> fallenCell() const = 0;
    // -1 for no overlay.
    virtual int overlayKind(int x, int y) const = 0;
    virtual int overlayTurns(int x, int y) const = 0;
    virtual bool isBroken(int x, int y) const = 0;
    // Entries 0..3.
    virtual Zorel::String conditionText(int index) const = 0;
    virtual std::vector<SavedCondition> winConditions() const = 0;
    virtual std::vector<SavedCondition> loseConditions() const = 0;

    // Deletes the units that are not the party's and empties the list.
    virtual void clearUnits() = 0;
    // Sets the map up with these units placed (the restoring form).
    virtual void loadMap(int mapId, const std::vector<CChara*>& units) = 0;
    virtual void setCounters(int turn, bool boss, const std::array<int, 3>& defeated, int fallenCharaId,
                             const std::array<int, 2>& fallenCell) = 0;
    virtual void setOverlay(int x, int y, int kind, int turns) = 0;
    // Tile 6 and the broken flag, as breaking terrain leaves a cell.
    virtual void setBroken(int x, int y) = 0;
    // Entry n through the war map's setter, entry n + 2 directly.
    virtual void setConditionTexts(int n, const Zorel::String& text, const Zorel::String& partner) = 0;
    virtual void replaceConditions(const std::vector<SavedCondition>& win, const std::vector<SavedCondition>& lose) = 0;
    // Player idle phase; the camera to the first unit over 32 frames (none
    // when the list is empty); the map's music; every unit's reach.
    virtual void resume() = 0;
    // Fires the first "*player" event whose conditions hold.
    virtual void firePlayerEvent() = 0;
};

// The background music.
class SaveMusic {
public:
    virtual ~SaveMusic() = default;
    // The playing track, -1 when none.
    virtual int currentTrack() const = 0;
    // Stops every track at once and forgets the companion pair.
    virtual void stopAll() = 0;
    // Track n from the top, no cross-fade.
    virtual void play(int track) = 0;
};
// The engine's own music playback.
SaveMusic& engineSaveMusic();

// What the saves read and restore. All are required.
struct SaveParts {
    CPlayer* player = nullptr;
    SaveTalk* talk = nullptr;
    SaveIntermission* intermission = nullptr;
    SaveScenario* scenario = nullptr;
    SaveWar* war = nullptr;
    SaveMusic* music = nullptr;
    // Marks the options and save screens closed when a load takes over.
    std::function<void()> closeScreens;
};

// The two calls the save screen and the title make.
class GameSaveCalls {
public:
    virtual ~GameSaveCalls() = default;
    // Writes the system save, then the game save of the slot. False (with a
    // log line and a dialog) when the game does not fit or the file could
    // not be written; an old file of the slot is then kept as it was.
    virtual bool saveGame(const Zorel::String& folder, SaveSlot slot) = 0;
    // False (log line, dialog, nothing changed) when the file is missing or
    // damaged. The suspend slot's file is deleted after a good load.
    virtual bool loadGame(const Zorel::String& folder, SaveSlot slot) = 0;
};

class GameSaves : public GameSaveCalls {
public:
    explicit GameSaves(SaveParts parts);
    bool saveGame(const Zorel::String& folder, SaveSlot slot) override;
    bool loadGame(const Zorel::String& folder, SaveSlot slot) override;

    // The block of the running game for a save into `folder`; false with a
    // reason when it would not fit. Sets game variable 701 live.
    bool buildBlock(const Zorel::String& folder, GameSaveData& out, Zorel::String& reason);
    // Restores a checked, unscrambled block (validateGameSave passed).
    void applyBlock(const Zorel::String& folder, const GameSaveData& block);

private:
    SaveParts parts;
};

// Shows a failed save or load: a log line and a one-button dialog naming the
// file and the reason.
void reportSaveFailure(const Zorel::String& what, const Zorel::String& path, const Zorel::String& reason);
