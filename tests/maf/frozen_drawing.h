// The sprite drawing as it was before lit and translucent drawing went over
// kept runs at the screen's depth: plain, lit, translucent and lit
// translucent drawing of every sprite kind, with the pixel loops they used.
// Frozen on purpose: the pixel-identity tests draw with this and with the
// live code and compare the bitmaps byte for byte, so this must not follow
// later changes of the live code.
#pragma once

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "maf/pixels.h"
#include "maf/sprite.h"

namespace frozen {

// Reads and writes one pixel of a 2-byte row whose start is given as an address; 15- and 16-bit
// targets both use it, and Put stores only the low 16 bits of the colour.
struct Pixels16 {
    static uint32_t Get(uintptr_t line, int x) { return reinterpret_cast<const uint16_t*>(line)[x]; }
    static void Put(uintptr_t line, int x, uint32_t c) {
        reinterpret_cast<uint16_t*>(line)[x] = static_cast<uint16_t>(c);
    }
};

// Three bytes per pixel, least significant first, so pixel x starts at byte 3 * x; Get builds the
// low 24 bits from them and Put drops anything above bit 23.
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

// Calls f once with the pixel accessor for the target's depth; at any other depth, such as 8, f is
// never called and whatever drawing relies on it draws nothing.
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

// One clipped copy: sx, sy is the first visible image pixel, dx, dy is where that pixel lands on
// the target, and w, h is the visible size.
struct Area {
    int sx, sy, dx, dy, w, h;
};

// Without clipping the whole image is taken as is and the caller must keep it inside the target;
// with clipping cr and cb are treated as one past the last clip column and row, e.g. x = -5, width
// 20, cl = 0, cr = 10 gives sx = 5, dx = 0, w = 10.
inline bool ClipToTarget(const BITMAP* target, int width, int height, int x, int y, bool clip, Area* area) {
    if (!clip) {
        *area = {0, 0, x, y, width, height};
    } else {
        const int left = std::max(x, target->cl), top = std::max(y, target->ct);
        *area = {left - x, top - y, left, top, std::min(x + width, target->cr) - left,
                 std::min(y + height, target->cb) - top};
    }
    // A zero or negative size means nothing is visible, and every caller then returns without
    // drawing.
    return area->w > 0 && area->h > 0;
}

// Blends two packed 2-byte pixels; kSpread selects which bits of the spread pixel form the
// separate colour fields.
template <unsigned long kSpread>
struct TransPacked {
    // Maps an opacity of 0 to 255 onto the 0 to 32 scale Blend uses: 255 gives 32, 127 gives 16, 0
    // gives 0.
    static unsigned long Level(unsigned long n) { return n ? (n + 1) / 8 : 0; }
    static uint32_t Blend(unsigned long x, unsigned long y, unsigned long n) {
        // The pixel is copied into the upper 16 bits and masked, so the kept fields sit apart with
        // zero bits between them and one multiply can scale them all.
        x = ((x & 0xFFFF) | (x << 16)) & kSpread;
        y = ((y & 0xFFFF) | (y << 16)) & kSpread;
        // Each field moves from y towards x by n / 32: n = 0 leaves y, n = 32 gives x.
        const unsigned long result = ((x - y) * n / 32 + y) & kSpread;
        // The two halves are folded back into a single 16-bit pixel.
        return static_cast<uint32_t>((result & 0xFFFF) | (result >> 16));
    }
};
using Trans15 = TransPacked<0x3E07C1F>;
using Trans16 = TransPacked<0x7E0F81F>;

struct Trans24 {
    // Opacity 255 becomes 256 and 127 becomes 128, so Blend divides by 256 and full opacity
    // reproduces x exactly.
    static unsigned long Level(unsigned long n) { return n ? n + 1 : 0; }
    static uint32_t Blend(unsigned long x, unsigned long y, unsigned long n) {
        // Red and blue are scaled together in one multiply, since the 0xFF00FF mask leaves them
        // eight bits apart; green is done alone below.
        unsigned long rb = ((x & 0xFF00FF) - (y & 0xFF00FF)) * n / 256 + y;
        y &= 0xFF00;
        x &= 0xFF00;
        unsigned long g = (x - y) * n / 256 + y;
        // The top byte of the result is always 0.
        return static_cast<uint32_t>((rb & 0xFF00FF) | (g & 0xFF00));
    }
};

// Calls f with the pixel accessor and the blend for the target's depth; 32-bit targets reuse
// Trans24, which blends only the low 24 bits.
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

// Walks one 8-bit run-length row; answers the start of the next.
template <typename Solid>
const int8_t* WalkRow(const int8_t* p, Solid solid) {
    // Each count byte is signed: a positive count is followed by that many colour indices, a
    // negative count skips that many columns, and 0 ends the row.
    int column = 0;
    for (int8_t count = *p++; count != 0; count = *p++) {
        if (count < 0) {
            column -= count;
        } else {
            // solid gets the run's first column, its length and a pointer to its indices.
            solid(column, count, reinterpret_cast<const uint8_t*>(p));
            column += count;
            p += count;
        }
    }
    // p now points just past the row's terminating 0.
    return p;
}

// put_run(P, T, line, target x, indices, count) for the visible part of
// every solid run.
template <typename PutRun>
void ForSolidRleRuns(BITMAP* target, const RLE_SPRITE* image, int x, int y, PutRun put_run) {
    Area a;
    // Whether to clip comes from the target's own clip flag.
    if (!ClipToTarget(target, image->w, image->h, x, y, target->clip != 0, &a)) return;
    ForTranslucentTarget(target, [&](auto pixels, auto trans) {
        const int8_t* p = reinterpret_cast<const int8_t*>(image->dat);
        // Rows above the visible area are still walked, with a callback that does nothing, because
        // a row's length is known only by reading it.
        for (int row = 0; row < a.sy; ++row) p = WalkRow(p, [](int, int, const uint8_t*) {});
        const int first = a.sx, end = a.sx + a.w;
        for (int row = 0; row < a.h; ++row) {
            const uintptr_t line = bmp_write_line(target, a.dy + row);
            p = WalkRow(p, [&](int column, int length, const uint8_t* indices) {
                // Each run is cut to the visible columns [first, end): with first = 5, end = 15, a
                // run at column 3 of length 4 gives from = 2, to = 4, so two pixels land at x + 5.
                const int from = std::max(0, first - column), to = std::min(length, end - column);
                if (to > from) put_run(pixels, trans, line, x + column + from, indices + from, to - from);
            });
        }
        // Rows below the visible area are never read.
        bmp_unwrite_line(target);
    });
}

// Always clipped; index 0 is transparent and every other index picks a colour from table, which
// must hold 256 entries.
inline void DrawMapped8Bit(BITMAP* target, BITMAP* source, int x, int y, const uint32_t* table) {
    Area a;
    if (!ClipToTarget(target, source->w, source->h, x, y, true, &a)) return;
    ForTruecolourTarget(target, [&](auto pixels) {
        using P = decltype(pixels);
        for (int row = 0; row < a.h; ++row) {
            const uintptr_t line = bmp_write_line(target, a.dy + row);
            const uint8_t* src = source->line[a.sy + row] + a.sx;
            for (int i = 0; i < a.w; ++i) {
                // Table colours are written as they are, so at 2-byte depths only their low 16
                // bits reach the target.
                if (src[i]) P::Put(line, a.dx + i, table[src[i]]);
            }
        }
        bmp_unwrite_line(target);
    });
}

// Like DrawMapped8Bit, but each drawn pixel is blended with what is already on the target.
inline void DrawMapped8BitTranslucent(BITMAP* target, BITMAP* source, int x, int y, const uint32_t* table,
                                      int opacity) {
    Area a;
    if (!ClipToTarget(target, source->w, source->h, x, y, true, &a)) return;
    ForTranslucentTarget(target, [&](auto pixels, auto trans) {
        using P = decltype(pixels);
        using T = decltype(trans);
        // An opacity of 0 gives level 0, which leaves the target as it was; 255 gives the table
        // colour itself.
        const unsigned long level = T::Level(static_cast<unsigned long>(opacity));
        for (int row = 0; row < a.h; ++row) {
            const uintptr_t line = bmp_write_line(target, a.dy + row);
            const uint8_t* src = source->line[a.sy + row] + a.sx;
            for (int i = 0; i < a.w; ++i) {
                // The table colour is the source of the blend and the target's existing pixel is
                // the destination.
                if (src[i]) P::Put(line, a.dx + i, T::Blend(table[src[i]], P::Get(line, a.dx + i), level));
            }
        }
        bmp_unwrite_line(target);
    });
}

// Unlike the bitmap path, no index is skipped here: only the negative counts of the image leave
// pixels untouched.
inline void DrawRleMapped(BITMAP* target, const RLE_SPRITE* image, int x, int y, const uint32_t* table) {
    ForSolidRleRuns(target, image, x, y,
                    [&](auto pixels, auto, uintptr_t line, int tx, const uint8_t* indices, int count) {
                        using P = decltype(pixels);
                        for (int i = 0; i < count; ++i) P::Put(line, tx + i, table[indices[i]]);
                    });
}

inline void DrawRleMappedTranslucent(BITMAP* target, const RLE_SPRITE* image, int x, int y, const uint32_t* table,
                                     int opacity) {
    ForSolidRleRuns(target, image, x, y,
                    [&](auto pixels, auto trans, uintptr_t line, int tx, const uint8_t* indices, int count) {
                        using P = decltype(pixels);
                        using T = decltype(trans);
                        // The level is worked out again for every run; it depends only on the
                        // opacity.
                        const unsigned long level = T::Level(static_cast<unsigned long>(opacity));
                        for (int i = 0; i < count; ++i)
                            P::Put(line, tx + i, T::Blend(table[indices[i]], P::Get(line, tx + i), level));
                    });
}

// Draws a 32-bit image with alpha onto a truecolour target, each component scaled by red, green or
// blue out of 256 before the alpha blender combines it with the target.
inline void DrawTintedAlpha(BITMAP* target, BITMAP* image, int red, int green, int blue, int x, int y) {
    const BLENDER_FUNC blend = GetAlphaBlender(bitmap_color_depth(target));
    Area a;
    // If the depth has no alpha blender, nothing is drawn.
    if (!blend || !ClipToTarget(target, image->w, image->h, x, y, true, &a)) return;
    ForTruecolourTarget(target, [&](auto pixels) {
        using P = decltype(pixels);
        for (int row = 0; row < a.h; ++row) {
            const uintptr_t line = bmp_write_line(target, a.dy + row);
            // The image rows are read as 32-bit pixels, whatever the target depth.
            const uint32_t* src = reinterpret_cast<const uint32_t*>(image->line[a.sy + row]) + a.sx;
            for (int col = 0; col < a.w; ++col) {
                const uint32_t p = src[col];
                const int alpha = geta32(static_cast<int>(p));
                // Fully transparent pixels keep the target untouched without calling the blender.
                if (!alpha) continue;
                // The scale is out of 256, so 255 does not quite keep a component: 200 * 255 >> 8
                // = 199.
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

// What the drawing of one depth used: the sprite depth, the blender cached
// for lit drawing and the current palette's colours.
struct Setting {
    // Picks which of the library's per-depth blender slots InstallLitBlender writes, and the depth
    // at which light is split into components.
    int sprite_depth;
    // Used for the lit colour tables and installed for the library's own lit drawing.
    BLENDER_FUNC blender;
    // Used when a sprite has no colour table of its own; it must hold 256 entries.
    const uint32_t* palette_colours;
};

// The sprite's own colour table wins over the palette's.
inline const uint32_t* DrawingTable(const Sprite& s, const Setting& set) {
    return s.GetColourTable() ? s.GetColourTable() : set.palette_colours;
}

// Lit colours for all 256 indices: each entry is the blender applied to the light and the drawing
// table's colour with a level of 0.
inline std::vector<uint32_t> LitTable(const Sprite& s, const Setting& set, uint32_t light) {
    const uint32_t* source = DrawingTable(s, set);
    std::vector<uint32_t> table(256);
    for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint32_t>(set.blender(light, source[i], 0));
    return table;
}

// Writes the library's blender function and colour for the sprite depth, which the draw_lit_sprite
// calls in DrawLitOpaque read; other depths leave them unchanged.
inline void InstallLitBlender(const Setting& set, uint32_t light) {
    switch (set.sprite_depth) {
        case 15: _blender_func15 = set.blender; _blender_col_15 = static_cast<int>(light); break;
        case 16: _blender_func16 = set.blender; _blender_col_16 = static_cast<int>(light); break;
        case 24: _blender_func24 = set.blender; _blender_col_24 = static_cast<int>(light); break;
        case 32: _blender_func32 = set.blender; _blender_col_32 = static_cast<int>(light); break;
        default: break;
    }
}

// Opacity goes from 0 to 255; the library kinds take it through set_trans_blender, the paletted
// kinds through the frozen loops, and a Callback sprite draws nothing.
inline void DrawTranslucent(const Sprite& s, const Setting& set, BITMAP* target, int x, int y, int32_t opacity) {
    switch (s.GetKind()) {
        case SpriteKind::Bitmap:
            // The blender set here stays installed after the call returns.
            set_trans_blender(0, 0, 0, opacity);
            draw_trans_sprite(target, s.GetBitmap(), x, y);
            break;
        case SpriteKind::Rle:
            set_trans_blender(0, 0, 0, opacity);
            draw_trans_rle_sprite(target, s.GetRle(), x, y);
            break;
        case SpriteKind::AlphaBitmap:
            // The alpha kinds ignore opacity: each pixel's own alpha decides.
            set_alpha_blender();
            draw_trans_sprite(target, s.GetBitmap(), x, y);
            break;
        case SpriteKind::AlphaRle:
            set_alpha_blender();
            draw_trans_rle_sprite(target, s.GetRle(), x, y);
            break;
        case SpriteKind::Paletted:
            frozen::DrawMapped8BitTranslucent(target, s.GetBitmap(), x, y, DrawingTable(s, set), opacity);
            break;
        case SpriteKind::PalettedRle:
            frozen::DrawRleMappedTranslucent(target, s.GetRle(), x, y, DrawingTable(s, set), opacity);
            break;
        case SpriteKind::Callback: break;
    }
}

// Draws without any global opacity; the paletted kinds go through the frozen loops and the others
// through the library.
inline void DrawPlain(const Sprite& s, const Setting& set, BITMAP* target, int x, int y) {
    switch (s.GetKind()) {
        case SpriteKind::Paletted: frozen::DrawMapped8Bit(target, s.GetBitmap(), x, y, DrawingTable(s, set)); break;
        case SpriteKind::Bitmap: draw_sprite(target, s.GetBitmap(), x, y); break;
        case SpriteKind::Rle: draw_rle_sprite(target, s.GetRle(), x, y); break;
        case SpriteKind::AlphaBitmap:
        // Alpha sprites always need blending, so they take the translucent path, where the opacity
        // of 0 is not used.
        case SpriteKind::AlphaRle: DrawTranslucent(s, set, target, x, y, 0); break;
        case SpriteKind::PalettedRle: frozen::DrawRleMapped(target, s.GetRle(), x, y, DrawingTable(s, set)); break;
        case SpriteKind::Callback: break;
    }
}

// Any opacity other than kOpaque takes the translucent path.
inline void Draw(const Sprite& s, const Setting& set, BITMAP* target, int x, int y) {
    if (s.GetOpacity() != kOpaque)
        DrawTranslucent(s, set, target, x, y, s.GetOpacity());
    else
        DrawPlain(s, set, target, x, y);
}

// Declared ahead because it and DrawLitOpaque call each other.
void DrawLitTranslucent(const Sprite& s, const Setting& set, BITMAP* target, int x, int y, uint32_t light,
                        int32_t opacity);

// Paletted kinds are lit through a lit colour table; the library kinds are drawn with the light
// installed as the blender colour.
inline void DrawLitOpaque(const Sprite& s, const Setting& set, BITMAP* target, int x, int y, uint32_t light) {
    switch (s.GetKind()) {
        case SpriteKind::Paletted:
            // The vector returned by LitTable is a temporary that lives until the end of this full
            // expression, so its data stays valid for the whole draw.
            frozen::DrawMapped8Bit(target, s.GetBitmap(), x, y, LitTable(s, set, light).data());
            break;
        case SpriteKind::PalettedRle:
            frozen::DrawRleMapped(target, s.GetRle(), x, y, LitTable(s, set, light).data());
            break;
        case SpriteKind::Bitmap:
            InstallLitBlender(set, light);
            draw_lit_sprite(target, s.GetBitmap(), x, y, 0);
            break;
        case SpriteKind::Rle:
            InstallLitBlender(set, light);
            draw_lit_rle_sprite(target, s.GetRle(), x, y, 0);
            break;
        case SpriteKind::AlphaBitmap:
        // The alpha kinds are tinted instead; they return before any opacity is used, so the 0
        // passed here has no effect.
        case SpriteKind::AlphaRle: DrawLitTranslucent(s, set, target, x, y, light, 0); break;
        case SpriteKind::Callback: break;
    }
}

// As Draw does, any opacity other than kOpaque selects the translucent path.
inline void DrawLit(const Sprite& s, const Setting& set, BITMAP* target, int x, int y, uint32_t light) {
    if (s.GetOpacity() != kOpaque)
        DrawLitTranslucent(s, set, target, x, y, light, s.GetOpacity());
    else
        DrawLitOpaque(s, set, target, x, y, light);
}

inline void DrawLitTranslucent(const Sprite& s, const Setting& set, BITMAP* target, int x, int y, uint32_t light,
                               int32_t opacity) {
    // The light is split into components at the sprite depth, not the target depth.
    const int red = getr_depth(set.sprite_depth, static_cast<int>(light));
    const int green = getg_depth(set.sprite_depth, static_cast<int>(light));
    const int blue = getb_depth(set.sprite_depth, static_cast<int>(light));
    if (s.GetKind() == SpriteKind::AlphaBitmap) {
        frozen::DrawTintedAlpha(target, s.GetBitmap(), red, green, blue, x, y);
        return;
    }
    if (s.GetKind() == SpriteKind::AlphaRle) {
        // A run-length alpha sprite is unpacked into a scratch 32-bit bitmap first, because
        // DrawTintedAlpha reads plain rows.
        BITMAP* unpacked = create_bitmap_ex(32, s.GetWidth(), s.GetHeight());
        // The 32-bit mask colour has a zero alpha byte, so pixels the sprite leaves untouched are
        // then skipped by DrawTintedAlpha.
        clear_to_color(unpacked, bitmap_mask_color(unpacked));
        draw_rle_sprite(unpacked, s.GetRle(), 0, 0);
        frozen::DrawTintedAlpha(target, unpacked, red, green, blue, x, y);
        destroy_bitmap(unpacked);
        return;
    }
    // Other kinds are drawn lit and opaque onto a scratch bitmap at the target depth, then copied
    // with the opacity; pixels still in the mask colour are left out by draw_trans_sprite.
    BITMAP* lit = create_bitmap_ex(bitmap_color_depth(target), s.GetWidth(), s.GetHeight());
    clear_to_color(lit, bitmap_mask_color(lit));
    // A Callback sprite draws nothing here, so its scratch bitmap stays all mask colour and
    // nothing shows.
    DrawLitOpaque(s, set, lit, 0, 0, light);
    set_trans_blender(0, 0, 0, opacity);
    draw_trans_sprite(target, lit, x, y);
    destroy_bitmap(lit);
}

}  // namespace frozen
