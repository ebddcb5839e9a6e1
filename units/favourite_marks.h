#pragma once
// Where the favourite marks of item groups (`itemCatalogue().favourites`) are kept
// between runs: the game installs the system save as the store. The
// equipment screen hands the marks over every time one changes; without a
// store it says in the log that the marks last only for this run.
#include <array>
#include <cstdint>

using FavouriteMarks = std::array<uint8_t, 256>;

class FavouriteMarksStore {
public:
    virtual ~FavouriteMarksStore() = default;
    virtual void storeFavourites(const FavouriteMarks& marks) = 0;
};

// Hands the marks to the installed store.
void storeFavouriteMarks(const FavouriteMarks& marks);
// Null leaves the marks unstored.
void setFavouriteMarksStore(FavouriteMarksStore* store);
