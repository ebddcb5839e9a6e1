// The ending of mode 6: the slide show hands over to the movie and the next
// scenario, the staff roll to the title.
#include <memory>

#include "game/scene_slot.h"
#include "game/wiring.h"
#include "story/ending.h"
#include "story/movie.h"

namespace {

class EndingServices final : public EndingHost {
public:
    explicit EndingServices(const GameParts& gameParts) : parts(gameParts) {}
    void playMovie(const Zorel::String& name) override {
        if (gameEnv->movie) gameEnv->movie->play(name);
    }
    void startScenarioAdvance(int) override { parts.campaign->startAdvance(); }  // the 96-frame countdown
    void resetTitle() override { parts.title->reset(); }

private:
    const GameParts& parts;
};

class Ending final : public EndingPart {
public:
    explicit Ending(const GameParts& parts) : services(parts) {}
    void create() override { scene.fill(new CEnding(services)); }
    void destroy() override { scene.destroy(); }
    void update() override { scene.update(); }
    void draw() override { scene.draw(); }

private:
    EndingServices services;
    SceneSlot<CEnding> scene{&GameEnv::ending};
};

}  // namespace

std::unique_ptr<EndingPart> makeEndingPart(const GameParts& neighbours) { return std::make_unique<Ending>(neighbours); }
