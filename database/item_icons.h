#pragma once
// The item icon sheets, cut into sprites when the item catalogue loads:
// "awakeicon.png", "item.png" and "fav.png" into the cells of
// `itemIconSheets()`, and "warning.png" whole. The loading goes through replaceable loaders
// (the sprite loader by default) so that programs without a window, such as
// the tests, can build the catalogue.
#include "engine/sprite.h"
#include "engine/string.h"

// The icons the item catalogue cuts at load phase 1.
struct ItemIconSheets {
    Zorel::Sprite awake[768];
    Zorel::Sprite items[256];
    Zorel::Sprite favs[8];
    Zorel::Sprite warning;
};
ItemIconSheets& itemIconSheets();
Zorel::Sprite getAwakeIcon(int n);
Zorel::Sprite getFavIcon(int n);

struct IconSheet {
    const char* folder;
    const char* file;
    int count;
    int across;
    int down;
    int cellWidth;
    int cellHeight;
};

struct ItemIconLoaders {
    void (*divided)(const Zorel::String& path, int count, int across, int down, int cellWidth, int cellHeight,
                    Zorel::Sprite* cells);
    Zorel::Sprite (*whole)(const Zorel::String& path);
};

// Replaces the loaders; the default ones are restored by `defaultItemIconLoaders`.
void setItemIconLoaders(ItemIconLoaders loaders);
ItemIconLoaders defaultItemIconLoaders();

// Loads the four sheets with the installed loaders.
void loadItemIcons();
