#include "units/party_stock.h"

namespace {

PartyStock* installedParty = nullptr;

LocalPartyStock& standIn() {
    static LocalPartyStock party;
    return party;
}

}  // namespace

PartyStock& partyStock() { return installedParty ? *installedParty : standIn(); }

void setPartyStock(PartyStock* party) { installedParty = party; }

void LocalPartyStock::obtainItem(const ItemObject& item, bool notice) {
    if (item.isEmpty()) return;
    int type = item.type();
    if (type < 0 || type >= bagCount) return;
    bags[static_cast<size_t>(type)].push_back(item);
    if (notice) ++notices;
}
