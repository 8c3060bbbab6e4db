/*
 * Keeps a sprite's image as one of several kinds (8-bit paletted bitmap or run-length, truecolour
 * bitmap or run-length at the sprite depth, 32-bit alpha, or a draw callback) and draws it plain,
 * lit, translucent or lit and translucent. Paletted kinds draw through a table of screen colours
 * at the sprite depth, their own or the current palette's, which InitSprites fills. Lit drawing
 * goes through kept runs when the library's blender multiplies as the run drawers do; otherwise it
 * builds a lit table of colours (a shared scratch table, or a small least-recently-used cache
 * keyed by light and source table) or installs the blender with the light as its colour.
 * ReduceToPalette moves a truecolour sprite onto one of the shared palettes, adding the colours it
 * lacks. InitSprites must run before drawing: it sets the depth, palette colours, blender and
 * cache, and drops every kept image.
 */
#include "maf/sprite.h"

#include <allegro/internal/aintern.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>
#include <vector>

#include "maf/blitters.h"
#include "maf/pixels.h"
#include "support/imagefile.h"
#include "support/slicer.h"
#include "support/wholefile.h"

namespace {

constexpr const char* kUnit = "src/maf/sprite";
// A free entry also has a null source, and lookups always pass a non-null table, so a light that
// casts to -1 never matches a free entry.
constexpr int32_t kFreeKey = -1;

// Stays 16 until InitSprites sets the screen's depth; the palette colours, the blender choice and
// the shared palettes all follow it.
int sprite_depth = 16;
// The screen palette's 256 colours at the sprite depth; the table of any paletted sprite without
// one of its own.
uint32_t current_palette_colours[256];

// One lit table: key is the light cast to int32, stamp the counter value of its last use, source
// the unlit table it was made from, table the 256 lit colours.
struct PaletteCacheEntry {
    int32_t key;
    int32_t stamp;
    const uint32_t* source;
    uint32_t table[256];
};

// The number of entries; the array itself is made in InitSprites or on first lit use, and can be
// resized with SetPaletteCacheSize.
int32_t palette_cache_count = 8;
std::unique_ptr<PaletteCacheEntry[]> palette_cache;
int32_t use_counter = 0;
// Lit colours for a sprite that lists its used colours; only those indices are written, and each
// such call overwrites the last one's values.
uint32_t scratch_lit_table[256];

BLENDER_FUNC cached_blender = nullptr;

// Palette 0 is all zeros with nothing free; every other palette has its own index 0 as the
// transparent entry and 255 free entries filled from index 1 upward, 0xFFFFFFFF marking an empty
// one.
struct SharedPalettes {
    bool made = false;
    uint32_t colours[kMaxPalettes][256];
    int32_t free_count[kMaxPalettes];
};
SharedPalettes shared;

// Fatal is declared not to return, so callers can go on with the pointer they checked.
[[noreturn]] void OutOfMemory(int line) { Fatal("%s (%d): Not enough memory", kUnit, line); }

BITMAP* CreateBitmapOrDie(int depth, int width, int height, int line) {
    BITMAP* bitmap = create_bitmap_ex(depth, width, height);
    if (!bitmap) OutOfMemory(line);
    return bitmap;
}

// The library's blender function slot and colour for a depth; null for
// depths without one.
BLENDER_FUNC* BlenderSlot(int depth, int** colour) {
    switch (depth) {
        case 15: *colour = &_blender_col_15; return &_blender_func15;
        case 16: *colour = &_blender_col_16; return &_blender_func16;
        case 24: *colour = &_blender_col_24; return &_blender_func24;
        case 32: *colour = &_blender_col_32; return &_blender_func32;
        default: return nullptr;
    }
}

// When the depth has no blender slot (8 bits) nothing gets cached, and the 16-bit multiply blender
// answers instead.
BLENDER_FUNC SpriteBlender() {
    if (!cached_blender) CacheSpriteBlender();
    return cached_blender ? cached_blender : MultiplyBlender16;
}

// Puts the cached blender back in the library's slot with the light as its
// colour, so the library's lit drawers multiply whatever ran before.
void InstallLitBlender(uint32_t light) {
    int* colour = nullptr;
    BLENDER_FUNC* slot = BlenderSlot(sprite_depth, &colour);
    // Depths without a slot have no library blender to install.
    if (!slot) return;
    *slot = SpriteBlender();
    *colour = static_cast<int>(light);
}

// The blender's first colour is the light and its second the palette colour; the blend level
// argument is 0.
uint32_t Blend(uint32_t light, uint32_t colour) {
    return static_cast<uint32_t>(SpriteBlender()(light, colour, 0));
}

// Whether lit drawing multiplies by the light as the run drawers do.
bool LightMultiplies() {
    const BLENDER_FUNC blender = SpriteBlender();
    // The 24-bit multiply blender serves 32 bits too, so both depths compare against it.
    switch (sprite_depth) {
        case 15: return blender == MultiplyBlender15;
        case 16: return blender == MultiplyBlender16;
        case 24:
        case 32: return blender == MultiplyBlender24;
        default: return false;
    }
}

// The translucency levels the run drawers blend at; any other opacity goes
// the library's way.
bool RunOpacity(int32_t opacity) { return opacity >= 0 && opacity <= 255; }

// The table is left as it is; the free key alone marks the entry unused.
void ResetEntry(PaletteCacheEntry& entry) {
    entry.key = kFreeKey;
    entry.stamp = 0;
    entry.source = nullptr;
}

// The old array is freed before the new one is made, so only one is alive at a time. On failure
// the cache is null and the count keeps its old value; on success every entry starts free.
bool AllocatePaletteCache(int32_t entries) {
    palette_cache.reset();
    palette_cache.reset(new (std::nothrow) PaletteCacheEntry[static_cast<size_t>(entries)]);
    if (!palette_cache) return false;
    palette_cache_count = entries;
    ClearPaletteCache();
    return true;
}

// Entries match on both the light and the address of the source table, so the same light over two
// tables gives two entries.
PaletteCacheEntry* FindCached(uint32_t light, const uint32_t* source) {
    for (int32_t i = palette_cache_count - 1; i >= 0; --i) {
        PaletteCacheEntry& entry = palette_cache[i];
        if (entry.key == static_cast<int32_t>(light) && entry.source == source) return &entry;
    }
    return nullptr;
}

// The first free entry from the last down, else the least recently used
// (the higher index among equal stamps).
PaletteCacheEntry* PickVictim() {
    PaletteCacheEntry* oldest = nullptr;
    for (int32_t i = palette_cache_count - 1; i >= 0; --i) {
        PaletteCacheEntry& entry = palette_cache[i];
        if (entry.key == kFreeKey) return &entry;
        // The strict comparison keeps the first found, the higher index, when stamps tie.
        if (!oldest || entry.stamp < oldest->stamp) oldest = &entry;
    }
    return oldest;
}

// Renumbers the stamps of the entries in use 0, 1, ... in their order of
// use, so the counter starts again low without losing that order.
void RenumberStamps() {
    // stable_sort keeps index order among equal stamps. Example: stamps 5, INT32_MAX-1 and 7 at
    // indices 0, 1 and 2 become 0, 2 and 1, and the counter goes on from 3.
    std::vector<PaletteCacheEntry*> used;
    for (int32_t i = 0; i < palette_cache_count; ++i) {
        if (palette_cache[i].key != kFreeKey) used.push_back(&palette_cache[i]);
    }
    std::stable_sort(used.begin(), used.end(),
                     [](const PaletteCacheEntry* a, const PaletteCacheEntry* b) { return a->stamp < b->stamp; });
    use_counter = 0;
    for (PaletteCacheEntry* entry : used) entry->stamp = use_counter++;
}

// The stamp of a use: the counter, then counted on.
int32_t NextStamp() {
    // Renumbering only at the top of the range keeps use_counter++ from overflowing while keeping
    // the order PickVictim depends on.
    if (use_counter == INT32_MAX) RenumberStamps();
    return use_counter++;
}

void MakeSharedPalettes() {
    // Made at the sprite depth of the moment, so ResetSharedPalettes must be called for them to be
    // made again at a new depth.
    std::fill_n(shared.colours[0], 256, 0u);
    shared.free_count[0] = 0;
    for (int p = 1; p < kMaxPalettes; ++p) {
        shared.colours[p][0] = static_cast<uint32_t>(makecol_depth(sprite_depth, 254, 0, 254));
        std::fill_n(shared.colours[p] + 1, 255, 0xFFFFFFFFu);
        shared.free_count[p] = 255;
    }
    shared.made = true;
}

// A pixel value of the depth with its mask colour answered as nothing.
bool OpaqueValue(int depth, uint32_t pixel, uint32_t* value) {
    switch (depth) {
        case 15: *value = pixel & 0x7FFF; return *value != 0x7C1F;
        case 16: *value = pixel; return pixel != 0xF81F;
        default: *value = pixel & 0xFFFFFF; return *value != 0xFF00FF;
    }
}

// Where a colour sits in a shared palette, 256 when it is not there. Entry 0
// is the transparent index, so a sprite colour equal to it still needs an
// entry of its own.
int IndexInPalette(const uint32_t* palette, uint32_t colour) {
    // Searching only from index 1 means the filler 0xFFFFFFFF never matches a colour: colours
    // passed here are masked to 24 bits or fewer.
    return static_cast<int>(std::find(palette + 1, palette + 256, colour) - palette);
}

int32_t MissingColours(const uint32_t* palette, const std::vector<uint32_t>& colours) {
    return static_cast<int32_t>(std::count_if(colours.begin(), colours.end(),
                                              [&](uint32_t colour) { return IndexInPalette(palette, colour) == 256; }));
}

// The shared palette that takes the colours with the fewest additions, or -1.
int ChoosePalette(const std::vector<uint32_t>& colours) {
    int best = -1;
    int32_t best_missing = 0;
    for (int p = 0; p < kMaxPalettes; ++p) {
        const int32_t missing = MissingColours(shared.colours[p], colours);
        if (missing == 0) return p;
        if (missing <= shared.free_count[p] && (best < 0 || missing < best_missing)) {
            best = p;
            best_missing = missing;
        }
    }
    return best;
}

// The next free slot is 256 minus the free count: with 255 free, index 1. ChoosePalette has
// already checked that the missing colours fit, and the list holds no duplicates, so each is added
// once.
void AddMissingColours(int p, const std::vector<uint32_t>& colours) {
    uint32_t* palette = shared.colours[p];
    for (uint32_t colour : colours) {
        if (IndexInPalette(palette, colour) != 256) continue;
        palette[256 - shared.free_count[p]] = colour;
        --shared.free_count[p];
    }
}

std::unique_ptr<uint32_t[]> ScreenColours(const RGB* palette, int depth) {
    std::unique_ptr<uint32_t[]> table(new uint32_t[256]);
    for (int i = 0; i < 256; ++i) {
        // Palette components are 6-bit and multiplied by 4 here, so 63 becomes 252.
        table[i] = static_cast<uint32_t>(
            makecol_depth(depth, palette[i].r * 4, palette[i].g * 4, palette[i].b * 4));
    }
    return table;
}

// Takes ownership: when it converts, the bitmap passed in is destroyed and the new one returned.
BITMAP* ConvertDepth(BITMAP* bitmap, int depth) {
    if (bitmap_color_depth(bitmap) == depth) return bitmap;
    BITMAP* converted = CreateBitmapOrDie(depth, bitmap->w, bitmap->h, __LINE__);
    blit(bitmap, converted, 0, 0, 0, 0, bitmap->w, bitmap->h);
    destroy_bitmap(bitmap);
    return converted;
}

// A bitmap of the depth cleared to its mask colour.
BITMAP* ClearedBitmap(int depth, int width, int height) {
    // Cleared to the mask colour so that pixels a later draw leaves alone stay transparent.
    BITMAP* bitmap = CreateBitmapOrDie(depth, width, height, __LINE__);
    clear_to_color(bitmap, bitmap_mask_color(bitmap));
    return bitmap;
}

// A 6-bit palette component scaled to 8 bits. The palette of an 8-bit
// screen comes from a file, so a larger value counts as the brightest
// rather than indexing past the 64-entry table.
int ScaleSixBits(unsigned char component) { return _rgb_scale_6[std::min<int>(component, 63)]; }

}  // namespace

