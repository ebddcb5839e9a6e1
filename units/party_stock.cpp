/*
 * Holds one non-owning pointer to the installed party; set it before calling partyStock().
 */
#include "units/party_stock.h"

#include "engine/missing_part.h"

namespace {

PartyStock* installedParty = nullptr;

}  // namespace

PartyStock& partyStock() {
    if (!installedParty) Zorel::notBuilt("party");
    return *installedParty;
}

void setPartyStock(PartyStock* party) { installedParty = party; }
