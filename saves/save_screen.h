#pragma once
// CSave: the save and load screen. A framed panel over the current scene with
// one tab per save folder, eight slots (four across, two down) with their
// thumbnail, chapter and play time, a Save and a Load button per slot and 32
// page buttons. It asks before overwriting and before loading, and loads
// after a 16-frame fade to black. While it is open the scene that opened it
// gives it its update and draw.
#include <array>
#include <memory>
#include <vector>

#include "engine/push_object.h"
#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/game_env.h"

// The screen's summary of one slot; an empty slot has play time -1.
struct SaveSlotSummary {
    int part = 0;
    int scenario = 0;
    int turn = 0;
    int playTime = -1;  // frames
    int difficulty = 0;
    bool isEmpty() const { return playTime == -1; }
};

// The save module's state the screen shares with the system save.
struct SaveScreenGlobals {
    Zorel::String* folder = nullptr;
    int* currentPage = nullptr;
    int* lastPage = nullptr;
    int* lastSlot = nullptr;
    int* captureScreen = nullptr;  // kit image of the screen for manual saves
};

// What the screen asks of the save files.
class SaveScreenFiles {
public:
    virtual ~SaveScreenFiles() = default;
    // Both show their own dialog and answer false when refused.
    virtual bool saveGame(const Zorel::String& folder, int slot) = 0;
    virtual bool loadGame(const Zorel::String& folder, int slot) = 0;
    virtual SaveSlotSummary readSlot(const Zorel::String& folder, int slot) = 0;
    virtual SaveScreenGlobals globals() = 0;
};

// The save folder for a name from outside (an argument, a tab, the system
// save): a plain name ("/", "\", ".." and a leading "." refused) of an
// existing folder of "save/", else "default".
Zorel::String plainSaveFolder(const Zorel::String& folder);

// The slot's caption: part 0 and scenarios from 36 on without the part name.
Zorel::String saveSlotCaption(const SaveSlotSummary& slot);
// "hh:mm:ss <difficulty>" and, for a turn save, "<n>ターン".
Zorel::String saveSlotDetails(const SaveSlotSummary& slot);
// Tab width for n tabs; 0 when there is none.
int saveTabWidth(int tabs);

class CSave : public CObject<GameEnv> {
public:
    explicit CSave(SaveScreenFiles& files);
    ~CSave() override;
    CSave(const CSave&) = delete;
    CSave& operator=(const CSave&) = delete;

    void open(const Zorel::String& folder, int x, int y, bool canSave, bool canLoad, bool canClose);
    void update() override;
    void draw() override;

    bool isOpen = false;
    // Shown for the tests and the owners.
    const std::vector<Zorel::String>& getTabFolders() const { return tabFolders; }
    const std::vector<Zorel::String>& getTabCaptions() const { return tabCaptions; }
    int getTabWidth() const { return tabWidth; }
    const std::array<SaveSlotSummary, 8>& getHeaders() const { return headers; }
    bool questionWaiting() const { return questionPending; }
    int getCloseCountdown() const { return closeCountdown; }

private:
    void readPage();
    void saveAction(int slot);
    void reopen();
    void ask(bool load, int slot);
    bool updateQuestion();
    bool updateClosing();
    bool updateTabs();
    void updatePages();
    void updateSlots();
    void drawTabs();
    void drawSlot(int d);
    void drawButton(int cell, int bx, int by, bool lit, int strength);
    void drawPages();
    bool savingAllowedHere() const;
    Zorel::String& folder() { return *globals.folder; }
    int& page() { return *globals.currentPage; }

    SaveScreenFiles& files;
    SaveScreenGlobals globals;
    std::array<Zorel::Sprite, 4> buttonImages;
    std::array<Zorel::Sprite, 8> thumbnails;
    std::array<Zorel::PushRect, 32> pageButtons;
    std::array<SaveSlotSummary, 8> headers;
    int x = 0, y = 0;
    bool canSave = false, canLoad = false, canClose = false;
    bool questionPending = false, questionIsLoad = false;
    int questionSlot = 0;
    int closeCountdown = 0;
    int pendingLoadSlot = -1;
    int openFrames = 0;
    std::vector<Zorel::String> tabCaptions;
    std::vector<Zorel::String> tabFolders;
    int hoveredTab = -1;
    int tabWidth = 0;
    int opacity = 255;  // of this frame's drawing
};
