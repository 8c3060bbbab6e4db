// Iso sprites: one object of a sprite archive (floors, fringes, figures,
// objects, misc, widgets) loaded as an animation with the offsets that place
// it on a map cell, and the hot spot its properties give.
//
// Properties read (decimal text): "DX  " and "DY  " are added to every
// frame's offsets; "GENW" composes the image from wall pieces (wbuilder.h);
// "HOTX" and "HOTY" are the hot spot; "OPAC" is the opacity of a one-image
// sprite when translucency is allowed. Objects of type "BMP " and "RLE " are
// one image; any other type holds a MultiAnim file image. Figures of
// "chars.tpk" stand with their feet on the cell's anchor.
#pragma once

#include <allegro.h>

#include <cstdint>

#include "maf/animplay.h"

class IsoSprite : public PlayableMultiAnim {
public:
    // Empty: no archive, item -1, hot spot (-1, -1).
    IsoSprite();
    // Bound to the archive (not owned; a bare name the file manager finds),
    // nothing loaded yet.
    explicit IsoSprite(const char* archive);
    // Loads the item at once; any failure is fatal.
    IsoSprite(const char* archive, int32_t item, bool translucency_allowed);
    ~IsoSprite() override;

    // Loads item n of the archive and starts sequence 0. An item the archive
    // lacks or cannot give as a sprite is fatal.
    void Load(int32_t item, bool translucency_allowed);
    // Loads the same item again (after the transparency option changed);
    // nothing for an empty sprite.
    void Reload(bool translucency_allowed);

    // Builds the sprite from an archive object already in memory, as Load
    // does after reading it, and starts sequence 0. Answers null, or what is
    // wrong with the object, which Load reports. Ownership of a "BMP " or
    // "RLE " image passes to the sprite (the object's data pointer is
    // cleared).
    const char* LoadObject(DATAFILE* object, int32_t item, bool translucency_allowed);

    int32_t GetHotX() const override { return hot_x_; }
    int32_t GetHotY() const override { return hot_y_; }
    const char* GetArchive() const { return archive_; }
    int32_t GetItem() const { return item_; }

private:
    const char* LoadImage(DATAFILE* object, bool rle, bool translucency_allowed, int32_t dx, int32_t dy);
    const char* LoadAnimation(const DATAFILE* object, bool translucency_allowed, int32_t dx, int32_t dy);

    const char* archive_ = nullptr;
    int32_t item_ = -1;
    int32_t hot_x_ = -1;
    int32_t hot_y_ = -1;
};

// The largest image, in pixels, that a sprite is made from. Converting an
// image draws it whole at least once; a run-length image that claims a huge
// size in a few bytes must not make the loader allocate gigabytes.
constexpr int64_t kMaxSpritePixels = int64_t{2048} * 2048;

// The archive whose figures stand with their feet on the anchor.
constexpr char kFigureArchive[] = "chars.tpk";
