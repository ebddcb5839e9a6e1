// The gallery's pages: character cards, movies, the music room and the
// episodes, and the character card the talk scene shows too.
#include <algorithm>

#include "database/database.h"
#include "database/name_tables.h"
#include "database/sound_effects.h"
#include "engine/game_services.h"
#include "engine/sound_playback.h"
#include "engine/sound_tables.h"
#include "engine/text.h"
#include "platform/draw.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "saves/gallery.h"
#include "shell/scroll.h"

// The title list is one entry longer than the name list below: movie 4 has a title but no file
// name, and updateMoviePage turns such a number into host.startEnding().
const std::array<const char*, 5> galleryMovieTitles = {"オープニング1", "オープニング2", "第2部オープニング",
                                                       "第3部オープニング", "エンディング"};
const std::array<const char*, 4> galleryMovieNames = {"op1_1", "op1_2", "op2", "op3"};

namespace {

constexpr int visibleRows = 20;
// The seek bar is 600 pixels wide and the volume bar 300 pixels wide, the latter standing for 0 to
// 200 percent. Those widths and the 200 are written out again in updateMusicPage and
// drawMusicPage, so a moved edge has to be matched there.
constexpr int seekLeft = 656, seekRight = 1256, seekTop = 495, seekBottom = 511;
constexpr int volumeLeft = 726, volumeRight = 1026, volumeTop = 588, volumeBottom = 596;

const std::array<const char*, 6> episodeTitles = {"真夏の海で大騒ぎ",     "渚の水着セレクション",
                                                  "これが私のアメリカ式", "ドキドキイタズラ大作戦",
                                                  "本物の肝試し",         "空に想いを打ち上げて"};

const Zorel::InputRecords& input() { return Zorel::gameServices().input(); }
// True only in the frame where the button goes down, so a button held over several frames counts
// once.
bool leftPressed() { return input().mouseButtons[0] && !input().prevMouseButtons[0]; }
bool rightPressed() { return input().mouseButtons[1] && !input().prevMouseButtons[1]; }

void fill(int x1, int y1, int x2, int y2, int r, int g, int b) {
    platform::DrawRect(x1, y1, x2, y2, platform::GetColor(r, g, b), 1);
}

void text(const Zorel::String& line, const char* style, int x, int y, float width = 0) {
    drawText(line, style, float(x), float(y), 0, width > 0 ? 0 : 2, -1, false, width, false);
}

Zorel::String cell(int id, const char* column) { return gameDatabase().charadic.get(id, column); }

// "r-g-b"; a missing part reads 0.
std::array<int, 3> colourOf(const Zorel::String& rgb) {
    std::array<int, 3> parts{};
    std::vector<Zorel::String> pieces = rgb.split("-");
    // The clamp keeps each part within 0 to 255, and pieces after the third are ignored: "300-20"
    // gives 255, 20, 0.
    for (size_t i = 0; i < 3 && i < pieces.size(); ++i) parts[i] = std::clamp(pieces[i].toInt(), 0, 255);
    return parts;
}

// The engine's music playback behind the music room.
class EngineGalleryMusic : public GalleryMusic {
public:
    void play(int track, bool fromStart) override { Zorel::playBgm(track, 0, fromStart); }
    void stopAll() override { Zorel::fadeOutBgm(0); }
    int64_t lengthMs(int track) override { return valid(track) ? platform::GetSoundLengthMs(handle(track)) : -1; }
    int64_t positionMs(int track) override {
        // A track outside the table gets rate 0, so the one test below covers both a bad number
        // and a division by zero.
        const int rate = valid(track) ? Zorel::soundTables().bgmTable[size_t(track)].frequency : 0;
        if (rate <= 0) return 0;
        // Samples become milliseconds, multiplying first to keep the fraction of a second: sample
        // 66150 at 44100 Hz gives 1500. seekMs does the reverse.
        return platform::GetSoundPlaySample(handle(track)) * 1000 / rate;
    }
    void seekMs(int track, int64_t ms) override {
        if (!valid(track)) return;
        platform::SetSoundPlaySample(int64_t(Zorel::soundTables().bgmTable[size_t(track)].frequency) * ms / 1000,
                                     handle(track));
    }
    int volumePercent(int track) override {
        return track >= 0 && track < int(Zorel::soundTables().bgmVolumePercents.size())
                   ? Zorel::soundTables().bgmVolumePercents[size_t(track)]
                   : 100;
    }
    void setVolumePercent(int track, int percent) override { Zorel::setBgmVolumePercent(track, percent); }
    void clearCompanion() override { Zorel::clearBgmCompanion(); }
    void resetPlayback() override { Zorel::resetBgmPlayback(); }

private:
    // handle() indexes the table unchecked, so callers have to pass this test first.
    static bool valid(int track) { return track >= 0 && track < int(Zorel::soundTables().bgmTable.size()); }
    static int handle(int track) { return Zorel::soundTables().bgmTable[size_t(track)].kitHandle(); }
};

}  // namespace

