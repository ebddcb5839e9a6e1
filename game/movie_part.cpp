// Movies over every mode: the one CMovie of the run.
#include "game/wiring.h"
#include "game/scene_slot.h"
#include "story/movie.h"

namespace {

class Movie final : public MoviePart {
public:
    void create() override { scene.fill(new CMovie); }
    void destroy() override { scene.destroy(); }
    // The slot is empty before create and after destroy, so the pointer is tested first: without a
    // scene object the answer is false, and no movie holds up the frame.
    bool playing() const override { return scene.get() && scene.get()->playing(); }
    void update() override { scene.update(); }
    void draw() override { scene.draw(); }

private:
    SceneSlot<CMovie> scene{&GameEnv::movie};
};

}  // namespace

std::unique_ptr<MoviePart> makeMoviePart() { return std::make_unique<Movie>(); }