void InitSprites(int colour_depth) {
    // The depth is set first because the palette colours, the blender and any cache contents all
    // depend on it.
    sprite_depth = colour_depth;
    PALETTE palette;
    get_palette(palette);
    for (int i = 0; i < 256; ++i) {
        current_palette_colours[i] = static_cast<uint32_t>(makecol_depth(
            sprite_depth, ScaleSixBits(palette[i].r), ScaleSixBits(palette[i].g), ScaleSixBits(palette[i].b)));
    }
    CacheSpriteBlender();
    // Reallocating also marks every entry free, so no lit table of the old depth survives.
    if (!AllocatePaletteCache(palette_cache_count)) OutOfMemory(__LINE__);
    // Kept images hold colours of the old palette at the old depth.
    DropAllMappedRuns();
}

int GetSpriteColourDepth() { return sprite_depth; }

const uint32_t* GetCurrentPaletteColours() { return current_palette_colours; }

void CacheSpriteBlender() {
    int* colour = nullptr;
    BLENDER_FUNC* slot = BlenderSlot(sprite_depth, &colour);
    if (!slot) return;
    // Before any blender mode was set the library has none; lit drawing
    // then multiplies, as it does once the map view installs its blender.
    cached_blender = *slot ? *slot : sprite_depth == 15 ? MultiplyBlender15
                                   : sprite_depth == 16 ? MultiplyBlender16
                                                        : MultiplyBlender24;
}