GalleryMusic& engineGalleryMusic() {
    static EngineGalleryMusic music;
    return music;
}

// Every offset is measured from the card's centre, so the card can be placed anywhere. The texts
// come straight from the charadic row of this id.
void drawCharacterCard(const Zorel::Sprite& card, int id, int x, int y, const StandPictureDrawer& drawStand) {
    card.drawRota(x, y, 1.0f, 0.0f, false);
    text(cell(id, "yomi"), "cardKana", x + 101, y - 172, 270);
    text(cell(id, "fullname"), "cardName", x + 101, y - 151, 270);
    text(Zorel::String("%s系 %s年 %sのヴェルク", cell(id, "type").c_str(), cell(id, "age").c_str(),
                       cell(id, "spec").c_str()),
         "cardMain", x + 101, y - 108);
    text(cell(id, "weapon"), "cardMain", x + 101, y - 76);
    text(Zorel::String("%s %s", cell(id, "birthday").c_str(), cell(id, "star").c_str()), "cardMain", x + 101, y - 44);
    text(cell(id, "in"), "cardMain", x + 101, y - 12);
    text(Zorel::String("%scm %skg", cell(id, "tall").c_str(), cell(id, "weight").c_str()), "cardMain", x + 101, y + 20);
    const std::array<int, 3> rgb = colourOf(cell(id, "rgb"));
    // The black square reaches one pixel further on each side than the coloured one drawn over it,
    // which leaves a thin frame visible even around light colours.
    fill(x + 104, y + 50, x + 130, y + 76, 0, 0, 0);
    fill(x + 105, y + 51, x + 129, y + 75, rgb[0], rgb[1], rgb[2]);
    text(cell(id, "color"), "cardMain", x + 133, y + 52);
    text(cell(id, "joy"), "cardMain", x + 101, y + 84);
    text(cell(id, "like"), "cardMain", x + 101, y + 116);
    text(cell(id, "unlike"), "cardMain", x + 101, y + 148);
    // An empty function means a card without a stand picture; the clip area is then left alone.
    if (drawStand) {
        // Limits the picture to a window 320 wide and 360 high on the left of the card. The
        // picture starts at y - 360 plus the row's "picy", so with "picy" 0 its top 180 pixels are
        // cut off.
        platform::SetClipRect({x - 364, y - 180, x - 44, y + 180});
        drawStand(getCharadicId(cell(id, "tatie")), 0, x - 204, y - 360 + cell(id, "picy").toInt(), 1.0f);
        int w = 0, h = 0;
        platform::GetClientAreaSize(&w, &h);
        // Without this, later drawing would stay confined to the picture window. The clip returns
        // to the whole client area, not to an area the caller may have set before.
        platform::SetClipRect({0, 0, w, h});
    }
}

bool CGallery::rowPressed(Zorel::PushRect& row) { return row.isClicked(); }

// Row k is written at y = 32 + 32 * k, so row 0 sits at 32 and row 19 at 640. Only the style
// follows the mouse; clicks are handled by the update methods.
void CGallery::drawRow(Zorel::PushRect& row, int k, const Zorel::String& line) {
    text(line, row.isHover() ? "galleryItem" : "galleryItemNoSelect", 224, 32 + 32 * k);
}

