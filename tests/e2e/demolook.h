// How the demonstration's people, its talk and its coins look on the
// screen: the colours the end-to-end tests know them by.
#pragma once

#include "e2e/xwd.h"

namespace e2e {

// The talk window: its title, the yellow of the description and the
// keywords, and the merchant's own ink in the log.
inline bool IsTitleInk(const Rgb& c) { return Near(c, {255, 234, 0}); }
inline bool IsYellowInk(const Rgb& c) { return Near(c, {255, 255, 123}); }
inline bool IsMerchantInk(const Rgb& c) { return Near(c, {255, 223, 148}); }

// Tobin's dark red robe, in sun and shade; nobody else on the road wears
// red.
inline bool IsTobinsRobe(const Rgb& c) { return c.r >= 64 && c.r > 2 * c.g + 16 && c.r > c.b + 24; }
// Odo's purple robe, which nobody else wears.
inline bool IsOdosRobe(const Rgb& c) { return c.b >= 100 && c.r > c.g + 30 && c.b > c.g + 60; }

// The gold coins' picture in a quick slot.
inline bool IsGold(const Rgb& c) { return c.r >= 200 && c.g >= 140 && c.g <= 215 && c.b <= 110; }

}  // namespace e2e
