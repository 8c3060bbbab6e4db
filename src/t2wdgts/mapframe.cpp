/*
 * Draws a frame picture around a MapView, lays the part of that picture covering the view over the
 * map after each view frame, passes input on to the view, and records border scroll requests.
 * SetMapView links both ways: the view keeps the frame and calls its Redraw from its own Draw, and
 * SetFrame asks for one full redraw. Draw loads the picture only on a full redraw and otherwise
 * frees it, so between full redraws only the overlay is blitted. Left presses on the border set
 * per-side flags that OnIdle clears once the button is up, and ScrollAtEdges polls them through
 * the IsScrolling methods each tick.
 */
#include "t2wdgts/mapframe.h"

#include "support/dfload.h"
#include "support/slicer.h"
#include "t2wdgts/mapview.h"
#include "widgets/skin.h"

namespace {

constexpr char kUnit[] = "src/t2wdgts/mapframe";
constexpr char kWidgetArchive[] = "widgets.tpk";
constexpr int32_t kFramePicture = 56;
// The border bands a press scrolls from: 7 pixels from each outer edge, and
// past the view the 6 pixels after its offset.
constexpr int32_t kBand = 7;
// The far bands hold positions strictly between w + 6 and w + 13: for a view 640 wide, a press at
// x from 647 to 652 asks for scrolling right.
constexpr int32_t kFarBandStart = 6;
constexpr int32_t kFarBandEnd = 13;

}  // namespace

MapFrame::MapFrame() {
    // The frame draws its picture, never a background over the map.
    SetFill(false);
    // A text, so that the idle handling times the view's tooltips; the
    // frame never shows it.
    SetTooltip("");
}

MapFrame::~MapFrame() {
    // Unlinks first, so the view's Draw stops calling Redraw on this frame once it is gone.
    if (view_) view_->SetFrame(nullptr);
    ReleasePicture();
    if (overlay_) destroy_rle_sprite(overlay_);
}

void MapFrame::SetMapView(MapView* view, int32_t x, int32_t y) {
    // The same view given again keeps its link; SetFrame(this) below still asks it for a full
    // redraw again.
    if (view_ && view_ != view) view_->SetFrame(nullptr);
    view_ = view;
    view_x_ = x;
    view_y_ = y;
    // The overlay is the picture over the view: a new place makes a new one.
    refresh_ = true;
    if (view_) view_->SetFrame(this);
}

int32_t MapFrame::MouseX() const { return gui_mouse_x() - GetX(); }
int32_t MapFrame::MouseY() const { return gui_mouse_y() - GetY(); }

bool MapFrame::MouseOverView() const { return view_ && view_->HitTest(gui_mouse_x(), gui_mouse_y()); }

bool MapFrame::MouseOverBorder() const { return HitTest(gui_mouse_x(), gui_mouse_y()) && !MouseOverView(); }

void MapFrame::ShowTooltip() {
    if (!view_) return;
    view_->ShowTooltip();
    MirrorTooltipShown(view_->IsTooltipShown());
}

void MapFrame::HideTooltip() {
    if (!view_) return;
    view_->HideTooltip();
    MirrorTooltipShown(view_->IsTooltipShown());
}

void MapFrame::LoadPicture() {
    if (picture_) return;
    // Converts the loaded bitmap to the screen's colour depth, which the sprite drawing here
    // relies on.
    set_color_conversion(COLORCONV_TOTAL);
    picture_ = LoadArchiveEntry(kWidgetArchive, kFramePicture, DAT_BITMAP);
}

void MapFrame::ReleasePicture() {
    if (!picture_) return;
    UnloadDatafileObject(picture_);
    picture_ = nullptr;
}

// The picture's part over the view, its mask colour see-through.
void MapFrame::MakeOverlay() {
    if (overlay_) destroy_rle_sprite(overlay_);
    overlay_ = nullptr;
    if (!view_) return;
    // Draw calls this only after LoadPicture, so picture_ is set.
    auto* picture = static_cast<BITMAP*>(picture_[0].dat);
    BITMAP* part = create_bitmap_ex(bitmap_color_depth(picture), view_->GetWidth(), view_->GetHeight());
    if (!part) Fatal("%s (%d): Not enough memory", kUnit, __LINE__);
    clear_to_color(part, bitmap_mask_color(part));
    // Shifting by minus the view's place puts the picture pixel at (view_x_, view_y_) at the
    // part's origin: with the view at (10, 20), picture pixel (10, 20) lands at (0, 0).
    draw_sprite(part, picture, -view_x_, -view_y_);
    // Only the RLE copy is kept; the plain bitmap is freed at once.
    overlay_ = get_rle_sprite(part);
    destroy_bitmap(part);
    if (!overlay_) Fatal("%s (%d): Not enough memory", kUnit, __LINE__);
}

