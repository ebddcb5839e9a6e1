#pragma once
// Random latent items: awakening items drawn by category and rank for the
// hidden treasures of a stage and for the talk scripts. The pools are filled
// from the general awakening items when the item catalogue loads.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/random.h"
#include "engine/string.h"

enum class LatentCategory { Attri, Battle, Heal, Skill, Special, State, Status };
constexpr int latentCategoryCount = 7;
constexpr int latentRankCount = 4;  // C, B, A, S

struct LatentItems {
    // Item numbers by category and rank, each pool in ascending order.
    std::array<std::array<std::vector<int>, latentRankCount>, latentCategoryCount> pools;
    Zorel::RandomGen random;
};
LatentItems& latentItems();

// What a draw gives when its category, rank or pool is wrong: "Atk1".
constexpr int fallbackLatentItem = 2002;

// Called by the item catalogue load: makes room in every pool, then fills
// them once the item records exist.
void reserveLatentPools();
void fillLatentPools();

// An item from the pool of the category ("Attri" .. "Status") and rank ("C",
// "B", "A", "S"). The generator is reseeded from `seed` on every call, so the
// same seed always draws the same item. A wrong category or rank, or an
// empty pool, writes an error line and gives `fallbackLatentItem`.
int drawRandomLatent(const Zorel::String& category, const Zorel::String& rank, uint32_t seed);
