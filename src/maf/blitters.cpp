#include "maf/blitters.h"

#include <allegro/internal/aintern.h>

#include <algorithm>
#include <vector>

#include "maf/pixels.h"

namespace {

// Direct pixel access to one row of a bitmap, one struct per pixel size.
struct Pixels8 {
    static uint32_t Get(uintptr_t line, int x) { return reinterpret_cast<const uint8_t*>(line)[x]; }
    static void Put(uintptr_t line, int x, uint32_t c) {
        reinterpret_cast<uint8_t*>(line)[x] = static_cast<uint8_t>(c);
    }
};

struct Pixels16 {
    static uint32_t Get(uintptr_t line, int x) { return reinterpret_cast<const uint16_t*>(line)[x]; }
    static void Put(uintptr_t line, int x, uint32_t c) {
        reinterpret_cast<uint16_t*>(line)[x] = static_cast<uint16_t>(c);
    }
};

struct Pixels24 {
    static uint32_t Get(uintptr_t line, int x) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(line) + 3 * x;
        return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
    }
    static void Put(uintptr_t line, int x, uint32_t c) {
        uint8_t* p = reinterpret_cast<uint8_t*>(line) + 3 * x;
        p[0] = static_cast<uint8_t>(c);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c >> 16);
    }
};

struct Pixels32 {
    static uint32_t Get(uintptr_t line, int x) { return reinterpret_cast<const uint32_t*>(line)[x]; }
    static void Put(uintptr_t line, int x, uint32_t c) { reinterpret_cast<uint32_t*>(line)[x] = c; }
};

// Calls f with the pixel access of a truecolour target; other depths get nothing.
template <typename F>
void ForTruecolourTarget(const BITMAP* target, F&& f) {
    switch (bitmap_color_depth(const_cast<BITMAP*>(target))) {
        case 15:
        case 16: f(Pixels16{}); break;
        case 24: f(Pixels24{}); break;
        case 32: f(Pixels32{}); break;
        default: break;
    }
}

template <typename F>
void ForAnyTarget(const BITMAP* target, F&& f) {
    if (bitmap_color_depth(const_cast<BITMAP*>(target)) == 8) {
        f(Pixels8{});
    } else {
        ForTruecolourTarget(target, f);
    }
}

// The part of a source rectangle placed at (x, y) that lands inside the
// target's clip rectangle (right and bottom exclusive).
struct Area {
    int sx, sy;  // first source column and row drawn
    int dx, dy;  // where that pixel lands
    int w, h;
};

bool ClipToTarget(const BITMAP* target, int width, int height, int x, int y, bool clip, Area* area) {
    if (!clip) {
        *area = {0, 0, x, y, width, height};
    } else {
        const int left = std::max(x, target->cl), top = std::max(y, target->ct);
        *area = {left - x, top - y, left, top, std::min(x + width, target->cr) - left,
                 std::min(y + height, target->cb) - top};
    }
    return area->w > 0 && area->h > 0;
}

const uint8_t* SourceRow(BITMAP* source, int y) {
    if (is_memory_bitmap(source)) return source->line[y];
    return reinterpret_cast<const uint8_t*>(bmp_read_line(source, y));
}

template <typename P>
void MapPixel(uintptr_t line, int x, uint8_t index, const uint32_t* table) {
    if (index) P::Put(line, x, table[index]);
}

template <typename P>
void MapRow(uintptr_t line, int x, const uint8_t* src, int width, const uint32_t* table) {
    int i = 0;
    for (; i + 4 <= width; i += 4) {
        MapPixel<P>(line, x + i, src[i], table);
        MapPixel<P>(line, x + i + 1, src[i + 1], table);
        MapPixel<P>(line, x + i + 2, src[i + 2], table);
        MapPixel<P>(line, x + i + 3, src[i + 3], table);
    }
    for (; i < width; ++i) MapPixel<P>(line, x + i, src[i], table);
}