// At least one entry. If the new size cannot be had, the old size is made again (fatal when even
// that fails) and false returned; either way the cache ends up empty.
bool SetPaletteCacheSize(int32_t entries) {
    entries = std::max<int32_t>(entries, 1);
    if (AllocatePaletteCache(entries)) return true;
    if (!AllocatePaletteCache(palette_cache_count)) OutOfMemory(__LINE__);
    return false;
}

int32_t GetPaletteCacheSize() { return palette_cache_count; }

void ClearPaletteCache() {
    if (!palette_cache) return;
    for (int32_t i = 0; i < palette_cache_count; ++i) ResetEntry(palette_cache[i]);
}

void FreePaletteCache() { palette_cache.reset(); }

// Needs an allocated cache and an index below GetPaletteCacheSize; neither is checked here.
PaletteCacheEntryState GetPaletteCacheEntry(int index) {
    const PaletteCacheEntry& entry = palette_cache[index];
    return {entry.key, entry.stamp, entry.source};
}

// The next stamp handed out is this value.
void SetPaletteCacheUseCounter(int32_t value) { use_counter = value; }

const uint32_t* BuildLitColourTable(const Sprite& sprite, uint32_t light) {
    // The source is never null: a sprite without a table uses the current palette's colours.
    const uint32_t* source = sprite.GetColourTable() ? sprite.GetColourTable() : current_palette_colours;
    // With a used-colour list the lit colours go into the scratch table and are never cached, so
    // the pointer returned holds only until the next such call.
    if (sprite.GetUsedColourCount() > 0) {
        const uint8_t* used = sprite.GetUsedColours();
        for (int32_t i = 0; i < sprite.GetUsedColourCount(); ++i) {
            scratch_lit_table[used[i]] = Blend(light, source[used[i]]);
        }
        return scratch_lit_table;
    }
    // The cache may have been freed by FreePaletteCache; it is made again here at its last size.
    if (!palette_cache && !AllocatePaletteCache(palette_cache_count)) OutOfMemory(__LINE__);
    PaletteCacheEntry* entry = FindCached(light, source);
    if (entry) {
        entry->stamp = NextStamp();
        return entry->table;
    }
    // On a miss an entry is taken over (a free one first) and all 256 colours are lit into it.
    entry = PickVictim();
    entry->key = static_cast<int32_t>(light);
    entry->stamp = NextStamp();
    entry->source = source;
    for (int i = 0; i < 256; ++i) entry->table[i] = Blend(light, source[i]);
    return entry->table;
}

