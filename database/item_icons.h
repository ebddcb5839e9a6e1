#pragma once
// The item icon sheets, cut into sprites when the item catalogue loads:
// "awakeicon.png" into `awakeIcons` (engine/sprite.h), "item.png" into
// `itemIcons`, "fav.png" into `favIcons` (engine/sprite.h) and "warning.png"
// whole into `warningIcon`. The loading goes through replaceable loaders
// (the sprite loader by default) so that programs without a window, such as
// the tests, can build the catalogue.
#include "engine/sprite.h"
#include "engine/string.h"

extern Zorel::Sprite itemIcons[256];
extern Zorel::Sprite warningIcon;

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
