#pragma once
// The item detail window: the small window that explains the item under the
// cursor in the unit screens, the troop panel and the intermission's lists.
// Its content depends on the item's type: an awakening item shows its
// description, an enchantment stone the enchantment it applies, a usable
// item its texts, weapons and armour their numbers and enchantment slots.
#include "units/item_object.h"

struct MenuItem;

// The height of the window's content in pixels; 0 for an empty item.
int itemDetailHeight(ItemObject item);
// The window with the top-left corner of its content at (x, y); nothing for
// an empty item.
void drawItemDetailWindow(int x, int y, ItemObject item);

// The item as an entry of the list menu: its display name, its icon and, for
// the hovered entry, this window. The equipment screen and the war map's item
// list both list items through it.
MenuItem itemMenuEntry(const ItemObject& item);