void CGallery::updateCardPage() {
    if (cardOpen) {
        if (rightPressed()) {
            cardOpen = false;
            Zorel::playSe(numberOf(SoundEffect::Cancel));
        }
        // An open card takes the page's input even when nothing was pressed, so the rows behind it
        // cannot be clicked.
        return;
    }
    for (int k = 0; k < std::min(int(cardList.size()), visibleRows); ++k) {
        if (!rowPressed(wideRows[size_t(k)])) continue;
        // Keeps the character id and not the row number, since drawCardPage passes it on as a
        // charadic row.
        openCard = cardList[size_t(k)];
        cardOpen = true;
        Zorel::playSe(numberOf(SoundEffect::Cur));
        return;
    }
}

void CGallery::drawCardPage() {
    for (int k = 0; k < std::min(int(cardList.size()), visibleRows); ++k)
        drawRow(wideRows[size_t(k)], k, cell(cardList[size_t(k)], "name"));
    // The list is drawn first so that the open card lies over it.
    if (!cardOpen) return;
    int w = 0, h = 0;
    platform::GetClientAreaSize(&w, &h);
    drawCharacterCard(cardImage, openCard, w / 2, h / 2, [this](int chara, int expression, int x, int y, float scale) {
        host.drawStandPicture(chara, expression, x, y, scale);
    });
}

// A row plays the movie of the title it shows, whatever rows are locked.
void CGallery::updateMoviePage() {
    for (int k = 0; k < std::min(int(movieList.size()), visibleRows); ++k) {
        if (!rowPressed(wideRows[size_t(k)])) continue;
        // The row number and the movie number differ once a movie is missing from the list: with
        // movieList {0, 2}, row 1 plays "op2".
        const int movie = movieList[size_t(k)];
        music.stopAll();
        if (movie < int(galleryMovieNames.size())) {
            host.playMovie(galleryMovieNames[size_t(movie)]);
        } else {
            host.startEnding();
        }
        return;
    }
}

void CGallery::drawMoviePage() {
    for (int k = 0; k < std::min(int(movieList.size()), visibleRows); ++k)
        drawRow(wideRows[size_t(k)], k, galleryMovieTitles[size_t(movieList[size_t(k)])]);
}

// Changes song and drops a volume that was tried but not saved. If a song committed at 100 was set
// to 150 on the bar, choosing the next song puts it back to 100. This has to happen before
// selectedSong and committedVolume are overwritten with the new song's values.
void CGallery::chooseSong(int song) {
    if (selectedSong >= 0) {
        music.setVolumePercent(selectedSong, committedVolume);
        if (gameEnv->dev)
            Zorel::String("%sに%dを設定", gameDatabase().music.get(selectedSong, "name").c_str(), committedVolume)
                .logInfo();
    }
    music.play(song, true);
    selectedSong = song;
    committedVolume = music.volumePercent(song);
}

