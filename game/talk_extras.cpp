// The talk's movies, ending, save screen and character cards, served from
// the game's parts.
#include "game/talk_extras.h"

#include "saves/gallery.h"
#include "shell/game_env.h"
#include "story/ending.h"
#include "story/movie.h"
#include "story/stand_picture.h"

namespace {

// Movies and endings are optional: with no such object in gameEnv the request is dropped. The save
// screen is not, so neighbours.saves must be filled before any of the save methods is called.
class ExtrasForTalk final : public TalkExtras {
public:
    explicit ExtrasForTalk(const GameParts& parts) : neighbours(parts) {}
    void playMovie(const Zorel::String& name) override {
        if (gameEnv->movie) gameEnv->movie->play(name);
    }
    void startEnding(int variant) override {
        if (gameEnv->ending) gameEnv->ending->start(variant);
    }
    void openSave(bool loadingAllowed) override {
        neighbours.saves->openScreen("", 40, 40, true, loadingAllowed, true);
    }
    bool saveOpen() override { return neighbours.saves->isOpen(); }
    void updateSave() override { neighbours.saves->update(); }
    void drawSave() override { neighbours.saves->draw(); }
    // The card the gallery shows, with the character's stand picture.
    void drawCharacterCard(int chara, int x, int y) override {
        ::drawCharacterCard(gameEnv->gallery ? gameEnv->gallery->cardImage : Zorel::Sprite(), chara, x, y,
                            drawStandPicture);
    }

private:
    // A reference, not a copy: parts filled in after construction are seen, and the GameParts must
    // outlive this object.
    const GameParts& neighbours;
};

}  // namespace

std::unique_ptr<TalkExtras> makeTalkExtras(const GameParts& parts) { return std::make_unique<ExtrasForTalk>(parts); }
