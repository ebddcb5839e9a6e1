#pragma once
// The item icon sheets: how each sheet is cut into cells. Cutting them into
// sprites needs the sprite loader and with it the video layer, so the item
// catalogue calls whatever loader is installed here; without one (tests, tools)
// it loads no pictures and everything else works the same.
#include "engine/string.h"

struct IconSheet {
    const char* folder;
    const char* file;
    int count;
    int across;
    int down;
    int cellWidth;
    int cellHeight;
};

// "awakeicon.png" (768 cells of 35 x 35, 32 across), "item.png" (256 of
// 48 x 48, 8 across), "fav.png" (8 of 24 x 24); "warning.png" is one picture.
extern const IconSheet awakeIconSheet;
extern const IconSheet itemIconSheet;
extern const IconSheet favIconSheet;
extern const char* const warningIconFolder;
extern const char* const warningIconFile;

using ItemIconLoader = void (*)();
void setItemIconLoader(ItemIconLoader loader);

// Runs the installed loader, if any.
void loadItemIcons();