// Visits each visible pixel of a source placed at (x, y): visit(P, target
// line, target x, source row, source x, level 16.16) with the Gouraud level
// interpolated from the corner levels.
template <typename P, typename Visit>
void GouraudRows(BITMAP* target, BITMAP* source, int x, int y, const int corners[4], Visit visit) {
    Area a;
    if (!ClipToTarget(target, source->w, source->h, x, y, target->clip != 0, &a)) return;
    const int32_t left_step = ((corners[3] - corners[0]) * 65536) / source->h;
    const int32_t right_step = ((corners[2] - corners[1]) * 65536) / source->h;
    int32_t left = corners[0] * 65536 + left_step * a.sy;
    int32_t right = corners[1] * 65536 + right_step * a.sy;
    for (int row = 0; row < a.h; ++row) {
        const uintptr_t line = bmp_write_line(target, a.dy + row);
        const uint8_t* src = SourceRow(source, a.sy + row);
        const int32_t step = (right - left) / source->w;
        int32_t level = left + a.sx * step;
        for (int col = 0; col < a.w; ++col, level += step) {
            visit(line, a.dx + col, src, a.sx + col, (level + 0x8000) >> 16);
        }
        left += left_step;
        right += right_step;
    }
    bmp_unwrite_line(target);
}

BLENDER_FUNC CurrentBlender(int depth, int* colour) {
    switch (depth) {
        case 15: *colour = _blender_col_15; return _blender_func15;
        case 16: *colour = _blender_col_16; return _blender_func16;
        case 24: *colour = _blender_col_24; return _blender_func24;
        default: *colour = _blender_col_32; return _blender_func32;
    }
}

// The shade of one pixel value at light level n on the target.
struct Shader {
    bool paletted;
    BLENDER_FUNC blender;
    int colour;

    explicit Shader(const BITMAP* target) {
        const int depth = bitmap_color_depth(const_cast<BITMAP*>(target));
        paletted = depth == 8;
        blender = paletted ? nullptr : CurrentBlender(depth, &colour);
    }
    uint32_t Shade(uint32_t value, int n) const {
        if (paletted) return color_map->data[n][value];
        return static_cast<uint32_t>(blender(value, static_cast<unsigned long>(colour), n));
    }
};

BLENDER_FUNC TransBlender(int depth) {
    switch (depth) {
        case 15: return _blender_trans15;
        case 16: return _blender_trans16;
        default: return _blender_trans24;
    }
}

// Walks the runs of one 8-bit run-length row up to its end marker; for each
// solid run calls solid(first column, length, indices) and for each skip
// run skip(first column, length). Answers the start of the next row.
template <typename Solid, typename Skip>
const int8_t* WalkRow(const int8_t* p, Solid solid, Skip skip) {
    int column = 0;
    for (int8_t count = *p++; count != 0; count = *p++) {
        if (count < 0) {
            skip(column, -count);
            column -= count;
        } else {
            solid(column, count, reinterpret_cast<const uint8_t*>(p));
            column += count;
            p += count;
        }
    }
    return p;
}

const int8_t* SkipRow(const int8_t* p) {
    return WalkRow(p, [](int, int, const uint8_t*) {}, [](int, int) {});
}

// The visible rows of an 8-bit run-length image: draw_row(row number from
// 0, target row, first visible image column, end column, run data).
template <typename DrawRow>
void ForVisibleRleRows(BITMAP* target, const RLE_SPRITE* image, int x, int y, DrawRow draw_row) {
    Area a;
    if (!ClipToTarget(target, image->w, image->h, x, y, target->clip != 0, &a)) return;
    const int8_t* p = reinterpret_cast<const int8_t*>(image->dat);
    for (int row = 0; row < a.sy; ++row) p = SkipRow(p);
    for (int row = 0; row < a.h; ++row) p = draw_row(row, a.dy + row, a.sx, a.sx + a.w, p);
    bmp_unwrite_line(target);
}

// One visible row of a run-length image; put(target x, index) for each
// solid pixel in the visible columns.
template <bool kClipped, typename Put>
const int8_t* RleVisibleRow(int x, int first, int end, const int8_t* p, Put put) {
    return WalkRow(
        p,
        [&](int column, int length, const uint8_t* indices) {
            int from = 0, to = length;
            if (kClipped) {
                from = std::max(0, first - column);
                to = std::min(length, end - column);
            }
            for (int i = from; i < to; ++i) put(x + column + i, indices[i]);
        },
        [](int, int) {});
}

