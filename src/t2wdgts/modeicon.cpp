/*
 * A radio button whose picture comes from an archive entry and is freed on destruction, with the
 * chosen ring drawn over it while checked.
 */
#include "t2wdgts/modeicon.h"

#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/slicer.h"
#include "t2wdgts/chosenring.h"

namespace {

constexpr char kWidgetArchive[] = "widgets.tpk";

}  // namespace

ModeIcon::ModeIcon(int32_t entry, int32_t group)
    : RadioButton(static_cast<BITMAP*>(nullptr), group, false, false, kLookButton), entry_(entry) {
    // Set first so the loaded bitmap is converted to the current colour depth.
    set_color_conversion(COLORCONV_TOTAL);
    picture_ = LoadArchiveEntry(kWidgetArchive, entry, DAT_BITMAP);
    auto* image = static_cast<BITMAP*>(picture_[0].dat);
    SetImages(image, image, false);
    Redraw();
}

ModeIcon::~ModeIcon() {
    // Detached before the bitmap is freed.
    SetImages(nullptr, nullptr, false);
    UnloadDatafileObject(picture_);
}

int ModeIcon::Draw(int c) {
    RadioButton::Draw(c);
    if (IsChecked()) DrawChosenRing(GetSurface());
    return D_O_K;
}
