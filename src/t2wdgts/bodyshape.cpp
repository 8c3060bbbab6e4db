#include "t2wdgts/bodyshape.h"

#include <algorithm>

#include "maf/pixels.h"
#include "maf/sprite.h"
#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/slicer.h"
#include "widgets/dialog.h"
#include "widgets/softlight.h"
#include "world/isosprit.h"
#include "world/sprmngr.h"

namespace {

constexpr char kUnit[] = "src/t2wdgts/bodyshap";
constexpr char kWidgetArchive[] = "widgets.tpk";

// The misc archive's body pictures by race and sex.
constexpr int32_t kBodyItems[kRaceCount][kSexCount] = {{35, 36}, {37, 38}, {43, 44}, {39, 40}, {41, 42}, {45, 46}};
constexpr int32_t kBodyX = 46;
constexpr int32_t kBodyY = 0;
// Every place and the body sit this much below the doll's top edge.
constexpr int32_t kTopMargin = 4;

// Weapons (locations 0-5), shields (11) and anything else held (15).
constexpr uint32_t kHeldThings = 34879;

constexpr DollPlace kPlaces[kDollPlaceCount] = {
    {7, 4 + kTopMargin, 64, 44},           // helm
    {161, 44 + kTopMargin, 512, 39},       // armour
    {7, 44 + kTopMargin, 4096, 42},        // cloak
    {42, 149 + kTopMargin, 8192, 45},      // ring, one hand
    {126, 149 + kTopMargin, 8192, 45},     // ring, the other
    {7, 130 + kTopMargin, 128, 43},        // gloves
    {161, 92 + kTopMargin, kHeldThings, 46},   // weapon hand
    {161, 126 + kTopMargin, kHeldThings, 47},  // shield hand
    {42, 221 + kTopMargin, 256, 41},       // boots
    {161, 160 + kTopMargin, 131072, 37},   // ammunition
    {161, 4 + kTopMargin, 16384, 38},      // amulet
    {7, 87 + kTopMargin, 1024, 40},        // belt
};

int32_t ClampRace(int32_t race) { return std::clamp(race, 0, kRaceCount - 1); }
int32_t ClampSex(int32_t sex) { return std::clamp(sex, 0, kSexCount - 1); }

constexpr int kGhostAlpha = 96;

// The item cells draw a 32-bit placeholder by its own alpha: the drawn
// pixels become faint, the rest clear, as the soft light shows
// them at the other depths.
void GiveGhostAlpha(BITMAP* picture) {
    if (bitmap_color_depth(picture) != 32) return;
    const int clear = bitmap_mask_color(picture);
    for (int y = 0; y < picture->h; ++y)
        for (int x = 0; x < picture->w; ++x) {
            const int pixel = getpixel(picture, x, y);
            putpixel(picture, x, y,
                     pixel == clear ? makeacol32(0, 0, 0, 0) : makeacol32(getr32(pixel), getg32(pixel), getb32(pixel), kGhostAlpha));
        }
}

// A picture of the widget archive at the screen's colour depth, or null
// when the archive lacks it.
DATAFILE* LoadPlaceholder(int32_t entry) {
    const char* path = FileManager::FindFile(kWidgetArchive, 0, 0);
    if (!path) Fatal("%s (%d): File not found: %s", kUnit, __LINE__, kWidgetArchive);
    set_color_conversion(COLORCONV_TOTAL);
    DATAFILE* picture = LoadDatafileObject(path, entry);
    if (picture && (picture[0].type != DAT_BITMAP || !picture[0].dat)) {
        UnloadDatafileObject(picture);
        picture = nullptr;
    }
    if (picture) GiveGhostAlpha(static_cast<BITMAP*>(picture[0].dat));
    return picture;
}

// The body as a plain bitmap of the surface's depth, whatever kind of
// sprite the cache made of it, so that it blends alike at every depth.
BITMAP* FlattenedBody(const Sprite& body, int depth) {
    BITMAP* picture = create_bitmap_ex(depth, body.GetWidth(), body.GetHeight());
    if (!picture) Fatal("%s (%d): Not enough memory", kUnit, __LINE__);
    clear_to_color(picture, bitmap_mask_color(picture));
    body.Draw(picture, 0, 0);
    return picture;
}

}  // namespace

