/*
 * Runs the save and load window: a row of folder tabs, eight slots to a page and 32 page numbers.
 * Opening it lists the folders and reads the headers and thumbnails of the current page. After
 * that, update handles one frame of input and draw paints the same layout, so the rectangles in
 * both must agree. Overwriting and loading first pass through a question dialog, and a confirmed
 * load waits until the closing fade has run out. The current page, folder and last used slot
 * outlive a single opening.
 */
#include "saves/save_screen.h"

#include <algorithm>

#include "database/database.h"
#include "database/sound_effects.h"
#include "database/text_table.h"
#include "engine/file.h"
#include "engine/game_services.h"
#include "engine/sound_playback.h"
#include "engine/text.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/window.h"
#include "shell/dialog.h"
#include "story/scenario.h"

namespace {

// Tied to the factor 16 in draw, which turns frames into opacity; change both together.
constexpr int fadeFrames = 16;
constexpr int slotCount = 8;
constexpr int pageCount = 32;
constexpr const char* stageFolder = "__stagesave";
constexpr const char* turnFolder = "__turnsave";

const Zorel::InputRecords& input() { return Zorel::gameServices().input(); }
// True only in the frame the button goes down, so holding it does not repeat the action.
bool leftPressed() { return input().mouseButtons[0] && !input().prevMouseButtons[0]; }
bool rightPressed() { return input().mouseButtons[1] && !input().prevMouseButtons[1]; }
// The right and bottom edges are outside, so boxes that touch never both report the mouse.
bool mouseIn(int x1, int y1, int x2, int y2) {
    return input().mouseX >= x1 && input().mouseX < x2 && input().mouseY >= y1 && input().mouseY < y2;
}

void fillBox(int x1, int y1, int x2, int y2, int r, int g, int b) {
    platform::DrawRect(x1, y1, x2, y2, platform::GetColor(r, g, b), 1);
}

Zorel::String savePicturePath(const Zorel::String& folder, int slot) {
    return Zorel::String("save/%s/%02d.png", folder.c_str(), slot);
}

// Shift-JIS aware: a trail byte that looks like "\\" belongs to its character.
bool isPlainName(const Zorel::String& name) {
    // The name becomes part of a path below save/, so separators, control bytes, a leading dot and
    // ".." are all refused.
    if (name.empty() || name[0] == '.' || name.find("..") != std::string::npos) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        // A lead byte at the very end has no trail byte to skip and goes through the test below
        // instead.
        if (Zorel::isSjisLeadByte(byte) && i + 1 < name.size()) {
            ++i;
        } else if (byte == '/' || byte == '\\' || byte < 0x20) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The name must be plain and its folder must exist; anything else becomes "default", which is not
// itself checked here.
Zorel::String plainSaveFolder(const Zorel::String& folder) {
    if (!isPlainName(folder) || !platform::fs::IsDirectory(("save/" + folder).c_str())) return "default";
    return folder;
}

Zorel::String saveSlotCaption(const SaveSlotSummary& slot) {
    const Zorel::String scenarioName = CScenario::getScenarioName(slot.scenario);
    const Zorel::String name = CScenario::getName(slot.scenario);
    if (slot.part == 0 || slot.scenario >= 36) return Zorel::String("%s %s", scenarioName.c_str(), name.c_str());
    const Zorel::String partName = gameDatabase().part.get(slot.part, "partname");
    return Zorel::String("%s%s %s", partName.c_str(), scenarioName.c_str(), name.c_str());
}

Zorel::String saveSlotDetails(const SaveSlotSummary& slot) {
    // Play time counts 60 to the second: 223260 gives 3721 seconds, shown as 01:02:01.
    const int seconds = slot.playTime / 60;
    Zorel::String text("%02d:%02d:%02d %s", seconds / 3600, seconds / 60 % 60, seconds % 60,
                       textById(slot.difficulty == 0 ? 1 : 2).c_str());
    if (slot.turn != 0) text += Zorel::String("%dターン", slot.turn);
    return text;
}

// Fits the tabs and the 8 pixel gaps between them into 1120 pixels: three tabs get 138 * 8 / 3 =
// 368 each, and 3 * 368 + 2 * 8 = 1120. No tabs gives 0 instead of dividing by zero.
int saveTabWidth(int tabs) { return tabs > 0 ? (141 - tabs) * 8 / tabs : 0; }

CSave::CSave(SaveScreenFiles& saveFiles) : files(saveFiles), globals(saveFiles.globals()) {
    // Cells 0 and 1 are the save button allowed and barred, cells 2 and 3 the load button
    // likewise; drawSlot picks by these numbers.
    Zorel::loadDivSprites("data/system/savebutton.png", 4, 2, 2, 128, 32, buttonImages.data());
    // Made only while the shared handle is -1, so a later CSave reuses the image that is already
    // there.
    if (*globals.captureScreen == -1) {
        const int async = platform::GetAsyncLoading();
        platform::SetAsyncLoading(0);
        *globals.captureScreen = platform::CreateRenderGraph(1280, 720, 1);  // the logical screen
        platform::SetAsyncLoading(async);
    }
    page() = 0;
    *globals.lastPage = 0;
    *globals.lastSlot = 0;
    folder() = "default";
}

CSave::~CSave() = default;

// Also serves as the refresh after a save, a tab change or a refused load. It drops any pending
// question or load and sets openFrames to 0, so the window fades in again. An empty newFolder
// keeps the current folder.
void CSave::open(const Zorel::String& newFolder, int px, int py, bool save, bool load, bool close) {
    x = px;
    y = py;
    canSave = save;
    canLoad = load;
    canClose = close;
    isOpen = true;
    questionPending = questionIsLoad = false;
    openFrames = closeCountdown = 0;
    pendingLoadSlot = -1;
    for (int i = 0; i < pageCount; ++i) pageButtons[size_t(i)] = Zorel::PushRect(x + 42 + 36 * i, y + 598, 36, 36);
    if (!newFolder.empty()) folder() = newFolder;
    // Checked after the assignment, so a kept folder that has since disappeared falls back as
    // well.
    folder() = plainSaveFolder(folder());
    page() = std::clamp(page(), 0, pageCount - 1);

    auto listTabs = [&] {
        tabFolders.clear();
        tabCaptions.clear();
        for (const Zorel::String& name : Zorel::listFiles("save/*", true)) {
            // The two special folders begin with "__" themselves and must be tested before the
            // rule that hides such names. Captions and folders share one index, so a skipped name
            // must enter neither list.
            if (name == stageFolder) {
                tabCaptions.push_back("ステージからロード");
            } else if (name == turnFolder) {
                tabCaptions.push_back("ターンを巻き戻す");
            } else if (name.empty() || name[0] == '.' || (name.size() >= 2 && name.compare(0, 2, "__") == 0)) {
                continue;
            } else {
                tabCaptions.push_back(name);
            }
            tabFolders.push_back(name);
        }
    };
    listTabs();
    if (tabFolders.empty()) {  // the folders went away while the game ran
        platform::fs::MakeDirectory("save");
        platform::fs::MakeDirectory("save/default");
        listTabs();
    }
    hoveredTab = -1;
    tabWidth = saveTabWidth(int(tabFolders.size()));
    readPage();
}

void CSave::readPage() {
    // Slot numbers run on across the pages: entry 5 of page index 3 is slot 3 * 8 + 5 = 29, and
    // the last one is 255.
    for (int d = 0; d < slotCount; ++d) headers[size_t(d)] = files.readSlot(folder(), page() * slotCount + d);
    platform::SetAsyncLoading(1);  // the thumbnails arrive over the next frames
    for (int d = 0; d < slotCount; ++d) {
        const int slot = page() * slotCount + d;
        thumbnails[size_t(d)] =
            headers[size_t(d)].isEmpty() ? Zorel::Sprite() : Zorel::Sprite(savePicturePath(folder(), slot));
    }
    platform::SetAsyncLoading(0);
}

void CSave::reopen() { open(folder(), x, y, canSave, canLoad, canClose); }

void CSave::saveAction(int slot) {
    *globals.lastPage = page();
    *globals.lastSlot = slot;
    if (files.saveGame(folder(), slot)) {
        Zorel::String("save: slot %d written", slot).logInfo();
        Zorel::playSe(numberOf(SoundEffect::Ok));
    }
    // Done after a failure too; it rereads the page, so the slot shows what the file now holds.
    reopen();
}

void CSave::ask(bool load, int slot) {
    // headers holds only the page on show, so the slot is reduced to its place there (29 becomes
    // 5). The slot must therefore belong to the current page.
    const SaveSlotSummary& header = headers[size_t(slot % slotCount)];
    const Zorel::String names("%s %s", CScenario::getScenarioName(header.scenario).c_str(),
                              CScenario::getName(header.scenario).c_str());
    openDialog(names + (load ? "\nをロードしますか？" : "\nに上書きセーブしますか？"), 2, 0);
    questionPending = true;
    questionIsLoad = load;
    questionSlot = slot;
}

// The stage and turn folders can be loaded from here but never saved to, even when the window was
// opened for saving.
bool CSave::savingAllowedHere() const {
    return canSave && *globals.folder != stageFolder && *globals.folder != turnFolder;
}

// A question waits for the dialog; the frame it is answered does nothing else.
bool CSave::updateQuestion() {
    if (!questionPending) return false;
    // Returning true makes update skip tabs, pages and slots while the dialog is up.
    if (dialogState().open) return true;
    questionPending = false;
    // Result 0 is the consent; any other answer drops the question.
    if (dialogState().result != 0) return true;
    if (questionIsLoad) {
        *globals.lastPage = page();
        *globals.lastSlot = questionSlot;
        Zorel::playSe(numberOf(SoundEffect::Ok));
        // The load only gets scheduled here and runs in updateClosing once the fade is over,
        // whereas a save is written at once.
        closeCountdown = fadeFrames;
        pendingLoadSlot = questionSlot;
    } else {
        saveAction(questionSlot);
    }
    return true;
}

bool CSave::updateClosing() {
    if (closeCountdown <= 0) return false;
    if (--closeCountdown > 0) return true;
    // Cleared before the load because a refused one calls reopen, which sets it again; the other
    // order would leave the window shut. A pending slot of -1 closes without loading.
    isOpen = false;
    if (pendingLoadSlot >= 0 && !files.loadGame(folder(), pendingLoadSlot)) reopen();  // a refused load changes nothing
    return true;
}

bool CSave::updateTabs() {
    hoveredTab = -1;
    for (int i = 0; i < int(tabFolders.size()); ++i) {
        const int tx = x + 40 + i * (tabWidth + 8);
        if (mouseIn(tx, y + 24, tx + tabWidth, y + 64)) hoveredTab = i;
    }
    if (hoveredTab >= 0 && leftPressed()) {
        Zorel::playSe(numberOf(SoundEffect::Cur));
        // The argument refers into tabFolders, which open clears while listing. It works because
        // open copies the name into folder() first; keep that order.
        open(tabFolders[size_t(hoveredTab)], x, y, canSave, canLoad, canClose);
        return true;
    }
    return false;
}

void CSave::updatePages() {
    for (int i = 0; i < pageCount; ++i) {
        if (!pageButtons[size_t(i)].isClicked()) continue;
        page() = i;
        // Reads the new page without going through open, so turning pages causes no new fade.
        readPage();
    }
}

void CSave::updateSlots() {
    if (!leftPressed()) return;
    for (int d = 0; d < slotCount; ++d) {
        // Four columns 288 apart and two rows 248 apart: entry 6 sits at x + 616, y + 336.
        // drawSlot repeats this and the button boxes.
        const int sx = x + 40 + 288 * (d % 4), sy = y + 88 + 248 * (d / 4);
        const int slot = page() * slotCount + d;
        const bool empty = headers[size_t(d)].isEmpty();
        if (savingAllowedHere() && mouseIn(sx + 4, sy + 196, sx + 124, sy + 220)) {
            // An empty slot has nothing to lose and is written straight away; a used one asks
            // first.
            if (empty) {
                saveAction(slot);
            } else {
                ask(false, slot);
            }
            return;
        }
        if (canLoad && !empty && mouseIn(sx + 132, sy + 196, sx + 252, sy + 220)) {
            ask(true, slot);
            return;
        }
    }
}

void CSave::update() {
    if (!isOpen) return;
    // A pending question or a running fade takes the whole frame, so no click reaches the controls
    // and openFrames stands still.
    if (updateQuestion() || updateClosing()) return;
    if (updateTabs()) return;
    updatePages();
    updateSlots();
    if (canClose && rightPressed()) {
        closeCountdown = fadeFrames;
        // Marks a plain close, so that updateClosing loads nothing.
        pendingLoadSlot = -1;
        Zorel::playSe(numberOf(SoundEffect::Cancel));
    }
    ++openFrames;
}

void CSave::draw() {
    if (!isOpen && closeCountdown <= 0) return;
    // Copied before the window draws anything, so the capture shows the picture underneath it.
    if (openFrames == 0) {
        int w = 0, h = 0;
        platform::GetClientAreaSize(&w, &h);
        platform::CopyDrawTargetToGraph(0, 0, w, h, *globals.captureScreen);
    }
    // Fades in by 16 a frame from 0 to 240 and then stays at 255. A closing countdown overrides
    // this: 8 frames left give 128.
    opacity = 255;
    if (openFrames < fadeFrames) opacity = openFrames * 16;
    if (closeCountdown > 0) opacity = closeCountdown * 16;
    Zorel::setDrawBlend(17, opacity);
    Zorel::drawNineSlice(subWindowFrame().cells.data(), x - 4, y - 4, 1208, 648);
    subWindowFrame().backs[1].draw(x + 816, y + 384, 1.0f, 0.0f, false);
    drawTabs();
    for (int d = 0; d < slotCount; ++d) drawSlot(d);
    drawPages();
    // Only a close that leads to a load darkens the whole screen; with 8 frames left the black is
    // at 255 - 128 = 127.
    if (closeCountdown > 0 && pendingLoadSlot >= 0) {
        int w = 0, h = 0;
        platform::GetClientAreaSize(&w, &h);
        Zorel::setDrawBlend(17, 255 - closeCountdown * 16);
        fillBox(0, 0, w, h, 0, 0, 0);
    }
    Zorel::setDrawBlend(0, 255);
}

void CSave::drawTabs() {
    auto drawTab = [&](int i) {
        const int tx = x + 40 + i * (tabWidth + 8);
        const int grey = tabFolders[size_t(i)] == folder() ? 64 : 128;
        Zorel::setDrawBlend(17, opacity);
        fillBox(tx, y + 24, tx + tabWidth, y + 64, grey, grey, grey);
        drawText(tabCaptions[size_t(i)], "saveTab", float(tx + tabWidth / 2), float(y + 32), 1, 0, -1, false,
                 float(tabWidth - 20), false);
    };
    // The hovered tab is left out here and drawn last, so no neighbour covers it.
    for (int i = int(tabFolders.size()) - 1; i >= 0; --i)
        if (i != hoveredTab) drawTab(i);
    if (hoveredTab >= 0 && hoveredTab < int(tabFolders.size())) drawTab(hoveredTab);
}

// A button cell with an additive highlight while allowed and hovered.
void CSave::drawButton(int cell, int bx, int by, bool lit, int strength) {
    Zorel::setDrawBlend(17, opacity);
    buttonImages[size_t(cell)].draw(bx, by, 1.0f, 0.0f, false);
    if (!lit) return;
    // The highlight fades with the window: strength 64 at opacity 128 gives 32. The normal blend
    // is put back afterwards for whatever is drawn next.
    Zorel::setDrawBlend(18, strength * opacity / 255);
    buttonImages[size_t(cell)].draw(bx, by, 1.0f, 0.0f, false);
    Zorel::setDrawBlend(17, opacity);
}

void CSave::drawSlot(int d) {
    const int sx = x + 40 + 288 * (d % 4), sy = y + 88 + 248 * (d / 4);
    const int slot = page() * slotCount + d;
    const SaveSlotSummary& header = headers[size_t(d)];
    const bool saveHover = mouseIn(sx + 4, sy + 196, sx + 124, sy + 220);
    const bool loadHover = mouseIn(sx + 132, sy + 196, sx + 252, sy + 220);
    const bool saving = savingAllowedHere();
    Zorel::setDrawBlend(17, opacity);
    if (header.isEmpty()) {
        fillBox(sx, sy, sx + 256, sy + 144, 64, 64, 64);
        drawText("第--話 ----------", "saveMain", float(sx + 4), float(sy + 148), 0, 2, -1, false, 0, false);
        drawButton(saving ? 0 : 1, sx, sy + 192, saving && saveHover, 128);
        // An empty slot shows the barred load button even where loading is allowed, matching
        // updateSlots, which ignores clicks there.
        drawButton(3, sx + 128, sy + 192, false, 0);
        return;
    }
    // Placed by its centre, which puts a 256 x 144 thumbnail exactly over the area of the grey box
    // above.
    thumbnails[size_t(d)].drawRota(sx + 128, sy + 72, 1.0f, 0.0f, false);
    drawText(saveSlotCaption(header), slot == *globals.lastSlot ? "saveMain2" : "saveMain", float(sx + 4),
             float(sy + 148), 0, 2, -1, false, 0, false);
    drawText(saveSlotDetails(header), "saveSub", float(sx + 4), float(sy + 172), 0, 2, -1, false, 0, false);
    drawButton(saving ? 0 : 1, sx, sy + 192, saving && saveHover, 64);
    drawButton(canLoad ? 2 : 3, sx + 128, sy + 192, canLoad && loadHover, 64);
}

void CSave::drawPages() {
    for (int i = 0; i < pageCount; ++i) {
        const Zorel::PushRect& button = pageButtons[size_t(i)];
        const bool selected = i == page() || button.hovered;
        // Pages count from 0 inside and from 1 on screen.
        drawText(Zorel::String("%02d", i + 1), selected ? "savePageSelect" : "savePage", float(button.x),
                 float(button.y - 9), 1, 2, -1, false, 0, false);
    }
}
