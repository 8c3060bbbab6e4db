// Sprites: one image in one of seven representations, converted when built
// to the sprite colour depth, drawn plainly, lit, translucently or outlined;
// plus the shared palettes that small truecolour sprites are reduced to and
// the cache of lit colour tables that lit paletted drawing goes through.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <memory>

#include "maf/rlecache.h"

enum class SpriteKind : int32_t {
    Paletted = 0,     // 8-bit bitmap of colour indices, 0 transparent
    Bitmap = 1,       // bitmap at the sprite colour depth, mask colour transparent
    Rle = 2,          // run-length sprite at the sprite colour depth
    AlphaBitmap = 3,  // 32-bit bitmap with per-pixel alpha
    AlphaRle = 4,     // 32-bit run-length sprite with per-pixel alpha
    PalettedRle = 5,  // 8-bit run-length sprite of colour indices
    Callback = 6,     // a draw function
};

using SpriteDrawFunc = void (*)(BITMAP* target, int x, int y);

constexpr int32_t kOpaque = -1;
constexpr int kMaxPalettes = 32;

class Sprite {
public:
    explicit Sprite(SpriteKind kind);
    virtual ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    SpriteKind GetKind() const { return kind_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

    // -1 opaque, otherwise the translucency level 0-255 for the trans blender.
    int32_t GetOpacity() const { return opacity_; }
    void SetOpacity(int32_t opacity) { opacity_ = opacity; }

    // The image by kind: a bitmap (kinds 0, 1, 3), a run-length sprite
    // (kinds 2, 4, 5) or null.
    BITMAP* GetBitmap() const;
    RLE_SPRITE* GetRle() const;

    // 256 screen colours for the paletted kinds, or null (then the current
    // palette's colours serve).
    const uint32_t* GetColourTable() const { return colour_table_; }
    void SetColourTable(const uint32_t* table);                 // not owned
    void TakeColourTable(std::unique_ptr<uint32_t[]> table);    // owned, 256 entries

    // Ascending distinct indices of an 8-bit bitmap taken over, else empty.
    int32_t GetUsedColourCount() const { return used_colour_count_; }
    const uint8_t* GetUsedColours() const { return used_colours_.get(); }

    // Builders; each frees the old image and leaves the sprite opaque with no
    // colour table. False when the image cannot be made.
    bool SetFrom8Bit(int width, int height, const uint8_t* indices);
    bool SetFromTrueColour(int width, int height, int bits, const uint8_t* data);
    // Take ownership of the image.
    void SetFromBitmap(BITMAP* bitmap, bool keep_alpha);
    void SetFromRle(RLE_SPRITE* rle, bool keep_alpha);
    void SetCallback(SpriteDrawFunc draw, int width, int height);

    // Kinds 0 and 5 become kinds 1 and 2 through a palette of 6-bit components.
    void ApplyPalette(const RGB* palette);
    // Kinds 1 and 2 with fewer than 256 colours become kinds 0 and 5 indexing
    // one of the shared palettes.
    void ReduceToPalette();

    void Draw(BITMAP* target, int x, int y) const;
    void DrawLit(BITMAP* target, int x, int y, uint32_t light) const;
    void DrawTranslucent(BITMAP* target, int x, int y, int32_t opacity) const;
    void DrawLitTranslucent(BITMAP* target, int x, int y, uint32_t light, int32_t opacity) const;
    void DrawOutline(BITMAP* target, int x, int y, uint32_t colour) const;
    // Corner light levels 0-255: top left, top right, bottom right, bottom left.
    void DrawGouraud(BITMAP* target, int x, int y, int c1, int c2, int c3, int c4) const;
    void DrawWithOpacityMap(BITMAP* target, BITMAP* opacities, int x, int y) const;

    bool LoadTgaFile(const char* filename, bool keep_alpha);
    // Raw 8-bit image: byte width, byte height, then the index rows.
    bool LoadRawFile(const char* filename, RGB* palette);
    bool SaveRawFile(const char* filename) const;

private:
    void FreeImage();
    void DrawPlain(BITMAP* target, int x, int y) const;
    void DrawLitOpaque(BITMAP* target, int x, int y, uint32_t light) const;
    void DrawPalettedTranslucent(BITMAP* target, int x, int y, int32_t opacity) const;
    const MappedRuns* Runs(BITMAP* target) const;
    const MappedRuns* LitRuns(BITMAP* target) const;
    RunsClip Clipping() const;
    const uint32_t* DrawingTable() const;
    void ListUsedColours();
    void ConvertRle(RLE_SPRITE* rle);
    void ReplaceImage(SpriteKind kind, BITMAP* picture);

    SpriteKind kind_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t opacity_ = kOpaque;
    BITMAP* bitmap_ = nullptr;
    RLE_SPRITE* rle_ = nullptr;
    SpriteDrawFunc callback_ = nullptr;
    const uint32_t* colour_table_ = nullptr;
    std::unique_ptr<uint32_t[]> owned_table_;
    int32_t used_colour_count_ = 0;
    std::unique_ptr<uint8_t[]> used_colours_;
    // The image as solid runs at the screen's pixel size, the colours looked
    // up, for plain drawing of the paletted run-length kind and for lit and
    // translucent drawing.
    mutable MappedRunsSlot mapped_runs_ = nullptr;
};

// Module set-up: the sprite colour depth (the screen depth, or 16 for an
// 8-bit screen), the current palette's screen colours, the cached blender
// and a cleared palette cache.
void InitSprites(int colour_depth);
int GetSpriteColourDepth();
// The current palette's 256 screen colours as InitSprites computed them.
const uint32_t* GetCurrentPaletteColours();

// Keeps the library's current blender function and blender colour for the
// sprite depth, so lit drawing keeps using them whatever is installed later.
void CacheSpriteBlender();

// Palette cache of lit colour tables. A size below 1 counts as 1.
bool SetPaletteCacheSize(int32_t entries);
int32_t GetPaletteCacheSize();
void ClearPaletteCache();
void FreePaletteCache();

struct PaletteCacheEntryState {
    int32_t key;             // the light colour, -1 free
    int32_t stamp;           // the use counter at the last use
    const uint32_t* source;  // the colour table the entry was lit from
};
PaletteCacheEntryState GetPaletteCacheEntry(int index);
// Sets the use counter that stamps the entries (lets tests reach the end of
// its range).
void SetPaletteCacheUseCounter(int32_t value);

// The sprite's colour table blended with the light by the cached blender;
// valid until the next call or cache clear.
const uint32_t* BuildLitColourTable(const Sprite& sprite, uint32_t light);

// The shared palettes (made on the first reduction).
const uint32_t* GetSharedPalette(int index);
int32_t GetSharedPaletteFreeCount(int index);
// Forgets every shared palette; sprites must no longer point at them.
void ResetSharedPalettes();
