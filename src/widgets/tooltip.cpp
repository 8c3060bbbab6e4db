/*
 * Shows a note widget over the screen and puts the screen back when it goes. OnStart clamps it
 * onto the screen, hides the pointer, saves the pixels beneath it and adds it to a file-wide list.
 * OnEnd undoes each step, and the destructor repeats the ones OnEnd has not already done. Input
 * that reaches the tooltip is forwarded to its parent widget, followed by an idle message.
 */
#include "widgets/tooltip.h"

#include <algorithm>
#include <vector>

#include "support/dirtyrct.h"
#include "support/slicer.h"
#include "widgets/dialog.h"

namespace {

constexpr char kUnit[] = "src/widgets/tooltip";

std::vector<Tooltip*> open_tooltips;

}  // namespace

Tooltip::Tooltip(const char* text) : text_(text ? text : "") {
    // Unclipped, its surface is a sub-bitmap of the GUI target, so it may reach outside the widget
    // it belongs to.
    SetClipToParent(false);
    SetBorderWidth(2);
    SetFill(true);
    SetStyle(kFrameRidge);
    SetMaxWidth(kStartWidth);
}

Tooltip::~Tooltip() {
    Unregister();
    if (save_under_) destroy_bitmap(save_under_);
    if (mouse_hidden_) unscare_mouse();
}

void Tooltip::Unregister() {
    open_tooltips.erase(std::remove(open_tooltips.begin(), open_tooltips.end(), this), open_tooltips.end());
}

int Tooltip::OnStart(int c) {
    SetMaxWidth(kShownWidth);
    SetText(text_.c_str());
    const int32_t w = GetWidth(), h = GetHeight();
    // Centred, then clamped: a tooltip 200 wide placed at x 750 on an 800-wide screen gives 650,
    // cut to 600 so that its right edge meets the screen's; one wider than the screen starts at 0.
    const int32_t x = std::max(0, std::min(GetX() - w / 2, DialogScreenWidth() - w));
    const int32_t y = std::max(0, std::min(GetY() - h / 2, DialogScreenHeight() - h));
    SetPos(x, y);
    // The flag pairs each scare_mouse with one unscare_mouse, however often start and end run.
    if (!mouse_hidden_) scare_mouse();
    mouse_hidden_ = true;
    if (BITMAP* target = gui_get_screen()) {
        // Kept if OnStart runs twice without OnEnd; made at the target's colour depth and the
        // tooltip's size.
        if (!save_under_) save_under_ = create_bitmap_ex(bitmap_color_depth(target), w, h);
        if (!save_under_) Fatal("%s (%d): Not enough memory", kUnit, __LINE__);
        blit(target, save_under_, x, y, 0, 0, w, h);
    }
    AddDirtyRect(x, y, w, h);
    if (std::find(open_tooltips.begin(), open_tooltips.end(), this) == open_tooltips.end())
        open_tooltips.push_back(this);
    return Message::OnStart(c);
}

int Tooltip::OnEnd(int c) {
    Unregister();
    if (save_under_) {
        scare_mouse();
        if (BITMAP* s = GetSurface()) blit(save_under_, s, 0, 0, 0, 0, save_under_->w, save_under_->h);
        unscare_mouse();
        destroy_bitmap(save_under_);
        save_under_ = nullptr;
    }
    AddDirtyRect(GetX(), GetY(), GetWidth(), GetHeight());
    if (mouse_hidden_) unscare_mouse();
    mouse_hidden_ = false;
    return Message::OnEnd(c);
}

// The idle message may hide the tooltip, which deletes it: nothing of it
// is touched after that.
int Tooltip::PassOn(int msg, int c) {
    Dialog* dialog = GetOwner();
    Widget* below = GetParent();
    if (!dialog || !below) return D_O_K;
    const int result = dialog->SendMessage(below, msg, c);
    dialog->SendMessage(below, MSG_IDLE, 0);
    return result;
}

int Tooltip::OnClick(int c) { return PassOn(MSG_CLICK, c); }
int Tooltip::OnDoubleClick(int c) { return PassOn(MSG_DCLICK, c); }
int Tooltip::OnLPress(int c) { return PassOn(MSG_LPRESS, c); }
int Tooltip::OnLRelease(int c) { return PassOn(MSG_LRELEASE, c); }
int Tooltip::OnMPress(int c) { return PassOn(MSG_MPRESS, c); }
int Tooltip::OnMRelease(int c) { return PassOn(MSG_MRELEASE, c); }
int Tooltip::OnRPress(int c) { return PassOn(MSG_RPRESS, c); }
int Tooltip::OnRRelease(int c) { return PassOn(MSG_RRELEASE, c); }
int Tooltip::OnKey(int c) { return PassOn(MSG_KEY, c); }
int Tooltip::OnChar(int c) { return PassOn(MSG_CHAR, c); }
int Tooltip::OnUChar(int c) { return PassOn(MSG_UCHAR, c); }
// Never asks for the focus, so keys stay with whichever widget has it.
int Tooltip::OnWantFocus(int) { return D_O_K; }
// The engine then finds the widget below the tooltip under the mouse.
int Tooltip::OnWantMouse(int) { return D_DONTWANTMOUSE; }

void RedrawAllTooltips() {
    for (Tooltip* tooltip : open_tooltips) tooltip->Redraw();
}

int32_t OpenTooltipCount() { return static_cast<int32_t>(open_tooltips.size()); }

Widget* MakeTooltip(const char* text) { return new Tooltip(text); }
