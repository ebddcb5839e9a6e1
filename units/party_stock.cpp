#include "units/party_stock.h"

#include <cstdlib>

#include "engine/string.h"

namespace {

PartyStock* installedParty = nullptr;

}  // namespace

PartyStock& partyStock() {
    if (!installedParty) {
        Zorel::String("not built yet: party").logError();
        std::abort();
    }
    return *installedParty;
}

void setPartyStock(PartyStock* party) { installedParty = party; }
