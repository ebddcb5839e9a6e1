// The save screen, the gallery, a movie and the ending in the real game on a
// copy of the demo folder, driven frame by frame with scripted mouse and
// keys: the state after each step, and the pixels of the frame shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "game_loop_run.h"
#include "game/game.h"
#include "game/wiring.h"
#include "platform/testing_audio.h"
#include "platform/testing_gfx.h"
#include "platform/testing_os.h"
#include "saves/gallery.h"
#include "saves/save_files.h"
#include "saves/save_screen.h"
#include "saves/volumes.h"
#include "shell/dialog.h"
#include "shell/input_script.h"
#include "shell/services.h"
#include "story/ending.h"
#include "story/movie.h"
#include "story/player.h"
#include "story/scenario.h"
#include "story/talk.h"

namespace fs = std::filesystem;

namespace {

using gamerun::Colour;
using gamerun::keyEscape;
using gamerun::near;

class ExtrasRun : public gamerun::GameLoopRun {
protected:
    void TearDown() override {
        platform::testing::SetHttpHandler(nullptr);
        unsetenv("ZOREL_SERVER");
        GameLoopRun::TearDown();
    }

    // New game on normal; the story runs once the title card is skipped.
    void startNewGame() {
        click(293, 353);
        run(100);
        click(304, 294);
        run(64);
        ASSERT_EQ(gameEnv->mode, GameMode::Story);
        // The title card: the press of its first frame is the one that
        // started the game, a press in its second skips it.
        click(640, 360);
        click(640, 360);
        run(150);  // the talk takes input from its 65th frame
        ASSERT_TRUE(gameEnv->talk->active);
    }
    // Into the gallery with these medals held.
    void enterGallery(std::initializer_list<int> medals) {
        for (int m : medals) gameEnv->player->medals[size_t(m)] = 1700000000;
        click(422, 440);
        run(34);
        ASSERT_EQ(gameEnv->mode, GameMode::Gallery);
        run(34);  // the page fades in from white; the menu shows from its 32nd frame
    }

