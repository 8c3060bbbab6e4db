/*
 * Pairs each archive file name with the function that draws it; the two "widgets.tpk" entries both
 * fill that archive, cursors before skin.
 */
#include "drawings.h"

namespace art {

const std::vector<ArchiveDrawer>& Drawers() {
    // A function-local static, so the table is built once, on the first call.
    static const std::vector<ArchiveDrawer> drawers = {
        {"floors.tpk", DrawFloors},
        {"fringes.tpk", DrawFringes},
        {"chars.tpk", DrawFigures},
        {"objs.tpk", DrawObjects},
        {"misc.tpk", DrawMisc},
        {"widgets.tpk", DrawCursors},
        {"widgets.tpk", DrawWidgetSkin},
    };
    return drawers;
}

}  // namespace art
