// Runs of 8-bit indices looked up in a table of 256 screen colours, 64
// indices at a time with byte permutes where the processor has them
// (AVX-512 VBMI). The table is split into byte planes held in registers for
// the whole picture; each pixel gets exactly what a look-up per pixel
// writes: the low two bytes of its entry for 2-byte pixels, the low three
// for 3-byte pixels, all four for 4-byte pixels.
#pragma once

#include <cstdint>

// Whether the look-ups run here: the processor has byte permutes and the
// vector loops are on (UseVectorLoops).
bool IndexLookupAvailable();

// Draws `rows` rows of 8-bit run-length data (a count, then that many
// indices when positive, or a skip of minus that many; 0 ends a row) from
// `data` into the pixel rows `lines` through `table`: each solid pixel of
// the image columns from `first` up to `end`, of the `width` the image has,
// at column x + its column. Nothing at or past `data_end` is read.
// `bytes_per_pixel` is 2, 3 or 4; only where IndexLookupAvailable() says so.
void LookUpRleRows(const uint32_t* table, int bytes_per_pixel, const int8_t* data, const int8_t* data_end,
                   int rows, uint8_t* const* lines, int x, int first, int end, int width);