// Every solid pixel of the visible part of a run-length image on a
// truecolour target: put(P, target line, target x, index).
template <typename Put>
void ForSolidRlePixels(BITMAP* target, const RLE_SPRITE* image, int x, int y, Put put) {
    const bool columns_clipped = target->clip && (x < target->cl || x + image->w > target->cr);
    ForTruecolourTarget(target, [&](auto pixels) {
        ForVisibleRleRows(target, image, x, y, [&](int, int ty, int first, int end, const int8_t* p) {
            const uintptr_t line = bmp_write_line(target, ty);
            auto put_here = [&](int tx, uint8_t index) { put(pixels, line, tx, index); };
            if (columns_clipped) return RleVisibleRow<true>(x, first, end, p, put_here);
            return RleVisibleRow<false>(x, first, end, p, put_here);
        });
    });
}

// An 8-bit image through the table, blended over the target by the
// library's translucency blender with opacity_at(source row, column).
template <typename OpacityAt>
void DrawMappedBlended(BITMAP* target, BITMAP* source, int x, int y, const uint32_t* table,
                       OpacityAt opacity_at) {
    Area a;
    if (!ClipToTarget(target, source->w, source->h, x, y, true, &a)) return;
    const BLENDER_FUNC blend = TransBlender(bitmap_color_depth(target));
    ForTruecolourTarget(target, [&](auto pixels) {
        using P = decltype(pixels);
        for (int row = 0; row < a.h; ++row) {
            const uintptr_t line = bmp_write_line(target, a.dy + row);
            const uint8_t* src = SourceRow(source, a.sy + row);
            for (int col = a.sx; col < a.sx + a.w; ++col) {
                if (!src[col]) continue;
                const int tx = a.dx + col - a.sx;
                P::Put(line, tx, static_cast<uint32_t>(blend(table[src[col]], P::Get(line, tx),
                                                             opacity_at(a.sy + row, col))));
            }
        }
        bmp_unwrite_line(target);
    });
}

}  // namespace

void DrawMapped8Bit(BITMAP* target, BITMAP* source, int x, int y, const uint32_t* table) {
    Area a;
    if (!ClipToTarget(target, source->w, source->h, x, y, true, &a)) return;
    ForTruecolourTarget(target, [&](auto pixels) {
        using P = decltype(pixels);
        for (int row = 0; row < a.h; ++row) {
            const uintptr_t line = bmp_write_line(target, a.dy + row);
            MapRow<P>(line, a.dx, SourceRow(source, a.sy + row) + a.sx, a.w, table);
        }
        bmp_unwrite_line(target);
    });
}

void DrawGouraudBitmap(BITMAP* target, BITMAP* source, int x, int y, int c1, int c2, int c3, int c4) {
    const int corners[4] = {c1, c2, c3, c4};
    const Shader shader(target);
    const uint32_t mask = static_cast<uint32_t>(bitmap_mask_color(source));
    ForAnyTarget(target, [&](auto pixels) {
        using P = decltype(pixels);
        GouraudRows<P>(target, source, x, y, corners,
                       [&](uintptr_t line, int tx, const uint8_t* src, int sx, int n) {
                           const uint32_t p = P::Get(reinterpret_cast<uintptr_t>(src), sx);
                           if (p != mask) P::Put(line, tx, shader.Shade(p, n));
                       });
    });
}

void DrawGouraudMapped8Bit(BITMAP* target, BITMAP* source, int x, int y, int c1, int c2, int c3,
                           int c4) {
    const int corners[4] = {c1, c2, c3, c4};
    const Shader shader(target);
    ForAnyTarget(target, [&](auto pixels) {
        using P = decltype(pixels);
        GouraudRows<P>(target, source, x, y, corners,
                       [&](uintptr_t line, int tx, const uint8_t* src, int sx, int n) {
                           const uint8_t i = src[sx];
                           if (!i) return;
                           const uint32_t value =
                               shader.paletted ? i : static_cast<uint32_t>(palette_color[i]);
                           P::Put(line, tx, shader.Shade(value, n));
                       });
    });
}

