// The gallery of mode 2, entered from the title.
#include <memory>

#include "engine/sound_playback.h"
#include "game/wiring.h"
#include "saves/gallery.h"
#include "shell/game_env.h"
#include "story/scenario.h"
#include "story/ending.h"
#include "story/movie.h"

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
    // The music-volume file comes with the saves part.
    void saveVolumes() override { Zorel::String("not built yet: saves (volume.dat)").logInfo(); }
    // Stand pictures come with the talk part.
    void drawStandPicture(int, int, int, int, float) override {}

private:
    GameParts& parts;
};

class Gallery final : public GalleryPart {
public:
    void wire(GameParts& parts) { services = std::make_unique<GalleryServices>(parts); }
    // The gallery reads the party's medals: until the party exists it is made
    // on its first use.
    void create() override { ensure(); }
    void destroy() override {
        delete gameEnv->gallery;
        gameEnv->gallery = nullptr;
    }
    void update() override {
        if (ensure()) gameEnv->gallery->update();
    }
    void draw() override {
        if (ensure()) gameEnv->gallery->draw();
    }
    void openMedals() override {
        if (ensure()) gameEnv->gallery->open();
    }

private:
    bool ensure() {
        if (!gameEnv->gallery && gameEnv->player)
            gameEnv->gallery = new CGallery(*gameEnv->player, *services, engineGalleryMusic());
        return gameEnv->gallery != nullptr;
    }
    std::unique_ptr<GalleryServices> services;
};

Gallery gallery;

}  // namespace

void wireGallery(GameParts& parts) {
    gallery.wire(parts);
    parts.gallery = &gallery;
}
