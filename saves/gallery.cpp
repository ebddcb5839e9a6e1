/*
 * Runs the gallery screen, where the player looks through won medals and the cards, songs and
 * movies that medals unlock. open resets the screen, fetches the medal statistics and builds the
 * lists from the medals held, so it must run before update and draw have anything to show. From
 * then on update advances the state by one frame and draw paints it, both switching on the page
 * number that the menu sets. frameCounter drives the fade in; closeCountdown drives the fade out
 * and locks the menu and pages until update hands over to the title.
 */
#include "saves/gallery.h"

#include <algorithm>
#include <set>
#include <utility>

#include "database/database.h"
#include "database/name_tables.h"
#include "database/sound_effects.h"
#include "engine/date.h"
#include "engine/game_services.h"
#include "engine/sound_playback.h"
#include "engine/text.h"
#include "platform/draw.h"
#include "platform/window.h"
#include "shell/dialog.h"
#include "shell/scroll.h"
#include "story/player.h"

namespace {

constexpr int galleryBgm = 6;  // "Intermission1"
// Length of both fades. They move opacity by 8 a frame, and 32 * 8 = 256 just covers the 0 to 255
// range, so this value and that step must change together.
constexpr int closeFrames = 32;
constexpr int visibleRows = 20;
constexpr int keyY = 21;

// The row counts while medal is held and notMedal is not; it then adds its cards and its movie to
// the gallery's lists.
struct UnlockRow {
    int medal;
    int notMedal;  // -1: no condition
    std::vector<int> cards;
    int movie;  // -1: none
};
// Row order is display list order, as fillLists appends without sorting. Medal 12 alone adds card
// 19; once medal 19 is held too, that row drops out and the row of medal 19 adds card 14 instead.
const std::vector<UnlockRow> unlockTable = {
    {0, -1, {0, 1}, 0}, {4, -1, {5, 2}, -1},  {6, -1, {4}, -1},   {8, -1, {8, 3}, -1}, {12, 19, {19}, -1},
    {15, -1, {16}, -1}, {17, -1, {7, 6}, -1}, {19, -1, {14}, -1}, {21, -1, {12}, -1},  {23, -1, {11}, -1},
    {25, -1, {13}, -1}, {27, -1, {15}, -1},   {29, -1, {18}, -1}, {33, -1, {17}, 1},   {35, -1, {10, 9}, -1},
    {41, -1, {}, 2},    {50, -1, {}, 3},      {69, -1, {}, 4},
};

// button is an index into menuAreas, not a page number; updateMenu maps one to the other.
struct MenuEntry {
    int button;
    const char* text;
};
const std::array<MenuEntry, 6> menuEntries = {
    {{0, "メダル"}, {1, "ヴェルクカード"}, {2, "音楽"}, {3, "ムービー"}, {5, "DLC"}, {6, "戻る"}}};

void clientSize(int* w, int* h) { platform::GetClientAreaSize(w, h); }

// Leaves the blend at 17 with full opacity, so callers must set their own blend again afterwards.
void whiteScreen(int opacity) {
    int w = 0, h = 0;
    clientSize(&w, &h);
    Zorel::setDrawBlend(17, opacity);
    platform::DrawRect(0, 0, w, h, platform::GetColor(255, 255, 255), 1);
    Zorel::setDrawBlend(17, 255);
}

}  // namespace

// A medal's stamp counts the seconds to the local date and time it was won
// as if that were UTC (32 bits, unsigned): broken down as UTC it gives that
// local time back, as the player's clock showed it.
Zorel::String medalDateText(int stamp) {
    // The cast through uint32_t keeps stamps with the top bit set positive: -1 is read as
    // 4294967295 seconds, not as a time before the start of the count.
    const Zorel::Date won(static_cast<int64_t>(static_cast<uint32_t>(stamp)));
    return Zorel::String("%04d.%02d.%02d %02d:%02d:%02d", won.year, won.month, won.day, won.hour, won.minute,
                         won.second);
}

// The lambda keeps a reference to owner, so that player must outlive the gallery.
CGallery::CGallery(CPlayer& owner, GalleryHost& galleryHost, GalleryMusic& galleryMusic)
    : CGallery([&owner] { return &owner; }, galleryHost, galleryMusic) {}

