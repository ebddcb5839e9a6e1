// The party: the player's campaign state, the units' stock while it lives
// (before and after it, the stand-in of no party), its notices shown as
// toasts, the difficulty chosen on the title.
#include <algorithm>
#include <memory>

#include "game/stand_ins.h"
#include "game/wiring.h"
#include "shell/game_env.h"
#include "shell/toast.h"
#include "story/player.h"
#include "units/party_stock.h"

namespace {

class Party final : public PartyPart {
public:
    // Each wiring of the game starts with an empty party of its own; until
    // it is created, the units see the stand-in of no party.
    Party() {
        build();
        installPartyStock(nullptr);
    }
    // A party still in its slot leaves it with its state.
    ~Party() override {
        if (gameEnv && gameEnv->player == state.get()) {
            installPartyStock(nullptr);
            gameEnv->player = nullptr;
        }
    }
    Party(const Party&) = delete;
    Party& operator=(const Party&) = delete;

    CPlayer& player() override { return *state; }
    void create() override {
        state->toastSink = [](const Zorel::String& text, int kind) { CToast::add(text, kind); };
        installPartyStock(state.get());
        gameEnv->player = state.get();
    }
    void destroy() override {
        if (!gameEnv->player) return;
        installPartyStock(nullptr);
        gameEnv->player = nullptr;
        // The members go with the old state; an empty one stands ready.
        build();
    }
    void reset() override {
        if (gameEnv->player) gameEnv->player->reset();
    }
    int difficulty() const override { return gameEnv->player ? gameEnv->player->getDifficulty() : 0; }
    void setDifficulty(int value) override {
        if (gameEnv->player) gameEnv->player->difficulty = value;
    }
    bool medalHeld(int medal) const override { return gameEnv->player && gameEnv->player->hasMedal(medal); }
    void obtainItem(int item) override {
        if (gameEnv->player) gameEnv->player->obtainItem(ItemObject(item, 0, 0, 0, 0, false), false);
    }
    void addMember(CChara* unit) override {
        if (gameEnv->player) gameEnv->player->addMember(unit);
    }
    std::vector<CChara*> party() const override {
        PartyStock& stock = partyStock();
        std::vector<CChara*> members;
        for (int i = 0; i < stock.partySize(); ++i)
            if (CChara* member = stock.partyMember(i)) members.push_back(member);
        return members;
    }
    void removeRescueItems() override {
        std::erase_if(partyStock().bag(3), [](const ItemObject& item) { return item.itemId == rescueItem; });
    }

private:
    void build() { state = std::make_unique<CPlayer>(); }

    std::unique_ptr<CPlayer> state;
};

}  // namespace

std::unique_ptr<PartyPart> makePartyPart() { return std::make_unique<Party>(); }