// Made on first use; the index is not checked against kMaxPalettes.
const uint32_t* GetSharedPalette(int index) {
    if (!shared.made) MakeSharedPalettes();
    return shared.colours[index];
}

int32_t GetSharedPaletteFreeCount(int index) {
    if (!shared.made) MakeSharedPalettes();
    return shared.free_count[index];
}

// Only marks the palettes to be made again on next use; tables already pointing into them keep
// pointing at the same storage.
void ResetSharedPalettes() { shared.made = false; }

// --- Sprite ---

Sprite::Sprite(SpriteKind kind) : kind_(kind) { ClearPaletteCache(); }

// Cache entries are keyed by table address, which this sprite's own table may have been, so every
// entry is freed with it.
Sprite::~Sprite() {
    FreeImage();
    ClearPaletteCache();
}

BITMAP* Sprite::GetBitmap() const { return bitmap_; }

RLE_SPRITE* Sprite::GetRle() const { return rle_; }

// The table is borrowed: it must outlive its use by this sprite.
void Sprite::SetColourTable(const uint32_t* table) {
    owned_table_.reset();
    colour_table_ = table;
}

// The sprite owns this table until the image is freed or another table is set.
void Sprite::TakeColourTable(std::unique_ptr<uint32_t[]> table) {
    owned_table_ = std::move(table);
    colour_table_ = owned_table_.get();
}

void Sprite::FreeImage() {
    // Kept runs go first since they were made from the image and table freed below; the kind
    // stays, everything else returns to empty and opaque.
    ForgetMappedRuns(&mapped_runs_);
    if (bitmap_) destroy_bitmap(bitmap_);
    if (rle_) destroy_rle_sprite(rle_);
    bitmap_ = nullptr;
    rle_ = nullptr;
    callback_ = nullptr;
    owned_table_.reset();
    colour_table_ = nullptr;
    used_colours_.reset();
    used_colour_count_ = 0;
    opacity_ = kOpaque;
    width_ = height_ = 0;
}

// Any earlier image is freed first, so a false return leaves the sprite empty. Kinds with no 8-bit
// form answer false.
bool Sprite::SetFrom8Bit(int width, int height, const uint8_t* indices) {
    FreeImage();
    switch (kind_) {
        case SpriteKind::Paletted: bitmap_ = MakeBitmap8(width, height, indices); break;
        case SpriteKind::Bitmap: {
            BITMAP* bitmap = MakeBitmapFromIndices(width, height, indices);
            if (bitmap) bitmap_ = ConvertDepth(bitmap, sprite_depth);
            break;
        }
        case SpriteKind::Rle: {
            RLE_SPRITE* rle = MakeRleFromIndices(width, height, indices);
            // ConvertRle sets rle_ itself, taking ownership of the sprite it is given.
            if (rle) ConvertRle(rle);
            break;
        }
        case SpriteKind::PalettedRle: rle_ = MakeRle8(width, height, indices); break;
        default: return false;
    }
    if (!bitmap_ && !rle_) return false;
    width_ = width;
    height_ = height;
    return true;
}