// The source is asked again at each lookup, so the player may be replaced, or be absent, while the
// gallery exists.
CGallery::CGallery(std::function<CPlayer*()> partySource, GalleryHost& galleryHost, GalleryMusic& galleryMusic)
    : party(std::move(partySource)), host(galleryHost), music(galleryMusic) {
    for (int k = 0; k < 12; ++k) menuAreas[size_t(k)] = Zorel::PushRect(112, 48 + 48 * k, 160, 32);
    // The 32 pixel row step matches the one drawMedalPage writes its lines with; change them
    // together.
    for (int k = 0; k < visibleRows; ++k) {
        wideRows[size_t(k)] = Zorel::PushRect(736, 48 + 32 * k, 1024, 32);
        narrowRows[size_t(k)] = Zorel::PushRect(400, 48 + 32 * k, 368, 32);
    }
    volumeButtons[0] = Zorel::PushRect(1160, 593, 64, 20);
    volumeButtons[1] = Zorel::PushRect(1224, 593, 64, 20);
    medalScroll = std::make_unique<CScroll>(224, 32, 1024, 656, 0, visibleRows);
    musicScroll = std::make_unique<CScroll>(224, 32, 400, 656, 0, visibleRows);
    cardImage = Zorel::Sprite(Zorel::String("data/system2/card.png"));
}

CGallery::~CGallery() = default;

// Without a source or a player no medal counts as held, which leaves the lists empty.
bool CGallery::held(int medal) const {
    const CPlayer* player = party ? party() : nullptr;
    return player && player->hasMedal(medal);
}

int CGallery::firstMedalRow() const { return std::max(0, medalScroll->position); }
int CGallery::firstMusicRow() const { return std::max(0, musicScroll->position); }

void CGallery::open() {
    // Page 0 matches no case in update or draw, so only the menu shows until an entry is chosen.
    page = 0;
    frameCounter = 0;
    closeCountdown = 0;
    selectedSong = -1;
    music.clearCompanion();
    statistics = parseMedalStatistics(host.fetchMedalStatistics());
    fillLists();
    cardOpen = false;
    music.play(galleryBgm, true);
}

void CGallery::fillLists() {
    // The set drops ids that several names share and yields them in ascending order, which the
    // stable sort below keeps for medals with equal numbers.
    std::set<int> medals;
    for (const auto& entry : medalIds)
        if (!entry.first.empty() && held(entry.second)) medals.insert(entry.second);
    heldMedals.assign(medals.begin(), medals.end());
    auto medalNumber = [](int m) { return gameDatabase().medal.get(m, "no").toInt(); };
    std::stable_sort(heldMedals.begin(), heldMedals.end(),
                     [&](int a, int b) { return medalNumber(a) < medalNumber(b); });
    auto fitScroll = [](CScroll& scroll, int total) {
        scroll.total = total;
        // Keeps the old scroll position where it still fits: 25 entries allow 0 to 5. The inner
        // max matters for short lists, since clamp needs an upper bound that is not below the
        // lower one.
        scroll.position = std::clamp(scroll.position, 0, std::max(0, total - visibleRows));
    };
    fitScroll(*medalScroll, int(heldMedals.size()));

    musicList.clear();
    for (int i = 0; i < gameDatabase().music.rowCount(); ++i) {
        const Zorel::String medal = gameDatabase().music.get(i, "medal");
        // Songs are stored as row indices of the music table; a row without a medal name is never
        // listed.
        if (!medal.empty() && held(getMedalId(medal))) musicList.push_back(i);
    }
    auto sortKey = [](int i) { return gameDatabase().music.get(i, "sort").toInt(); };
    std::stable_sort(musicList.begin(), musicList.end(), [&](int a, int b) { return sortKey(a) < sortKey(b); });
    fitScroll(*musicScroll, int(musicList.size()));

    cardList.clear();
    movieList.clear();
    for (const UnlockRow& row : unlockTable) {
        if (!held(row.medal) || (row.notMedal >= 0 && held(row.notMedal))) continue;
        cardList.insert(cardList.end(), row.cards.begin(), row.cards.end());
        if (row.movie >= 0) movieList.push_back(row.movie);
    }
}

void CGallery::updateMenu() {
    auto choose = [&](int newPage) {
        if (newPage != 1) cardOpen = false;
        page = newPage;
        Zorel::playSe(numberOf(SoundEffect::Cur));
    };
    if (menuAreas[0].isClicked()) {
        choose(1);
    } else if (menuAreas[1].isClicked()) {
        choose(2);
    } else if (menuAreas[2].isClicked()) {
        choose(5);
    } else if (menuAreas[3].isClicked()) {
        choose(3);
    }
    if (menuAreas[5].isClicked()) choose(7);
    if (menuAreas[6].isClicked()) {
        // Only starts the fade out; update changes the mode when the countdown ends.
        closeCountdown = closeFrames;
        Zorel::playSe(numberOf(SoundEffect::Ok));
    }
}

