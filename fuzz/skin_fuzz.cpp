// The widget skin loader on arbitrary archive entry bodies: every skin
// object of a scratch widget archive holds the input, the skin is loaded
// and a skinned widget is drawn with every frame style, partly off the
// screen, with a title and the focus highlight.
#include <allegro.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "scratchpath.h"
#include "support/dfload.h"
#include "support/gametimer.h"
#include "support/volume.h"
#include "widgets/dialog.h"
#include "widgets/skin.h"
#include "widgets/widget.h"
#include "writers/dfwriter.h"

namespace {

void PrepareOnce() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    harness::InstallHeadless(16, 96, 64);
    gui_set_screen(screen);
}

void DrawEveryStyle() {
    Dialog dialog;
    Widget widget;
    dialog.AddWidget(&widget);
    widget.GetEntry()->flags |= D_GOTFOCUS;
    widget.SetGeometry(-7, -5, 60, 40);
    widget.SetTitle("&Fuzz");
    widget.SetFocusHighlight(true);
    widget.SetBorderWidth(3);
    for (int32_t style = kFrameNone; style <= kFrameGroove; ++style) {
        widget.SetStyle(style);
        widget.SetFill(style % 2 == 0);
        widget.Draw(0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareOnce();
    const std::vector<uint8_t> body(data, data + size);
    std::vector<std::vector<uint8_t>> entries(kSkinObjects[kSkinPattern] + 1, body);
    if (!WriteBytesToFile(fuzz::ScratchPath("skin_fuzz"), BuildVolume(entries))) std::abort();
    LoadSkin(fuzz::ScratchPath("skin_fuzz"));
    BITMAP* pattern = GetSkinImage(kSkinPattern);
    if (pattern && ((pattern->w & (pattern->w - 1)) || (pattern->h & (pattern->h - 1)))) std::abort();
    DrawEveryStyle();
    UnloadSkin();
    UnloadAllDatafileObjects();
    return 0;
}