void DrawMapped8BitOpacity(BITMAP* target, BITMAP* source, BITMAP* opacities, int x, int y,
                           const uint32_t* table) {
    if (!is_memory_bitmap(source)) {
        DrawMapped8Bit(target, source, x, y, table);
        return;
    }
    DrawMappedBlended(target, source, x, y, table,
                      [&](int row, int col) { return opacities->line[row][col]; });
}

void DrawMapped8BitTranslucent(BITMAP* target, BITMAP* source, int x, int y, const uint32_t* table,
                               int opacity) {
    DrawMappedBlended(target, source, x, y, table, [&](int, int) { return opacity; });
}

void DrawRleMapped(BITMAP* target, const RLE_SPRITE* image, int x, int y, const uint32_t* table) {
    ForSolidRlePixels(target, image, x, y, [&](auto pixels, uintptr_t line, int tx, uint8_t index) {
        decltype(pixels)::Put(line, tx, table[index]);
    });
}

void DrawRleMappedTranslucent(BITMAP* target, const RLE_SPRITE* image, int x, int y,
                              const uint32_t* table, int opacity) {
    const BLENDER_FUNC blend = TransBlender(bitmap_color_depth(target));
    ForSolidRlePixels(target, image, x, y, [&](auto pixels, uintptr_t line, int tx, uint8_t index) {
        using P = decltype(pixels);
        P::Put(line, tx, static_cast<uint32_t>(blend(table[index], P::Get(line, tx), opacity)));
    });
}

void DrawRleOutline(BITMAP* target, const RLE_SPRITE* image, int x, int y, uint32_t colour) {
    std::vector<uint8_t> covered(static_cast<size_t>(std::max(image->w, 0)), 0);
    ForTruecolourTarget(target, [&](auto pixels) {
        using P = decltype(pixels);
        ForVisibleRleRows(target, image, x, y, [&](int row, int ty, int first, int end, const int8_t* p) {
            const uintptr_t line = bmp_write_line(target, ty);
            auto put = [&](int column) {
                if (column >= first && column < end) P::Put(line, x + column, colour);
            };
            return WalkRow(
                p,
                [&](int column, int length, const uint8_t*) {
                    for (int c = column; c < column + length; ++c) {
                        const bool end_of_run = c == column || c == column + length - 1;
                        if (end_of_run || row == 0 || !covered[static_cast<size_t>(c)]) put(c);
                        covered[static_cast<size_t>(c)] = 1;
                    }
                },
                [&](int column, int length) {
                    std::fill_n(covered.begin() + column, length, 0);
                });
        });
    });
}

void DrawTintedAlpha(BITMAP* target, BITMAP* image, int red, int green, int blue, int x, int y) {
    const BLENDER_FUNC blend = GetAlphaBlender(bitmap_color_depth(target));
    Area a;
    if (!blend || !ClipToTarget(target, image->w, image->h, x, y, true, &a)) return;
    ForTruecolourTarget(target, [&](auto pixels) {
        using P = decltype(pixels);
        for (int row = 0; row < a.h; ++row) {
            const uintptr_t line = bmp_write_line(target, a.dy + row);
            const uint32_t* src = reinterpret_cast<const uint32_t*>(image->line[a.sy + row]) + a.sx;
            for (int col = 0; col < a.w; ++col) {
                const uint32_t p = src[col];
                const int alpha = geta32(static_cast<int>(p));
                if (!alpha) continue;
                const int tinted = makeacol32(getr32(static_cast<int>(p)) * red >> 8,
                                              getg32(static_cast<int>(p)) * green >> 8,
                                              getb32(static_cast<int>(p)) * blue >> 8, alpha);
                const int tx = a.dx + col;
                P::Put(line, tx,
                       static_cast<uint32_t>(blend(static_cast<unsigned long>(static_cast<uint32_t>(tinted)),
                                                   P::Get(line, tx), 0)));
            }
        }
        bmp_unwrite_line(target);
    });
}
