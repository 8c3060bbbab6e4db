// Frame: a plain framed widget, the background of every modal dialog.
#pragma once

#include <cstdint>

#include "widgets/widget.h"

class Frame : public Widget {
public:
    // A title of null has none.
    Frame(int32_t style, int32_t border_width, bool fill, const char* title) {
        SetStyle(style);
        SetBorderWidth(border_width);
        SetFill(fill);
        if (title) SetTitle(title);
    }
};
