/*
 * Lays out and draws the detail window of one item, and wraps an item as a menu entry that opens
 * it. The texts are first measured in wrapped lines, heightFor turns those counts into the box
 * height, and the drawing functions place the texts at offsets that rely on the same counts.
 * Heights and offsets are separate sums, so a change to one layout has to be made in both places.
 */
#include "units/item_window.h"

#include "database/database.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "database/text_table.h"
#include "engine/text.h"
#include "shell/dialog.h"
#include "shell/menu.h"
#include "units/chara.h"
#include "units/window_drawing.h"

namespace {

enum ItemType : int { Weapon = 0, Armor = 1, Awake = 2, Use = 3, Enchant = 4 };

constexpr int windowWidth = 280;
constexpr float wrapWidth = 250;
constexpr float nameWidth = 220;
constexpr int lineHeight = 20;
// Only the first three enchantment slots are listed, whatever the item has.
constexpr int listedSlots = 3;

constexpr int itemLabelCategory = 38;
constexpr int itemLabelAtk = 39;
constexpr int itemLabelDef = 40;
constexpr int itemLabelScope = 42;

void label(const Zorel::String& text, const char* style, int x, int y) { drawTextAt(text, style, x, y, 0, -1); }
void shrunk(const Zorel::String& text, const char* style, int x, int y, float width) {
    drawText(text, style, static_cast<float>(x), static_cast<float>(y), 0, 0, -1, false, width, false);
}
void wrapped(const Zorel::String& text, const char* style, int x, int y) {
    drawText(text, style, static_cast<float>(x), static_cast<float>(y), 0, 1, -1, false, wrapWidth, false);
}

// Measures at the width that wrapped draws with; a different width would make the counted lines
// disagree with the drawn ones.
int lines(const Zorel::String& text, const char* style) { return measureText(text, style, wrapWidth); }

// Used for measuring as well as drawing, so that a slot's line count belongs to the style it
// appears in.
const char* slotStyle(const ItemObject& item, int slot) {
    return item.enchantId(slot) != 0 ? "windowEnchant" : "windowEmpty";
}

// Limits the count to 0..3, which also keeps the index inside Measures::slots: 4 slots list 3, and
// a negative count lists none.
int listedSlotCount(const ItemObject& item) {
    const int count = item.slotCount();
    return count < 0 ? 0 : count > listedSlots ? listedSlots : count;
}

// The line counts the window is laid out from.
struct Measures {
    int description = 0;  // D
    int flavor = 0;       // F
    int enchant = 0;      // E
    // Slots that are not listed stay 0, which lets heightFor add all three without asking how many
    // there are.
    int slots[listedSlots] = {0, 0, 0};
};

Measures measure(const ItemObject& item) {
    Measures m;
    const int type = item.type();
    m.description = lines(item.descriptionText(), "windowDetail");
    m.flavor = lines(item.flavorText(), "windowFlavor");
    // An enchantment stone's value is the id of the enchantment it applies, and the window shows
    // that enchantment's description in place of the item's.
    if (type == Enchant) m.enchant = lines(enchantData(item.value()).description, "windowDetail");
    for (int k = 0; k < listedSlotCount(item); ++k) m.slots[k] = lines(item.slotLabel(k), slotStyle(item, k));
    return m;
}

// Armour with 2 description lines, 1 flavour line and two one-line slots gets 20 * 5 + 6 + 102 =
// 208. drawEquipment starts its slots at 160 and ends them at 200, leaving a margin of 8. A weapon
// adds 20 for its category line.
int heightFor(const ItemObject& item, const Measures& m) {
    const int d = m.description;
    switch (item.type()) {
    case Awake:
        return lineHeight * d + 62;
    case Enchant:
        return lineHeight * m.enchant + 95;
    case Use:
        return lineHeight * (d + m.flavor) + (d == 0 ? 70 : 76);
    default:
        return lineHeight * (m.slots[0] + m.slots[1] + m.slots[2] + m.flavor + d) + (item.type() == Weapon ? 20 : 0) +
               (item.slotCount() != 0 ? 6 : 0) + (d == 0 ? 96 : 102);
    }
}

void drawName(const ItemObject& item, int x, int y) {
    shrunk(item.displayName(), "windowName", x + 60, y + 20, nameWidth);
}

void drawEnchantStone(const ItemObject& item, int x, int y) {
    const EnchantData& enchant = enchantData(item.value());
    item.drawIcon(x + 5, y + 5, false);
    // The name comes from the enchantment, not from the item's displayName.
    shrunk(enchant.name, "windowName", x + 60, y + 20, nameWidth);
    label("対象", "windowLabel", x + 12, y + 61);
    label(enchant.type == 0 ? "武器" : "防具", "windowValue", x + 52, y + 61);
    label("リミット", "windowLabel", x + 104, y + 61);
    // A limit of 0 is shown as "-".
    label(enchant.limit == 0 ? Zorel::String("-") : Zorel::String("%d", enchant.limit), "windowValue", x + 174, y + 61);
    wrapped(enchant.description, "windowDetail", x + 12, y + 89);
}

void drawUseItem(const ItemObject& item, const Measures& m, int x, int y) {
    const int d = m.description;
    item.drawIcon(x + 5, y + 5, false);
    drawName(item, x, y);
    wrapped(item.descriptionText(), "windowDetail", x + 12, y + 62);
    // The flavour text follows the description with a gap of 6, and takes its place at 62 when
    // there is none. With 2 description lines it starts at 108.
    wrapped(item.flavorText(), "windowFlavor", x + 12, y + (d == 0 ? 62 : 68 + lineHeight * d));
}

// The weapon's attribute, range and category lines.
void drawWeaponNumbers(const ItemObject& item, int x, int y) {
    const ItemData& record = itemData(item.itemId);
    if (const Zorel::Sprite* icon = UnitWindows::spriteAt(CChara::attributeIcons, record.attri))
        icon->drawRota(x + 252, y + 75, 1.0f, 0.0f, false);
    label(textById(itemLabelScope), "windowLabel", x + 84, y + 61);
    const char* rangeStyle = record.specialscope ? "windowDetail" : "windowValue";
    label(Zorel::String("%d", record.minscope), rangeStyle, x + 124, y + 61);
    // Equal ends are shown as one number, so a range of 1 to 1 reads "1".
    if (record.minscope != record.maxscope) {
        label("-", rangeStyle, x + 137, y + 61);
        label(Zorel::String("%d", item.maxScope()), rangeStyle, x + 146, y + 61);
    }
    label(textById(itemLabelCategory), "windowLabel", x + 12, y + 81);
    // Read from the database as text, because the label lookup takes the category's text and an
    // empty one has to be told apart to show "--".
    const Zorel::String category = gameDatabase().item.get(item.itemId, "category");
    label(category.empty() ? Zorel::String("--") : getWeaponTypeLabel(category), "windowLabel", x + 84, y + 81);
}

void drawEquipment(const ItemObject& item, const Measures& m, int x, int y) {
    const bool weapon = item.type() == Weapon;
    const int d = m.description;
    // The space between description and flavour text exists only when there is a description;
    // heightFor makes the same distinction with 96 and 102.
    const int gap = d != 0 ? 6 : 0;
    item.drawIcon(x + 5, y + 5, false);
    drawName(item, x, y);
    label(textById(weapon ? itemLabelAtk : itemLabelDef), "windowLabel", x + 12, y + 61);
    label(Zorel::String("%d", item.value()), "windowValue", x + 52, y + 61);
    if (weapon) drawWeaponNumbers(item, x, y);
    const int base = weapon ? 108 : 88;
    wrapped(item.descriptionText(), "windowDetail", x + 12, y + base);
    wrapped(item.flavorText(), "windowFlavor", x + 12, y + base + lineHeight * d + gap);
    // Slots begin 6 pixels below the flavour text: 114 and 94 are the two bases, 108 and 88, plus
    // 6.
    int row = (weapon ? 114 : 94) + gap + lineHeight * (d + m.flavor);
    for (int k = 0; k < listedSlotCount(item); ++k) {
        wrapped(item.slotLabel(k), slotStyle(item, k), x + 12, y + row);
        // Advances by the measured lines, so a slot text that wraps pushes the following slots
        // down.
        row += lineHeight * m.slots[k];
    }
}

}  // namespace

