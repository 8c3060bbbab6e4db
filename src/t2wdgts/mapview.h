// The map view: the widget that shows the current map as an isometric
// picture. Each frame it explores around the party, lights the cell corners
// it shows (ambient light, light sources, the party's own light levels),
// decides the fog of war cell by cell, paints the cells back to front, finds
// the cell under the mouse, and saves the map's state with the game
// ("MAPL"). The map itself is the world's (WorldMap); the view keeps only
// where it looks and what it drew.
//
// A left click on the view posts the default action (what it means depends
// on what the click is over) to the game's command queue, a drag that
// catches party members selects them; the view scrolls by pixels, and tells
// the command queue what the mouse is over.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "chars/charview.h"
#include "host/command.h"
#include "game/itemmngr.h"
#include "support/persistent.h"
#include "t2wdgts/cmdseams.h"
#include "widgets/widget.h"

class Game;
class IsoTile;
class WorldMap;

// Extra cells drawn beyond the view's own: tall pictures of the cells below
// the view reach up into it.
constexpr int32_t kViewMarginAbove = 1;
constexpr int32_t kViewMarginBelow = 12;
constexpr int32_t kViewMarginLeft = 1;
constexpr int32_t kViewMarginRight = 2;
// The visible window reaches this many cells from the centre.
constexpr int32_t kVisibleWindowReach = 11;

// A level of 1 to 255 that brightens a channel: 255 - ((255 - c) x (255 -
// level)) / 256. A level of 0 or below leaves the channel as it is, one above
// 255 counts as 255, so no channel leaves 0 to 255.
int32_t BrightenChannel(int32_t channel, int32_t level);

// The ambient light of a frame: brightened by the party's brightening level
// and, during a lightning flash of value f, by the levels (f, f, 2f).
std::array<int32_t, 3> BrightenAmbient(std::array<int32_t, 3> rgb, int32_t brightening, int32_t flash);

// The horizontal shift of picture row r at game tick t while the view bends:
// round(3 sin(2 pi (4r + 2t) / 256)).
int32_t DistortionShift(int32_t row, int32_t tick);

class MapView : public Persistent, public Widget, public MapHover {
public:
    // The view reads the characters' traits from `traits_of`.
    explicit MapView(Game& game, ViewTraitsSource traits_of = ViewTraitsOf);
    ~MapView() override = default;

    // Start-up: the half-light mask in the sprite depth and a reference on
    // the picture of cells outside the map (sprite 6 of "misc.tpk").
    static void InitGraphics();
    static void ShutdownGraphics();
    // A colour of the sprite depth at half strength.
    static uint32_t HalfLight(uint32_t colour);

    // The widget's size sets how many cells it shows and how far it reaches.
    void SetWidth(int32_t width) override;
    void SetHeight(int32_t height) override;
    // One frame.
    int Draw(int c) override;
    // The press point is kept for the drag rectangle until the release,
    // which posts the default action for a click, or selects the party
    // members a drag caught (a drag that caught nobody posts nothing).
    int OnLPress(int c) override;
    int OnLRelease(int c) override;
    // A press whose button was let go elsewhere is released here.
    int OnIdle(int c) override;
    // The hovered character's name, when one is hovered.
    void ShowTooltip() override;

    // The origin moves by that many pixels (-1: the option
    // "scrolling_speed"); a pending press point keeps to its spot of the map.
    void ScrollUp(int32_t pixels);
    void ScrollDown(int32_t pixels);
    void ScrollLeft(int32_t pixels);
    void ScrollRight(int32_t pixels);

    // The widget laid over the view's edges (the map frame): it is drawn
    // again after every frame of the view, so it stays over the picture. A
    // new frame redraws in full once.
    void SetFrame(Widget* frame);
    bool full_redraw_requested() const { return full_redraw_requested_; }
    void ClearFullRedrawRequest() { full_redraw_requested_ = false; }

    // What the last frame found under the mouse, for the command queue.
    const Entity* HoveredCharacter() override;
    int32_t HoveredTileX() override { return hovered_x_; }
    int32_t HoveredTileY() override { return hovered_y_; }
    const ScriptedObject* HoveredFixture() override;