bool Sprite::SetFromTrueColour(int width, int height, int bits, const uint8_t* data) {
    FreeImage();
    switch (kind_) {
        case SpriteKind::Bitmap: {
            BITMAP* bitmap = MakeBitmapFromRgb(width, height, bits, data);
            if (bitmap) bitmap_ = ConvertDepth(bitmap, sprite_depth);
            break;
        }
        case SpriteKind::Rle: {
            RLE_SPRITE* rle = MakeRleFromRgb(width, height, bits, data);
            if (rle) ConvertRle(rle);
            break;
        }
        case SpriteKind::AlphaBitmap: bitmap_ = MakeAlphaBitmap(width, height, data); break;
        case SpriteKind::AlphaRle: rle_ = MakeAlphaRle(width, height, data); break;
        default: return false;
    }
    if (!bitmap_ && !rle_) return false;
    width_ = width;
    height_ = height;
    return true;
}

// Takes ownership of the bitmap; the kind comes from its depth, and only an 8-bit bitmap gets its
// used colours listed.
void Sprite::SetFromBitmap(BITMAP* bitmap, bool keep_alpha) {
    FreeImage();
    width_ = bitmap->w;
    height_ = bitmap->h;
    const int depth = bitmap_color_depth(bitmap);
    if (depth == 8) {
        kind_ = SpriteKind::Paletted;
        bitmap_ = bitmap;
        ListUsedColours();
    } else if (depth == 32 && keep_alpha) {
        kind_ = SpriteKind::AlphaBitmap;
        bitmap_ = bitmap;
    } else {
        kind_ = SpriteKind::Bitmap;
        bitmap_ = ConvertDepth(bitmap, sprite_depth);
    }
}

void Sprite::SetFromRle(RLE_SPRITE* rle, bool keep_alpha) {
    FreeImage();
    width_ = rle->w;
    height_ = rle->h;
    if (rle->color_depth == 8) {
        kind_ = SpriteKind::PalettedRle;
        rle_ = rle;
    } else if (rle->color_depth == 32 && keep_alpha) {
        kind_ = SpriteKind::AlphaRle;
        rle_ = rle;
    } else {
        kind_ = SpriteKind::Rle;
        ConvertRle(rle);
    }
}

// Takes over a truecolour run-length sprite, redone at the sprite depth when
// it has another one.
void Sprite::ConvertRle(RLE_SPRITE* rle) {
    if (rle->color_depth == sprite_depth) {
        rle_ = rle;
        return;
    }
    BITMAP* own_depth = ClearedBitmap(rle->color_depth, rle->w, rle->h);
    draw_rle_sprite(own_depth, rle, 0, 0);
    destroy_rle_sprite(rle);
    BITMAP* converted = ConvertDepth(own_depth, sprite_depth);
    rle_ = get_rle_sprite(converted);
    destroy_bitmap(converted);
    if (!rle_) OutOfMemory(__LINE__);
}

// Example: a bitmap using indices 0, 3, 3 and 7 gives the count 3 and the list 0, 3, 7; index 0 is
// listed when it appears.
void Sprite::ListUsedColours() {
    bool used[256] = {};
    for (int y = 0; y < bitmap_->h; ++y) {
        for (int x = 0; x < bitmap_->w; ++x) used[bitmap_->line[y][x]] = true;
    }
    used_colour_count_ = static_cast<int32_t>(std::count(used, used + 256, true));
    used_colours_.reset(new uint8_t[static_cast<size_t>(used_colour_count_)]);
    for (int i = 0, n = 0; i < 256; ++i) {
        if (used[i]) used_colours_[n++] = static_cast<uint8_t>(i);
    }
}

void Sprite::SetCallback(SpriteDrawFunc draw, int width, int height) {
    FreeImage();
    kind_ = SpriteKind::Callback;
    callback_ = draw;
    width_ = width;
    height_ = height;
}

// Bakes the palette into the pixels: paletted kinds become truecolour Bitmap or Rle at the sprite
// depth; other kinds are left as they are.
void Sprite::ApplyPalette(const RGB* palette) {
    if (kind_ != SpriteKind::Paletted && kind_ != SpriteKind::PalettedRle) return;
    BITMAP* bitmap = ClearedBitmap(sprite_depth, width_, height_);
    const std::unique_ptr<uint32_t[]> table = ScreenColours(palette, sprite_depth);
    if (kind_ == SpriteKind::Paletted) {
        DrawMapped8Bit(bitmap, bitmap_, 0, 0, table.get());
        ReplaceImage(SpriteKind::Bitmap, bitmap);
    } else {
        DrawRleMapped(bitmap, rle_, 0, 0, table.get());
        ReplaceImage(SpriteKind::Rle, bitmap);
    }
}

// Takes the picture as the image of the kind (made into a run-length sprite
// for the run-length kinds); the opacity stays.
void Sprite::ReplaceImage(SpriteKind kind, BITMAP* picture) {
    // The opacity is saved because FreeImage resets it to opaque.
    const int32_t opacity = opacity_;
    FreeImage();
    kind_ = kind;
    width_ = picture->w;
    height_ = picture->h;
    opacity_ = opacity;
    if (kind != SpriteKind::Rle && kind != SpriteKind::PalettedRle) {
        bitmap_ = picture;
        return;
    }
    // The picture is destroyed once its runs are made, so ownership passes in either branch.
    rle_ = get_rle_sprite(picture);
    destroy_bitmap(picture);
    if (!rle_) OutOfMemory(__LINE__);
}

