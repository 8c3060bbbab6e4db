// Generated wall sprites. Wall fringes come in groups of seven items of
// "fringes.tpk" around a base index b: three drawn pieces (b - 1, b and
// b + 2) and four combinations of them. An item with the property "GENW"
// (the base of its group) is composed from the pieces when it loads; its
// index r gives the mask m = r - b + 2 of the pieces it shows: bit 1 is
// b - 1, bit 2 is b, bit 4 is b + 2. Only m = 3, 5, 6 and 7 exist.
#pragma once

#include <allegro.h>

#include <cstdint>

class WidgetBuilder {
public:
    virtual ~WidgetBuilder() = default;

    // Replaces the image of the archive object (a "BMP " or "RLE " object) by
    // the composition of item `entry` of the group with base `base`, and sets
    // the offsets at which the new image is drawn. Any other mask or object
    // type is fatal.
    void Build(int32_t entry, int32_t base, DATAFILE* archive_object, int32_t* offset_x, int32_t* offset_y);
};
