#pragma once
// What the units use of the party: its members and its five item bags
// (0 weapons, 1 armor, 2 awakening items, 3 use items, 4 enchantments).
// The party (CPlayer) implements it; LocalPartyStock stands in until one is
// installed and in tests.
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
    // not be put on. A party without sets keeps and restores nothing.
    virtual void storeEquipmentSet(CChara* unit, int s) {
        (void)unit;
        (void)s;
    }
    virtual int applyEquipmentSet(CChara* unit, int s) {
        (void)unit;
        (void)s;
        return 0;
    }

    // A copy of the item appended to bag 0, 1 or 2, unless the item is empty.
    void addToBag0(const ItemObject& item) { addToBag(0, item); }
    void addToBag1(const ItemObject& item) { addToBag(1, item); }
    void addToBag2(const ItemObject& item) { addToBag(2, item); }

private:
    void addToBag(int n, const ItemObject& item) {
        if (!item.isEmpty()) bag(n).push_back(item);
    }
};

// The installed party, or the local stand-in.
PartyStock& partyStock();
// Installs a party; null puts the stand-in back.
void setPartyStock(PartyStock* party);

class LocalPartyStock : public PartyStock {
public:
    int partySize() const override { return static_cast<int>(members.size()); }
    CChara* partyMember(int index) const override { return members[static_cast<size_t>(index)]; }
    std::vector<ItemObject>& bag(int n) override { return bags[static_cast<size_t>(n)]; }
    void obtainItem(const ItemObject& item, bool notice) override;

    std::vector<CChara*> members;
    std::array<std::vector<ItemObject>, bagCount> bags;
    int notices = 0;
};
