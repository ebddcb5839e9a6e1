#pragma once
// The campaign's link to the real war map: the intermission hands its units
// over through it and the equipment screen's lists live in its list menu.
#include "story/campaign_links.h"

class CWar;

class WarMapLink final : public CampaignWar {
public:
    explicit WarMapLink(CWar& war) : war(war) {}
    void loadMap(int mapId, const std::vector<CChara*>& units) override;
    void enterPreview() override;
    bool listMenuOpen() const override;
    void closeListMenu() override;

private:
    CWar& war;
};
