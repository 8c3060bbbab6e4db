// The item classes as the inventory sees them: their names, how many objects
// of each a character may have equipped at once, and the worth of the three
// coins. Every lookup takes an index from outside (records, scripts, saved
// games), so each is bounded.
#pragma once

#include <cstdint>
#include <string>

// What an equip limit of the table means: as many as the character has hands.
constexpr int32_t kLimitIsHands = -1;

// The name of an item class, e.g. "two handed weapon"; "unknown" outside the
// table. The index is masked with 0x3fffffff first, as scripts expect.
std::string GetItemClassName(int32_t item_class);

// How many objects of the class may be equipped at once: a number, or
// kLimitIsHands; 0 outside the table (not masked: an object's own class).
int32_t ItemClassLimit(int32_t item_class);

// The worth of one coin of a denomination (0 copper, 1 silver, 2 gold) in
// the smallest coin; 0 outside the three. Masked as GetItemClassName is.
int32_t GetCoinValue(int32_t denomination);