    // Centres the view on a cell: the visible window follows; with
    // `recompute_origin` the picture's origin moves onto the cell, with
    // `refresh_sight` the reach and every cell's sight word are computed
    // again.
    void CenterOn(int32_t x, int32_t y, bool refresh_sight, bool recompute_origin);

    // Only this character explores and sets the light levels while it is
    // set and the world holds it; null for the party.
    void SetFollowed(const CharacterItem* character) { followed_ = character; }
    // Bends the picture and tints it blue.
    void SetDistortion(bool on) { distortion_ = on; }

    uint32_t GetTag() const override { return MakeTag("MAPL"); }
    // The map and the view, the visited-map records, the view's window,
    // centre and origin, the explored box and the scopes, with check words.
    void Save(SaveStream& stream) override;
    // A wrong check word, a damaged record or a map the archive does not
    // hold fails the stream and changes nothing; otherwise the saved map is
    // loaded afresh and the view put back where it was.
    void Load(LoadStream& stream) override;

    int32_t cells_across() const { return cells_across_; }
    int32_t cells_down() const { return cells_down_; }
    int32_t view_reach() const { return view_reach_; }
    int32_t centre_x() const { return centre_x_; }
    int32_t centre_y() const { return centre_y_; }
    int32_t origin_x() const { return origin_x_; }
    int32_t origin_y() const { return origin_y_; }
    // min x, min y, max x, max y.
    const std::array<int32_t, 4>& visible_window() const { return window_; }
    // The cell the mouse pointed at in the last frame; -1, -1 for none.
    int32_t hovered_x() const { return hovered_x_; }
    int32_t hovered_y() const { return hovered_y_; }
    // The view pixel of the pending left press; -1, -1 for none.
    int32_t press_x() const { return press_x_; }
    int32_t press_y() const { return press_y_; }
    // The cell at the centre, null off the map.
    IsoTile* CentreCell() const;
    // Where a cell's anchor (the middle of its diamond, where the ring at a
    // figure's feet is centred) lies on the view's surface now.
    void CellToView(int32_t x, int32_t y, int32_t* px, int32_t* py) const;
    // A cell of the view's diamond and its anchor on the surface.
    struct ViewCell {
        int32_t x, y, px, py;
    };
    // The cells of the last frame in painting order, and how many were
    // drawn (for measuring).
    const std::vector<ViewCell>& view_cells() const { return view_cells_; }
    int32_t cells_drawn() const { return cells_drawn_; }

private:
    // The light levels the explorers gave this frame.
    struct Levels {
        int32_t red_light = 0, brightening = 0;
        bool distortion = false;
    };

    void UpdateViewSize();
    void ComputeReach();
    void ListViewCells();
    void ClearSeenMarks();
    void ClampOrigin();
    void FollowOrigin();
    Levels Explore();
    void Light(const Levels& levels);
    void ApplyLights();
    void DrawFloors(BITMAP* target, bool over_view, int32_t mouse_x, int32_t mouse_y);
    void DrawCellAt(BITMAP* target, const ViewCell& cell, bool ghost);
    void DrawOutside(BITMAP* target, int32_t px, int32_t py);
    void HoverByGeometry(int32_t mouse_x, int32_t mouse_y);
    void Distort(BITMAP* frame, BITMAP* surface);
    void UpdateAmbientSounds();
    void SetWindow();
    void Scroll(int32_t dx, int32_t dy);
    void PostCommand(CommandCode code, intptr_t b);

    Game& game_;
    WorldMap& world_;
    ViewTraitsSource traits_of_;
    int32_t cells_across_ = 0, cells_down_ = 0, view_reach_ = 0;
    int32_t centre_x_ = -1, centre_y_ = -1;
    std::array<int32_t, 4> window_{-1, -1, -1, -1};
    int32_t origin_x_ = 0, origin_y_ = 0;
    int32_t remainder_x_ = 0, remainder_y_ = 0;
    int32_t hovered_x_ = -1, hovered_y_ = -1;
    int32_t press_x_ = -1, press_y_ = -1;
    const CharacterItem* followed_ = nullptr;
    bool distortion_ = false;
    Widget* frame_ = nullptr;
    bool full_redraw_requested_ = false;
    std::vector<ViewCell> view_cells_;
    int32_t cells_drawn_ = 0;
};