void Sprite::ReduceToPalette() {
    if (kind_ != SpriteKind::Bitmap && kind_ != SpriteKind::Rle) return;
    if (!shared.made) MakeSharedPalettes();
    const int depth = kind_ == SpriteKind::Bitmap ? bitmap_color_depth(bitmap_) : rle_->color_depth;
    // The colours come from an opaque draw: a translucent one would blend
    // them with the mask colour. The opacity stays for drawing.
    BITMAP* drawn = ClearedBitmap(depth, width_, height_);
    DrawPlain(drawn, 0, 0);
    std::vector<uint32_t> colours;
    // Reserves for the worst case, every pixel opaque.
    colours.reserve(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            uint32_t value;
            if (OpaqueValue(depth, static_cast<uint32_t>(getpixel(drawn, x, y)), &value)) {
                colours.push_back(value);
            }
        }
    }
    // Sorted and without duplicates, so lower_bound below finds each colour's position.
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    // A palette can take at most 255 new colours; with more, or with no
    // palette left that takes them, the sprite stays truecolour.
    const int p = colours.size() < 256 ? ChoosePalette(colours) : -1;
    if (p < 0) {
        destroy_bitmap(drawn);
        return;
    }
    AddMissingColours(p, colours);
    std::vector<uint8_t> index_of(colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        // Looked up only after adding, so every colour is found at an index from 1 to 255.
        index_of[i] = static_cast<uint8_t>(IndexInPalette(shared.colours[p], colours[i]));
    }
    BITMAP* indices = CreateBitmapOrDie(8, width_, height_, __LINE__);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            uint32_t value;
            // Mask-colour pixels keep index 0, the transparent index.
            uint8_t index = 0;
            if (OpaqueValue(depth, static_cast<uint32_t>(getpixel(drawn, x, y)), &value)) {
                index = index_of[static_cast<size_t>(
                    std::lower_bound(colours.begin(), colours.end(), value) - colours.begin())];
            }
            indices->line[y][x] = index;
        }
    }
    destroy_bitmap(drawn);
    ReplaceImage(kind_ == SpriteKind::Bitmap ? SpriteKind::Paletted : SpriteKind::PalettedRle, indices);
    // Set after ReplaceImage, whose FreeImage clears the table; the palette is borrowed, not
    // owned.
    colour_table_ = shared.colours[p];
}

const uint32_t* Sprite::DrawingTable() const {
    return colour_table_ ? colour_table_ : current_palette_colours;
}

void Sprite::Draw(BITMAP* target, int x, int y) const {
    if (opacity_ != kOpaque) {
        DrawTranslucent(target, x, y, opacity_);
        return;
    }
    DrawPlain(target, x, y);
}

// The alpha kinds draw with the alpha blender, which takes no opacity, so 0 is passed.
void Sprite::DrawPlain(BITMAP* target, int x, int y) const {
    switch (kind_) {
        case SpriteKind::Paletted: DrawMapped8Bit(target, bitmap_, x, y, DrawingTable()); break;
        case SpriteKind::Bitmap: draw_sprite(target, bitmap_, x, y); break;
        case SpriteKind::Rle: draw_rle_sprite(target, rle_, x, y); break;
        case SpriteKind::AlphaBitmap:
        case SpriteKind::AlphaRle: DrawTranslucent(target, x, y, 0); break;
        // Draws from kept runs, made again when the table's colours or the target's pixel size
        // change.
        case SpriteKind::PalettedRle: DrawRleMappedKept(&mapped_runs_, target, rle_, x, y, DrawingTable()); break;
        case SpriteKind::Callback: callback_(target, x, y); break;
    }
}

void Sprite::DrawLit(BITMAP* target, int x, int y, uint32_t light) const {
    if (opacity_ != kOpaque) {
        DrawLitTranslucent(target, x, y, light, opacity_);
        return;
    }
    DrawLitOpaque(target, x, y, light);
}

// The image as kept runs at the target's pixel size; null for the kinds
// without them and when a truecolour image is not at the target's depth.
const MappedRuns* Sprite::Runs(BITMAP* target) const {
    const int depth = bitmap_color_depth(target);
    RunsSource source;
    switch (kind_) {
        case SpriteKind::Paletted:
            source.bitmap8 = bitmap_;
            source.table = DrawingTable();
            break;
        case SpriteKind::PalettedRle:
            source.rle8 = rle_;
            source.table = DrawingTable();
            break;
        case SpriteKind::Bitmap:
            if (bitmap_color_depth(bitmap_) != depth) return nullptr;
            source.bitmap = bitmap_;
            break;
        case SpriteKind::Rle:
            if (rle_->color_depth != depth) return nullptr;
            source.rle = rle_;
            break;
        default: return nullptr;
    }
    // KeptRuns answers null for pixel sizes the runs do not serve, and the callers then draw the
    // library's way.
    return KeptRuns(&mapped_runs_, source, MappedBytesPerPixel(depth));
}

