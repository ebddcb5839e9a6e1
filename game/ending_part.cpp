// The ending of mode 6: the slide show hands over to the movie and the next
// scenario, the staff roll to the title.
#include <memory>

#include "game/wiring.h"
#include "shell/game_env.h"
#include "story/ending.h"
#include "story/movie.h"

namespace {

class EndingServices final : public EndingHost {
public:
    explicit EndingServices(GameParts& gameParts) : parts(gameParts) {}
    void playMovie(const Zorel::String& name) override {
        if (gameEnv->movie) gameEnv->movie->play(name);
    }
    void startScenarioAdvance(int) override { parts.campaign->startAdvance(); }  // the 96-frame countdown
    void resetTitle() override { parts.title->reset(); }

private:
    GameParts& parts;
};

class Ending final : public EndingPart {
public:
    void wire(GameParts& parts) { services = std::make_unique<EndingServices>(parts); }
    void create() override { gameEnv->ending = new CEnding(*services); }
    void destroy() override {
        delete gameEnv->ending;
        gameEnv->ending = nullptr;
    }
    void update() override {
        if (gameEnv->ending) gameEnv->ending->update();
    }
    void draw() override {
        if (gameEnv->ending) gameEnv->ending->draw();
    }

private:
    std::unique_ptr<EndingServices> services;
};

Ending ending;

}  // namespace

void wireEnding(GameParts& parts) {
    ending.wire(parts);
    parts.ending = &ending;
}
