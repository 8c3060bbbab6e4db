/*
 * Routes each dialog entry's messages to its widget and gives every widget its geometry, surface,
 * flags, tooltip and frame drawing. WidgetDialogProc takes the widget from the entry's dp, and
 * Dispatch picks its handler from a table indexed by message number, dropping input while the
 * owner dialog is frozen. Geometry setters copy the rectangle into the bound entry and rebuild the
 * surface sub-bitmaps down the child tree. OnIdle makes a tooltip through the host's maker once
 * the mouse has rested long enough, and HideTooltip takes it down in reverse order. Draw paints
 * the pattern, the frame edges and the title, then the attached strip.
 */
#include "widgets/widget.h"

#include <algorithm>

#include "support/dirtyrct.h"
#include "support/gametimer.h"
#include "support/host.h"
#include "support/slicer.h"
#include "support/textdraw.h"
#include "widgets/dialog.h"
#include "widgets/softlight.h"
#include "widgets/surface.h"

namespace {

constexpr char kUnit[] = "src/widgets/widget";
constexpr int kF1ScanCode = KEY_F1;

// Shared by every widget; 20 idle ticks until SetTooltipDelay changes it.
int32_t tooltip_delay = 20;

// Which handler takes each of the library's messages, and whether the
// message is input that a frozen dialog drops.
struct Route {
    int (Widget::*handler)(int c);
    bool dropped_while_frozen;
};

// Indexed by the library's message number, so the rows must follow the library's numbering; the
// static_assert checks only their count. Row 0 is never read, since Dispatch sends msg 0 to
// OnMessage.
constexpr Route kRoutes[] = {
    /* 0 */ {nullptr, false},
    /* MSG_START */ {&Widget::OnStart, false},
    /* MSG_END */ {&Widget::OnEnd, false},
    /* MSG_DRAW */ {&Widget::Draw, false},
    /* MSG_CLICK */ {&Widget::OnClick, true},
    /* MSG_DCLICK */ {&Widget::OnDoubleClick, true},
    /* MSG_KEY */ {&Widget::OnKey, true},
    /* MSG_CHAR */ {&Widget::OnChar, true},
    /* MSG_UCHAR */ {&Widget::OnUChar, true},
    /* MSG_XCHAR */ {&Widget::OnXChar, true},
    /* MSG_WANTFOCUS */ {&Widget::OnWantFocus, false},
    /* MSG_GOTFOCUS */ {&Widget::OnGotFocus, true},
    /* MSG_LOSTFOCUS */ {&Widget::OnLostFocus, true},
    /* MSG_GOTMOUSE */ {&Widget::OnGotMouse, true},
    /* MSG_LOSTMOUSE */ {&Widget::OnLostMouse, true},
    /* MSG_IDLE */ {&Widget::OnIdle, false},
    /* MSG_RADIO */ {&Widget::OnRadio, false},
    /* MSG_WHEEL */ {&Widget::OnWheel, true},
    /* MSG_LPRESS */ {&Widget::OnLPress, true},
    /* MSG_LRELEASE */ {&Widget::OnLRelease, true},
    /* MSG_MPRESS */ {&Widget::OnMPress, true},
    /* MSG_MRELEASE */ {&Widget::OnMRelease, true},
    /* MSG_RPRESS */ {&Widget::OnRPress, true},
    /* MSG_RRELEASE */ {&Widget::OnRRelease, true},
};
static_assert(sizeof kRoutes / sizeof kRoutes[0] == MSG_RRELEASE + 1, "one route per library message");

int Dispatch(Widget* widget, int msg, int c) {
    // Not in the table and handled first, so it is never dropped while the dialog is frozen.
    if (msg == MSG_WANTMOUSE) return widget->OnWantMouse(c);
    // Anything outside 1..MSG_RRELEASE, the program's own messages included, goes to OnMessage
    // whether or not the dialog is frozen.
    if (msg <= 0 || msg > MSG_RRELEASE) return widget->OnMessage(msg, c);
    const Route& route = kRoutes[msg];
    const Dialog* owner = widget->GetOwner();
    if (route.dropped_while_frozen && owner && owner->IsFrozen()) return D_O_K;
    // A call through the member pointer is still virtual, so a subclass's override runs.
    return (widget->*route.handler)(c);
}

void DrawEdgeBoxes(BITMAP* s, int32_t style, int32_t top, int32_t w, int32_t h, int32_t fill, int32_t light,
                   int32_t dark, int32_t border) {
    // right and bottom are the last pixel column and row. For ridge and groove with border 3, half
    // is 1: the inner box is inset by 1 with width 2, the outer box has width 1, and their light
    // and dark sides are swapped. kFrameNone and unknown styles draw nothing.
    const int32_t right = w - 1, bottom = h - 1;
    switch (style) {
        case kFrameFlatLight: DrawBevelBox(s, 0, top, right, bottom, fill, light, light, border); break;
        case kFrameFlatDark: DrawBevelBox(s, 0, top, right, bottom, fill, dark, dark, border); break;
        case kFrameRaised: DrawBevelBox(s, 0, top, right, bottom, fill, light, dark, border); break;
        case kFrameSunken: DrawBevelBox(s, 0, top, right, bottom, fill, dark, light, border); break;
        case kFrameRidge:
        case kFrameGroove: {
            // The inner half first, then the outer half over the full box.
            const int32_t half = border / 2;
            const bool ridge = style == kFrameRidge;
            DrawBevelBox(s, half, top + half, right - half, bottom - half, -1, ridge ? dark : light,
                         ridge ? light : dark, border - half);
            DrawBevelBox(s, 0, top, right, bottom, -1, ridge ? light : dark, ridge ? dark : light, half);
            break;
        }
        default: break;
    }
}

}  // namespace