    // A one-line talk ending with ＠終了 run in scenario 0, as the story's
    // first talk ends.
    void endFirstTalk() {
        std::ofstream("data/scenario/endtest.txt", std::ios::binary) << "＠終了\r\n";
        gameEnv->setMode(GameMode::Story);
        ASSERT_EQ(gameEnv->scenario->scenario, 0);
        wiring.parts.talk->start("endtest", "");
    }
};

// Slot d of the save screen at (40, 40): its Save and Load buttons.
constexpr int slotX(int d) { return 80 + 288 * (d % 4); }
constexpr int slotY(int d) { return 128 + 248 * (d / 4); }

TEST_F(ExtrasRun, TheTalkSavesIntoASlotAndLoadsItBack) {
    fs::create_directories("save/__x");
    fs::create_directories("save/.x");
    startNewGame();
    CTalk& talk = *gameEnv->talk;
    const int savedLine = talk.messageStartLine;

    click(1184, 528);  // the talk menu's Save
    ASSERT_TRUE(wiring.parts.saves->isOpen());
    CSave& screen = *gameEnv->save;
    std::multiset<std::string> tabs(screen.getTabFolders().begin(), screen.getTabFolders().end());
    EXPECT_EQ(tabs, (std::multiset<std::string>{"default", "__stagesave", "__turnsave"}));
    EXPECT_EQ(screen.getTabWidth(), 368);
    run(20);
    click(40 + 42 + 36 * 4, 40 + 598);  // page "05"
    EXPECT_EQ(saveScreenState().currentPage, 4);

    click(slotX(2) + 60, slotY(2) + 208);  // Save on the empty slot 2: no question
    EXPECT_FALSE(dialogState().open);
    EXPECT_TRUE(fs::exists("save/default/34.png"));
    EXPECT_EQ(saveScreenState().lastSlot, 34);
    ASSERT_FALSE(screen.getHeaders()[2].isEmpty());
    run(20);
    look();
    keepShot("save_screen.png");
    // Slot 2 shows its thumbnail (the talk scene), slot 3 the empty grey box.
    EXPECT_FALSE(near(pixel(slotX(2) + 128, slotY(2) + 20), {64, 64, 64}, 4));
    EXPECT_TRUE(near(pixel(slotX(3) + 128, slotY(3) + 20), {64, 64, 64}, 4));

    click(slotX(2) + 60, slotY(2) + 208);  // Save again: the overwrite question
    ASSERT_TRUE(dialogState().open);
    const Zorel::String names = CScenario::getScenarioName(0) + " " + CScenario::getName(0);
    EXPECT_EQ(dialogState().text, names + "\nに上書きセーブしますか？");
    click(640 - 64, 360 + 64);  // the first button
    EXPECT_FALSE(dialogState().open);

    talk.messageStartLine = savedLine + 5;  // the game goes on before the load
    talk.currentLine = savedLine + 5;
    click(slotX(2) + 190, slotY(2) + 208);  // Load: its question
    ASSERT_TRUE(dialogState().open);
    EXPECT_EQ(dialogState().text, names + "\nをロードしますか？");
    click(640 - 64, 360 + 64);
    // The first button fades the screen out for 16 frames, then loads.
    EXPECT_EQ(screen.getCloseCountdown(), 16);
    run(15);
    EXPECT_TRUE(screen.isOpen);
    run(1);
    EXPECT_FALSE(screen.isOpen);
    EXPECT_EQ(gameEnv->mode, GameMode::Story);
    EXPECT_EQ(talk.scriptName, "prologue1before");
    EXPECT_EQ(talk.currentLine, savedLine);
    // The scenario's position is restored without its title card.
    EXPECT_EQ(gameEnv->scenario->cardTimer, 0);
    run(80);
    EXPECT_TRUE(talk.active);
    EXPECT_EQ(talk.messageStartLine, savedLine);
}

// Continue without a suspend save: the screen for loading only, closed by the
// right button after its fade.
TEST_F(ExtrasRun, ContinueOpensTheScreenForLoadingOnly) {
    click(163, 483);
    ASSERT_TRUE(wiring.parts.saves->isOpen());
    run(20);
    look();
    keepShot("continue.png");
    EXPECT_TRUE(near(pixel(slotX(0) + 64, slotY(0) + 208), {110, 110, 110}, 6));   // Save greyed
    EXPECT_TRUE(near(pixel(slotX(0) + 192, slotY(0) + 208), {110, 110, 110}, 6));  // nothing to load
    mouseX = 640;
    mouseY = 700;
    right = true;  // the right button, newly down
    Zorel::runFrame();
    right = false;
    EXPECT_EQ(gameEnv->save->getCloseCountdown(), 16);
    run(16);
    EXPECT_FALSE(wiring.parts.saves->isOpen());
    EXPECT_EQ(gameEnv->mode, GameMode::Title);
}

TEST_F(ExtrasRun, TheGalleryShowsMedalsCardsMoviesAndMusic) {
    enterGallery({0, 4, 12, 33, 41, 69});
    CGallery& gallery = *gameEnv->gallery;
    EXPECT_EQ(gallery.heldMedals.size(), 6u);
    EXPECT_EQ(gallery.cardList, (std::vector<int>{0, 1, 5, 2, 19, 17}));
    EXPECT_EQ(gallery.movieList, (std::vector<int>{0, 1, 2, 4}));

    struct Page {
        int button;
        int number;
        const char* shot;
    };
    for (const Page& page : {Page{0, 1, "gallery_medals.png"}, Page{1, 2, "gallery_cards.png"},
                             Page{3, 3, "gallery_movies.png"}, Page{2, 5, "gallery_music.png"}}) {
        click(112, 48 + 48 * page.button);
        EXPECT_EQ(gallery.page, page.number);
        mouseX = 1000;
        mouseY = 700;
        run(2);
        look();
        keepShot(page.shot);
        // The menu's first entry and the page's first row are written.
        EXPECT_GT(brightPixels(32, 34, 192, 60), 40) << page.shot;
        EXPECT_GT(brightPixels(224, 34, 700, 60), 40) << page.shot;
    }

    click(112, 96);  // cards
    click(736, 48);  // the first card
    EXPECT_TRUE(gallery.cardOpen);
    run(2);
    look();
    keepShot("gallery_card.png");
    EXPECT_TRUE(near(pixel(1000, 540), {236, 226, 200}, 12));  // card.png's ground
}

// The title fades to white over 32 frames, and the gallery comes in from
// that white over its own first 32: the centre of the screen, white when the
// title leaves, darkens step by step to the page's frame, half way at the
// gallery's 16th frame, with no cut between the two screens.
TEST_F(ExtrasRun, TheGalleryFadesInFromTheTitlesWhite) {
    gameEnv->player->medals[0] = 1700000000;
    click(422, 440);
    Colour lastOfTitle{0, 0, 0};
    std::vector<Colour> gallery;  // the centre at gallery frame 0, 1, ...
    for (int frame = 0; frame < 100 && gallery.size() < 41; ++frame) {
        run(1);
        const Colour centre = pixel(640, 360);
        if (gameEnv->mode == GameMode::Title) {
            lastOfTitle = centre;
            continue;
        }
        ASSERT_EQ(gameEnv->mode, GameMode::Gallery);
        ASSERT_EQ(gameEnv->gallery->frameCounter, int(gallery.size()));
        gallery.push_back(centre);
        if (gallery.size() == 17) keepShot("gallery_fading_in.png");
    }
    ASSERT_EQ(gallery.size(), 41u) << "the gallery never opened";
    const Colour white{255, 255, 255};
    EXPECT_TRUE(near(lastOfTitle, white, 12)) << "the title's last frame";
    EXPECT_TRUE(near(gallery[0], white, 2)) << "the gallery's first frame";
    const Colour page = gallery[40];
    EXPECT_LT(page.r + page.g + page.b, 3 * 128) << "the page's frame is dark";
    auto between = [&](int opacity) {
        auto mix = [&](int top, int under) { return (top * opacity + under * (255 - opacity)) / 255; };
        return Colour{mix(page.r, 255), mix(page.g, 255), mix(page.b, 255)};
    };
    EXPECT_TRUE(near(gallery[16], between(128), 4)) << "half way at frame 16";
    EXPECT_TRUE(near(gallery[32], page, 2)) << "the page's own colour from frame 32";
    // Then each frame darker by a step of 8 of 255 of the way at most.
    Colour before = gallery[0];
    for (size_t f = 1; f <= 32; ++f) {
        EXPECT_LE(before.r - gallery[f].r, (255 - page.r) * 8 / 255 + 3) << "a cut at gallery frame " << f;
        EXPECT_LE(gallery[f].r, before.r + 1) << "gallery frame " << f << " lightens";
        before = gallery[f];
    }
}

// Loudness (root mean square) of mixed sound.
double loudness(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += double(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

// The movie's sound follows the music volume setting (50 of 100: the movie's
// volume 127 of 255); an Escape held since before the movie started does not
// stop it, a new press does.
TEST_F(ExtrasRun, AMovieFromTheGalleryPlaysAtTheMusicVolumeAndOnlyANewEscapeStopsIt) {
    enterGallery({0});
    click(112, 192);  // movies
    // From here the test mixes the sound, one game frame of it per frame:
    // the movie's clock moves with what is mixed.
    platform::testing::StartNullAudio();
    auto frames = [](int count) {
        std::vector<float> sound;
        for (int i = 0; i < count; ++i) {
            Zorel::runFrame();
            const std::vector<float> mixed = platform::testing::MixAudio(735);
            sound.insert(sound.end(), mixed.begin(), mixed.end());
        }
        return sound;
    };
    auto playOpening = [&](int bgmVol) {
        gameEnv->settings["bgmVol"] = bgmVol;
        click(736, 48);  // オープニング1: op1_1
        EXPECT_TRUE(wiring.parts.movie->playing());
        frames(2);  // the voice's volume glides in
        return loudness(frames(20));
    };

    keys[keyEscape] = true;  // held from before the movie
    frames(1);
    const double full = playOpening(100);
    EXPECT_GT(full, 0.01);
    EXPECT_TRUE(wiring.parts.movie->playing()) << "an Escape held from before stopped the movie";
    keys[keyEscape] = false;
    frames(60 - 22);
    look();
    keepShot("movie.png");
    EXPECT_TRUE(near(pixel(40, 40), {40, 60, 120}, 12));  // op1_1's own colour
    EXPECT_TRUE(wiring.parts.movie->playing());
    keys[keyEscape] = true;
    frames(1);
    keys[keyEscape] = false;
    EXPECT_FALSE(wiring.parts.movie->playing());
    EXPECT_EQ(gameEnv->mode, GameMode::Gallery);

    const double half = playOpening(50);
    EXPECT_NEAR(half / full, 127.0 / 255.0, 0.03);
    press(keyEscape);
    EXPECT_FALSE(wiring.parts.movie->playing());
}

// A talk that ends with ＠終了 in scenario 0 plays op1_1; when the movie has
// ended the scenario moves on after its 96-frame advance.
TEST_F(ExtrasRun, TheFirstTalksEndPlaysTheOpeningMovieThenTheScenarioMovesOn) {
    endFirstTalk();
    int frames = 0;
    for (; frames < 300 && !wiring.parts.movie->playing(); ++frames) run(1);
    ASSERT_TRUE(wiring.parts.movie->playing());
    EXPECT_FALSE(wiring.parts.talk->isActive());
    run(60);
    look();
    keepShot("opening.png");
    EXPECT_TRUE(near(pixel(40, 40), {40, 60, 120}, 12));  // op1_1's own colour
    for (frames = 0; frames < 200 && wiring.parts.movie->playing(); ++frames) run(1);
    ASSERT_FALSE(wiring.parts.movie->playing());
    EXPECT_EQ(gameEnv->scenario->scenario, 0);
    for (frames = 0; frames < 200 && gameEnv->scenario->scenario == 0; ++frames) run(1);
    EXPECT_EQ(gameEnv->scenario->scenario, 1);
    EXPECT_NEAR(frames, 96, 2);
}

// Without the movie's file: the three results logged as -1, the four-line
// message, and once it is answered the scenario moves on as after a movie.
TEST_F(ExtrasRun, WithoutTheOpeningMovieItsMessageShowsAndTheScenarioMovesOn) {
    fs::remove("data/movie/op1_1.mp4");
    testing::internal::CaptureStdout();
    endFirstTalk();
    for (int frames = 0; frames < 300 && !dialogState().open; ++frames) run(1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[Info]\t-1 -1 -1\n"), std::string::npos) << log;
    ASSERT_TRUE(dialogState().open);
    EXPECT_EQ(dialogState().text.split("\n").size(), 4u) << dialogState().text.c_str();
    EXPECT_FALSE(wiring.parts.movie->playing());
    run(20);
    look();
    keepShot("movie_missing.png");
    EXPECT_GT(brightPixels(400, 300, 880, 420), 200);  // the message's lines
    click(dialogState().buttons[0].x, dialogState().buttons[0].y);
    EXPECT_FALSE(dialogState().open);
    int frames = 0;
    for (; frames < 200 && gameEnv->scenario->scenario == 0; ++frames) run(1);
    EXPECT_EQ(gameEnv->scenario->scenario, 1);
}

// Medal statistics in the gallery: fetched from the configured server when
// the gallery opens, never asked for without one.
TEST_F(ExtrasRun, TheGalleryShowsTheServersMedalStatisticsAndAsksNoneWithoutAServer) {
    std::vector<std::string> asked;
    platform::testing::SetHttpHandler([&](const std::string& url) -> std::optional<std::string> {
        asked.push_back(url);
        if (url.find("getmedal") == std::string::npos) return std::nullopt;
        return std::string("120,5\n3\n0\n7\nend\n");
    });
    unsetenv("ZOREL_SERVER");
    enterGallery({0, 4});
    EXPECT_TRUE(asked.empty());
    CGallery& gallery = *gameEnv->gallery;
    EXPECT_EQ(gallery.statistics.rateText(0), gallery.statistics.rateText(99));  // dashes only

    click(112, 48 + 48 * 6);  // back to the title
    run(40);
    ASSERT_EQ(gameEnv->mode, GameMode::Title);
    toMainMenu();
    setenv("ZOREL_SERVER", "http://stats.example/", 1);
    enterGallery({0, 4});
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "http://stats.example/api/getmedal.pl"), 1);
    EXPECT_EQ(gallery.statistics.playerCount, 120);
    EXPECT_EQ(gallery.statistics.counts, (std::vector<int>{3, 0, 7}));
    EXPECT_EQ(gallery.statistics.rateText(0), Zorel::String("取得率：  2.50%"));
    EXPECT_EQ(gallery.statistics.rateText(4), gallery.statistics.rateText(99));  // no count for medal 4
    click(112, 48);                                                              // medals
    mouseX = 1000;
    mouseY = 700;
    run(2);
    look();
    keepShot("gallery_statistics.png");
    EXPECT_GT(brightPixels(1024, 34, 1250, 60), 40);  // medal 0's rate
}

// The episodes page lists and starts the additional episodes only when they
// are installed.
TEST_F(ExtrasRun, TheEpisodesPageStartsAnInstalledEpisode) {
    std::ofstream("data/scenario/dlc1_2.txt", std::ios::binary) << "エピソードの一行目。\r\n\r\n";
    enterGallery({0});
    CGallery& gallery = *gameEnv->gallery;
    for (const bool installed : {false, true}) {
        gameEnv->dlc[0] = installed;
        click(112, 48 + 48 * 5);  // episodes
        EXPECT_EQ(gallery.page, 7);
        mouseX = 1000;
        mouseY = 700;
        run(2);
        look();
        keepShot(installed ? "gallery_episodes.png" : "gallery_no_episodes.png");
        EXPECT_EQ(brightPixels(224, 34, 560, 60) > 40, installed) << installed;  // the first row
        if (!installed) {
            click(736, 48 + 32);
            EXPECT_EQ(gameEnv->mode, GameMode::Gallery);
        }
    }
    click(736, 48 + 32);  // the second episode
    EXPECT_EQ(gameEnv->mode, GameMode::Story);
    EXPECT_EQ(gameEnv->scenario->scenario, 0);
    EXPECT_EQ(gameEnv->talk->scriptName, "dlc1_2");
    EXPECT_TRUE(gameEnv->talk->active);
}

// The music room on a song of 200 seconds whose "volhosei" is empty: the
// seek bar, the volume bar, a change given up by choosing another song, one
// kept by the save button, and the reset button.
class MusicRoomRun : public ExtrasRun {
protected:
    void prepare() override {
        // data/music3/title.wav (track 0): 200 seconds of silence, 8-bit mono at 8000 Hz.
        const uint32_t rate = 8000, samples = rate * 200;
        std::string wav = "RIFF";
        auto le = [&wav](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) wav += char(value >> (8 * i) & 255);
        };
        le(36 + samples, 4);
        wav += "WAVEfmt ";
        le(16, 4), le(1, 2), le(1, 2), le(rate, 4), le(rate, 4), le(1, 2), le(8, 2);
        wav += "data";
        le(samples, 4);
        wav.append(samples, char(128));
        std::ofstream("data/music3/title.wav", std::ios::binary) << wav;
        // Track 0's row with its "volhosei" empty and no loop (the demo's
        // loop ends at 3.5 s).
        std::ifstream in("data/db/music.csv", std::ios::binary);
        std::string table((std::istreambuf_iterator<char>(in)), {});
        const size_t row = table.find("\n0,title,");
        ASSERT_NE(row, std::string::npos);
        std::vector<std::string> fields;
        size_t at = row + 1;
        for (int i = 0; i < 7; ++i) {
            const size_t comma = table.find(',', at);
            fields.push_back(table.substr(at, comma - at));
            at = comma + 1;
        }
        fields[4] = "";               // volhosei
        fields[5] = fields[6] = "0";  // loopstart, loop
        std::string replaced;
        for (const std::string& field : fields) replaced += field + ",";
        table.replace(row + 1, at - (row + 1), replaced);
        std::ofstream("data/db/music.csv", std::ios::binary) << table;
    }
    GalleryMusic& music = engineGalleryMusic();
};

TEST_F(MusicRoomRun, SeekVolumeSaveAndReset) {
    enterGallery({0});  // Clear1_1: tracks 0 and 1
    CGallery& gallery = *gameEnv->gallery;
    click(112, 144);  // the music room
    ASSERT_EQ(gallery.page, 5);
    ASSERT_GE(gallery.musicList.size(), 2u);
    ASSERT_EQ(gallery.musicList[0], 0);
    ASSERT_EQ(gallery.musicList[1], 1);
    click(400, 48);  // track 0
    ASSERT_EQ(gallery.selectedSong, 0);
    EXPECT_EQ(music.lengthMs(0), 200000);
    EXPECT_EQ(music.volumePercent(0), 100);  // an empty "volhosei" reads 100

    click(956, 503);  // the seek bar at its middle
    EXPECT_NEAR(double(music.positionMs(0)), 100000.0, 100.0);
    click(1025, 592);  // the volume bar's right end
    EXPECT_EQ(music.volumePercent(0), 199);
    mouseX = 1000;
    mouseY = 700;
    run(1);
    look();
    keepShot("music_room.png");
    const Colour red{224, 32, 32}, black{0, 0, 0};
    EXPECT_TRUE(near(pixel(950, 503), red));  // half the song played
    EXPECT_TRUE(near(pixel(965, 503), black));
    EXPECT_TRUE(near(pixel(1020, 592), red));  // the volume at 199 of 200
    click(726, 592);
    EXPECT_EQ(music.volumePercent(0), 0);

    click(400, 80);  // track 1: track 0 goes back to its committed volume
    EXPECT_EQ(music.volumePercent(0), 100);
    click(400, 48);
    click(1025, 592);
    fs::remove(volumeFileName);
    click(1160, 593);  // 保存
    EXPECT_TRUE(fs::exists(volumeFileName));
    EXPECT_EQ(gallery.committedVolume, 199);
    click(400, 80);
    EXPECT_EQ(music.volumePercent(0), 199);  // kept

    click(400, 48);
    click(1224, 593);  // 初期化
    EXPECT_EQ(music.volumePercent(0), 100);
}

// The gallery's ending (its row unlocked by developer Y presses): the staff
// roll's frame (the roll's positions are the ending's own tests) and the way
// back to the title once the ending song has ended.
TEST_F(ExtrasRun, TheGallerysEndingRollsTheStaffAndReturnsToTheTitle) {
    // In developer mode each Y pressed in the gallery awards the next medal,
    // from medal 0 (held already: the gallery opens with it); the lists show
    // them when the gallery opens again.
    enterGallery({0});
    gameEnv->dev = true;
    const int keyY = Zorel::keyCodeByName("Y");
    CPlayer& player = *gameEnv->player;
    for (int i = 0; i < 3; ++i) press(keyY);
    EXPECT_TRUE(player.hasMedal(1) && player.hasMedal(2));
    EXPECT_FALSE(player.hasMedal(3));
    for (int i = 3; i < 70; ++i) press(keyY);
    EXPECT_TRUE(player.hasMedal(69));
    gameEnv->dev = false;
    click(112, 48 + 48 * 6);  // back to the title
    run(40);
    ASSERT_EQ(gameEnv->mode, GameMode::Title);
    toMainMenu();
    enterGallery({0});
    click(112, 192);  // movies
    const std::vector<int>& movies = gameEnv->gallery->movieList;
    const auto row = std::find(movies.begin(), movies.end(), 4);
    ASSERT_NE(row, movies.end());
    click(736, 48 + 32 * int(row - movies.begin()));  // エンディング
    ASSERT_EQ(gameEnv->mode, GameMode::Ending);
    EXPECT_EQ(gameEnv->ending->getVariant(), 2);
    run(150);
    look();
    keepShot("ending.png");
    // From frame 128 the roll's mask darkens the edges; its picture names itself at the top left.
    EXPECT_GT(brightPixels(16, 16, 300, 40), 40);
    EXPECT_TRUE(near(pixel(640, 360), {0, 0, 0}, 8));
    for (int i = 0; i < 180 + 250 * 60 && gameEnv->mode == GameMode::Ending; i += 10) run(10);
    EXPECT_EQ(gameEnv->mode, GameMode::Title);
}

}  // namespace
