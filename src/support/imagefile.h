// Images from a file's bytes. The library's own image readers trust their
// input (a damaged header has them ask for gigabytes or write past their
// buffers), so only bytes checked here reach one, and BMP files are decoded
// here outright.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <vector>

// A TGA image (colour-mapped, true-colour or grey, plain or run-length)
// through the library's reader, at the depth its colour conversion gives;
// null when the bytes break the reader's bounds or promise more than they
// hold. `palette` (may be null) receives the colour map.
BITMAP* DecodeTga(const std::vector<uint8_t>& bytes, RGB* palette);

// An uncompressed BMP image of 8 bits (with its palette), 24 bits or 32 bits
// (the fourth byte, or the alpha mask's, kept as alpha), bottom-up or
// top-down; null for anything else or when the pixels are not all there.
// The bitmap has the file's depth; `palette` (may be null) receives the
// palette of an 8-bit image.
BITMAP* DecodeBmp(const std::vector<uint8_t>& bytes, RGB* palette);

// A BMP file when the bytes begin with "BM", else a TGA file.
BITMAP* DecodeImage(const std::vector<uint8_t>& bytes, RGB* palette);