void SetTooltipDelay(int32_t ticks) { tooltip_delay = ticks; }
int32_t GetTooltipDelay() { return tooltip_delay; }

int WidgetDialogProc(int msg, DIALOG* entry, int c) { return Dispatch(static_cast<Widget*>(entry->dp), msg, c); }

Widget::Widget() : font_(font) {
    colours_[kColourBackground] = makecol(152, 104, 76);
    colours_[kColourText] = makecol(252, 252, 124);
    colours_[kColourDarkEdge] = makecol(100, 52, 64);
    colours_[kColourLightEdge] = makecol(204, 156, 128);
    colours_[kColourFocusedText] = makecol(252, 252, 192);
    colours_[kColourDisabledText] = makecol(96, 96, 96);
    colours_[kColourTitle] = makecol(252, 232, 0);
    for (int32_t slot = 0; slot < kSkinSlotCount; ++slot) skin_[slot] = GetSkinImage(static_cast<SkinSlot>(slot));
    // Calls in a constructor reach Widget's own versions, not a subclass's. UpdateLayout does
    // nothing here, and the surface is built for the default 64 by 32 rectangle at 0,0.
    RebuildSurface();
    UpdateLayout();
}

// Nothing may point at a deleted widget: a shown tooltip goes, the parent
// forgets it and the children forget their parent.
Widget::~Widget() {
    // As in the constructor, these calls reach Widget's own versions. The children are not
    // deleted, only cut loose.
    if (tooltip_shown_) HideTooltip();
    DetachThumbnails();
    if (parent_) parent_->RemoveChild(this);
    for (Widget* child : children_) child->parent_ = nullptr;
    ReleaseSurface();
}

void Widget::SetHelpText(const char* text) {
    help_text_ = text ? text : "";
}

bool Widget::HitTest(int32_t x, int32_t y) const {
    if (!IsEnabled()) return false;
    return x >= GetX() && x < GetX() + GetWidth() && y >= GetY() && y < GetY() + GetHeight();
}

void Widget::SetX(int32_t x) {
    x_ = x;
    SyncEntry();
}

void Widget::SetY(int32_t y) {
    y_ = y;
    SyncEntry();
}

void Widget::SetWidth(int32_t width) {
    width_ = width;
    SyncEntry();
}

