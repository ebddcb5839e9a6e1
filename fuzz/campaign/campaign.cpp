// The campaign's tables as the intermission reads them: the input is a
// scenario.csv, a line "----", then a shop.csv. The intermission is entered
// with the first scenario's sortie and shop cells; every item list is built
// from the shop and from the bags, and sorted by every key both ways.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/database.h"
#include "engine/log.h"
#include "fuzz/support/fuzz.h"
#include "platform/kit.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"
#include "tests/support/campaign_fakes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::PlatformOptions options;
    options.headless = true;
    options.syncLoads = true;
    platform::ConfigurePlatform(options);
    return 0;
}

namespace {

// Every entry points into the shop's lists, a bag or nowhere else.
bool pointsIntoShop(const CIntermission& screen, const ItemListEntry& entry) {
    for (const auto& list : screen.shopLists)
        if (!list.empty() && entry.item >= list.data() && entry.item < list.data() + list.size()) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool kit = [] {
        Zorel::logSettings().enabled = false;
        LLVMFuzzerInitialize(nullptr, nullptr);
        return platform::InitializeKit() == 0;
    }();
    if (!kit) return 0;
    Zorel::fuzz::enterScratch();
    const std::string text(Zorel::fuzz::textOf(data, size));
    const size_t cut = text.find("----\n");
    Zorel::fuzz::writeFile("scenario.csv", text.substr(0, cut));
    Zorel::fuzz::writeFile("shop.csv", cut == std::string::npos ? std::string() : text.substr(cut + 5));
    gameDatabase().scenario.load("scenario.csv");
    gameDatabase().shop.load("shop.csv");

    CPlayer player;
    for (int id : {501, 1001, 2002, 8001, 8100}) player.obtainItem(ItemObject(id, 0, 0, 0, 0, false), false);
    testsupport::QuietCampaignParts quiet;
    {
        CScenario scenario(player, quiet.links());
        scenario.scenario = size > 0 ? data[0] % 4 : 0;
        CIntermission screen(scenario, player, quiet.links());
        screen.enter(scenario.getImback(), scenario.getMax(), scenario.getForce(), scenario.getNg(), scenario.getShop(),
                     false);
        if (screen.selectedCount() < static_cast<int>(screen.forcedIds.size()) && screen.forcedIds.size() < 2)
            std::abort();
        for (int type = -1; type <= 5; ++type)
            for (bool shop : {true, false}) {
                screen.buildItemList(type, shop);
                for (const ItemListEntry& entry : screen.itemList)
                    if (shop != pointsIntoShop(screen, entry)) std::abort();
                for (int key = 0; key <= 5; ++key)
                    for (bool ascending : {true, false}) screen.sortItemList(itemOrder(key, ascending));
            }
    }
    player.reset();
    return 0;
}
