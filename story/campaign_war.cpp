/*
 * Passes each campaign call straight on to the CWar it refers to, keeping no state of its own.
 */
#include "story/campaign_war.h"

#include "shell/menu.h"
#include "tactical/war.h"

void WarMapLink::loadMap(int mapId, const std::vector<CChara*>& units) { war.loadMap(mapId, units, false); }

void WarMapLink::enterPreview() { war.setPhase(WarPhase::Preview); }

bool WarMapLink::listMenuOpen() const { return war.warListMenu().isOpen(); }

void WarMapLink::closeListMenu() { war.warListMenu().close(); }