void Widget::SetHeight(int32_t height) {
    height_ = height;
    SyncEntry();
}

void Widget::SetPos(int32_t x, int32_t y) {
    SetX(x);
    SetY(y);
}

void Widget::SetSize(int32_t width, int32_t height) {
    SetWidth(width);
    SetHeight(height);
}

// With Widget's setters, each of the four runs SyncEntry, so this rebuilds the surface and layout
// four times.
void Widget::SetGeometry(int32_t x, int32_t y, int32_t width, int32_t height) {
    SetPos(x, y);
    SetSize(width, height);
}

void Widget::SetDialogEntry(DIALOG* entry) {
    entry_ = entry;
    SyncEntry();
}

// The entry follows the widget's rectangle and keeps its hidden state.
void Widget::SyncEntry() {
    if (entry_) {
        entry_->x = GetX();
        entry_->y = GetY();
        entry_->w = GetWidth();
        entry_->h = GetHeight();
        // saved_flags_ is only ORed in, never cleared. A widget hidden with Hide therefore arrives
        // hidden in a new entry, while a shown one leaves the entry's D_HIDDEN as the entry had
        // it.
        entry_->flags |= saved_flags_;
    }
    RebuildSurface();
    UpdateLayout();
}

void Widget::Enable() {
    if (entry_) entry_->flags &= ~D_DISABLED;
    Redraw();
}

void Widget::Disable() {
    if (entry_) entry_->flags |= D_DISABLED;
    Redraw();
}

// A widget not in any dialog has nothing that disables it.
bool Widget::IsEnabled() const {
    if (parent_) return parent_->IsEnabled();
    return !entry_ || !(entry_->flags & D_DISABLED);
}

bool Widget::HasFocus() const {
    for (const Widget* w = this; w; w = w->parent_)
        if (w->entry_ && (w->entry_->flags & D_GOTFOCUS)) return true;
    return false;
}

int32_t Widget::TextColour() const {
    if (!IsEnabled()) return colours_[kColourDisabledText];
    return HasFocus() ? colours_[kColourFocusedText] : colours_[kColourText];
}

BITMAP* Widget::SurfaceBase() const {
    // When the parent has no surface, this returns null. The child then gets none until the
    // parent's own rebuild reaches it.
    if (parent_ && clip_to_parent_) return parent_->surface_;
    return gui_get_screen();
}

void Widget::ReleaseSurface() {
    if (!surface_) return;
    // owns_surface_ is true for a sub-bitmap this class made, which goes through DestroySubBitmap.
    // An adopted bitmap, with the flag false, is destroyed with destroy_bitmap.
    if (owns_surface_) DestroySubBitmap(surface_);
    else destroy_bitmap(surface_);
    surface_ = nullptr;
    owns_surface_ = false;
}

// A surface that a subclass gave the widget stays; a sub-bitmap of the base
// is made again for the current rectangle, and so are the children's.
void Widget::RebuildSurface() {
    if (surface_ && !owns_surface_) return;
    if (surface_) DestroySubBitmap(surface_);
    surface_ = nullptr;
    owns_surface_ = false;
    if (BITMAP* base = SurfaceBase()) {
        // An Allegro sub-bitmap's x_ofs and y_ofs are its offset in the root bitmap, so
        // subtracting them turns screen coordinates into the base's. A parent at screen 100,50 and
        // a child at 110,60 give a sub-bitmap at 10,10 of the parent's surface.
        surface_ = CreateSubBitmap(base, GetX() - base->x_ofs, GetY() - base->y_ofs, GetWidth(), GetHeight());
        // After a failed creation the flag stays false and the surface null, so the next rebuild
        // tries again.
        owns_surface_ = surface_ != nullptr;
    }
    // Children clipped to this widget draw on the surface just replaced, so theirs are made again.
    for (Widget* child : children_) child->RebuildSurface();
}

void Widget::AdoptSurface(BITMAP* bitmap) {
    ReleaseSurface();
    surface_ = bitmap;
    owns_surface_ = false;
}

