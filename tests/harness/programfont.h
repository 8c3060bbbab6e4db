// The program's own fonts for tests, fuzz targets and benchmarks that lay
// text out with exact widths.
#pragma once

#include <allegro.h>

namespace harness {

// The default font (entry 2 of "font.tpk"), built from the glyph source in
// data/ the way the data build makes it; the library must be installed.
// Built once per process and kept.
FONT* ProgramFont();

}  // namespace harness
