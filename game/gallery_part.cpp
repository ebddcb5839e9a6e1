// The gallery of mode 2, entered from the title.
#include <memory>

#include "engine/sound_playback.h"
#include "game/scene_slot.h"
#include "game/wiring.h"
#include "saves/gallery.h"
#include "saves/volumes.h"
#include "shell/game_env.h"
#include "story/scenario.h"
#include "story/ending.h"
#include "story/movie.h"
#include "story/stand_picture.h"

namespace {

// Carries out what the gallery asks of the rest of the game. It keeps a reference to the parts,
// not a copy, so they must outlive it, and it looks up the scenes in gameEnv anew at each call.
class GalleryServices final : public GalleryHost {
public:
    explicit GalleryServices(const GameParts& gameParts) : parts(gameParts) {}
    void playMovie(const Zorel::String& name) override {
        if (gameEnv->movie) gameEnv->movie->play(name);
    }
    void startEnding() override {
        gameEnv->setMode(GameMode::Ending);
        if (gameEnv->ending) gameEnv->ending->start(2);
    }
    // k counts from zero and the talk names from one: k = 0 starts "dlc1_1", k = 2 starts
    // "dlc1_3". The story mode has no scene of its own, so the talk started here is what runs in
    // it.
    void startEpisode(int k) override {
        gameEnv->setMode(GameMode::Story);
        if (gameEnv->scenario) gameEnv->scenario->scenario = 0;
        parts.talk->start(Zorel::String("dlc1_%d", k + 1), "");
    }
    void resetTitle() override { parts.title->reset(); }
    Zorel::String fetchMedalStatistics() override { return fetchMedalStatisticsFromServer(); }
    // The leading :: picks the global function; without it the member would call itself without
    // end. The same holds for drawStandPicture below.
    void saveVolumes() override { ::saveVolumes(); }
    void drawStandPicture(int chara, int slot, int x, int y, float scale) override {
        ::drawStandPicture(chara, slot, x, y, scale);
    }

private:
    const GameParts& parts;
};

class Gallery final : public GalleryPart {
public:
    explicit Gallery(const GameParts& parts) : services(parts) {}
    // Made in its place of the loading order, before the party: it reads the
    // party's medals from the environment when it opens and draws.
    void create() override {
        // The lambda reads gameEnv->player at each call. Passing the pointer itself would fix the
        // value it has now, before the party's create() has run.
        scene.fill(new CGallery([] { return gameEnv->player; }, services, engineGalleryMusic()));
    }
    void destroy() override { scene.destroy(); }
    void update() override { scene.update(); }
    void draw() override { scene.draw(); }
    void openMedals() override {
        if (CGallery* gallery = scene.get()) gallery->open();
    }

private:
    // Declared before the slot, so it is destroyed after it: create() hands this object to the
    // gallery.
    GalleryServices services;
    SceneSlot<CGallery> scene{&GameEnv::gallery};
};

}  // namespace

std::unique_ptr<GalleryPart> makeGalleryPart(const GameParts& neighbours) {
    return std::make_unique<Gallery>(neighbours);
}