void Widget::Redraw() {
    if (entry_) entry_->flags |= D_DIRTY;
    for (Widget* child : children_) child->Redraw();
}

void Widget::Show() {
    saved_flags_ &= ~D_HIDDEN;
    if (entry_) entry_->flags &= ~D_HIDDEN;
    if (entry_) entry_->flags |= D_DIRTY;
    for (Widget* child : children_) child->Show();
}

void Widget::Hide() {
    saved_flags_ |= D_HIDDEN;
    if (entry_) entry_->flags |= D_HIDDEN;
    for (Widget* child : children_) child->Hide();
}

void Widget::SetKey(int key) {
    if (entry_) entry_->key = key;
}

void Widget::SetTitle(const char* title) {
    if (title) title_ = title;
    else title_.reset();
    Redraw();
}

void Widget::SetTooltip(const char* text) {
    // A shown tooltip goes first, so none keeps showing old text; the new text shows at a later
    // idle.
    if (tooltip_shown_) HideTooltip();
    if (text) tooltip_text_ = text;
    else tooltip_text_.reset();
}

void Widget::SetAutoDelete(bool auto_delete) {
    auto_delete_ = auto_delete;
    for (Widget* child : children_) child->SetAutoDelete(auto_delete);
}

void Widget::AddChild(Widget* child) {
    children_.push_back(child);
    child->SetParent(this);
}

void Widget::RemoveChild(Widget* child) {
    const auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) return;
    children_.erase(found);
    if (children_.empty()) std::vector<Widget*>().swap(children_);
    child->SetParent(nullptr);
}

void Widget::SetParent(Widget* parent) {
    parent_ = parent;
    RebuildSurface();
}

void Widget::SetOwner(Dialog* owner) {
    owner_ = owner;
    if (!owner) return;
    // The widget itself is not added here, and a null owner adds nothing.
    for (auto child = children_.rbegin(); child != children_.rend(); ++child) owner->AddWidget(*child);
}

int Widget::NotifyParent(int msg, int c) { return owner_ ? owner_->SendMessage(parent_, msg, c) : D_O_K; }

int32_t Widget::EntryIndex() const { return owner_ ? owner_->FindWidget(this) : -1; }

void Widget::AttachThumbnails(ThumbnailStrip* strip) {
    // The old strip is told first, so at most one strip is attached; a null strip only detaches.
    DetachThumbnails();
    thumbnails_ = strip;
    if (strip) strip->Attach(this);
}

void Widget::DetachThumbnails() {
    if (!thumbnails_) return;
    thumbnails_->Detach();
    thumbnails_ = nullptr;
}

void Widget::ShowTooltip() {
    const TooltipMaker make_tooltip = TheHost().make_tooltip;
    if (!make_tooltip || !owner_ || !tooltip_text_ || tooltip_shown_) return;
    Widget* tooltip = make_tooltip(tooltip_text_->c_str());
    if (!tooltip) return;
    // Placed at the mouse; Tooltip::OnStart centres it on this point.
    tooltip->SetPos(gui_mouse_x(), gui_mouse_y());
    // A tooltip the dialog will not take is deleted, and nothing else changes.
    if (!owner_->AddWidget(tooltip)) {
        delete tooltip;
        return;
    }
    tooltip_ = tooltip;
    // As a child, a Tooltip forwards input to this widget through PassOn. Being unclipped, its
    // surface stays on the GUI target.
    AddChild(tooltip);
    // START and DRAW are sent at once, so the tooltip shows without waiting for the dialog's own
    // redraw.
    owner_->SendMessage(tooltip, MSG_START, 0);
    owner_->SendMessage(tooltip, MSG_DRAW, 0);
    tooltip_shown_ = true;
}

void Widget::HideTooltip() {
    if (!tooltip_) return;
    Widget* tooltip = tooltip_;
    // The fields are cleared before MSG_END goes out. A HideTooltip reached while the tooltip ends
    // therefore returns at once, and the tooltip is deleted only once.
    tooltip_shown_ = false;
    tooltip_ = nullptr;
    if (owner_) {
        owner_->SendMessage(tooltip, MSG_END, 0);
        owner_->RemoveWidget(tooltip);
    }
    // Removed as a child before the delete, so its destructor finds no parent to call back into.
    RemoveChild(tooltip);
    delete tooltip;
}

