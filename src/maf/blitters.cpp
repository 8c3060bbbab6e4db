#include "maf/blitters.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 shift intrinsics warn about the undefined register they
// start from.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <allegro/internal/aintern.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "maf/indexlookup.h"
#include "maf/pixels.h"
#include "maf/runkernels.h"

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

// The library's translucency blends (what set_trans_blender installs),
// written out so the hot loops blend without a call per pixel. They keep the
// library's own unsigned long arithmetic so the results are the same bits;
// Blend takes the opacity as Level made it.
template <unsigned long kSpread>
struct TransPacked {
    static unsigned long Level(unsigned long n) { return n ? (n + 1) / 8 : 0; }
    static uint32_t Blend(unsigned long x, unsigned long y, unsigned long n) {
        x = ((x & 0xFFFF) | (x << 16)) & kSpread;
        y = ((y & 0xFFFF) | (y << 16)) & kSpread;
        const unsigned long result = ((x - y) * n / 32 + y) & kSpread;
        return static_cast<uint32_t>((result & 0xFFFF) | (result >> 16));
    }
};
using Trans15 = TransPacked<0x3E07C1F>;
using Trans16 = TransPacked<0x7E0F81F>;

struct Trans24 {
    static unsigned long Level(unsigned long n) { return n ? n + 1 : 0; }
    static uint32_t Blend(unsigned long x, unsigned long y, unsigned long n) {
        unsigned long rb = ((x & 0xFF00FF) - (y & 0xFF00FF)) * n / 256 + y;
        y &= 0xFF00;
        x &= 0xFF00;
        unsigned long g = (x - y) * n / 256 + y;
        return static_cast<uint32_t>((rb & 0xFF00FF) | (g & 0xFF00));
    }
};

