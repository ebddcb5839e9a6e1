#pragma once
// Where the favourite marks of item groups (`itemFavourites`) are kept
// between runs. The system save writes them; until it is installed a store
// that keeps nothing answers. The equipment screen hands the marks over
// every time one changes.
#include <array>
#include <cstdint>

using FavouriteMarks = std::array<uint8_t, 256>;

class FavouriteMarksStore {
public:
    virtual ~FavouriteMarksStore() = default;
    virtual void storeFavourites(const FavouriteMarks& marks) { (void)marks; }
};

// The installed store, or the stand-in.
FavouriteMarksStore& favouriteMarksStore();
// Null puts the stand-in back.
void setFavouriteMarksStore(FavouriteMarksStore* store);
