// The map frame: the widget around the map view on the in-game screen. It
// draws the frame picture (item 56 of the widget archive), lays the part of
// the picture that reaches over the view (its corner pieces) over the map
// after every frame of the view, hands the player's input on to the view,
// and raises scroll requests while the left button is held on its border,
// which the game's tick turns into scrolling (ScrollAtEdges).
#pragma once

#include <allegro.h>

#include <cstdint>

#include "widgets/widget.h"

class MapView;

class MapFrame : public Widget {
public:
    MapFrame();
    ~MapFrame() override;

    // The view lies at (x, y) inside the frame; it draws the frame again in
    // full, once. The frame must go before its view, or be given none.
    void SetMapView(MapView* view, int32_t x, int32_t y);
    MapView* map_view() const { return view_; }

    // The view shows its tooltips; the frame takes their state as its own.
    void ShowTooltip() override;
    void HideTooltip() override;
    int Draw(int c) override;
    // Mouse messages reach the view when the mouse is over it; a left press
    // on the border sets the scroll request of that side instead.
    int OnClick(int c) override;
    int OnDoubleClick(int c) override;
    int OnLPress(int c) override;
    int OnLRelease(int c) override;
    int OnMPress(int c) override;
    int OnMRelease(int c) override;
    int OnRPress(int c) override;
    int OnRRelease(int c) override;
    // Keys and the wheel always reach the view.
    int OnKey(int c) override;
    int OnChar(int c) override;
    int OnUChar(int c) override;
    int OnWheel(int c) override;
    // Requests end once the left button is up.
    int OnIdle(int c) override;

    // A request counts while the mouse stays over its band of the border.
    bool IsScrollingLeft() const;
    bool IsScrollingRight() const;
    bool IsScrollingUp() const;
    bool IsScrollingDown() const;

private:
    // The mouse relative to the frame.
    int32_t MouseX() const;
    int32_t MouseY() const;
    bool MouseOverView() const;
    bool MouseOverBorder() const;
    void LoadPicture();
    void ReleasePicture();
    void MakeOverlay();

    MapView* view_ = nullptr;
    int32_t view_x_ = 0, view_y_ = 0;
    DATAFILE* picture_ = nullptr;
    RLE_SPRITE* overlay_ = nullptr;
    bool refresh_ = true;
    bool scroll_left_ = false, scroll_right_ = false, scroll_up_ = false, scroll_down_ = false;
};

// One game tick's scrolling of the view: left when the mouse touches the
// screen's left edge or the frame asks, else right for the right edge; then
// up, else down, the same way. Each is one step of the option
// "scrolling_speed". Without a frame only the screen's edges count.
void ScrollAtEdges(MapView& view, const MapFrame* frame, int32_t mouse_x, int32_t mouse_y, int32_t screen_width,
                   int32_t screen_height);
