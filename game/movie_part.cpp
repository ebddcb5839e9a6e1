// Movies over every mode: the one CMovie of the run.
#include "game/wiring.h"
#include "shell/game_env.h"
#include "story/movie.h"

namespace {

class Movie final : public MoviePart {
public:
    void create() override { gameEnv->movie = new CMovie; }
    void destroy() override {
        delete gameEnv->movie;
        gameEnv->movie = nullptr;
    }
    bool playing() const override { return gameEnv->movie && gameEnv->movie->playing(); }
    void update() override {
        if (gameEnv->movie) gameEnv->movie->update();
    }
    void draw() override {
        if (gameEnv->movie) gameEnv->movie->draw();
    }
};

Movie movie;

}  // namespace

void wireMovie(GameParts& parts) { parts.movie = &movie; }
