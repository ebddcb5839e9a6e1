// The talk's movies, ending, save screen and character cards, served from
// the game's parts.
#include "game/talk_extras.h"

#include "game/stand_ins.h"

namespace {

// The save screen is the saves part's; movies, endings and character cards
// are not built yet.
class ExtrasForTalk final : public TalkExtras {
public:
    void playMovie(const Zorel::String& name) override { standIn.playMovie(name); }
    void startEnding(int variant) override { standIn.startEnding(variant); }
    void openSave(bool loadingAllowed) override {
        neighbours->saves->openScreen("", 40, 40, true, loadingAllowed, true);
    }
    bool saveOpen() override { return neighbours->saves->isOpen(); }
    void updateSave() override { neighbours->saves->update(); }
    void drawSave() override { neighbours->saves->draw(); }
    void drawCharacterCard(int chara, int x, int y) override { standIn.drawCharacterCard(chara, x, y); }

    const GameParts* neighbours = nullptr;
    StandInTalkExtras standIn;
};

ExtrasForTalk extras;

}  // namespace

TalkExtras& talkExtras(const GameParts& parts) {
    extras.neighbours = &parts;
    return extras;
}