int Widget::OnStart(int) {
    SyncEntry();
    Redraw();
    started_ = true;
    return D_O_K;
}

int Widget::OnEnd(int) {
    started_ = false;
    // delete this comes last, and nothing of the widget is touched after it. An auto-deleting
    // widget must have been made with new.
    if (auto_delete_) delete this;
    return D_O_K;
}

int Widget::OnClick(int) { return D_O_K; }
int Widget::OnDoubleClick(int) { return D_O_K; }
int Widget::OnLPress(int) { return D_O_K; }
int Widget::OnLRelease(int) { return D_O_K; }
int Widget::OnMPress(int) { return D_O_K; }
int Widget::OnMRelease(int) { return D_O_K; }
int Widget::OnRPress(int) { return D_O_K; }
int Widget::OnRRelease(int) { return D_O_K; }
// An entry marked D_EXIT closes the dialog when its shortcut key is pressed.
int Widget::OnKey(int) { return entry_ && (entry_->flags & D_EXIT) ? D_CLOSE : D_O_K; }

int Widget::OnChar(int c) {
    const HelpBox show_help = TheHost().show_help;
    // c carries the scancode in its high byte, so F1 is matched whatever character it gives.
    // Without a help box, F1 is ignored here.
    if ((c >> 8) != kF1ScanCode || !show_help) return D_O_K;
    const char* text = GetHelpText();
    if (!text) return D_O_K;
    show_help(text);
    return D_USED_CHAR;
}

int Widget::OnUChar(int) { return D_O_K; }
int Widget::OnXChar(int) { return D_O_K; }
int Widget::OnWantFocus(int) { return focusable_ ? D_WANTFOCUS : D_O_K; }

int Widget::OnGotFocus(int) {
    Redraw();
    return D_O_K;
}

int Widget::OnLostFocus(int) {
    Redraw();
    return D_O_K;
}

int Widget::OnGotMouse(int) { return D_O_K; }
int Widget::OnLostMouse(int) { return D_O_K; }

// A tooltip shows once the mouse has rested on the widget for the delay,
// and goes at the next input (which sets the idle counter back to 0).
int Widget::OnIdle(int) {
    if (!tooltip_text_ || !entry_ || (entry_->flags & (D_HIDDEN | D_DISABLED))) return D_O_K;
    const int32_t idle = GameTimer::idle_ticks.load();
    if (tooltip_shown_) {
        if (idle < tooltip_delay) HideTooltip();
        // With delay 20, the tooltip shows at idle 25 over the widget. An input sets idle to 0, so
        // 0 < 20 hides it, and the show test below then fails too. The flag is read again because
        // HideTooltip leaves it set when there is no tooltip widget, as with MirrorTooltipShown.
        if (tooltip_shown_) return D_O_K;
    }
    if (idle >= tooltip_delay && (entry_->flags & D_GOTMOUSE)) ShowTooltip();
    return D_O_K;
}

int Widget::OnRadio(int) { return D_O_K; }
int Widget::OnWheel(int) { return D_O_K; }
int Widget::OnMessage(int, int) { return D_O_K; }
int Widget::OnWantMouse(int) { return D_O_K; }

int Widget::Draw(int) {
    if (style_ < kFrameNone || style_ > kFrameGroove) Fatal("%s (%d): Unexpected error", kUnit, __LINE__);
    AddDirtyRect(GetX(), GetY(), GetWidth(), GetHeight());
    if (!surface_) return D_O_K;
    // Half the font height less half the border moves the frame down so that the title band
    // straddles its top edge: font 8 and border 2 give 4 - 1 = 3.
    const int32_t title_offset = title_ ? std::max(0, text_height(font_) / 2 - border_width_ / 2) : 0;
    const bool with_pattern = skin_[kSkinPattern] != nullptr;
    if (with_pattern) DrawPatternBackground(title_offset);
    DrawFrameEdges(title_offset, with_pattern);
    if (title_) DrawTitle(title_offset, with_pattern);
    if (thumbnails_ && owner_) owner_->SendMessage(thumbnails_->StripWidget(), MSG_DRAW, 0);
    return D_O_K;
}

