/*
 * Looks up item class names and equip limits in a table indexed by class number, and coin worths
 * in the coin table. Each lookup bounds-checks its index and falls back to "unknown" or 0.
 */
#include "items/itemclass.h"

#include <iterator>

#include "items/objrec.h"

namespace {

// Scripts pass class numbers with flag bits above; only the low bits name it.
constexpr uint32_t kIndexMask = 0x3fffffff;

struct ItemClass {
    const char* name;
    int32_t limit;
};

constexpr ItemClass kItemClasses[] = {
    {"edged weapon", 1},
    {"blunt weapon", 1},
    {"two handed weapon", 1},
    {"shafted weapon", 1},
    {"thrown weapon", 1},
    {"missile weapon", 1},
    {"helm", 1},
    {"gloves", 1},
    {"boots", 1},
    {"armor", 1},
    {"belt", 1},
    {"shield", 1},
    {"cloak", 1},
    {"ring", kLimitIsHands},
    {"amulet", 1},
    {"miscellaneous item", 1},
    {"ingredient", 0},
    {"ammo", 1},
    {"container", 0},
    {"money", 0},
};
static_assert(std::size(kItemClasses) == kItemClassCount, "one row per item class");

// The unsigned comparison also rejects negative class numbers, which become large values.
const ItemClass* Find(uint32_t index) { return index < std::size(kItemClasses) ? &kItemClasses[index] : nullptr; }

}  // namespace

std::string GetItemClassName(int32_t item_class) {
    // The mask drops the script's flag bits. For example, -1 becomes 0x3fffffff, which is still
    // outside the table.
    const ItemClass* found = Find(static_cast<uint32_t>(item_class) & kIndexMask);
    return found ? found->name : "unknown";
}

int32_t ItemClassLimit(int32_t item_class) {
    // Unmasked, so a class number with flag bits set gets limit 0.
    const ItemClass* found = Find(static_cast<uint32_t>(item_class));
    return found ? found->limit : 0;
}

int32_t GetCoinValue(int32_t denomination) {
    const uint32_t index = static_cast<uint32_t>(denomination) & kIndexMask;
    return index < std::size(kCoinValues) ? kCoinValues[index] : 0;
}