// Calls f with the pixel access and translucency blend of a truecolour target.
template <typename F>
void ForTranslucentTarget(const BITMAP* target, F&& f) {
    switch (bitmap_color_depth(const_cast<BITMAP*>(target))) {
        case 15: f(Pixels16{}, Trans15{}); break;
        case 16: f(Pixels16{}, Trans16{}); break;
        case 24: f(Pixels24{}, Trans24{}); break;
        case 32: f(Pixels32{}, Trans24{}); break;
        default: break;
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

// One visible row of a run-length image; put_run(target x, indices, count)
// for the visible part of each solid run.
template <bool kClipped, typename PutRun>
const int8_t* RleVisibleRow(int x, int first, int end, const int8_t* p, PutRun put_run) {
    return WalkRow(
        p,
        [&](int column, int length, const uint8_t* indices) {
            int from = 0, to = length;
            if (kClipped) {
                from = std::max(0, first - column);
                to = std::min(length, end - column);
            }
            if (to > from) put_run(x + column + from, indices + from, to - from);
        },
        [](int, int) {});
}

// Every solid run of the visible part of a run-length image on a truecolour
// target: put_run(P, T, target line, target x, indices, count), T the
// target's translucency blend.
template <typename PutRun>
void ForSolidRleRuns(BITMAP* target, const RLE_SPRITE* image, int x, int y, PutRun put_run) {
    const bool columns_clipped = target->clip && (x < target->cl || x + image->w > target->cr);
    ForTranslucentTarget(target, [&](auto pixels, auto trans) {
        ForVisibleRleRows(target, image, x, y, [&](int, int ty, int first, int end, const int8_t* p) {
            const uintptr_t line = bmp_write_line(target, ty);
            auto put_here = [&](int tx, const uint8_t* indices, int count) {
                put_run(pixels, trans, line, tx, indices, count);
            };
            if (columns_clipped) return RleVisibleRow<true>(x, first, end, p, put_here);
            return RleVisibleRow<false>(x, first, end, p, put_here);
        });
    });
}

template <typename P, typename T, typename LevelAt>
void BlendRow(uintptr_t line, int x, const uint8_t* src, int width, const uint32_t* table, LevelAt level_at) {
    for (int i = 0; i < width; ++i) {
        const uint8_t index = src[i];
        if (index) P::Put(line, x + i, T::Blend(table[index], P::Get(line, x + i), level_at(i)));
    }
}

// An 8-bit image through the table, blended over the target by the
// library's translucency blend; row_levels(T, source row, first column)
// answers a function of the column offset that gives the blend level.
template <typename RowLevels>
void DrawMappedBlended(BITMAP* target, BITMAP* source, int x, int y, const uint32_t* table,
                       RowLevels row_levels) {
    Area a;
    if (!ClipToTarget(target, source->w, source->h, x, y, true, &a)) return;
    ForTranslucentTarget(target, [&](auto pixels, auto trans) {
        using P = decltype(pixels);
        using T = decltype(trans);
        for (int row = 0; row < a.h; ++row) {
            const uintptr_t line = bmp_write_line(target, a.dy + row);
            BlendRow<P, T>(line, a.dx, SourceRow(source, a.sy + row) + a.sx, a.w, table,
                           row_levels(trans, a.sy + row, a.sx));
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
    DrawMappedBlended(target, source, x, y, table, [&](auto trans, int row, int first) {
        const uint8_t* levels = opacities->line[row] + first;
        return [levels](int i) { return decltype(trans)::Level(levels[i]); };
    });
}

void DrawMapped8BitTranslucent(BITMAP* target, BITMAP* source, int x, int y, const uint32_t* table,
                               int opacity) {
    if (opacity >= 0 && opacity <= 255) {
        Area a;
        if (!ClipToTarget(target, source->w, source->h, x, y, true, &a)) return;
        runkernels::ForFormat(bitmap_color_depth(target), [&](auto format) {
            using F = decltype(format);
            const typename F::Blend blend = F::MakeBlend(opacity);
            for (int row = 0; row < a.h; ++row) {
                uint8_t* line = reinterpret_cast<uint8_t*>(bmp_write_line(target, a.dy + row)) +
                                static_cast<size_t>(a.dx) * F::kBytes;
                runkernels::MapBlendRun<F>(blend, line, SourceRow(source, a.sy + row) + a.sx, a.w, table, true);
            }
            bmp_unwrite_line(target);
        });
        return;
    }
    DrawMappedBlended(target, source, x, y, table, [&](auto trans, int, int) {
        const unsigned long level = decltype(trans)::Level(static_cast<unsigned long>(opacity));
        return [level](int) { return level; };
    });
}

void DrawRleMapped(BITMAP* target, const RLE_SPRITE* image, int x, int y, const uint32_t* table) {
    const int bytes_per_pixel = MappedBytesPerPixel(bitmap_color_depth(target));
    // Memory bitmaps only: the rows are written through their line
    // addresses, without the library's line calls.
    if (bytes_per_pixel != 0 && is_memory_bitmap(target) && IndexLookupAvailable()) {
        Area a;
        if (!ClipToTarget(target, image->w, image->h, x, y, target->clip != 0, &a)) return;
        const int8_t* p = reinterpret_cast<const int8_t*>(image->dat);
        for (int row = 0; row < a.sy; ++row) p = SkipRow(p);
        LookUpRleRows(table, bytes_per_pixel, p, reinterpret_cast<const int8_t*>(image->dat) + image->size, a.h,
                      target->line + a.dy, x, a.sx, a.sx + a.w, image->w);
        return;
    }
    ForSolidRleRuns(target, image, x, y, [&](auto pixels, auto, uintptr_t line, int tx, const uint8_t* indices,
                                              int count) {
        using P = decltype(pixels);
        int i = 0;
        for (; i + 4 <= count; i += 4) {
            P::Put(line, tx + i, table[indices[i]]);
            P::Put(line, tx + i + 1, table[indices[i + 1]]);
            P::Put(line, tx + i + 2, table[indices[i + 2]]);
            P::Put(line, tx + i + 3, table[indices[i + 3]]);
        }
        for (; i < count; ++i) P::Put(line, tx + i, table[indices[i]]);
    });
}

size_t MappedRuns::Bytes() const {
    return sizeof(MappedRuns) + row_starts.capacity() * sizeof(uint32_t) + runs.capacity() * sizeof(Run) +
           pixels.capacity();
}

int MappedBytesPerPixel(int depth) {
    switch (depth) {
        case 15:
        case 16: return 2;
        case 24: return 3;
        case 32: return 4;
        default: return 0;
    }
}

namespace {

// Collects solid runs row by row; touching runs of a row are joined.
class RunsBuilder {
public:
    RunsBuilder(MappedRuns* runs, int width, int height, int bytes_per_pixel) : runs_(runs) {
        runs->width = width;
        runs->height = height;
        runs->bytes_per_pixel = bytes_per_pixel;
        runs->row_starts.clear();
        runs->runs.clear();
        runs->pixels.clear();
    }
    void StartRow() {
        runs_->row_starts.push_back(static_cast<uint32_t>(runs_->runs.size()));
        row_first_ = runs_->runs.size();
    }
    // Room for a run of `length` pixels at `column`, to be filled by the caller.
    uint8_t* AddRun(int column, int length) {
        const bool joins = runs_->runs.size() > row_first_ &&
                           runs_->runs.back().column + runs_->runs.back().length == column;
        if (joins)
            runs_->runs.back().length += length;
        else
            runs_->runs.push_back({column, length, static_cast<uint32_t>(runs_->pixels.size())});
        const size_t at = runs_->pixels.size();
        runs_->pixels.resize(at + static_cast<size_t>(length * runs_->bytes_per_pixel));
        return runs_->pixels.data() + at;
    }
    void Finish() {
        runs_->row_starts.push_back(static_cast<uint32_t>(runs_->runs.size()));
        runs_->row_starts.shrink_to_fit();
        runs_->runs.shrink_to_fit();
        runs_->pixels.shrink_to_fit();
    }

private:
    MappedRuns* runs_;
    size_t row_first_ = 0;
};

uint8_t* PutBytes(uint8_t* out, uint32_t colour, int bytes_per_pixel) {
    for (int b = 0; b < bytes_per_pixel; ++b) *out++ = static_cast<uint8_t>(colour >> (8 * b));
    return out;
}

// The runs of one row of pixel values; solid(i) says which are drawn.
template <typename Solid, typename ValueAt>
void AddRowRuns(RunsBuilder& builder, int width, int bytes_per_pixel, Solid solid, ValueAt value_at) {
    for (int x = 0; x < width;) {
        if (!solid(x)) {
            ++x;
            continue;
        }
        int end = x;
        while (end < width && solid(end)) ++end;
        uint8_t* out = builder.AddRun(x, end - x);
        for (int i = x; i < end; ++i) out = PutBytes(out, value_at(i), bytes_per_pixel);
        x = end;
    }
}

}  // namespace

void MakeMappedRuns(const RLE_SPRITE* image, const uint32_t* table, int bytes_per_pixel, MappedRuns* runs) {
    RunsBuilder builder(runs, image->w, image->h, bytes_per_pixel);
    const int8_t* p = reinterpret_cast<const int8_t*>(image->dat);
    for (int row = 0; row < image->h; ++row) {
        builder.StartRow();
        p = WalkRow(
            p,
            [&](int column, int length, const uint8_t* indices) {
                uint8_t* out = builder.AddRun(column, length);
                for (int i = 0; i < length; ++i) out = PutBytes(out, table[indices[i]], bytes_per_pixel);
            },
            [](int, int) {});
    }
    builder.Finish();
}

void MakeRunsFromIndices(BITMAP* image, const uint32_t* table, int bytes_per_pixel, MappedRuns* runs) {
    RunsBuilder builder(runs, image->w, image->h, bytes_per_pixel);
    for (int row = 0; row < image->h; ++row) {
        builder.StartRow();
        const uint8_t* indices = image->line[row];
        AddRowRuns(
            builder, image->w, bytes_per_pixel, [&](int i) { return indices[i] != 0; },
            [&](int i) { return table[indices[i]]; });
    }
    builder.Finish();
}

void MakeRunsFromBitmap(BITMAP* image, MappedRuns* runs) {
    const int bytes_per_pixel = MappedBytesPerPixel(bitmap_color_depth(image));
    const uint32_t mask = static_cast<uint32_t>(bitmap_mask_color(image));
    RunsBuilder builder(runs, image->w, image->h, bytes_per_pixel);
    for (int row = 0; row < image->h; ++row) {
        builder.StartRow();
        std::vector<uint32_t> values(static_cast<size_t>(image->w));
        for (int x = 0; x < image->w; ++x) values[static_cast<size_t>(x)] = static_cast<uint32_t>(getpixel(image, x, row));
        AddRowRuns(
            builder, image->w, bytes_per_pixel, [&](int i) { return values[static_cast<size_t>(i)] != mask; },
            [&](int i) { return values[static_cast<size_t>(i)]; });
    }
    builder.Finish();
}

void MakeRunsFromRle(const RLE_SPRITE* image, MappedRuns* runs) {
    // The library's run-length sprites never hold the mask colour in a solid
    // run, so unpacking one over the mask colour and taking the rest back
    // gives its runs.
    BITMAP* unpacked = create_bitmap_ex(image->color_depth, image->w, image->h);
    if (!unpacked) {
        RunsBuilder(runs, 0, 0, MappedBytesPerPixel(image->color_depth)).Finish();
        return;
    }
    clear_to_color(unpacked, bitmap_mask_color(unpacked));
    draw_rle_sprite(unpacked, const_cast<RLE_SPRITE*>(image), 0, 0);
    MakeRunsFromBitmap(unpacked, runs);
    destroy_bitmap(unpacked);
}

namespace {

// Visits the visible part of every run: visit(target bytes, run bytes,
// pixel count).
template <typename Visit>
void ForVisibleRuns(BITMAP* target, const MappedRuns& runs, int x, int y, RunsClip clip, Visit visit) {
    Area a;
    const bool clipped = clip == RunsClip::kAlways || target->clip != 0;
    if (!ClipToTarget(target, runs.width, runs.height, x, y, clipped, &a)) return;
    const size_t size = static_cast<size_t>(runs.bytes_per_pixel);
    const uint8_t* pixels = runs.pixels.data();
    const int first = a.sx, end = a.sx + a.w;
    const bool columns_clipped = a.w < runs.width;
    // A memory bitmap's rows are there to write; only others need the
    // library's line access.
    const bool memory = is_memory_bitmap(target);
    for (int row = 0; row < a.h; ++row) {
        uint8_t* line = memory ? target->line[a.dy + row]
                               : reinterpret_cast<uint8_t*>(bmp_write_line(target, a.dy + row));
        const MappedRuns::Run* run = runs.runs.data() + runs.row_starts[static_cast<size_t>(a.sy + row)];
        const MappedRuns::Run* row_end = runs.runs.data() + runs.row_starts[static_cast<size_t>(a.sy + row + 1)];
        for (; run != row_end; ++run) {
            int from = run->column, to = run->column + run->length;
            if (columns_clipped) {
                from = std::max(from, first);
                to = std::min(to, end);
                if (to <= from) continue;
            }
            visit(line + static_cast<size_t>(x + from) * size,
                  pixels + run->offset + static_cast<size_t>(from - run->column) * size, to - from);
        }
    }
    if (!memory) bmp_unwrite_line(target);
}

}  // namespace

void DrawMappedRuns(BITMAP* target, const MappedRuns& runs, int x, int y, RunsClip clip) {
    const size_t size = static_cast<size_t>(runs.bytes_per_pixel);
    ForVisibleRuns(target, runs, x, y, clip, [size](uint8_t* to, const uint8_t* from, int count) {
        runkernels::CopyRun(to, from, static_cast<size_t>(count) * size);
    });
}

namespace {

// Calls f with the pixel loops of the target's depth when the runs were made
// for its pixel size.
template <typename Fn>
void ForRunFormat(BITMAP* target, const MappedRuns& runs, Fn&& f) {
    runkernels::ForFormat(bitmap_color_depth(target), [&](auto format) {
        using F = decltype(format);
        if (runs.bytes_per_pixel == F::kBytes) f(format);
    });
}

}  // namespace

namespace runkernels {
bool use_vectors = true;
#if TAMREL_WIDE_RUNS
bool WideRunsAvailable() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("bmi2");
    return use_vectors && has;
}
#endif
}  // namespace runkernels

void UseVectorLoops(bool on) { runkernels::use_vectors = on; }

namespace {

#if TAMREL_WIDE_RUNS
// A run drawn with the wide loops (a call per run: the walk over the runs
// is compiled for every processor).
template <typename F, typename Op>
struct WideVisit {
    const Op& op;
    TAMREL_WIDE_TARGET void operator()(uint8_t* to, const uint8_t* from, int count) const {
        runkernels::ForWideRun<F>(to, from, count, op);
    }
};

#endif

// The visible runs each through op: with the wide loops where they serve,
// else a run at a time with the vector or plain loops.
template <typename F, typename Op>
void DrawRunsThrough(BITMAP* target, const MappedRuns& runs, int x, int y, RunsClip clip, const Op& op) {
#if TAMREL_WIDE_RUNS
    if constexpr (F::kWidePixels > 0) {
        if (runkernels::WideRunsAvailable()) {
            ForVisibleRuns(target, runs, x, y, clip, WideVisit<F, Op>{op});
            return;
        }
    }
#endif
    ForVisibleRuns(target, runs, x, y, clip,
                   [&](uint8_t* to, const uint8_t* from, int count) { runkernels::ForRun<F>(to, from, count, op); });
}

}  // namespace

void DrawMappedRunsLit(BITMAP* target, const MappedRuns& runs, int x, int y, uint32_t light, RunsClip clip) {
    ForRunFormat(target, runs, [&](auto format) {
        using F = decltype(format);
        const typename F::Lit lit = F::MakeLit(light);
        DrawRunsThrough<F>(target, runs, x, y, clip, runkernels::LightOp<F>{lit});
    });
}

void DrawMappedRunsTranslucent(BITMAP* target, const MappedRuns& runs, int x, int y, int opacity, RunsClip clip) {
    ForRunFormat(target, runs, [&](auto format) {
        using F = decltype(format);
        const typename F::Blend blend = F::MakeBlend(opacity);
        DrawRunsThrough<F>(target, runs, x, y, clip, runkernels::BlendOp<F>{blend});
    });
}

void DrawMappedRunsLitTranslucent(BITMAP* target, const MappedRuns& runs, int x, int y, uint32_t light,
                                  int opacity, RunsClip clip) {
    ForRunFormat(target, runs, [&](auto format) {
        using F = decltype(format);
        const typename F::Lit lit = F::MakeLit(light);
        const typename F::Blend blend = F::MakeBlend(opacity);
        DrawRunsThrough<F>(target, runs, x, y, clip, runkernels::LitBlendOp<F>{lit, blend});
    });
}

void DrawRleMappedTranslucent(BITMAP* target, const RLE_SPRITE* image, int x, int y,
                              const uint32_t* table, int opacity) {
    if (opacity >= 0 && opacity <= 255) {
        runkernels::ForFormat(bitmap_color_depth(target), [&](auto format) {
            using F = decltype(format);
            const typename F::Blend blend = F::MakeBlend(opacity);
            ForSolidRleRuns(target, image, x, y,
                            [&](auto, auto, uintptr_t line, int tx, const uint8_t* indices, int count) {
                                runkernels::MapBlendRun<F>(
                                    blend, reinterpret_cast<uint8_t*>(line) + static_cast<size_t>(tx) * F::kBytes,
                                    indices, count, table, false);
                            });
        });
        return;
    }
    const unsigned long level = static_cast<unsigned long>(opacity);
    ForSolidRleRuns(target, image, x, y, [&](auto pixels, auto trans, uintptr_t line, int tx, const uint8_t* indices,
                                              int count) {
        using P = decltype(pixels);
        using T = decltype(trans);
        const unsigned long blend_level = T::Level(level);
        for (int i = 0; i < count; ++i) {
            P::Put(line, tx + i, T::Blend(table[indices[i]], P::Get(line, tx + i), blend_level));
        }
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

namespace {

// The points do_ellipse plots for a pair of radii, relative to the centre,
// in its order (a point plotted twice stays twice: blending it twice is
// what the library does). Made once per pair: the map view draws the same
// few sizes thousands of times a frame.
struct EllipsePoints {
    int rx, ry;
    std::vector<std::pair<int, int>> points;
};
constexpr size_t kEllipseSizesKept = 16;
std::vector<EllipsePoints> ellipse_points;
std::vector<std::pair<int, int>>* recorded_points = nullptr;

void RecordPoint(BITMAP*, int x, int y, int) { recorded_points->push_back({x, y}); }

// Null once kEllipseSizesKept sizes are kept and this is another.
const std::vector<std::pair<int, int>>* PointsOf(BITMAP* any, int rx, int ry) {
    for (const EllipsePoints& e : ellipse_points)
        if (e.rx == rx && e.ry == ry) return &e.points;
    if (ellipse_points.size() >= kEllipseSizesKept) return nullptr;
    ellipse_points.push_back({rx, ry, {}});
    recorded_points = &ellipse_points.back().points;
    do_ellipse(any, 0, 0, rx, ry, 0, RecordPoint);
    recorded_points = nullptr;
    return &ellipse_points.back().points;
}

// What the library's ellipse plots point by point: nothing when the whole
// ellipse lies off the clip rectangle (the library decides that before
// plotting), else each point inside it (or every point with clipping off)
// through plot(pixel address). Memory bitmaps only: false for others, and
// for sizes past those kept.
template <typename F, typename Plot>
bool PlotEllipse(BITMAP* bmp, int x, int y, int rx, int ry, Plot plot) {
    if (!is_memory_bitmap(bmp)) return false;
    if (bmp->clip && (x - rx - 1 >= bmp->cr || y - ry - 1 >= bmp->cb || x + rx + 1 < bmp->cl || y + ry + 1 < bmp->ct))
        return true;
    const std::vector<std::pair<int, int>>* points = PointsOf(bmp, rx, ry);
    if (!points) return false;
    for (const auto& [dx, dy] : *points) {
        const int px = x + dx, py = y + dy;
        if (bmp->clip && (px < bmp->cl || px >= bmp->cr || py < bmp->ct || py >= bmp->cb)) continue;
        plot(bmp->line[py] + static_cast<size_t>(px) * F::kBytes);
    }
    return true;
}

// The blend of the ellipse being drawn; do_ellipse's point function takes
// no more than the colour.
struct EllipseBlend {
    uint32_t n = 0;
} ellipse_blend;

// What the library's putpixel does in translucent mode: the point clipped
// while clipping is on, then the colour blended over the pixel.
template <typename F>
void BlendPoint(BITMAP* bmp, int x, int y, int colour) {
    if (bmp->clip && (x < bmp->cl || x >= bmp->cr || y < bmp->ct || y >= bmp->cb)) return;
    uint8_t* at = reinterpret_cast<uint8_t*>(bmp_write_line(bmp, y)) + static_cast<size_t>(x) * F::kBytes;
    const typename F::Blend blend{ellipse_blend.n};
    F::Store(at, F::Mix(blend, static_cast<uint32_t>(colour), F::Load(at)));
    bmp_unwrite_line(bmp);
}

}  // namespace

bool DrawTranslucentEllipse(BITMAP* target, int x, int y, int rx, int ry, int colour, int opacity) {
    if (opacity < 0 || opacity > 255) return false;
    bool drawn = false;
    runkernels::ForFormat(bitmap_color_depth(target), [&](auto format) {
        using F = decltype(format);
        ellipse_blend.n = F::MakeBlend(opacity).n;
        // Whole ellipses off the clip rectangle draw nothing, as the
        // library's own ellipse decides before plotting.
        const typename F::Blend blend{ellipse_blend.n};
        const uint32_t c = static_cast<uint32_t>(colour);
        if (PlotEllipse<F>(target, x, y, rx, ry, [&](uint8_t* at) { F::Store(at, F::Mix(blend, c, F::Load(at))); })) {
            drawn = true;
            return;
        }
        if (target->clip && (x - rx - 1 >= target->cr || y - ry - 1 >= target->cb || x + rx + 1 < target->cl ||
                             y + ry + 1 < target->ct)) {
            drawn = true;
            return;
        }
        do_ellipse(target, x, y, rx, ry, colour, BlendPoint<F>);
        drawn = true;
    });
    return drawn;
}

bool DrawSolidEllipse(BITMAP* target, int x, int y, int rx, int ry, int colour) {
    if (_drawing_mode != DRAW_MODE_SOLID) return false;
    bool drawn = false;
    runkernels::ForFormat(bitmap_color_depth(target), [&](auto format) {
        using F = decltype(format);
        const uint32_t c = static_cast<uint32_t>(colour);
        drawn = PlotEllipse<F>(target, x, y, rx, ry, [c](uint8_t* at) { F::Store(at, c); });
    });
    return drawn;
}
