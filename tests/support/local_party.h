#pragma once
// A party held in memory for the tests: members and bags a test fills, and a
// count of the notices an obtained item announced. Install one with
// setPartyStock (and put the previous one back on every exit, see scoped.h).
#include <array>
#include <vector>

#include "units/item_object.h"
#include "units/party_stock.h"

class LocalPartyStock : public PartyStock {
public:
    int partySize() const override { return static_cast<int>(members.size()); }
    CChara* partyMember(int index) const override { return members[static_cast<size_t>(index)]; }
    std::vector<ItemObject>& bag(int n) override { return bags[static_cast<size_t>(n)]; }
    void obtainItem(const ItemObject& item, bool notice) override {
        if (item.isEmpty()) return;
        int type = item.type();
        if (type < 0 || type >= bagCount) return;
        bags[static_cast<size_t>(type)].push_back(item);
        if (notice) ++notices;
    }
    // Keeps no equipment sets: storing does nothing, and putting a set on
    // fails for none of its items.
    void storeEquipmentSet(CChara*, int) override {}
    int applyEquipmentSet(CChara*, int) override { return 0; }

    std::vector<CChara*> members;
    std::array<std::vector<ItemObject>, bagCount> bags;
    int notices = 0;
};
