// The gallery of mode 2, entered from the title.
#include <memory>

#include "engine/sound_playback.h"
#include "game/wiring.h"
#include "saves/gallery.h"
#include "saves/volumes.h"
#include "shell/game_env.h"
#include "story/scenario.h"
#include "story/ending.h"
#include "story/movie.h"
#include "story/stand_picture.h"

namespace {

class GalleryServices final : public GalleryHost {
public:
    explicit GalleryServices(GameParts& gameParts) : parts(gameParts) {}
    void playMovie(const Zorel::String& name) override {
        if (gameEnv->movie) gameEnv->movie->play(name);
    }
    void startEnding() override {
        gameEnv->setMode(GameMode::Ending);
        if (gameEnv->ending) gameEnv->ending->start(2);
    }
    void startEpisode(int k) override {
        gameEnv->setMode(GameMode::Story);
        if (gameEnv->scenario) gameEnv->scenario->scenario = 0;
        parts.talk->start(Zorel::String("dlc1_%d", k + 1), "");
    }
    void resetTitle() override { parts.title->reset(); }
    Zorel::String fetchMedalStatistics() override { return fetchMedalStatisticsFromServer(); }
    void saveVolumes() override { ::saveVolumes(); }
    void drawStandPicture(int chara, int slot, int x, int y, float scale) override {
        ::drawStandPicture(chara, slot, x, y, scale);
    }

private:
    GameParts& parts;
};

class Gallery final : public GalleryPart {
public:
    void wire(GameParts& parts) { services = std::make_unique<GalleryServices>(parts); }
    // Made in its place of the loading order, before the party: it reads the
    // party's medals from the environment when it opens and draws.
    void create() override {
        gameEnv->gallery = new CGallery([] { return gameEnv->player; }, *services, engineGalleryMusic());
    }
    void destroy() override {
        delete gameEnv->gallery;
        gameEnv->gallery = nullptr;
    }
    void update() override {
        if (gameEnv->gallery) gameEnv->gallery->update();
    }
    void draw() override {
        if (gameEnv->gallery) gameEnv->gallery->draw();
    }
    void openMedals() override {
        if (gameEnv->gallery) gameEnv->gallery->open();
    }

private:
    std::unique_ptr<GalleryServices> services;
};

Gallery gallery;

}  // namespace

void wireGallery(GameParts& parts) {
    gallery.wire(parts);
    parts.gallery = &gallery;
}
