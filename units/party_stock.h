#pragma once
// What the units use of the party: its members and its five item bags
// (0 weapons, 1 armor, 2 awakening items, 3 use items, 4 enchantments).
// The party (CPlayer) implements it; the game installs it while the party
// lives, else a stand-in of the game's (game/stand_ins.h). Asking it with
// nothing installed is a programming error: the log says so and the program
// aborts. The tests' party held in memory is tests/support/local_party.h.
#include <array>
#include <vector>

#include "units/item_object.h"

class CChara;

constexpr int bagCount = 5;

class PartyStock {
public:
    virtual ~PartyStock() = default;

    virtual int partySize() const = 0;
    virtual CChara* partyMember(int index) const = 0;
    virtual std::vector<ItemObject>& bag(int n) = 0;
    // Adds the item to the bag of its record's type; an empty item is not
    // added. With the flag a notice announces it.
    virtual void obtainItem(const ItemObject& item, bool notice) = 0;

    // The equipment sets of a character: remembers what the unit has on as
    // set s, and puts set s on again, returning how many of its items could
    // not be put on.
    virtual void storeEquipmentSet(CChara* unit, int s) = 0;
    virtual int applyEquipmentSet(CChara* unit, int s) = 0;

    // A copy of the item appended to bag 0, 1 or 2, unless the item is empty.
    void addToBag0(const ItemObject& item) { addToBag(0, item); }
    void addToBag1(const ItemObject& item) { addToBag(1, item); }
    void addToBag2(const ItemObject& item) { addToBag(2, item); }

private:
    void addToBag(int n, const ItemObject& item) {
        if (!item.isEmpty()) bag(n).push_back(item);
    }
};

// The installed party; with none installed, logs "not built yet: party" as
// an error and aborts.
PartyStock& partyStock();
// Installs a party; null takes it out.
void setPartyStock(PartyStock* party);