// The pattern lines up with the screen across widgets: it is anchored at
// the screen's origin, not the widget's.
void Widget::DrawPatternBackground(int32_t title_offset) {
    BITMAP* s = surface_;
    const int32_t w = GetWidth(), h = GetHeight();
    // In copy-pattern mode the colour given to rect and rectfill is ignored, and the pattern's
    // pixels are copied instead.
    drawing_mode(DRAW_MODE_COPY_PATTERN, skin_[kSkinPattern], -GetX(), -GetY());
    if (fill_) {
        rectfill(s, 0, 0, w - 1, h - 1, 0);
    } else {
        if (style_ != kFrameNone)
            for (int32_t k = 0; k < border_width_; ++k) rect(s, k, title_offset + k, w - 1 - k, h - 1 - k, 0);
        // Without fill, only the border rings and the title band from x 6 get the pattern; the
        // inside is left as it was.
        if (title_) rectfill(s, 6, 0, w - 1, text_height(font_) - 1, 0);
    }
    solid_mode();
    if (fill_ && focus_highlight_ && HasFocus() && BeginSoftLight(s)) {
        rectfill(s, 0, 0, w - 1, h - 1, makecol_depth(bitmap_color_depth(s), 255, 255, 255));
        solid_mode();
    }
}

// Over the pattern the edges lighten and darken it (white and black in the
// soft-light blender); without it they are the edge colours, and the flat,
// raised and sunken boxes are filled with the background colour.
void Widget::DrawFrameEdges(int32_t title_offset, bool translucent) {
    BITMAP* s = surface_;
    const int depth = bitmap_color_depth(s);
    int32_t light = colours_[kColourLightEdge], dark = colours_[kColourDarkEdge], fill = -1;
    if (translucent) {
        light = makecol_depth(depth, 255, 255, 255);
        dark = makecol_depth(depth, 0, 0, 0);
        BeginSoftLight(s);
    } else if (fill_ && style_ >= kFrameFlatLight && style_ <= kFrameSunken) {
        fill = colours_[kColourBackground];
    }
    DrawEdgeBoxes(s, style_, title_offset, GetWidth(), GetHeight(), fill, light, dark, border_width_);
    solid_mode();
}

void Widget::DrawTitle(int32_t title_offset, bool with_pattern) {
    BITMAP* s = surface_;
    const char* title = title_->c_str();
    const int32_t text_width = DrawHotkeyText(nullptr, font_, title, 0, 0, 0);
    const int32_t band_bottom = text_height(font_) - 1;
    if (with_pattern) {
        drawing_mode(DRAW_MODE_COPY_PATTERN, skin_[kSkinPattern], -GetX(), -GetY());
        // The band reaches 2 pixels past the text on each side: a title 40 wide drawn at x 8 gives
        // a band from 6 to 50.
        rectfill(s, 6, 0, text_width + 10, band_bottom, 0);
        solid_mode();
        if (fill_ && border_width_ > 0) {
            const int depth = bitmap_color_depth(s);
            BeginSoftLight(s);
            // Dark at the band's left end and light at its right, across the border rows, where
            // the band cuts the frame.
            vline(s, 6, title_offset, title_offset + border_width_ - 1, makecol_depth(depth, 0, 0, 0));
            vline(s, text_width + 10, title_offset, title_offset + border_width_ - 1,
                  makecol_depth(depth, 255, 255, 255));
            solid_mode();
        }
    } else {
        rectfill(s, 6, 0, GetWidth() - 1, band_bottom, 0);
    }
    DrawHotkeyText(s, font_, title, 8, 0, colours_[IsEnabled() ? kColourTitle : kColourDisabledText]);
}
