// Our paletted drawing against the library's drawer for the same picture:
// each of 64 draws onto a 640x480 buffer, at 15, 16, 24 and 32 bits.
// BM_RleMapped is the run-length blitter alone, a table look-up per pixel;
// sprites draw from their kept runs (BM_RlePalettedSprite and the lit and
// translucent rows). Counters: pixels per second of each side, ratio =
// library time / our time (above 1: ours is faster), and the solid runs a
// row of the picture has.
//
// The pictures: ellipses (one run a row, the best case for run-based
// drawers), leaves, a ring and a speckled ellipse (several runs a row), and
// the silhouettes of the demonstration's own fringes, drawn by its art tool.
// The library draws the same silhouette in the same colours at the
// buffer's depth, as the game would hold it without our kept images.
//
// Why the ratio is fair: both sides draw the same pixels to the same places
// of the same buffer in one process; every iteration times a batch of each,
// one after the other, the side that goes first alternating, by the
// thread's CPU clock, so other processes' load and the state of the caches
// fall on both alike; the ratio is that of the median batches.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "maf/animplay.h"
#include "maf/blitters.h"
#include "maf/pixels.h"
#include "maf/sprite.h"
#include "support/filemngr.h"
#include "thread_clock.h"
#include "world/isosprit.h"
#include "world/sprmngr.h"