// The mapped 8-bit blitter clips whatever the target's clipping says.
RunsClip Sprite::Clipping() const { return kind_ == SpriteKind::Paletted ? RunsClip::kAlways : RunsClip::kByTarget; }

// Runs lit at the screen's depth, when the light multiplies as they do.
const MappedRuns* Sprite::LitRuns(BITMAP* target) const {
    // The light is a colour at the sprite depth, so the runs only serve targets of that depth.
    if (bitmap_color_depth(target) != sprite_depth || !LightMultiplies()) return nullptr;
    return Runs(target);
}

void Sprite::DrawLitOpaque(BITMAP* target, int x, int y, uint32_t light) const {
    if (const MappedRuns* runs = LitRuns(target)) {
        // The library's lit drawers would leave the light in its blender.
        if (kind_ == SpriteKind::Bitmap || kind_ == SpriteKind::Rle) InstallLitBlender(light);
        DrawMappedRunsLit(target, *runs, x, y, light, Clipping());
        return;
    }
    switch (kind_) {
        case SpriteKind::Paletted:
            // The lit table may be the scratch table or a cache entry another call can take over,
            // so it is used at once.
            DrawMapped8Bit(target, bitmap_, x, y, BuildLitColourTable(*this, light));
            break;
        case SpriteKind::PalettedRle:
            DrawRleMapped(target, rle_, x, y, BuildLitColourTable(*this, light));
            break;
        case SpriteKind::Bitmap:
            InstallLitBlender(light);
            draw_lit_sprite(target, bitmap_, x, y, 0);
            break;
        case SpriteKind::Rle:
            InstallLitBlender(light);
            draw_lit_rle_sprite(target, rle_, x, y, 0);
            break;
        case SpriteKind::AlphaBitmap:
        case SpriteKind::AlphaRle: DrawLitTranslucent(target, x, y, light, 0); break;
        case SpriteKind::Callback:
            InstallLitBlender(light);
            callback_(target, x, y);
            break;
    }
}

// set_trans_blender changes the library's global blender, so callers must not expect an earlier
// blender to survive.
void Sprite::DrawTranslucent(BITMAP* target, int x, int y, int32_t opacity) const {
    switch (kind_) {
        case SpriteKind::Bitmap:
            set_trans_blender(0, 0, 0, opacity);
            draw_trans_sprite(target, bitmap_, x, y);
            break;
        case SpriteKind::Rle:
            set_trans_blender(0, 0, 0, opacity);
            draw_trans_rle_sprite(target, rle_, x, y);
            break;
        case SpriteKind::AlphaBitmap:
            set_alpha_blender();
            draw_trans_sprite(target, bitmap_, x, y);
            break;
        case SpriteKind::AlphaRle:
            set_alpha_blender();
            draw_trans_rle_sprite(target, rle_, x, y);
            break;
        case SpriteKind::Callback:
            // The callback draws in translucent mode, and solid mode is put back after it.
            drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
            set_trans_blender(0, 0, 0, opacity);
            callback_(target, x, y);
            solid_mode();
            break;
        case SpriteKind::Paletted:
        case SpriteKind::PalettedRle: DrawPalettedTranslucent(target, x, y, opacity); break;
    }
}

// Opacities outside 0 to 255, and targets the runs cannot serve, go to the table-based translucent
// drawers.
void Sprite::DrawPalettedTranslucent(BITMAP* target, int x, int y, int32_t opacity) const {
    if (RunOpacity(opacity)) {
        if (const MappedRuns* runs = Runs(target)) {
            DrawMappedRunsTranslucent(target, *runs, x, y, opacity, Clipping());
            return;
        }
    }
    if (kind_ == SpriteKind::Paletted)
        DrawMapped8BitTranslucent(target, bitmap_, x, y, DrawingTable(), opacity);
    else
        DrawRleMappedTranslucent(target, rle_, x, y, DrawingTable(), opacity);
}

void Sprite::DrawLitTranslucent(BITMAP* target, int x, int y, uint32_t light, int32_t opacity) const {
    // The light is split into channels at the sprite depth for the tinted alpha drawers.
    const int red = getr_depth(sprite_depth, static_cast<int>(light));
    const int green = getg_depth(sprite_depth, static_cast<int>(light));
    const int blue = getb_depth(sprite_depth, static_cast<int>(light));
    // The alpha kinds are tinted through their own alpha; the opacity is not used.
    if (kind_ == SpriteKind::AlphaBitmap) {
        DrawTintedAlpha(target, bitmap_, red, green, blue, x, y);
        return;
    }
    if (kind_ == SpriteKind::AlphaRle) {
        // Unpacked over a transparent background, whose alpha 0 leaves the
        // target as it is.
        BITMAP* unpacked = ClearedBitmap(32, width_, height_);
        draw_rle_sprite(unpacked, rle_, 0, 0);
        DrawTintedAlpha(target, unpacked, red, green, blue, x, y);
        destroy_bitmap(unpacked);
        return;
    }
    if (RunOpacity(opacity)) {
        if (const MappedRuns* runs = LitRuns(target)) {
            if (kind_ == SpriteKind::Bitmap || kind_ == SpriteKind::Rle) InstallLitBlender(light);
            set_trans_blender(0, 0, 0, opacity);
            // The lit picture is drawn as the library's sprite drawers do,
            // clipped only while the target's clipping is on.
            DrawMappedRunsLitTranslucent(target, *runs, x, y, light, opacity, RunsClip::kByTarget);
            return;
        }
    }
    // Otherwise the lit picture is drawn opaque into a bitmap of the target's depth cleared to the
    // mask colour, then blended over, so untouched pixels stay transparent.
    BITMAP* lit = ClearedBitmap(bitmap_color_depth(target), width_, height_);
    DrawLitOpaque(lit, 0, 0, light);
    set_trans_blender(0, 0, 0, opacity);
    draw_trans_sprite(target, lit, x, y);
    destroy_bitmap(lit);
}

