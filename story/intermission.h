#pragma once
// CIntermission: the preparation screen between a scenario's story talk and
// its war map (mode 4). From its diamond main menu the player starts the
// battle, chooses who goes into battle (the sortie), visits the shop and the
// storage, previews the map, opens the options or the save screen and, in
// hard difficulty, lowers the difficulty. At frame 63 of a visit, once per
// scenario, lagging party members are levelled up to the map's base level.
// It ends by handing the chosen units to the war map.
//
// One lives for the whole run; `enter` starts each visit. The class is
// written across several files:
//   intermission.cpp          construction, enter, reset, update, main menu, hand-over
//   intermission_sortie.cpp   the sortie selection
//   intermission_items.cpp    item lists, sorts, favourites and the storage
//   intermission_shop.cpp     the shop, purchases and enchanting
//   intermission_catchup.cpp  the catch-up levelling
//   intermission_draw.cpp     drawing
#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/game_vars.h"
#include "engine/push_object.h"
#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/game_env.h"
#include "story/campaign_links.h"
#include "units/item_object.h"

class CDiaMenu;
class CPlayer;
class CScroll;
class CScenario;
class CIntermission;

enum class IntermissionScreen : int { Main = 0, Sortie = 1, Shop = 2 };
enum class ItemListMode : int { None = 0, Shop = 2, EnchantTarget = 4, Storage = 5 };
enum class ItemSortKey : int { Id = 0, Name = 1, Value = 2, Attribute = 3, Slot = 4, Favourite = 5 };

// One row of the item list: the item (in a member, a bag or the shop's
// list), the member who has it equipped (null otherwise) and the shop's
// "owned" flag.
struct ItemListEntry {
    ItemObject* item = nullptr;
    CChara* owner = nullptr;
    bool flag = false;
};

// A purchase waiting for the dialog's answer: paid from ticket counter
// `kind`, the row is the visible row that was clicked.
struct PurchaseOrder {
    int kind = 0;
    ItemObject* item = nullptr;
    CIntermission* owner = nullptr;
    int row = 0;
    void execute() const;
};

// An enchantment waiting to be written into the target's free slot.
struct EnchantOrder {
    ItemObject* target = nullptr;
    int slot = 0;
    CIntermission* owner = nullptr;
    void execute() const;
};

constexpr int listRows = 12;
constexpr int favouriteMarkCount = 8;
constexpr int shopListCount = 5;
constexpr int faceCellCount = 22;
constexpr int stageCellCount = 48;
// Game variables: enchanting unlocked and introduced, the bought-348 flag,
// and the per-scenario catch-up flags from 802 on.
constexpr int enchantUnlockedVar = 11;
constexpr int enchantIntroducedVar = 12;
constexpr int boughtItem348Var = numberOf(GameVar::YorusanoideBarred);
constexpr int catchUpVarBase = 802;

class CIntermission : public CObject<GameEnv> {
public:
    // Loads the pictures and builds both menus, the list's scroll bar and
    // its click areas. The party is the one whose members, bags and tickets
    // it shows; the links are the parts it talks to.
    CIntermission(CScenario& scenario, CPlayer& player, const CampaignLinks& links);
    ~CIntermission() override;
    CIntermission(const CIntermission&) = delete;
    CIntermission& operator=(const CIntermission&) = delete;

    // Starts a visit with the current scenario's cells; fromSave keeps the
    // members' states (the save reader replaces the selection after).
    void enter(const Zorel::String& imback, int max, const Zorel::String& force, const Zorel::String& ng,
               const Zorel::String& shop, bool fromSave);
    // Back from the map preview: the visit restarts, selection and lists stay.
    void reset();
    void update() override;
    void draw() override;

    // ---- Item lists (intermission_items.cpp) ----
    void buildItemList(int type, bool shop);
    void sortItemList(const std::function<bool(const ItemObject&, const ItemObject&)>& order);
    void enterStorage();
    // ---- Sortie (intermission_sortie.cpp) ----
    int faceAtMouse() const;
    int selectedCount() const;

    // The current scenario's number.
    int scenarioId() const;

    int frameCount = 0;
    int subModeFrames = 0;
    int leaveCountdown = 0;
    Zorel::Sprite background;
    std::array<Zorel::Sprite, 2> newMarks;
    std::array<Zorel::Sprite, 4> ticketIcons;
    std::array<Zorel::Sprite, 64> stagePictures;
    std::array<Zorel::Sprite, 64> faceImages;
    CChara* shownUnit = nullptr;

    std::array<Zorel::PushRect, listRows> rowAreas;
    ItemListMode listMode = ItemListMode::None;
    std::unique_ptr<CScroll> listScroll;
    // Category tabs, sort buttons, favourite filters.
    std::array<std::vector<Zorel::PushRect>, 3> tabAreas;
    std::array<std::array<Zorel::PushRect, favouriteMarkCount>, listRows> favouriteAreas;
    std::vector<ItemListEntry> itemList;
    int pendingEnchantId = 0;
    int hoveredEntry = -1;
    int hoverFrames = 0;
    int listType = 0;
    int sortKey = -1;
    bool sortAscending = true;
    std::array<bool, favouriteMarkCount> favouriteFilter{};

    bool toPreview = false;
    int sortieMax = 0;
    std::vector<int> forcedIds;
    std::vector<int> excludedIds;
    std::unordered_map<int, bool> sortieSelection;
    std::array<std::vector<ItemObject>, shopListCount> shopLists;
    std::unordered_set<int> newItemIds;
    std::unordered_set<int> leavingItemIds;
    IntermissionScreen subMode = IntermissionScreen::Main;
    std::unique_ptr<CDiaMenu> mainMenu;
    std::unique_ptr<CDiaMenu> shopMenu;
    // Counts the visits of the shop: a pending appearance of the shop menu
    // belongs to the visit that asked for it.
    int shopVisit = 0;

    CScenario& scenarioState;
    CPlayer& player;
    CampaignLinks links;

private:
    friend struct PurchaseOrder;
    friend struct EnchantOrder;

    void buildShopLists(const Zorel::String& shop);
    void buildShopMarks();
    void updateMainMenu();
    void handOver();
    void chooseEntry(int entry);
    // Sortie.
    void updateSortie();
    void toggleSortie(int member);
    void backToMain();
    void drawSortie();
    void drawFace(int member, int x, int y, float scale) const;
    // Lists and the shop.
    void updateShop();
    void updateList();
    void updateStorageControls();
    void clickRow(int row, int entry);
    void clickShopRow(int row, ItemListEntry& entry);
    void clickEnchantTarget(ItemListEntry& entry);
    void chooseShopEntry(int entry);
    void drawPanel();
    void drawStorageControls(int alpha);
    void drawTickets() const;
    // A row's contents at the panel's content opacity `alpha`.
    void drawRow(int row, const ItemListEntry& entry, bool selected, int alpha);
    void drawShopRow(int top, const ItemListEntry& entry, bool selected, int alpha) const;
    // Catch-up.
    void catchUp();
    bool ticketsLeft() const;
};

// The ticket counter and price of an item shown in a list of that type.
int ticketKindOf(int listType);
int priceOf(int listType, const ItemObject& item);
// The comparison of a sort key in a direction.
std::function<bool(const ItemObject&, const ItemObject&)> itemOrder(int key, bool ascending);
// A "|" list of item names as plain items of those ids.
std::vector<ItemObject> parseShopItemList(const Zorel::String& cell);
