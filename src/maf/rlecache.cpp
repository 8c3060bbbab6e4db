/*
 * Keeps image runs mapped to a pixel size in a cache bounded by a byte budget. The runs come from
 * 8-bit indices through a colour table, or from bitmaps and run-length images. Each entry is held
 * in a caller's slot and in a doubly linked list ordered by last use. KeptRuns reuses an entry
 * while its pixel size and the colours it used are unchanged, and rebuilds it otherwise. After
 * adding an entry it evicts from the oldest end until the total fits. Freeing an entry nulls its
 * slot, so the caller sees the loss on its next call.
 */
#include "maf/rlecache.h"

#include <algorithm>
#include <cstring>
#include <vector>


// One cached result, owned through the list. slot points back at the caller's holder so that
// eviction can null it.
struct MappedRunsEntry {
    MappedRunsSlot* slot;
    MappedRunsEntry* newer;
    MappedRunsEntry* older;
    // The table's colours from the lowest index the image uses to the
    // highest, as they were when the runs were made.
    int lowest;
    std::vector<uint32_t> colours;
    MappedRuns runs;
    // The entry's charge against the budget; the same amount is added to kept_bytes and taken off
    // it again when the entry is freed.
    size_t bytes;
};

namespace {

// A byte limit on kept_bytes, checked after each new entry and on every budget change.
size_t budget = kDefaultMappedRunsBudget;
size_t kept_bytes = 0;
size_t kept_count = 0;
// Most recently drawn first.
MappedRunsEntry* newest = nullptr;
// Eviction always starts here, at the entry used longest ago.
MappedRunsEntry* oldest = nullptr;

// A null neighbour means the entry was at that end, so the list head or tail takes over its
// neighbour. Example: unlinking the only entry sets both newest and oldest to null.
void Unlink(MappedRunsEntry* entry) {
    (entry->newer ? entry->newer->older : newest) = entry->older;
    (entry->older ? entry->older->newer : oldest) = entry->newer;
    entry->newer = entry->older = nullptr;
}

// When the list is empty, oldest also becomes the entry.
void LinkNewest(MappedRunsEntry* entry) {
    entry->older = newest;
    entry->newer = nullptr;
    (newest ? newest->newer : oldest) = entry;
    newest = entry;
}

// Nulls the owner's slot before deleting, and keeps kept_bytes and kept_count in step with the
// list.
void Free(MappedRunsEntry* entry) {
    Unlink(entry);
    *entry->slot = nullptr;
    kept_bytes -= entry->bytes;
    --kept_count;
    delete entry;
}

// Evicts least recently used entries until the total is at most bytes; KeepWithin(0) empties the
// cache.
void KeepWithin(size_t bytes) {
    while (oldest && kept_bytes > bytes) Free(oldest);
}

// Only widens the range, so across several runs the range ends up covering all of them; an empty
// run changes nothing.
void Widen(const uint8_t* indices, int count, int* lowest, int* highest) {
    if (count <= 0) return;
    const auto [low, high] = std::minmax_element(indices, indices + count);
    *lowest = std::min<int>(*lowest, *low);
    *highest = std::max<int>(*highest, *high);
}

// The lowest and highest index of the image's solid pixels; lowest > highest
// when there is none.
void IndexRange(const RLE_SPRITE* image, int* lowest, int* highest) {
    *lowest = 256;
    *highest = -1;
    // Each row is a list of signed counts ending in 0. A negative count is a transparent stretch
    // with no data; a positive count n is followed by n index bytes.
    const int8_t* p = reinterpret_cast<const int8_t*>(image->dat);
    for (int row = 0; row < image->h; ++row) {
        for (int8_t count = *p++; count != 0; count = *p++) {
            if (count < 0) continue;
            Widen(reinterpret_cast<const uint8_t*>(p), count, lowest, highest);
            p += count;
        }
    }
}

// The same for an 8-bit bitmap, whose index 0 is never drawn.
void IndexRange(BITMAP* image, int* lowest, int* highest) {
    // The loop marks every index present. The search starts at 1, so index 0 never counts. With no
    // other index, lowest becomes 256, highest falls to 0 and is turned into -1.
    bool used[256] = {};
    for (int y = 0; y < image->h; ++y)
        for (int x = 0; x < image->w; ++x) used[image->line[y][x]] = true;
    *lowest = static_cast<int>(std::find(used + 1, used + 256, true) - used);
    *highest = 255;
    while (*highest > 0 && !used[*highest]) --(*highest);
    if (*highest == 0) *highest = -1;
}

// The first non-null source in the order rle8, bitmap8, bitmap, rle decides; rle is used when the
// other three are null.
int Width(const RunsSource& source) {
    return source.rle8 ? source.rle8->w : source.bitmap8 ? source.bitmap8->w : source.bitmap ? source.bitmap->w
                                                                                              : source.rle->w;
}

int Height(const RunsSource& source) {
    return source.rle8 ? source.rle8->h : source.bitmap8 ? source.bitmap8->h : source.bitmap ? source.bitmap->h
                                                                                              : source.rle->h;
}

// The same colours from another table draw the same, so only they count.
bool StillValid(const MappedRunsEntry& entry, const uint32_t* table, int bytes_per_pixel) {
    // The pixel size must match. An entry with no recorded colours (a true-colour source, or no
    // solid pixels) stays valid whatever the table. Otherwise the new table must hold equal values
    // at the same indices, and a null table fails.
    return entry.runs.bytes_per_pixel == bytes_per_pixel &&
           (entry.colours.empty() ||
            (table && std::memcmp(entry.colours.data(), table + entry.lowest,
                                  entry.colours.size() * sizeof(uint32_t)) == 0));
}

MappedRunsEntry* Make(MappedRunsSlot* slot, const RunsSource& source, int bytes_per_pixel) {
    // lowest starts at 0 and is overwritten only for 8-bit sources, whose range IndexRange
    // computes.
    auto* entry = new MappedRunsEntry{slot, nullptr, nullptr, 0, {}, {}, 0};
    if (source.rle8 || source.bitmap8) {
        int highest = 0;
        if (source.rle8)
            IndexRange(source.rle8, &entry->lowest, &highest);
        else
            IndexRange(source.bitmap8, &entry->lowest, &highest);
        // Example: an image using indices 3 to 7 copies table[3] through table[7], five colours,
        // that StillValid compares later.
        if (entry->lowest <= highest) entry->colours.assign(source.table + entry->lowest, source.table + highest + 1);
    }
    if (source.rle8)
        MakeMappedRuns(source.rle8, source.table, bytes_per_pixel, &entry->runs);
    else if (source.bitmap8)
        MakeRunsFromIndices(source.bitmap8, source.table, bytes_per_pixel, &entry->runs);
    else if (source.bitmap)
        MakeRunsFromBitmap(source.bitmap, &entry->runs);
    else
        MakeRunsFromRle(source.rle, &entry->runs);
    // The charge counts the entry itself, the capacity of its colour copy and what the runs report
    // for their own storage.
    entry->bytes = sizeof(MappedRunsEntry) + entry->colours.capacity() * sizeof(uint32_t) + entry->runs.Bytes();
    return entry;
}

// An eighth of the budget at most, so that no single image flushes the rest.
bool WorthKeeping(const RunsSource& source, int bytes_per_pixel) {
    // Example with a budget of 8 MiB: a 256 by 256 image at 4 bytes per pixel is 262144 bytes,
    // under the eighth of 1048576, so it is kept.
    return static_cast<size_t>(Width(source)) * static_cast<size_t>(Height(source)) *
               static_cast<size_t>(bytes_per_pixel) <=
           budget / 8;
}

}  // namespace