namespace {

constexpr int kBatch = 64;

// A picture as colour indices, 0 transparent.
struct Picture {
    const char* name;
    int width = 0, height = 0;
    std::vector<uint8_t> indices;
};

// Some colour other than 0 for each solid pixel.
uint8_t SolidIndex(int x, int y) { return static_cast<uint8_t>(1 + (x * 3 + y * 5) % 200); }

template <typename Solid>
Picture Drawn(const char* name, int w, int h, Solid solid) {
    Picture p{name, w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.indices[static_cast<size_t>(y * w + x)] = solid(x, y) ? SolidIndex(x, y) : 0;
    return p;
}

// Whether (x, y) lies in the ellipse filling a w x h box, shrunk by `scale`.
bool InEllipse(int x, int y, int w, int h, double scale = 1.0) {
    const double dx = (x + 0.5 - w / 2.0) / (scale * w / 2.0), dy = (y + 0.5 - h / 2.0) / (scale * h / 2.0);
    return dx * dx + dy * dy <= 1.0;
}

std::vector<Picture> DrawnPictures() {
    std::mt19937 random(5);
    std::vector<bool> holes(48 * 96);
    for (size_t i = 0; i < holes.size(); ++i) holes[i] = random() % 5 == 0;
    return {
        Drawn("ellipse48x24", 48, 24, [](int x, int y) { return InEllipse(x, y, 48, 24); }),
        Drawn("ellipse48x96", 48, 96, [](int x, int y) { return InEllipse(x, y, 48, 96); }),
        // Slanted strokes of four pixels three apart: six or seven runs a row.
        Drawn("leaves48x96", 48, 96,
              [](int x, int y) { return InEllipse(x, y, 48, 96) && (x + y / 3) % 7 < 4; }),
        Drawn("ring48x96", 48, 96,
              [](int x, int y) { return InEllipse(x, y, 48, 96) && !InEllipse(x, y, 48, 96, 0.7); }),
        // A fifth of the pixels missing at random: runs of a few pixels.
        Drawn("speckled48x96", 48, 96,
              [&](int x, int y) { return InEllipse(x, y, 48, 96) && !holes[static_cast<size_t>(y * 48 + x)]; }),
    };
}

// The demonstration's fringes, by item of "fringes.tpk": walls meeting at a
// post, an arch, a railing, a tree, a bush, rocks, a well and a lamp post.
struct ArtItem {
    const char* name;
    int32_t item;
};
constexpr ArtItem kArt[] = {{"walls", 3},  {"arch", 19},  {"railing", 25}, {"tree", 27},
                            {"bush", 28},  {"rocks", 29}, {"well", 30},    {"lamp", 33}};

// The silhouette of the first frame of each fringe, as the art tool draws
// it, with colour indices as the drawn pictures have them.
std::vector<Picture> ArtPictures() {
    char pattern[] = "/tmp/sprite_bench_XXXXXX";
    const std::string dir = std::string(mkdtemp(pattern)) + "/";
    const std::string draw = std::string(TAMREL_ARTGEN_BINARY) + " draw " + TAMREL_SOURCE_DIR + "/data/art " + dir;
    if (std::system((draw + " >/dev/null").c_str()) != 0) std::abort();
    harness::InstallHeadless(32);
    InitSprites(32);
    ResetSharedPalettes();
    FileManager::InitWithBase(nullptr, dir.c_str());
    std::vector<Picture> pictures;
    for (const ArtItem& art : kArt) {
        FringeSprites().AddRef(art.item);
        const Sprite& sprite = *FringeSprites().Get(art.item)->GetFrame(0).sprite;
        BITMAP* unpacked = create_bitmap_ex(32, sprite.GetWidth(), sprite.GetHeight());
        clear_to_color(unpacked, bitmap_mask_color(unpacked));
        sprite.Draw(unpacked, 0, 0);
        pictures.push_back(Drawn(art.name, unpacked->w, unpacked->h,
                                 [&](int x, int y) { return getpixel(unpacked, x, y) != bitmap_mask_color(unpacked); }));
        destroy_bitmap(unpacked);
    }
    ClearAllSpriteManagers();
    ResetSharedPalettes();
    FileManager::Shutdown();
    std::filesystem::remove_all(dir);
    return pictures;
}

size_t PictureCount() { return DrawnPictures().size() + std::size(kArt); }

const Picture& ThePicture(size_t index) {
    static const std::vector<Picture> all = [] {
        std::vector<Picture> pictures = DrawnPictures();
        for (Picture& art : ArtPictures()) pictures.push_back(std::move(art));
        return pictures;
    }();
    return all[index];
}

double RunsPerRow(const Picture& p) {
    int runs = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            runs += p.indices[static_cast<size_t>(y * p.width + x)] &&
                    (x == 0 || !p.indices[static_cast<size_t>(y * p.width + x - 1)]);
    return static_cast<double>(runs) / p.height;
}

struct Scene {
    int depth, width, height;
    BITMAP* buffer;
    BITMAP* indices;    // 8-bit
    BITMAP* twin;       // the same picture at the buffer's depth
    RLE_SPRITE* rle8;
    RLE_SPRITE* twin_rle;
    std::vector<uint32_t> table;
    Sprite paletted{SpriteKind::Paletted};
    Sprite paletted_rle{SpriteKind::PalettedRle};
    uint32_t light;
    double runs_per_row;

    Scene(int d, const Picture& picture)
        : depth(d), width(picture.width), height(picture.height), runs_per_row(RunsPerRow(picture)) {
        harness::InstallHeadless(depth);
        InitSprites(depth);
        SetPaletteCacheSize(8);
        buffer = create_bitmap_ex(depth, 640, 480);
        clear_to_color(buffer, makecol(80, 80, 80));
        indices = MakeBitmap8(width, height, picture.indices.data());
        // No entry is the mask colour, which would leave holes in the twin.
        table.resize(256);
        for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint32_t>(makecol(i, 255 - i, (i * 7) & 127));
        twin = create_bitmap_ex(depth, width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t i = picture.indices[static_cast<size_t>(y * width + x)];
                putpixel(twin, x, y, i ? static_cast<int>(table[i]) : bitmap_mask_color(twin));
            }
        }
        rle8 = get_rle_sprite(indices);
        twin_rle = get_rle_sprite(twin);
        paletted.SetFrom8Bit(width, height, picture.indices.data());
        paletted.SetColourTable(table.data());
        paletted_rle.SetFrom8Bit(width, height, picture.indices.data());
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
    int X(int k) const { return (k * 97) % (640 - width); }
    int Y(int k) const { return (k * 53) % (480 - height); }
};

template <typename Draw>
double TimeBatch(const Scene& scene, Draw draw) {
    const double start = bench::ThreadMicros();
    for (int k = 0; k < kBatch; ++k) draw(scene.X(k), scene.Y(k));
    return (bench::ThreadMicros() - start) * 1e-6;
}

// The ratio of the median batches: a batch that another process's turn on
// the processor made slower (its caches emptied, its core shared) moves a
// median little and a sum much.
template <typename Ours, typename Library>
void Compare(benchmark::State& state, const Scene& scene, Ours ours, Library library) {
    std::vector<double> ours_seconds, library_seconds;
    bool ours_first = true;
    for (auto _ : state) {
        if (ours_first) {
            ours_seconds.push_back(TimeBatch(scene, ours));
            library_seconds.push_back(TimeBatch(scene, library));
        } else {
            library_seconds.push_back(TimeBatch(scene, library));
            ours_seconds.push_back(TimeBatch(scene, ours));
        }
        ours_first = !ours_first;
    }
    const double pixels = static_cast<double>(kBatch) * scene.width * scene.height;
    const double ours_median = bench::Quantile(ours_seconds, 0.5);
    const double library_median = bench::Quantile(library_seconds, 0.5);
    state.counters["ours_px_per_s"] = pixels / ours_median;
    state.counters["library_px_per_s"] = pixels / library_median;
    state.counters["ratio"] = library_median / ours_median;
    state.counters["runs_per_row"] = scene.runs_per_row;
}

// What one benchmark draws: the buffer's depth and the picture.
struct Case {
    int depth;
    size_t picture;
};

void BM_Mapped(benchmark::State& state, Case c) {
    Scene s(c.depth, ThePicture(c.picture));
    Compare(state, s, [&](int x, int y) { DrawMapped8Bit(s.buffer, s.indices, x, y, s.table.data()); },
            [&](int x, int y) { draw_sprite(s.buffer, s.twin, x, y); });
}

void BM_RleMapped(benchmark::State& state, Case c) {
    Scene s(c.depth, ThePicture(c.picture));
    Compare(state, s, [&](int x, int y) { DrawRleMapped(s.buffer, s.rle8, x, y, s.table.data()); },
            [&](int x, int y) { draw_rle_sprite(s.buffer, s.twin_rle, x, y); });
}

// What plain drawing of a paletted run-length sprite costs: the image kept
// with its colours looked up.
void BM_RlePalettedSprite(benchmark::State& state, Case c) {
    Scene s(c.depth, ThePicture(c.picture));
    Compare(state, s, [&](int x, int y) { s.paletted_rle.Draw(s.buffer, x, y); },
            [&](int x, int y) { draw_rle_sprite(s.buffer, s.twin_rle, x, y); });
}

void BM_Lit(benchmark::State& state, Case c) {
    Scene s(c.depth, ThePicture(c.picture));
    SetMultiplyBlender();
    CacheSpriteBlender();
    Compare(state, s, [&](int x, int y) { s.paletted.DrawLit(s.buffer, x, y, s.light); },
            [&](int x, int y) {
                set_blender_mode(MultiplyBlender15, MultiplyBlender16, MultiplyBlender24, 220, 180, 140, 0);
                draw_lit_sprite(s.buffer, s.twin, x, y, 0);
            });
}

void BM_Translucent(benchmark::State& state, Case c) {
    Scene s(c.depth, ThePicture(c.picture));
    Compare(state, s, [&](int x, int y) { s.paletted.DrawTranslucent(s.buffer, x, y, 128); },
            [&](int x, int y) {
                set_trans_blender(0, 0, 0, 128);
                draw_trans_sprite(s.buffer, s.twin, x, y);
            });
}

// The translucent mapped blitters alone, a table look-up per pixel, as
// images too large to keep are drawn.
void BM_TranslucentBlitter(benchmark::State& state, Case c) {
    Scene s(c.depth, ThePicture(c.picture));
    Compare(state, s, [&](int x, int y) { DrawMapped8BitTranslucent(s.buffer, s.indices, x, y, s.table.data(), 128); },
            [&](int x, int y) {
                set_trans_blender(0, 0, 0, 128);
                draw_trans_sprite(s.buffer, s.twin, x, y);
            });
}

void BM_RleTranslucentBlitter(benchmark::State& state, Case c) {
    Scene s(c.depth, ThePicture(c.picture));
    Compare(state, s, [&](int x, int y) { DrawRleMappedTranslucent(s.buffer, s.rle8, x, y, s.table.data(), 128); },
            [&](int x, int y) {
                set_trans_blender(0, 0, 0, 128);
                draw_trans_rle_sprite(s.buffer, s.twin_rle, x, y);
            });
}

// Lit drawing of a paletted run-length sprite (floors and fringes) against
// the library's lit run-length drawer.
void BM_LitRle(benchmark::State& state, Case c) {
    Scene s(c.depth, ThePicture(c.picture));
    SetMultiplyBlender();
    CacheSpriteBlender();
    Compare(state, s, [&](int x, int y) { s.paletted_rle.DrawLit(s.buffer, x, y, s.light); },
            [&](int x, int y) {
                set_blender_mode(MultiplyBlender15, MultiplyBlender16, MultiplyBlender24, 220, 180, 140, 0);
                draw_lit_rle_sprite(s.buffer, s.twin_rle, x, y, 0);
            });
}

void BM_RleTranslucent(benchmark::State& state, Case c) {
    Scene s(c.depth, ThePicture(c.picture));
    Compare(state, s, [&](int x, int y) { s.paletted_rle.DrawTranslucent(s.buffer, x, y, 128); },
            [&](int x, int y) {
                set_trans_blender(0, 0, 0, 128);
                draw_trans_rle_sprite(s.buffer, s.twin_rle, x, y);
            });
}

// Lit and see-through at once (the transparency pass over figures) against
// the library's way: lit into a picture, then the picture drawn
// translucently.
void BM_LitTranslucent(benchmark::State& state, Case c) {
    Scene s(c.depth, ThePicture(c.picture));
    SetMultiplyBlender();
    CacheSpriteBlender();
    BITMAP* picture = create_bitmap_ex(s.depth, s.width, s.height);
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

// Each benchmark with each picture at each depth, named after the picture.
void Register(const char* name, void (*function)(benchmark::State&, Case), std::vector<int> depths, size_t pictures) {
    const std::vector<Picture> drawn = DrawnPictures();
    for (size_t p = 0; p < pictures; ++p) {
        const std::string picture = p < drawn.size() ? drawn[p].name : kArt[p - drawn.size()].name;
        for (int depth : depths)
            benchmark::RegisterBenchmark((std::string(name) + "/" + picture + "/bits:" + std::to_string(depth)).c_str(),
                                         function, Case{depth, p});
    }
}

// The run-length drawers with every picture at every depth; the others
// with the two ellipses at 16 and 32 bits.
const bool registered = [] {
    const std::vector<int> all = {15, 16, 24, 32}, two = {16, 32};
    Register("BM_Mapped", BM_Mapped, two, 2);
    Register("BM_RleMapped", BM_RleMapped, all, PictureCount());
    Register("BM_RlePalettedSprite", BM_RlePalettedSprite, all, PictureCount());
    Register("BM_Lit", BM_Lit, two, 2);
    Register("BM_Translucent", BM_Translucent, two, 2);
    Register("BM_TranslucentBlitter", BM_TranslucentBlitter, two, 2);
    Register("BM_RleTranslucentBlitter", BM_RleTranslucentBlitter, two, PictureCount());
    Register("BM_LitRle", BM_LitRle, all, PictureCount());
    Register("BM_RleTranslucent", BM_RleTranslucent, two, PictureCount());
    Register("BM_LitTranslucent", BM_LitTranslucent, two, 2);
    return true;
}();

}  // namespace