bool PlaceAccepts(uint32_t mask, int32_t location) {
    return location >= 0 && location < kEquipLocationCount && ((mask >> location) & 1u) != 0;
}

BodyShape::BodyShape(int32_t race, int32_t sex) : race_(ClampRace(race)), sex_(ClampSex(sex)) {
    SetStyle(kFrameRaised);
    SetBorderWidth(1);
    SetSize(kWidth, kHeight);
}

BodyShape::~BodyShape() { ReleasePictures(); }

int32_t BodyShape::BodyItem(int32_t race, int32_t sex) { return kBodyItems[ClampRace(race)][ClampSex(sex)]; }

int32_t BodyShape::PlaceCount() { return kDollPlaceCount; }

const DollPlace& BodyShape::Place(int32_t index) { return kPlaces[std::clamp(index, 0, kDollPlaceCount - 1)]; }

BITMAP* BodyShape::Placeholder(int32_t index) const {
    if (index < 0 || index >= kDollPlaceCount || !placeholders_[static_cast<size_t>(index)]) return nullptr;
    return static_cast<BITMAP*>(placeholders_[static_cast<size_t>(index)][0].dat);
}

int BodyShape::OnStart(int c) {
    ReleasePictures();
    body_item_ = BodyItem(race_, sex_);
    MiscSprites().AddRef(body_item_);
    for (int32_t i = 0; i < kDollPlaceCount; ++i)
        if (kPlaces[i].placeholder >= 0) placeholders_[static_cast<size_t>(i)] = LoadPlaceholder(kPlaces[i].placeholder);
    return Widget::OnStart(c);
}

int BodyShape::OnEnd(int c) {
    ReleasePictures();
    return Widget::OnEnd(c);
}

void BodyShape::ReleasePictures() {
    for (DATAFILE*& picture : placeholders_) {
        if (picture) UnloadDatafileObject(picture);
        picture = nullptr;
    }
    if (body_item_ >= 0) MiscSprites().Release(body_item_);
    body_item_ = -1;
    if (body_picture_) destroy_bitmap(body_picture_);
    body_picture_ = nullptr;
}

int BodyShape::Draw(int c) {
    Widget::Draw(c);
    if (BITMAP* surface = GetSurface()) DrawBody(surface);
    return D_O_K;
}

// Lightened and darkened into the background as the frames are.
void BodyShape::DrawBody(BITMAP* surface) {
    const IsoSprite* body = body_item_ >= 0 ? MiscSprites().Get(body_item_) : nullptr;
    const Sprite* sprite = body && body->GetFrameCount() > 0 ? body->GetFrame(0).sprite : nullptr;
    if (!sprite) return;
    const int depth = bitmap_color_depth(surface);
    if (body_picture_ && bitmap_color_depth(body_picture_) != depth) {
        destroy_bitmap(body_picture_);
        body_picture_ = nullptr;
    }
    if (!body_picture_) body_picture_ = FlattenedBody(*sprite, depth);
    const int32_t x = kBodyX, y = kBodyY + kTopMargin;
    if (BeginSoftLight(surface)) {
        draw_trans_sprite(surface, body_picture_, x, y);
        solid_mode();
    } else {
        draw_sprite(surface, body_picture_, x, y);
    }
    SetMultiplyBlender();
}

int BodyShape::OnLPress(int) {
    if (Dialog* owner = GetOwner()) owner->Broadcast(kMsgItemLeftPress, EntryIndex());
    return D_O_K;
}

int BodyShape::OnRPress(int) {
    if (Dialog* owner = GetOwner()) owner->Broadcast(kMsgItemRightPress, EntryIndex());
    return D_O_K;
}