void CGallery::update() {
    if (closeCountdown > 0) {
        // The hand-over happens once, on the step from 1 to 0, when the screen is almost fully
        // white.
        if (--closeCountdown == 0) {
            music.resetPlayback();
            host.resetTitle();
            gameEnv->setMode(GameMode::Title);
        }
    } else {
        updateMenu();
        // Tested again because updateMenu may just have started closing, and the page must not
        // react to that same click.
        if (closeCountdown == 0) {
            switch (page) {
            case 1:
                medalScroll->update();
                break;
            case 2:
                updateCardPage();
                break;
            case 3:
                updateMoviePage();
                break;
            case 5:
                updateMusicPage();
                break;
            case 7:
                updateEpisodePage();
                break;
            default:
                break;
            }
        }
    }
    ++frameCounter;
    const Zorel::InputRecords& in = Zorel::gameServices().input();
    // Developer aid: each new press of Y awards the next medal, up to and including allClearMedal.
    // Comparing with the previous key state stops a held key from awarding one every frame.
    if (gameEnv->dev && in.keyState[keyY] && !in.prevKeyState[keyY] && nextTestMedal <= allClearMedal)
        if (CPlayer* player = party ? party() : nullptr) player->awardMedal(nextTestMedal++);
}

void CGallery::draw() {
    int w = 0, h = 0;
    clientSize(&w, &h);
    // The page fades in from white over 32 frames, where the title's fade to
    // white left off.
    whiteScreen(255);
    // Frame 10 gives opacity 80 and frame 31 gives 248; frame 32 would give 256, hence the cap.
    Zorel::setDrawBlend(17, std::min(8 * frameCounter, 255));
    Zorel::drawNineSlice(subWindowFrame().cells.data(), -4, -4, w + 8, h + 8);
    subWindowFrame().backs[1].draw(w - 384, h - 256, 1.0f, 0.0f, false);
    Zorel::setDrawBlend(17, 255);
    // The menu and page stay hidden until the frame behind them is fully opaque.
    if (frameCounter >= closeFrames) {
        for (const MenuEntry& entry : menuEntries) {
            Zorel::PushRect& button = menuAreas[size_t(entry.button)];
            Zorel::setDrawBlend(17, button.isHover() ? 255 : 128);
            drawText(entry.text, "galleryMenu", 32, float(button.y - 14), 0, 2, -1, false, 0, false);
            Zorel::setDrawBlend(17, 255);
        }
        switch (page) {
        case 1:
            drawMedalPage();
            break;
        case 2:
            drawCardPage();
            break;
        case 3:
            drawMoviePage();
            break;
        case 5:
            drawMusicPage();
            break;
        case 7:
            drawEpisodePage();
            break;
        default:
            break;
        }
    }
    // Drawn last so that the white covers the page and menu: 31 frames left give opacity 7, 1 left
    // gives 247.
    if (closeCountdown > 0) whiteScreen(255 - 8 * closeCountdown);
    Zorel::setDrawBlend(17, 255);
}

namespace {

// From the detail's column (x 424) to a gap before the date's (x 744).
constexpr float medalDetailWidth = 744 - 424 - 16;

}  // namespace

void CGallery::drawMedalPage() {
    medalScroll->draw();
    const int first = firstMedalRow();
    // With 25 medals and first at 5 this is 20 rows; with 3 medals it is 3, and with none the loop
    // does not run.
    const int rows = std::min(int(heldMedals.size()) - first, visibleRows);
    for (int i = 0; i < rows; ++i) {
        const int m = heldMedals[size_t(first + i)];
        const float y = float(32 + 32 * i);
        drawText(gameDatabase().medal.get(m, "name"), "galleryItem", 224, y, 0, 2, -1, false, 0, false);
        // A long detail is narrowed to end before the date column.
        drawText(gameDatabase().medal.get(m, "detail"), "galleryItem", 424, y, 0, 0, -1, false, medalDetailWidth,
                 false);
        const CPlayer* player = party ? party() : nullptr;
        // The range check guards the index into the player's medal array; without a player or a
        // valid id the stamp falls back to 0.
        const int stamp = player && m >= 0 && m < medalCount ? player->medals[size_t(m)] : 0;
        drawText(medalDateText(stamp), "galleryItem", 744, y, 0, 2, -1, false, 0, false);
        drawText(statistics.rateText(m), "galleryItem", 1024, y, 0, 2, -1, false, 0, false);
    }
}
