/*
 * Builds a generated wall sprite of the fringe archive from its drawn pieces. Build checks the
 * mask and object type, holds references on the group's three pieces while it reads their first
 * frames, and measures the box around their hot spots and sizes. It then draws the pieces into one
 * masked bitmap and puts that image into the archive object, converted to run-length form for an
 * RLE object; the box's top-left corner becomes the offsets.
 */
#include "world/wbuilder.h"

#include <algorithm>
#include <vector>

#include "world/isosprit.h"
#include "maf/sprite.h"
#include "world/sprmngr.h"
#include "support/slicer.h"

namespace {

constexpr char kUnit[] = "src/wbuilder";

struct Piece {
    int32_t index;
    const MultiAnimFrame* frame;
};

// The pieces a mask shows, in drawing order.
std::vector<int32_t> PieceIndices(int32_t mask, int32_t base) {
    std::vector<int32_t> pieces;
    if (mask & 1) pieces.push_back(base - 1);
    if (mask & 2) pieces.push_back(base);
    if (mask & 4) pieces.push_back(base + 2);
    return pieces;
}

const MultiAnimFrame* FirstFrame(int32_t index) {
    const IsoSprite* sprite = FringeSprites().Get(index);
    if (!sprite || sprite->GetFrameCount() == 0) Fatal("%s (%d): Unexpected error", kUnit, __LINE__);
    return &sprite->GetFrame(0);
}

}  // namespace

void WidgetBuilder::Build(int32_t entry, int32_t base, DATAFILE* archive_object, int32_t* offset_x,
                          int32_t* offset_y) {
    // Worked in 64 bits so entry - base cannot overflow; entry = base + 5 gives mask 7, all three
    // pieces.
    const int64_t mask = int64_t{entry} - base + 2;
    if (mask != 3 && mask != 5 && mask != 6 && mask != 7) Fatal("%s (%d): Unexpected error", kUnit, __LINE__);
    if (archive_object->type != DAT_BITMAP && archive_object->type != DAT_RLE_SPRITE)
        Fatal("%s (%d): Unexpected error", kUnit, __LINE__);

    // All three pieces are referenced, even one the mask leaves out, so the frames read below stay
    // loaded until the release at the end.
    const std::vector<int32_t> held = {base - 1, base, base + 2};
    for (int32_t index : held) FringeSprites().AddRef(index);
    std::vector<Piece> pieces;
    for (int32_t index : PieceIndices(static_cast<int32_t>(mask), base)) pieces.push_back({index, FirstFrame(index)});

    // The box starts at the first piece; each allowed mask has at least two bits, so pieces is
    // never empty.
    int left = pieces[0].frame->hot_x, top = pieces[0].frame->hot_y;
    int right = left, bottom = top;
    for (const Piece& piece : pieces) {
        const MultiAnimFrame& frame = *piece.frame;
        left = std::min<int>(left, frame.hot_x);
        top = std::min<int>(top, frame.hot_y);
        right = std::max(right, frame.hot_x + frame.sprite->GetWidth());
        bottom = std::max(bottom, frame.hot_y + frame.sprite->GetHeight());
    }
    // At least 1 by 1, so an empty box still yields a bitmap.
    const int width = std::max(1, right - left), height = std::max(1, bottom - top);
    BITMAP* composed = int64_t{width} * height <= kMaxSpritePixels
                           ? create_bitmap_ex(GetSpriteColourDepth(), width, height)
                           : nullptr;
    if (!composed) Fatal("%s (%d): Not enough memory", kUnit, __LINE__);
    // Mask colour keeps what no piece covers transparent when drawn.
    clear_to_color(composed, bitmap_mask_color(composed));
    for (const Piece& piece : pieces) piece.frame->sprite->Draw(composed, piece.frame->hot_x - left, piece.frame->hot_y - top);

    if (archive_object->type == DAT_BITMAP) {
        destroy_bitmap(static_cast<BITMAP*>(archive_object->dat));
        archive_object->dat = composed;
    } else {
        // The old RLE image is destroyed only after the conversion succeeded.
        RLE_SPRITE* rle = get_rle_sprite(composed);
        destroy_bitmap(composed);
        if (!rle) Fatal("%s (%d): Not enough memory", kUnit, __LINE__);
        destroy_rle_sprite(static_cast<RLE_SPRITE*>(archive_object->dat));
        archive_object->dat = rle;
    }
    *offset_x = left;
    *offset_y = top;
    for (int32_t index : held) FringeSprites().Release(index);
}
