#pragma once
// CGallery: the extras screen of mode 2. A white page with a menu on the left
// and one content page on the right: the held medals with each medal's
// acquisition rate among all players, the character cards, the movies, the
// music room and the episodes of the additional content.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/push_object.h"
#include "engine/sprite.h"
#include "engine/string.h"
#include "saves/medal_stats.h"
#include "shell/game_env.h"

class CPlayer;
class CScroll;

// What the gallery asks of the rest of the game.
class GalleryHost {
public:
    virtual ~GalleryHost() = default;
    virtual void playMovie(const Zorel::String& name) = 0;
    // Ending variant 2 in mode 6.
    virtual void startEnding() = 0;
    // Mode 3, scenario 0 and the talk "dlc1_<k + 1>" from its first line.
    virtual void startEpisode(int k) = 0;
    virtual void resetTitle() = 0;
    // The statistics reply (empty without a configured server: then nothing is requested).
    virtual Zorel::String fetchMedalStatistics() = 0;
    // Writes "volume.dat".
    virtual void saveVolumes() = 0;
    // A stand picture (charadic id, expression slot) with its top-left at (x, y).
    virtual void drawStandPicture(int chara, int expression, int x, int y, float scale) = 0;
};

// The music room's view of the background music, by track number.
class GalleryMusic {
public:
    virtual ~GalleryMusic() = default;
    virtual void play(int track, bool fromStart) = 0;
    virtual void stopAll() = 0;
    // -1 for a track without a sound.
    virtual int64_t lengthMs(int track) = 0;
    virtual int64_t positionMs(int track) = 0;
    virtual void seekMs(int track, int64_t ms) = 0;
    virtual int volumePercent(int track) = 0;
    virtual void setVolumePercent(int track, int percent) = 0;
    // Forgets the companion pair; back to the volumes, the centre and 44100 Hz.
    virtual void clearCompanion() = 0;
    virtual void resetPlayback() = 0;
};
// The engine's music playback.
GalleryMusic& engineGalleryMusic();

using StandPictureDrawer = std::function<void(int chara, int expression, int x, int y, float scale)>;
// That character's card (charadic.csv row id) on the card picture, centred at
// (x, y).
void drawCharacterCard(const Zorel::Sprite& card, int id, int x, int y, const StandPictureDrawer& drawStand);

// Titles and movies of the movie page, by movie number.
extern const std::array<const char*, 5> galleryMovieTitles;
extern const std::array<const char*, 4> galleryMovieNames;

// The date and time a medal page shows for a stored medal stamp:
// "YYYY.MM.DD hh:mm:ss", the local time the medal was won.
Zorel::String medalDateText(int stamp);

class CGallery : public CObject<GameEnv> {
public:
    // The party is read when the gallery needs it (its medals), so the
    // gallery may be made before the party; null while there is none.
    CGallery(std::function<CPlayer*()> party, GalleryHost& host, GalleryMusic& music);
    CGallery(CPlayer& player, GalleryHost& host, GalleryMusic& music);
    ~CGallery() override;
    CGallery(const CGallery&) = delete;
    CGallery& operator=(const CGallery&) = delete;

    void open();
    void update() override;
    void draw() override;

    // The pages.
    void drawMedalPage();
    void drawCardPage();
    void updateCardPage();
    void updateMoviePage();
    void drawMoviePage();
    void updateMusicPage();
    void drawMusicPage();
    void updateEpisodePage();
    void drawEpisodePage();

    std::array<Zorel::PushRect, 12> menuAreas;
    std::array<Zorel::PushRect, 20> wideRows;
    std::array<Zorel::PushRect, 20> narrowRows;
    std::array<Zorel::PushRect, 2> volumeButtons;
    int page = 0;
    std::unique_ptr<CScroll> medalScroll;
    std::unique_ptr<CScroll> musicScroll;
    bool cardOpen = false;
    int openCard = 0;
    std::vector<int> heldMedals;
    std::vector<int> cardList;
    std::vector<int> movieList;
    std::vector<int> musicList;
    int selectedSong = -1;
    int committedVolume = 100;
    MedalStatistics statistics;
    int frameCounter = 0;
    int closeCountdown = 0;
    // The next medal developer mode's Y awards; it stops after the last medal.
    int nextTestMedal = 0;
    // The card picture, shared with the talk scene's card.
    Zorel::Sprite cardImage;

    // The rows shown from the scroll bar's first row.
    int firstMedalRow() const;
    int firstMusicRow() const;

private:
    void fillLists();
    void updateMenu();
    void chooseSong(int song);
    bool rowPressed(Zorel::PushRect& row);
    void drawRow(Zorel::PushRect& row, int k, const Zorel::String& text);

    bool held(int medal) const;

    std::function<CPlayer*()> party;
    GalleryHost& host;
    GalleryMusic& music;
};
