#include "maf/rlecache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "maf/blitters.h"

struct MappedRunsEntry {
    MappedRunsSlot* slot;
    MappedRunsEntry* newer;
    MappedRunsEntry* older;
    // The table's colours from the lowest index the image uses to the
    // highest, as they were when the runs were made.
    int lowest;
    std::vector<uint32_t> colours;
    MappedRuns runs;
    size_t bytes;
};

namespace {

size_t budget = kDefaultMappedRunsBudget;
size_t kept_bytes = 0;
size_t kept_count = 0;
// Most recently drawn first.
MappedRunsEntry* newest = nullptr;
MappedRunsEntry* oldest = nullptr;

void Unlink(MappedRunsEntry* entry) {
    (entry->newer ? entry->newer->older : newest) = entry->older;
    (entry->older ? entry->older->newer : oldest) = entry->newer;
    entry->newer = entry->older = nullptr;
}

void LinkNewest(MappedRunsEntry* entry) {
    entry->older = newest;
    entry->newer = nullptr;
    (newest ? newest->newer : oldest) = entry;
    newest = entry;
}

void Free(MappedRunsEntry* entry) {
    Unlink(entry);
    *entry->slot = nullptr;
    kept_bytes -= entry->bytes;
    --kept_count;
    delete entry;
}

void KeepWithin(size_t bytes) {
    while (oldest && kept_bytes > bytes) Free(oldest);
}

// The lowest and highest index of the image's solid pixels; lowest > highest
// when there is none.
void IndexRange(const RLE_SPRITE* image, int* lowest, int* highest) {
    *lowest = 256;
    *highest = -1;
    const int8_t* p = reinterpret_cast<const int8_t*>(image->dat);
    for (int row = 0; row < image->h; ++row) {
        for (int8_t count = *p++; count != 0; count = *p++) {
            if (count < 0) continue;
            const auto* indices = reinterpret_cast<const uint8_t*>(p);
            const auto [low, high] = std::minmax_element(indices, indices + count);
            *lowest = std::min<int>(*lowest, *low);
            *highest = std::max<int>(*highest, *high);
            p += count;
        }
    }
}

// The same colours from another table draw the same, so only they count.
bool StillValid(const MappedRunsEntry& entry, const uint32_t* table, int bytes_per_pixel) {
    return entry.runs.bytes_per_pixel == bytes_per_pixel &&
           (entry.colours.empty() ||
            std::memcmp(entry.colours.data(), table + entry.lowest, entry.colours.size() * sizeof(uint32_t)) == 0);
}

MappedRunsEntry* Make(MappedRunsSlot* slot, const RLE_SPRITE* image, const uint32_t* table, int bytes_per_pixel) {
    auto* entry = new MappedRunsEntry{slot, nullptr, nullptr, 0, {}, {}, 0};
    int highest = 0;
    IndexRange(image, &entry->lowest, &highest);
    if (entry->lowest <= highest) entry->colours.assign(table + entry->lowest, table + highest + 1);
    MakeMappedRuns(image, table, bytes_per_pixel, &entry->runs);
    entry->bytes = sizeof(MappedRunsEntry) + entry->colours.capacity() * sizeof(uint32_t) + entry->runs.Bytes();
    return entry;
}

// An eighth of the budget at most, so that no single image flushes the rest.
bool WorthKeeping(const RLE_SPRITE* image, int bytes_per_pixel) {
    return static_cast<size_t>(image->w) * static_cast<size_t>(image->h) * static_cast<size_t>(bytes_per_pixel) <=
           budget / 8;
}

}  // namespace

void DrawRleMappedKept(MappedRunsSlot* slot, BITMAP* target, const RLE_SPRITE* image, int x, int y,
                       const uint32_t* table) {
    const int bytes_per_pixel = MappedBytesPerPixel(bitmap_color_depth(target));
    MappedRunsEntry* entry = *slot;
    if (entry && !StillValid(*entry, table, bytes_per_pixel)) {
        Free(entry);
        entry = nullptr;
    }
    if (!entry) {
        if (bytes_per_pixel == 0 || !WorthKeeping(image, bytes_per_pixel)) {
            DrawRleMapped(target, image, x, y, table);
            return;
        }
        entry = Make(slot, image, table, bytes_per_pixel);
        kept_bytes += entry->bytes;
        ++kept_count;
        *slot = entry;
        LinkNewest(entry);
        KeepWithin(budget);
        if (!*slot) {  // it alone was over the budget
            DrawRleMapped(target, image, x, y, table);
            return;
        }
    } else if (entry != newest) {
        Unlink(entry);
        LinkNewest(entry);
    }
    DrawMappedRuns(target, entry->runs, x, y);
}

void ForgetMappedRuns(MappedRunsSlot* slot) {
    if (*slot) Free(*slot);
}

void SetMappedRunsBudget(size_t bytes) {
    budget = bytes;
    KeepWithin(budget);
}

size_t MappedRunsBudget() { return budget; }
size_t KeptMappedRunsCount() { return kept_count; }
size_t KeptMappedRunsBytes() { return kept_bytes; }
