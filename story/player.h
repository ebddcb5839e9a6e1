#pragma once
// CPlayer: the player's campaign state. Four ticket counters (the shop's
// currencies: 0 weapons, 1 armours, 2 consumables, 3 enchantments), the
// difficulty, the medal table, the party's units, five item bags by item
// type and the stored equipment sets. One lives for the whole run; a new
// game or a load resets it, and medals outlive every game.
//
// Items carry an instance key once they are first stored in an equipment
// set; new keys come from game variable 21 (raised by one, then read).
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/date.h"
#include "engine/string.h"
#include "shell/game_env.h"
#include "units/party_stock.h"

class CChara;

constexpr int ticketKinds = 4;
// The most of one counter a game save keeps.
constexpr int ticketLimit = 255;
constexpr int medalCount = 1024;
// "AllClear": held once every medal before it is held.
constexpr int allClearMedal = 71;
constexpr int setCharaCount = 64;
constexpr int setsPerChara = 9;
// The rescue item the war map hands out; it never outlives a won map.
constexpr int rescueItem = 8017;
// The game variable that hands out item instance keys.
constexpr int itemKeyVar = 21;

// Where the party's notices go. Kinds: 0 an item obtained, 3 a member
// leaving, 6 a medal won. The game hands them to the toasts.
using PartyToastSink = std::function<void(const Zorel::String& text, int kind)>;
// The local date and time of a medal stamp; tests set their own clock.
using PartyClock = std::function<Zorel::Date()>;
// Where a member who has left the party goes. The war map and a fight may
// still hold it: the game takes it off the map and deletes it once no fight
// runs. Without a receiver the member is deleted at once.
using LeaverRelease = std::function<void(std::unique_ptr<CChara> unit)>;

class CPlayer : public CObject<GameEnv>, public PartyStock {
public:
    using ItemOrder = std::function<bool(const ItemObject&, const ItemObject&)>;

    CPlayer();
    ~CPlayer() override;
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    // Tickets zeroed, members deleted, bags and sets emptied; the difficulty
    // and the medals stay.
    void reset();

    // Adds n to counter k, held within 0..ticketLimit (what a save keeps)
    // with a warning; a k outside 0..3 changes nothing.
    void addTickets(int k, int n);
    // Pays a price from counter k: false, with an Error line and nothing
    // paid, for a k outside 0..3, a negative price or one above the counter.
    bool spendTickets(int k, int price);
    int getDifficulty() const { return difficulty; }

    int partySize() const override { return static_cast<int>(party.size()); }
    // Member i, or null when i addresses no member.
    CChara* partyMember(int i) const override;
    // Takes ownership; the party stays sorted by character id.
    void addMember(CChara* unit);
    // The first member of that character leaves with its equipment put
    // into the bags and goes to leaverRelease; false (nothing happens) when
    // there is none.
    bool removeMember(int charaId);

    // Stamps medal n with the local time; a held medal or an n outside
    // 0..1023 changes nothing. Holding every other medal wins "AllClear".
    void awardMedal(int n);
    bool hasMedal(int n) const { return n >= 0 && n < medalCount && medals[static_cast<size_t>(n)] > 0; }

    std::vector<ItemObject>& bag(int n) override;
    // Into the bag of the item's type; an empty item goes nowhere, but the
    // notice is queued all the same.
    void obtainItem(const ItemObject& item, bool toast) override;

    // Bag 0 whole, or only what the unit can equip; the positions of the same.
    std::vector<ItemObject> bag0Items(const CChara* unit) const;
    std::vector<int> bag0Indices(const CChara* unit) const;
    // Bag 2 whole for a negative group, else its items of that awakening group.
    std::vector<ItemObject> bag2Items(int group) const;
    std::vector<ItemObject> bag3Items() const { return bags[3]; }
    // Group -1: the item at position n; otherwise the n-th item of that
    // group. Nothing when there is no such item.
    void eraseBag2Item(int n, int group);
    void eraseBag3Item(int i);
    int findRescueItem() const;
    void removeRescueItems();
    // Pointers into the bags named in types, bag by bag in order 0..4, each
    // once; bag 0 only what the unit can equip when one is given. Valid until
    // the next change of a bag.
    std::vector<ItemObject*> itemPointers(const std::vector<int>& types, const CChara* unit);
    void sortBag(int k, const ItemOrder& order);

    // Takes the item with that instance key out of bags 0..3 or off a member
    // that has not acted yet; an empty item when nobody holds it.
    ItemObject takeItemByKey(int key);
    // Remembers the unit's equipment as set s, keying unkeyed items.
    void storeEquipmentSet(CChara* unit, int s) override;
    // Takes everything off the unit and puts on the items of set s; returns
    // how many of them could not be put on.
    int applyEquipmentSet(CChara* unit, int s) override;

    std::array<int, ticketKinds> tickets{};
    int difficulty = 0;
    std::array<int, medalCount> medals{};
    std::vector<CChara*> party;
    std::array<std::vector<ItemObject>, bagCount> bags;
    std::array<std::array<std::vector<int>, setsPerChara>, setCharaCount> equipmentSets;

    PartyToastSink toastSink;
    PartyClock clock;
    LeaverRelease leaverRelease;

private:
    void toast(const Zorel::String& text, int kind) const;
    void takeOffEverything(CChara& unit);
    int putOn(CChara& unit, const ItemObject& item);

    std::vector<ItemObject> strayBag;
};
