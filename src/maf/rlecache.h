// Sprites drawn from runs at the screen's pixel size without a table look-up
// or a mask test per pixel: each sprite keeps its image as solid runs with
// the colours already looked up, for as long as its colour table holds the
// same colours. The kept images together stay within a budget of bytes; the
// least recently drawn go first.
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>

#include "maf/blitters.h"

// One holder's kept image; each holder owns one slot, empty at first.
struct MappedRunsEntry;
using MappedRunsSlot = MappedRunsEntry*;

// An image the runs are made from: exactly one of the four.
struct RunsSource {
    const RLE_SPRITE* rle8 = nullptr;  // 8-bit run-length, every solid pixel drawn
    BITMAP* bitmap8 = nullptr;         // 8-bit, index 0 transparent
    const uint32_t* table = nullptr;   // the screen colours of the 8-bit kinds
    BITMAP* bitmap = nullptr;          // truecolour, the mask colour transparent
    const RLE_SPRITE* rle = nullptr;   // truecolour run-length
};

// The slot's runs at the pixel size, made (again) when there are none or
// when the colours the table holds for the image's indices or the pixel
// size changed since; null when the pixel size is not one the runs serve,
// or when the image is too large to keep (over an eighth of the budget).
// The image itself must not change under the slot.
const MappedRuns* KeptRuns(MappedRunsSlot* slot, const RunsSource& source, int bytes_per_pixel);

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
// Frees every kept image: the colours or the depth they were made for are
// gone.
void DropAllMappedRuns();
// Setting a smaller budget frees the least recently drawn images at once.
void SetMappedRunsBudget(size_t bytes);
size_t MappedRunsBudget();
// The images kept and the bytes they take.
size_t KeptMappedRunsCount();
size_t KeptMappedRunsBytes();
