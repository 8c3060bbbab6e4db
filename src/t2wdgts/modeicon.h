// ModeIcon: one 32 x 32 picture button of the in-game screen's mode panel.
// All the panel's icons share one radio group, so checking one unchecks the
// others; the picture is an entry of the widget archive, the same one the
// mouse pointer shows in that mode.
#pragma once

#include <allegro.h>

#include <cstdint>

#include "widgets/toggle.h"

class ModeIcon : public RadioButton {
public:
    // Loads the entry of "widgets.tpk" as the icon's picture; an archive or
    // entry that cannot be read ends the program, since the panel cannot be
    // used without its pictures.
    ModeIcon(int32_t entry, int32_t group);
    ~ModeIcon() override;

    int32_t GetEntry() const { return entry_; }
    // The picture, and the chosen ring while the icon is pressed.
    int Draw(int c) override;

private:
    int32_t entry_;
    DATAFILE* picture_ = nullptr;
};
