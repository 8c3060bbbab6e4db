// The widget skin loader on arbitrary archive entry bodies: every skin
// object of a scratch widget archive holds the input, the skin is loaded
// and a skinned widget is drawn with every frame style, partly off the
// screen, with a title and the focus highlight; then one widget of every
// kind draws with whatever pictures the skin now holds (arrows and check
// marks of any size among them).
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
#include "widgets/button.h"
#include "widgets/dialog.h"
#include "widgets/line.h"
#include "widgets/scrollbar.h"
#include "widgets/skin.h"
#include "widgets/spinbox.h"
#include "widgets/text.h"
#include "widgets/textlist.h"
#include "widgets/thumbnails.h"
#include "widgets/toggle.h"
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

// Each partly off the screen, so that clipped drawing is exercised too.
void DrawEveryKind() {
    Dialog dialog;
    ToggleButton box("&Box", true, kLookCheckBox);
    ToggleButton sticky("&Stay", true, kLookButton);
    TextList list;
    Text text;
    ScrollBar bar(false, true);
    SpinBox spin;
    Line line("line");
    Thumbnails strip;
    Widget* all[] = {&box, &sticky, &list, &text, &bar, &spin, &line, &strip};
    for (Widget* widget : all) dialog.AddWidget(widget);
    box.SetGeometry(-4, 2, 40, 10);
    sticky.SetGeometry(40, -3, 30, 12);
    list.SetGeometry(-6, 20, 50, 30);
    list.SetCheckMode(kCheckMultiple);
    for (int i = 0; i < 4; ++i) list.AddItem("item", i);
    list.CheckItem(1);
    text.SetGeometry(50, 20, 50, 30);
    text.SetText("words that wrap and wrap again");
    bar.SetGeometry(80, -5, 12, 40);
    bar.SetRange(0, 9);
    bar.SetPage(3);
    bar.SetPosition(4);
    spin.SetGeometry(70, 50, 30, 14);
    line.SetGeometry(-10, 52, 40, 12);
    strip.SetGeometry(20, 56, 90, 10);
    strip.Add("&One", 0);
    strip.Add("&Two", 1);
    strip.OnStart(0);
    for (Widget* widget : all) widget->Draw(0);
    for (Widget* part : {static_cast<Widget*>(bar.IncrementButton()), static_cast<Widget*>(spin.UpButton())}) {
        part->OnLPress(0);
        part->Draw(0);
    }
    strip.OnEnd(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareOnce();
    // The entries the skin does not read stay empty: writing the input into
    // all of them would only make every run slower.
    const std::vector<uint8_t> body(data, data + size);
    std::vector<std::vector<uint8_t>> entries(kSkinObjects[kSkinPattern] + 1);
    for (const int32_t object : kSkinObjects) entries[static_cast<size_t>(object)] = body;
    if (!WriteBytesToFile(fuzz::ScratchPath("skin_fuzz"), BuildVolume(entries))) std::abort();
    LoadSkin(fuzz::ScratchPath("skin_fuzz"));
    BITMAP* pattern = GetSkinImage(kSkinPattern);
    if (pattern && ((pattern->w & (pattern->w - 1)) || (pattern->h & (pattern->h - 1)))) std::abort();
    DrawEveryStyle();
    DrawEveryKind();
    UnloadSkin();
    UnloadAllDatafileObjects();
    return 0;
}
