// Pixel loops the library lacks: 8-bit images and 8-bit run-length images
// drawn through a table of 256 screen colours, run-length outlines, Gouraud
// lit bitmaps, per-pixel opacity and tinted alpha drawing. Each works on 15-,
// 16-, 24- and 32-bit targets and draws nothing on any other.
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Index 0 is transparent; always clipped to the target's clip rectangle.
void DrawMapped8Bit(BITMAP* target, BITMAP* source, int x, int y, const uint32_t* table);

// Light levels 0-255 at the corners (top left, top right, bottom right,
// bottom left) through the library's current blender (an 8-bit target goes
// through color_map). Clipped only while the target's clipping is on.
void DrawGouraudBitmap(BITMAP* target, BITMAP* source, int x, int y, int c1, int c2, int c3, int c4);
// As above for an 8-bit source; index i enters as palette_color[i].
void DrawGouraudMapped8Bit(BITMAP* target, BITMAP* source, int x, int y, int c1, int c2, int c3,
                           int c4);

// DrawMapped8Bit blended by an 8-bit opacity map of the source's size.
void DrawMapped8BitOpacity(BITMAP* target, BITMAP* source, BITMAP* opacities, int x, int y,
                           const uint32_t* table);

// DrawMapped8Bit blended by one opacity (0-255) as set_trans_blender does.
void DrawMapped8BitTranslucent(BITMAP* target, BITMAP* source, int x, int y, const uint32_t* table,
                               int opacity);

// Every solid pixel of an 8-bit run-length image (index 0 included) as
// table[index]. Clipped only while the target's clipping is on.
void DrawRleMapped(BITMAP* target, const RLE_SPRITE* image, int x, int y, const uint32_t* table);

// An 8-bit run-length image with its colours already looked up in a table
// for targets of one pixel size: drawing it writes what DrawRleMapped
// writes through that table, with no look-ups, a whole run at a time.
struct MappedRuns {
    struct Run {
        int32_t column, length;
        uint32_t offset;  // of the run's first pixel in `pixels`
    };
    int32_t width = 0, height = 0;
    int bytes_per_pixel = 0;
    std::vector<uint32_t> row_starts;  // each row's first run, then the end
    std::vector<Run> runs;             // solid runs, touching ones joined
    std::vector<uint8_t> pixels;       // pixel values as the target stores them
    size_t Bytes() const;
};

// How many bytes a target of this depth stores per pixel for the mapped
// blitters, 0 for the depths they draw nothing on.
int MappedBytesPerPixel(int depth);
void MakeMappedRuns(const RLE_SPRITE* image, const uint32_t* table, int bytes_per_pixel, MappedRuns* runs);
// An 8-bit bitmap through a table, index 0 transparent.
void MakeRunsFromIndices(BITMAP* image, const uint32_t* table, int bytes_per_pixel, MappedRuns* runs);
// A truecolour bitmap or run-length sprite at its own depth, the mask
// colour transparent.
void MakeRunsFromBitmap(BITMAP* image, MappedRuns* runs);
void MakeRunsFromRle(const RLE_SPRITE* image, MappedRuns* runs);

// Whether drawing runs clips at the target's clip rectangle only while its
// clipping is on (as the library's sprite drawers do) or always (as
// DrawMapped8Bit does).
enum class RunsClip { kByTarget, kAlways };

// The target's pixel size must be the one the runs were made for; other
// targets get nothing.
void DrawMappedRuns(BITMAP* target, const MappedRuns& runs, int x, int y, RunsClip clip = RunsClip::kByTarget);
// Each pixel multiplied by the light channel by channel, as the multiply
// blender of the target's depth does it (the light in that depth's layout).
void DrawMappedRunsLit(BITMAP* target, const MappedRuns& runs, int x, int y, uint32_t light, RunsClip clip);
// Each pixel blended over the target at the opacity (0-255) as the
// library's translucency blender set by set_trans_blender does it.
void DrawMappedRunsTranslucent(BITMAP* target, const MappedRuns& runs, int x, int y, int opacity, RunsClip clip);
// Lit, then blended, in one pass: what drawing the lit picture translucently
// gives, without the picture.
void DrawMappedRunsLitTranslucent(BITMAP* target, const MappedRuns& runs, int x, int y, uint32_t light,
                                  int opacity, RunsClip clip);
// The run drawers' vector loops on (the default where the processor has
// them) or off, when the plain loops give the same bits.
void UseVectorLoops(bool on);

// DrawRleMapped blended by one opacity (0-255) as set_trans_blender does.
void DrawRleMappedTranslucent(BITMAP* target, const RLE_SPRITE* image, int x, int y,
                              const uint32_t* table, int opacity);

// What ellipse() draws in translucent drawing mode after
// set_trans_blender(0, 0, 0, opacity), point for point, without the
// library's blender call per point. False, drawing nothing, for target
// depths or opacities it does not serve.
bool DrawTranslucentEllipse(BITMAP* target, int x, int y, int rx, int ry, int colour, int opacity);
// What ellipse() draws in solid drawing mode, point for point, without the
// library's call per point. False, drawing nothing, in other drawing modes
// and for targets or sizes it does not serve.
bool DrawSolidEllipse(BITMAP* target, int x, int y, int rx, int ry, int colour);

// The ends of every solid run and the solid pixels with nothing solid above.
void DrawRleOutline(BITMAP* target, const RLE_SPRITE* image, int x, int y, uint32_t colour);

// A 32-bit image with alpha, each channel multiplied by the tint (x/256) and
// blended over the target by the pixel's alpha. Always clipped.
void DrawTintedAlpha(BITMAP* target, BITMAP* image, int red, int green, int blue, int x, int y);