// Null means nothing is kept for this source and the caller must draw it another way. A stale
// entry is freed first. A new one is built only for a nonzero pixel size and an image small
// enough, and is then moved to the newest end.
const MappedRuns* KeptRuns(MappedRunsSlot* slot, const RunsSource& source, int bytes_per_pixel) {
    MappedRunsEntry* entry = *slot;
    if (entry && !StillValid(*entry, source.table, bytes_per_pixel)) {
        Free(entry);
        entry = nullptr;
    }
    if (!entry) {
        // An image refused here leaves the slot null, so each later call tests it again.
        if (bytes_per_pixel == 0 || !WorthKeeping(source, bytes_per_pixel)) return nullptr;
        entry = Make(slot, source, bytes_per_pixel);
        kept_bytes += entry->bytes;
        ++kept_count;
        *slot = entry;
        LinkNewest(entry);
        KeepWithin(budget);
        if (!*slot) return nullptr;  // it alone was over the budget
    } else if (entry != newest) {
        Unlink(entry);
        LinkNewest(entry);
    }
    return &entry->runs;
}

// The runs are built for the target's pixel size. When nothing can be kept, the image is drawn
// straight through the table.
void DrawRleMappedKept(MappedRunsSlot* slot, BITMAP* target, const RLE_SPRITE* image, int x, int y,
                       const uint32_t* table) {
    RunsSource source;
    source.rle8 = image;
    source.table = table;
    const MappedRuns* runs = KeptRuns(slot, source, MappedBytesPerPixel(bitmap_color_depth(target)));
    if (runs)
        DrawMappedRuns(target, *runs, x, y);
    else
        DrawRleMapped(target, image, x, y, table);
}

// Empties the cache; every slot that held an entry is nulled.
void DropAllMappedRuns() { KeepWithin(0); }

// An empty slot is left as it is.
void ForgetMappedRuns(MappedRunsSlot* slot) {
    if (*slot) Free(*slot);
}

// Shrinking the budget evicts right away; growing it only lets later entries stay.
void SetMappedRunsBudget(size_t bytes) {
    budget = bytes;
    KeepWithin(budget);
}

size_t MappedRunsBudget() { return budget; }
size_t KeptMappedRunsCount() { return kept_count; }
size_t KeptMappedRunsBytes() { return kept_bytes; }
