// Our paletted drawing against the library's drawer for the same picture,
// timed in the same run: 48x24 tiles and 48x96 figures onto a 640x480
// buffer at 16 and 32 bits. BM_RleMapped is the run-length blitter alone,
// a table look-up per pixel; sprites draw from their kept runs
// (BM_RlePalettedSprite and the lit and translucent rows). Counters: pixels per second of each side and
// ratio = library time / our time (above 1: ours is faster).
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "harness/headless.h"
#include "maf/blitters.h"
#include "maf/pixels.h"
#include "maf/sprite.h"

namespace {

constexpr int kWidth = 48;
constexpr int kBatch = 64;

// An ellipse of colour indices filling the box, transparent outside, like a
// tile's diamond or a figure's outline.
std::vector<uint8_t> ShapeIndices(int w, int h) {
    std::vector<uint8_t> v(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
            v[static_cast<size_t>(y * w + x)] = dx * dx + dy * dy <= 1.0 ? static_cast<uint8_t>(1 + (x * 3 + y * 5) % 200) : 0;
        }
    }
    return v;
}

struct Scene {
    int depth, height;
    BITMAP* buffer;
    BITMAP* indices;    // 8-bit
    BITMAP* twin;       // the same picture at the buffer's depth
    RLE_SPRITE* rle8;
    RLE_SPRITE* twin_rle;
    std::vector<uint32_t> table;
    Sprite paletted{SpriteKind::Paletted};
    Sprite paletted_rle{SpriteKind::PalettedRle};
    uint32_t light;

    Scene(int d, int h) : depth(d), height(h) {
        harness::InstallHeadless(depth);
        InitSprites(depth);
        SetPaletteCacheSize(8);
        buffer = create_bitmap_ex(depth, 640, 480);
        clear_to_color(buffer, makecol(80, 80, 80));
        const std::vector<uint8_t> shape = ShapeIndices(kWidth, height);
        indices = MakeBitmap8(kWidth, height, shape.data());
        table.resize(256);
        for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint32_t>(makecol(i, 255 - i, (i * 7) & 255));
        twin = create_bitmap_ex(depth, kWidth, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t i = shape[static_cast<size_t>(y * kWidth + x)];
                putpixel(twin, x, y, i ? static_cast<int>(table[i]) : bitmap_mask_color(twin));
            }
        }
        rle8 = get_rle_sprite(indices);
        twin_rle = get_rle_sprite(twin);
        paletted.SetFrom8Bit(kWidth, height, shape.data());
        paletted.SetColourTable(table.data());
        paletted_rle.SetFrom8Bit(kWidth, height, shape.data());
        paletted_rle.SetColourTable(table.data());
        light = static_cast<uint32_t>(makecol(220, 180, 140));
    }
    ~Scene() {
        destroy_rle_sprite(rle8);
        destroy_rle_sprite(twin_rle);
        destroy_bitmap(twin);
        destroy_bitmap(indices);
        destroy_bitmap(buffer);
    }
    int X(int k) const { return (k * 97) % (640 - kWidth); }
    int Y(int k) const { return (k * 53) % (480 - height); }
};

template <typename Draw>
double TimeBatch(const Scene& scene, Draw draw) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kBatch; ++k) draw(scene.X(k), scene.Y(k));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename Ours, typename Library>
void Compare(benchmark::State& state, const Scene& scene, Ours ours, Library library) {
    double ours_seconds = 0, library_seconds = 0;
    int64_t draws = 0;
    for (auto _ : state) {
        ours_seconds += TimeBatch(scene, ours);
        library_seconds += TimeBatch(scene, library);
        draws += kBatch;
    }
    const double pixels = static_cast<double>(draws) * kWidth * scene.height;
    state.counters["ours_px_per_s"] = pixels / ours_seconds;
    state.counters["library_px_per_s"] = pixels / library_seconds;
    state.counters["ratio"] = library_seconds / ours_seconds;
}

void BM_Mapped(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Compare(state, s, [&](int x, int y) { DrawMapped8Bit(s.buffer, s.indices, x, y, s.table.data()); },
            [&](int x, int y) { draw_sprite(s.buffer, s.twin, x, y); });
}

void BM_RleMapped(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Compare(state, s, [&](int x, int y) { DrawRleMapped(s.buffer, s.rle8, x, y, s.table.data()); },
            [&](int x, int y) { draw_rle_sprite(s.buffer, s.twin_rle, x, y); });
}

