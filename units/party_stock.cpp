#include "units/party_stock.h"

namespace {

// No game has a party yet: no members, and a bag asked for is empty and
// keeps nothing that is put in it.
class NoParty final : public PartyStock {
public:
    int partySize() const override { return 0; }
    CChara* partyMember(int) const override { return nullptr; }
    std::vector<ItemObject>& bag(int) override {
        emptyBag.clear();
        return emptyBag;
    }
    void obtainItem(const ItemObject&, bool) override {}
    void storeEquipmentSet(CChara*, int) override {}
    int applyEquipmentSet(CChara*, int) override { return 0; }

private:
    std::vector<ItemObject> emptyBag;
};

PartyStock* installedParty = nullptr;

}  // namespace

PartyStock& partyStock() {
    static NoParty noParty;
    return installedParty ? *installedParty : noParty;
}

void setPartyStock(PartyStock* party) { installedParty = party; }
