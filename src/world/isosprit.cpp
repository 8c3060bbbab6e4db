#include "world/isosprit.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <limits>

#include "maf/sprite.h"
#include "support/datafile.h"
#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/slicer.h"
#include "world/wbuilder.h"

namespace {

constexpr char kUnit[] = "src/isosprit";
constexpr int kMaxOpacity = 255;

// A property's decimal value, or `absent` when the object has none. Text
// that is no number counts as 0; values beyond 32 bits are clamped.
int32_t NumberProperty(const DATAFILE* object, int id, int32_t absent) {
    const char* text = get_datafile_property(object, id);
    if (!text || !*text) return absent;
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

bool HasProperty(const DATAFILE* object, int id) {
    const char* text = get_datafile_property(object, id);
    return text && *text;
}

// Whether any pixel of a 32-bit picture carries alpha. A 32-bit image stored
// without alpha reads back with alpha 0 everywhere; drawn with its alpha it
// would be invisible, so only an image that has some keeps it.
bool HasAlpha(BITMAP* picture) {
    const int mask = bitmap_mask_color(picture);
    for (int y = 0; y < picture->h; ++y)
        for (int x = 0; x < picture->w; ++x) {
            const int pixel = getpixel(picture, x, y);
            if (pixel != mask && geta32(pixel) != 0) return true;
        }
    return false;
}

bool RleHasAlpha(RLE_SPRITE* rle) {
    BITMAP* picture = create_bitmap_ex(32, rle->w, rle->h);
    if (!picture) Fatal("%s (%d): Not enough memory", kUnit, __LINE__);
    clear_to_color(picture, bitmap_mask_color(picture));
    draw_rle_sprite(picture, rle, 0, 0);
    const bool alpha = HasAlpha(picture);
    destroy_bitmap(picture);
    return alpha;
}

// Colour conversion is off while an item loads, so images keep the depth
// they were stored with until the sprite converts them.
class NoColourConversion {
public:
    NoColourConversion() : previous_(get_color_conversion()) { set_color_conversion(COLORCONV_NONE); }
    ~NoColourConversion() { set_color_conversion(previous_); }
    NoColourConversion(const NoColourConversion&) = delete;
    NoColourConversion& operator=(const NoColourConversion&) = delete;

private:
    int previous_;
};

}  // namespace

IsoSprite::IsoSprite() = default;

IsoSprite::IsoSprite(const char* archive) : archive_(archive) {}

IsoSprite::IsoSprite(const char* archive, int32_t item, bool translucency_allowed) : archive_(archive) {
    Load(item, translucency_allowed);
}

IsoSprite::~IsoSprite() = default;

void IsoSprite::Load(int32_t item, bool translucency_allowed) {
    NoColourConversion conversion_off;
    // A missing archive, or one that is no regular file, is the file
    // manager's fatal error, naming it.
    const char* path = archive_ ? FileManager::FindFile(archive_, 1, 0) : nullptr;
    std::string problem = "no such entry";
    DATAFILE* object = path && item >= 0 ? LoadDatafileObject(path, item, &problem) : nullptr;
    if (object && object[0].type == DAT_END) {
        UnloadDatafileObject(object);
        object = nullptr;
        problem = "holds no object";
    }
    const char* failure = object ? LoadObject(object, item, translucency_allowed) : problem.c_str();
    if (object) UnloadDatafileObject(object);
    if (failure)
        Fatal("%s (%d): Error reading file: %s, entry %d: %s", kUnit, __LINE__, archive_ ? archive_ : "(no archive)",
              static_cast<int>(item), failure);
}

void IsoSprite::Reload(bool translucency_allowed) {
    if (item_ == -1) return;
    Load(item_, translucency_allowed);
}

const char* IsoSprite::LoadObject(DATAFILE* object, int32_t item, bool translucency_allowed) {
    item_ = item;
    hot_x_ = NumberProperty(object, DAT_ID('H', 'O', 'T', 'X'), -1);
    hot_y_ = NumberProperty(object, DAT_ID('H', 'O', 'T', 'Y'), -1);
    int32_t dx = NumberProperty(object, DAT_ID('D', 'X', ' ', ' '), 0);
    int32_t dy = NumberProperty(object, DAT_ID('D', 'Y', ' ', ' '), 0);
    if (HasProperty(object, DAT_ID('G', 'E', 'N', 'W'))) {
        const int32_t base = NumberProperty(object, DAT_ID('G', 'E', 'N', 'W'), 0);
        WidgetBuilder().Build(item, base, object, &dx, &dy);
    }
    Clear();
    const char* failure = nullptr;
    if (object->type == DAT_RLE_SPRITE)
        failure = LoadImage(object, true, translucency_allowed, dx, dy);
    else if (object->type == DAT_BITMAP)
        failure = LoadImage(object, false, translucency_allowed, dx, dy);
    else
        failure = LoadAnimation(object, translucency_allowed, dx, dy);
    if (failure) {
        Clear();
        return failure;
    }
    Play(0);
    return nullptr;
}

const char* IsoSprite::LoadImage(DATAFILE* object, bool rle, bool translucency_allowed, int32_t dx, int32_t dy) {
    RLE_SPRITE* rle_image = rle ? static_cast<RLE_SPRITE*>(object->dat) : nullptr;
    BITMAP* bitmap_image = rle ? nullptr : static_cast<BITMAP*>(object->dat);
    if (!rle_image && !bitmap_image) return "a picture without pixels";
    const int width = rle ? rle_image->w : bitmap_image->w, height = rle ? rle_image->h : bitmap_image->h;
    if (int64_t{width} * height > kMaxSpritePixels) return "a picture larger than any the game draws";
    const int depth = rle ? rle_image->color_depth : bitmap_color_depth(bitmap_image);
    // Paletted sprites come from MultiAnim files; an 8-bit image here has no
    // palette to be drawn with.
    if (depth == 8) return "an 8-bit picture without a palette";
    const bool keep_alpha =
        translucency_allowed && depth == 32 && (rle ? RleHasAlpha(rle_image) : HasAlpha(bitmap_image));
    const bool alpha_kind = depth == 32;
    Sprite* sprite = new Sprite(rle ? (alpha_kind ? SpriteKind::AlphaRle : SpriteKind::Rle)
                                    : (alpha_kind ? SpriteKind::AlphaBitmap : SpriteKind::Bitmap));
    // The sprite owns the image from here on; the object must not free it.
    object->dat = nullptr;
    if (rle)
        sprite->SetFromRle(rle_image, keep_alpha);
    else
        sprite->SetFromBitmap(bitmap_image, keep_alpha);
    if (translucency_allowed && HasProperty(object, DAT_ID('O', 'P', 'A', 'C'))) {
        const int32_t opacity = NumberProperty(object, DAT_ID('O', 'P', 'A', 'C'), kMaxOpacity);
        sprite->SetOpacity(opacity < 0 ? 0 : opacity > kMaxOpacity ? kMaxOpacity : opacity);
    }
    if (archive_ && std::strcmp(archive_, kFigureArchive) == 0) {
        dx = -sprite->GetWidth() / 2;
        dy = -sprite->GetHeight();
    }
    sprite->ReduceToPalette();
    if (AddFrameSprite(sprite, static_cast<int16_t>(dx), static_cast<int16_t>(dy)) != kMafOk) {
        delete sprite;
        return "a picture that cannot be kept";
    }
    return nullptr;
}

const char* IsoSprite::LoadAnimation(const DATAFILE* object, bool translucency_allowed, int32_t dx, int32_t dy) {
    // Only an object kept as its bytes can be a MultiAnim file image.
    const auto* image = static_cast<const uint8_t*>(object->dat);
    if (!IsByteObjectType(static_cast<uint32_t>(object->type)) || !image || object->size <= 0)
        return "neither a picture nor an animation";
    if (LoadFromMemory(image, static_cast<size_t>(object->size), false, translucency_allowed) != kMafOk)
        return "a damaged animation";
    if (GetPalette()) ApplyPalette();
    for (int32_t i = 0; i < GetFrameCount(); ++i) {
        const MultiAnimFrame& frame = GetFrame(i);
        frame.sprite->ReduceToPalette();
        SetFrame(i, frame.sprite, static_cast<int16_t>(frame.hot_x + dx), static_cast<int16_t>(frame.hot_y + dy));
    }
    return nullptr;
}