int itemDetailHeight(ItemObject item) {
    if (item.isEmpty()) return 0;
    return heightFor(item, measure(item));
}

void drawItemDetailWindow(int x, int y, ItemObject item) {
    if (item.isEmpty()) return;
    // One measurement feeds both the box and the texts, so they agree on the line counts.
    const Measures m = measure(item);
    drawSubWindow(x, y, windowWidth, heightFor(item, m));
    switch (item.type()) {
    case Awake:
        item.drawIcon(x + 11, y + 11, false);
        drawName(item, x, y);
        wrapped(item.descriptionText(), "windowDetail", x + 12, y + 56);
        break;
    case Enchant:
        drawEnchantStone(item, x, y);
        break;
    case Use:
        drawUseItem(item, m, x, y);
        break;
    // Weapons, armour and any type number not named above are drawn as equipment; heightFor groups
    // them the same way in its own default.
    default:
        drawEquipment(item, m, x, y);
        break;
    }
}

MenuItem itemMenuEntry(const ItemObject& item) {
    MenuItem entry;
    entry.itemId = item.itemId;
    entry.name = item.displayName();
    // Both callbacks capture their own copy of the item, since the menu may call them after the
    // caller's reference has gone. The entry is thus a snapshot: later changes to the original do
    // not reach it.
    entry.drawIcon = [item](int x, int y) { item.drawIcon(x, y, false); };
    entry.drawDetail = [item](int x, int y) { drawItemDetailWindow(x, y, item); };
    return entry;
}
