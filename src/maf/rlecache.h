// Plain drawing of paletted run-length sprites without a table look-up per
// pixel: each sprite keeps its image with the colours already looked up, at
// the target's pixel size, for as long as its colour table holds the same
// colours. The kept images together stay within a budget of bytes; the
// least recently drawn go first.
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>

// One holder's kept image; each holder owns one slot, empty at first.
struct MappedRunsEntry;
using MappedRunsSlot = MappedRunsEntry*;

// Draws exactly what DrawRleMapped(target, image, x, y, table) draws, from
// the slot's kept image, which is made (again) when there is none, or when
// the colours the table holds for the image's indices or the target's pixel
// size changed since. An image larger than an eighth of the budget is drawn
// directly and not kept. The image itself must not change under the slot.
void DrawRleMappedKept(MappedRunsSlot* slot, BITMAP* target, const RLE_SPRITE* image, int x, int y,
                       const uint32_t* table);
// Frees the slot's image; its holder calls this when its image changes or
// goes away.
void ForgetMappedRuns(MappedRunsSlot* slot);

constexpr size_t kDefaultMappedRunsBudget = size_t{8} << 20;
// Setting a smaller budget frees the least recently drawn images at once.
void SetMappedRunsBudget(size_t bytes);
size_t MappedRunsBudget();
// The images kept and the bytes they take.
size_t KeptMappedRunsCount();
size_t KeptMappedRunsBytes();