void CGallery::updateMusicPage() {
    // The scroll bar moves first, so the click test below uses the same first row that
    // drawMusicPage will show.
    musicScroll->update();
    const int first = firstMusicRow();
    // The last page may be short: 25 songs from first row 10 leave 15 rows, and the limit keeps
    // first + k inside musicList.
    for (int k = 0; k < std::min(int(musicList.size()) - first, visibleRows); ++k) {
        if (rowPressed(narrowRows[size_t(k)])) {
            chooseSong(musicList[size_t(first + k)]);
            break;
        }
    }
    if (selectedSong < 0) return;
    if (leftPressed()) {
        const int mx = input().mouseX, my = input().mouseY;
        const int64_t length = music.lengthMs(selectedSong);
        if (length > 0 && mx >= seekLeft && mx < seekRight && my >= seekTop && my < seekBottom) {
            // Stop, seek, then play with fromStart false, so that the song goes on from the new
            // position. A click at x = 956 is 300 of 600 pixels in, which for a song of 120000 ms
            // gives 60000.
            music.stopAll();
            music.seekMs(selectedSong, length * (mx - seekLeft) / 600);
            music.play(selectedSong, false);
        }
        // A click at x = 876 gives 150 / 300 * 200 = 100 percent. Only the current volume changes;
        // committedVolume stays until the save button is pressed, which is what lets chooseSong
        // undo it.
        if (mx >= volumeLeft && mx < volumeRight && my >= volumeTop && my < volumeBottom)
            music.setVolumePercent(selectedSong, int((mx - volumeLeft) / 300.0 * 200));
    }
    if (volumeButtons[0].isClicked()) {
        Zorel::playSe(numberOf(SoundEffect::Ok));
        // Committing comes with the saving: from here on chooseSong restores this volume and not
        // the earlier one.
        committedVolume = music.volumePercent(selectedSong);
        host.saveVolumes();
    }
    if (volumeButtons[1].isClicked()) {
        Zorel::playSe(numberOf(SoundEffect::Ok));
        // The song's standard volume comes from the "volhosei" column, where 0 stands for 100.
        // Like a click on the bar, it is not committed until saved.
        const int standard = gameDatabase().music.get(selectedSong, "volhosei").toInt();
        music.setVolumePercent(selectedSong, standard == 0 ? 100 : standard);
    }
}

void CGallery::drawMusicPage() {
    musicScroll->draw();
    const int first = firstMusicRow();
    for (int k = 0; k < std::min(int(musicList.size()) - first, visibleRows); ++k)
        drawRow(narrowRows[size_t(k)], k, gameDatabase().music.get(musicList[size_t(first + k)], "name"));
    if (selectedSong < 0) return;
    const int64_t length = music.lengthMs(selectedSong);
    fill(seekLeft, seekTop, seekRight, seekBottom, 0, 0, 0);
    // A track without a sound has length -1; the test keeps it, and a length of 0, out of the
    // division and leaves the bar black.
    if (length > 0) {
        const double done = std::clamp(double(music.positionMs(selectedSong)) / double(length), 0.0, 1.0);
        fill(seekLeft, seekTop, seekLeft + int(done * 600), seekBottom, 224, 32, 32);
    }
    const int volume = music.volumePercent(selectedSong);
    fill(volumeLeft, volumeTop, volumeRight, volumeBottom, 0, 0, 0);
    fill(volumeLeft, volumeTop, volumeLeft + int(volume / 200.0 * 300), volumeBottom, 224, 32, 32);
    const Zorel::String name = gameDatabase().music.get(selectedSong, "name");
    text(name + " / " + gameDatabase().music.get(selectedSong, "creator"), "galleryItem", 656, 527);
    text(gameDatabase().music.get(selectedSong, "by"), "galleryItem", 656, 551);
    text("曲音量", "galleryItem", 656, 583);
    text(Zorel::String("{}%", volume), "galleryItem", 1042, 583);
    drawText("保存", volumeButtons[0].isHover() ? "galleryItem" : "galleryItemNoSelect", 1160, 583, 1, 2, -1, false, 0,
             false);
    drawText("初期化", volumeButtons[1].isHover() ? "galleryItem" : "galleryItemNoSelect", 1224, 583, 1, 2, -1, false,
             0, false);
    text("曲ごとの音量を個別に調整する事ができます。", "galleryItem", 656, 615);
    text("設定した曲は、ゲーム本編中でも設定した音量で再生されます。", "galleryItem", 656, 639);
}

void CGallery::updateEpisodePage() {
    // The same condition guards drawEpisodePage. Keep the two alike, or rows that are not shown
    // would react to clicks.
    if (!gameEnv->dlc[0]) return;
    for (int k = 0; k < int(episodeTitles.size()); ++k) {
        if (!rowPressed(wideRows[size_t(k)])) continue;
        music.stopAll();
        host.startEpisode(k);
        return;
    }
}

void CGallery::drawEpisodePage() {
    if (!gameEnv->dlc[0]) return;
    for (int k = 0; k < int(episodeTitles.size()); ++k) drawRow(wideRows[size_t(k)], k, episodeTitles[size_t(k)]);
}