// Between full redraws only the overlay goes over the view's new frame, and
// the picture is not kept meanwhile.
int MapFrame::Draw(int c) {
    const int result = Widget::Draw(c);
    BITMAP* surface = GetSurface();
    // Full when the placement changed or the view asked, as it does when it is linked to a frame.
    const bool full = refresh_ || (view_ && view_->full_redraw_requested());
    if (!full) {
        ReleasePicture();
    } else {
        LoadPicture();
        if (refresh_) MakeOverlay();
        if (surface) draw_sprite(surface, static_cast<BITMAP*>(picture_[0].dat), 0, 0);
        refresh_ = false;
        if (view_) view_->ClearFullRedrawRequest();
    }
    // Drawn on both branches, so the overlay lies over the view's newest frame every time.
    if (surface && overlay_) draw_rle_sprite(surface, overlay_, view_x_, view_y_);
    return result;
}

int MapFrame::OnClick(int c) { return MouseOverView() ? view_->OnClick(c) : D_O_K; }
int MapFrame::OnDoubleClick(int c) { return MouseOverView() ? view_->OnDoubleClick(c) : D_O_K; }
int MapFrame::OnLRelease(int c) { return MouseOverView() ? view_->OnLRelease(c) : D_O_K; }
int MapFrame::OnMPress(int c) { return MouseOverView() ? view_->OnMPress(c) : D_O_K; }
int MapFrame::OnMRelease(int c) { return MouseOverView() ? view_->OnMRelease(c) : D_O_K; }
int MapFrame::OnRPress(int c) { return MouseOverView() ? view_->OnRPress(c) : D_O_K; }
int MapFrame::OnRRelease(int c) { return MouseOverView() ? view_->OnRRelease(c) : D_O_K; }

int MapFrame::OnLPress(int c) {
    if (MouseOverView()) return view_->OnLPress(c);
    if (!view_) return D_O_K;
    const int32_t x = MouseX(), y = MouseY();
    const int32_t w = view_->GetWidth(), h = view_->GetHeight();
    // Each side is tested on its own: a press in a corner sets two requests.
    if (x < kBand) scroll_left_ = true;
    if (x > w + kFarBandStart && x < w + kFarBandEnd) scroll_right_ = true;
    if (y < kBand) scroll_up_ = true;
    if (y > h + kFarBandStart && y < h + kFarBandEnd) scroll_down_ = true;
    return D_O_K;
}

int MapFrame::OnKey(int c) { return view_ ? view_->OnKey(c) : D_O_K; }
int MapFrame::OnChar(int c) { return view_ ? view_->OnChar(c) : D_O_K; }
int MapFrame::OnUChar(int c) { return view_ ? view_->OnUChar(c) : D_O_K; }
int MapFrame::OnWheel(int c) { return view_ ? view_->OnWheel(c) : D_O_K; }

int MapFrame::OnIdle(int c) {
    // Bit 0 of the mouse buttons is the left button.
    if (!(gui_mouse_b() & 1)) scroll_left_ = scroll_right_ = scroll_up_ = scroll_down_ = false;
    return Widget::OnIdle(c);
}

// A set flag counts only while the mouse is still in its band: leaving the band pauses the
// scrolling, and returning with the button still held resumes it.
bool MapFrame::IsScrollingLeft() const { return scroll_left_ && MouseOverBorder() && MouseX() < kBand; }
bool MapFrame::IsScrollingRight() const {
    return scroll_right_ && view_ && MouseOverBorder() && MouseX() > view_->GetWidth() + kFarBandStart;
}
bool MapFrame::IsScrollingUp() const { return scroll_up_ && MouseOverBorder() && MouseY() < kBand; }
bool MapFrame::IsScrollingDown() const {
    return scroll_down_ && view_ && MouseOverBorder() && MouseY() > view_->GetHeight() + kFarBandStart;
}

void ScrollAtEdges(MapView& view, const MapFrame* frame, int32_t mouse_x, int32_t mouse_y, int32_t screen_width,
                   int32_t screen_height) {
    // The else-if makes left win over right, and up over down, so touching the left screen edge
    // overrides a right request from the frame.
    if (mouse_x == 0 || (frame && frame->IsScrollingLeft())) view.ScrollLeft(-1);
    else if (mouse_x == screen_width - 1 || (frame && frame->IsScrollingRight())) view.ScrollRight(-1);
    if (mouse_y == 0 || (frame && frame->IsScrollingUp())) view.ScrollUp(-1);
    else if (mouse_y == screen_height - 1 || (frame && frame->IsScrollingDown())) view.ScrollDown(-1);
}
