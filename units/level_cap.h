#pragma once
// The highest level a unit reaches.
constexpr int levelCap = 50;
