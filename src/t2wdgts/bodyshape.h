// BodyShape: the paper doll of the character information dialog. A body
// picture of one race and sex, drawn translucent, with the places around it
// where the dialog puts its equipment cells: each place has a position in
// the doll, the equipment locations it accepts (a bit per location, which
// is an item class) and the picture of its empty cell. Presses on the doll
// go to its dialog as item-cell presses do.
#pragma once

#include <allegro.h>

#include <array>
#include <cstdint>

#include "widgets/widget.h"

class IsoSprite;

constexpr int32_t kRaceCount = 6;
constexpr int32_t kSexCount = 2;
constexpr int32_t kDollPlaceCount = 12;
// Bits of a place mask: equipment location n is bit 1 << n, so only
// locations below this have one.
constexpr int32_t kEquipLocationCount = 32;

struct DollPlace {
    int32_t x;         // in the doll
    int32_t y;         // in the doll, the doll's 4-pixel top margin included
    uint32_t mask;     // the equipment locations it accepts
    int32_t placeholder;  // the widget archive's picture of the empty cell, -1 none
};

// Whether a place mask accepts equipment location `location`: never for a
// location that has no bit.
bool PlaceAccepts(uint32_t mask, int32_t location);

class BodyShape : public Widget {
public:
    static constexpr int32_t kWidth = 200;
    static constexpr int32_t kHeight = 262;

    // A race outside 0-5 or a sex outside 0-1 draws the nearest one.
    BodyShape(int32_t race, int32_t sex);
    ~BodyShape() override;

    int32_t race() const { return race_; }
    int32_t sex() const { return sex_; }
    // The misc archive's body picture of a (race, sex), clamped as above.
    static int32_t BodyItem(int32_t race, int32_t sex);
    // The places, the same for every race and sex.
    static int32_t PlaceCount();
    static const DollPlace& Place(int32_t index);
    // The picture of place `index`'s empty cell while the doll is started
    // (loaded at the screen's colour depth), else null.
    BITMAP* Placeholder(int32_t index) const;

    // Takes the body picture and the placeholders; OnEnd lets them go.
    int OnStart(int c) override;
    int OnEnd(int c) override;
    int Draw(int c) override;
    int OnLPress(int c) override;
    int OnRPress(int c) override;

private:
    void ReleasePictures();
    void DrawBody(BITMAP* surface);

    int32_t race_;
    int32_t sex_;
    int32_t body_item_ = -1;  // referenced in the misc sprite cache while started
    BITMAP* body_picture_ = nullptr;  // the body as drawn, made at the first draw
    std::array<DATAFILE*, kDollPlaceCount> placeholders_{};
};
