#include "units/party_stock.h"

#include "engine/missing_part.h"

namespace {

// No game has a party yet: no members, and a bag asked for is empty and
// keeps nothing that is put in it; the log says the first time that no party
// is there.
class NoParty final : public PartyStock {
public:
    int partySize() const override { return missing.note(), 0; }
    CChara* partyMember(int) const override { return missing.note(), nullptr; }
    std::vector<ItemObject>& bag(int) override {
        missing.note();
        emptyBag.clear();
        return emptyBag;
    }
    void obtainItem(const ItemObject&, bool) override { missing.note(); }
    void storeEquipmentSet(CChara*, int) override { missing.note(); }
    int applyEquipmentSet(CChara*, int) override { return missing.note(), 0; }
    void forgetNoted() { missing.forget(); }

private:
    std::vector<ItemObject> emptyBag;
    Zorel::MissingPart missing{"party"};
};

PartyStock* installedParty = nullptr;

NoParty& noParty() {
    static NoParty party;
    return party;
}

}  // namespace

PartyStock& partyStock() { return installedParty ? *installedParty : noParty(); }

void setPartyStock(PartyStock* party) {
    installedParty = party;
    if (party) noParty().forgetNoted();
}
