// The archive tool's readers of its sources: the manifest, glyph files and
// images, each taking the bytes of a file read whole. Every error names the
// file and the line it was found at, as "manifest:12: what".
#pragma once

#include <allegro.h>

#include <cstdint>
#include <string>
#include <vector>

#include "writers/dfwriter.h"

struct ManifestError {
    std::string text;
};

// What a font object's words can hold.
constexpr int kLargestCodePoint = 0x10FFFF;
constexpr int kLargestGlyphSide = 0xFFFF;
// Image objects store their sides, sample objects their rate, in 16 bits.
constexpr int kLargestImageSide = 0xFFFF;
constexpr int kLargestSampleRate = 0xFFFF;

// Glyph text: "height H", then per glyph "glyph CODE WIDTH" and H rows of
// WIDTH characters, '#' for a set pixel and '.' for a clear one. Consecutive
// code points form one range. `name` is the file's name for errors.
std::vector<FontRange> ParseGlyphText(const std::string& text, const std::string& name);

// An image file's bytes (see DecodeImage) as a bitmap of `depth` bits (8,
// 15, 16, 24 or 32); an 8-bit image converts through its palette. The caller
// destroys it. `where` is the manifest line for errors.
BITMAP* DecodeSourceImage(const std::vector<uint8_t>& bytes, int depth, const std::string& path,
                          const std::string& where);

// The archive's entry bodies from the manifest's text. Sources are read
// from `directory` (empty, or ending in '/'); `name` is the manifest's name
// for errors.
std::vector<std::vector<uint8_t>> BuildArchiveEntries(const std::string& text, const std::string& directory,
                                                      const std::string& name);