// What plain drawing of a paletted run-length sprite costs: the image kept
// with its colours looked up.
void BM_RlePalettedSprite(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Compare(state, s, [&](int x, int y) { s.paletted_rle.Draw(s.buffer, x, y); },
            [&](int x, int y) { draw_rle_sprite(s.buffer, s.twin_rle, x, y); });
}

void BM_Lit(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    SetMultiplyBlender();
    CacheSpriteBlender();
    Compare(state, s, [&](int x, int y) { s.paletted.DrawLit(s.buffer, x, y, s.light); },
            [&](int x, int y) {
                set_blender_mode(MultiplyBlender15, MultiplyBlender16, MultiplyBlender24, 220, 180, 140, 0);
                draw_lit_sprite(s.buffer, s.twin, x, y, 0);
            });
}

void BM_Translucent(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Compare(state, s, [&](int x, int y) { s.paletted.DrawTranslucent(s.buffer, x, y, 128); },
            [&](int x, int y) {
                set_trans_blender(0, 0, 0, 128);
                draw_trans_sprite(s.buffer, s.twin, x, y);
            });
}

// The translucent mapped blitters alone, a table look-up per pixel, as
// images too large to keep are drawn.
void BM_TranslucentBlitter(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Compare(state, s, [&](int x, int y) { DrawMapped8BitTranslucent(s.buffer, s.indices, x, y, s.table.data(), 128); },
            [&](int x, int y) {
                set_trans_blender(0, 0, 0, 128);
                draw_trans_sprite(s.buffer, s.twin, x, y);
            });
}

void BM_RleTranslucentBlitter(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Compare(state, s, [&](int x, int y) { DrawRleMappedTranslucent(s.buffer, s.rle8, x, y, s.table.data(), 128); },
            [&](int x, int y) {
                set_trans_blender(0, 0, 0, 128);
                draw_trans_rle_sprite(s.buffer, s.twin_rle, x, y);
            });
}

// Lit drawing of a paletted run-length sprite (floors and fringes) against
// the library's lit run-length drawer.
void BM_LitRle(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    SetMultiplyBlender();
    CacheSpriteBlender();
    Compare(state, s, [&](int x, int y) { s.paletted_rle.DrawLit(s.buffer, x, y, s.light); },
            [&](int x, int y) {
                set_blender_mode(MultiplyBlender15, MultiplyBlender16, MultiplyBlender24, 220, 180, 140, 0);
                draw_lit_rle_sprite(s.buffer, s.twin_rle, x, y, 0);
            });
}

void BM_RleTranslucent(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Compare(state, s, [&](int x, int y) { s.paletted_rle.DrawTranslucent(s.buffer, x, y, 128); },
            [&](int x, int y) {
                set_trans_blender(0, 0, 0, 128);
                draw_trans_rle_sprite(s.buffer, s.twin_rle, x, y);
            });
}

// Lit and see-through at once (the transparency pass over figures) against
// the library's way: lit into a picture, then the picture drawn
// translucently.
void BM_LitTranslucent(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    SetMultiplyBlender();
    CacheSpriteBlender();
    BITMAP* picture = create_bitmap_ex(s.depth, kWidth, s.height);
    Compare(state, s, [&](int x, int y) { s.paletted.DrawLitTranslucent(s.buffer, x, y, s.light, 128); },
            [&](int x, int y) {
                clear_to_color(picture, bitmap_mask_color(picture));
                set_blender_mode(MultiplyBlender15, MultiplyBlender16, MultiplyBlender24, 220, 180, 140, 0);
                draw_lit_sprite(picture, s.twin, 0, 0, 0);
                set_trans_blender(0, 0, 0, 128);
                draw_trans_sprite(s.buffer, picture, x, y);
            });
    destroy_bitmap(picture);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int depth : {16, 32}) {
        for (int height : {24, 96}) b->Args({depth, height});
    }
    b->ArgNames({"bits", "height"});
}

BENCHMARK(BM_Mapped)->Apply(Sizes);
BENCHMARK(BM_RleMapped)->Apply(Sizes);
BENCHMARK(BM_RlePalettedSprite)->Apply(Sizes);
BENCHMARK(BM_Lit)->Apply(Sizes);
BENCHMARK(BM_Translucent)->Apply(Sizes);
BENCHMARK(BM_TranslucentBlitter)->Apply(Sizes);
BENCHMARK(BM_RleTranslucentBlitter)->Apply(Sizes);
BENCHMARK(BM_LitRle)->Apply(Sizes);
BENCHMARK(BM_RleTranslucent)->Apply(Sizes);
BENCHMARK(BM_LitTranslucent)->Apply(Sizes);

}  // namespace