void Sprite::DrawOutline(BITMAP* target, int x, int y, uint32_t colour) const {
    // Only the 8-bit run-length kind has an outline; other kinds draw nothing.
    if (kind_ == SpriteKind::PalettedRle) DrawRleOutline(target, rle_, x, y, colour);
}

void Sprite::DrawGouraud(BITMAP* target, int x, int y, int c1, int c2, int c3, int c4) const {
    if (kind_ == SpriteKind::Bitmap) DrawGouraudBitmap(target, bitmap_, x, y, c1, c2, c3, c4);
    if (kind_ == SpriteKind::Paletted) DrawGouraudMapped8Bit(target, bitmap_, x, y, c1, c2, c3, c4);
}

void Sprite::DrawWithOpacityMap(BITMAP* target, BITMAP* opacities, int x, int y) const {
    if (kind_ == SpriteKind::Paletted) DrawMapped8BitOpacity(target, bitmap_, opacities, x, y, DrawingTable());
}

bool Sprite::LoadTgaFile(const char* filename, bool keep_alpha) {
    if (kind_ == SpriteKind::Paletted || kind_ == SpriteKind::PalettedRle || kind_ == SpriteKind::Callback) {
        return false;
    }
    // Alpha is kept only when asked and the sprite is of an alpha kind; otherwise the decoded
    // image is colour-converted.
    const bool alpha = keep_alpha && (kind_ == SpriteKind::AlphaBitmap || kind_ == SpriteKind::AlphaRle);
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(filename, &bytes) != WholeFile::kRead) return false;
    const int old_conversion = get_color_conversion();
    // The library's colour conversion is global, so it is set only around the decode and put back
    // at once.
    set_color_conversion(alpha ? COLORCONV_NONE : COLORCONV_TOTAL);
    BITMAP* loaded = DecodeTga(bytes, nullptr);
    set_color_conversion(old_conversion);
    if (!loaded) return false;
    // Saved before the calls below, which choose and set the kind again.
    const SpriteKind kind = kind_;
    if (kind == SpriteKind::Bitmap || kind == SpriteKind::AlphaBitmap) {
        SetFromBitmap(loaded, alpha);
    } else {
        RLE_SPRITE* rle = get_rle_sprite(loaded);
        destroy_bitmap(loaded);
        // On a failure up to here the sprite keeps its old image.
        if (!rle) return false;
        SetFromRle(rle, alpha);
    }
    return true;
}

bool Sprite::LoadRawFile(const char* filename, RGB* palette) {
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(filename, &bytes) != WholeFile::kRead || bytes.size() < 2) return false;
    // The layout is a width byte, a height byte, then width times height indices row by row; at
    // most 255 by 255, so the product cannot overflow.
    const int width = bytes[0], height = bytes[1];
    if (width == 0 || height == 0 || bytes.size() < 2 + static_cast<size_t>(width * height)) return false;
    if (!SetFrom8Bit(width, height, bytes.data() + 2)) return false;
    if (palette && (kind_ == SpriteKind::Paletted || kind_ == SpriteKind::PalettedRle)) {
        // With a palette given, the sprite gets its own table at the sprite depth instead of the
        // current palette's.
        TakeColourTable(ScreenColours(palette, sprite_depth));
    }
    return true;
}

bool Sprite::SaveRawFile(const char* filename) const {
    // Writes the layout LoadRawFile reads, so only paletted bitmaps of up to 255 by 255 can be
    // saved.
    if (kind_ != SpriteKind::Paletted || width_ > 255 || height_ > 255) return false;
    FILE* file = std::fopen(filename, "wb");
    if (!file) return false;
    bool ok = std::fputc(width_, file) != EOF && std::fputc(height_, file) != EOF;
    for (int y = 0; ok && y < height_; ++y) {
        ok = std::fwrite(bitmap_->line[y], 1, static_cast<size_t>(width_), file) == static_cast<size_t>(width_);
    }
    // A failure to close counts as a failed save too.
    return std::fclose(file) == 0 && ok;
}
