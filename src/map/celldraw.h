// Drawing the map one cell at a time: the fixed order in which a cell's
// floor, fringes, objects, characters, missiles and effects are painted, the
// selection ellipses under characters, and the pixel-exact picking of the map
// fixture under the mouse (and, without ground selection, of whatever on a
// cell is in front under the mouse). One frame's drawing state is shared by
// its cells.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <vector>

#include "map/tileflags.h"

class AnimPlayer;
class Entity;
class IsoSprite;
class LightSource;
class IsoTile;
class ScriptedObject;

// How a character stands to the party: the colours of its ellipse, and the
// hover column when the mouse catches it.
enum class Standing : int32_t { kNoCharacter = 0, kPartyMember = 1, kAllied = 2, kNeutral = 3, kHostile = 4 };

constexpr int32_t kHoverFixture = 12;      // the hover column of a map fixture
constexpr int32_t kEllipseRadius = 12;

// An iso sprite on a cell: its current frame is drawn at the cell's anchor
// plus (x, y - lift) plus the frame's offset.
struct CellPicture {
    IsoSprite* sprite = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    int32_t lift = 0;          // a missile's flight height, an effect's height
    fixed alpha = 255 << 16;   // effects: see-through level, 16.16
    // Where the picture's own animation stands; null: the sprite's shared
    // player.
    const AnimPlayer* player = nullptr;
};

// A visual effect on a character.
struct FigureEffect {
    IsoSprite* sprite = nullptr;
    int32_t colour = -1;  // 0x00RRGGBB multiplied into the light; -1 the light alone
    const AnimPlayer* player = nullptr;  // as a CellPicture's
};

// What drawing needs of a character standing on a cell.
struct FigureLook {
    IsoSprite* body = nullptr;
    // Where the character's own animation of the body stands; null: the
    // body's shared player.
    const AnimPlayer* player = nullptr;
    int32_t x = 0, y = 0;     // its pixel offset, between cells while walking
    bool own_light = false;   // lit by the cell's light instead of the character light
    Standing standing = Standing::kNeutral;
    int32_t party_index = -1; // its bit in the selected mask; -1 outside the party
    bool selected = false;    // in the party's current selection
    std::vector<FigureEffect> back_effects;
    std::vector<FigureEffect> front_effects;
};

// A light that a thing of the world carries, where that thing is.
struct CarriedLight {
    enum class Carrier : int32_t { kObject, kMissile, kEffect };
    Carrier carrier;
    uint32_t map;  // the map the thing is on
    int32_t x, y;
    const LightSource* light;
};

// The world around the cells. Characters, objects, map fixtures, missiles and
// effects answer through it; start-up installs the game's in the host
// (host.h), tests install fakes.
class CellWorld {
public:
    virtual ~CellWorld() = default;
    // The lights of objects (lying or carried), of missiles and of effects,
    // the objects' first, each kind in its list's order. None by default.
    virtual void CarriedLights(std::vector<CarriedLight>* out) { out->clear(); }
    virtual FigureLook LookOf(const Entity* character) = 0;
    virtual CellPicture ObjectPicture(const Entity* object) = 0;
    // The map fixtures standing on (x, y) by the fringe layer they own; null
    // where none. Asked only of cells flagged kTileFixtures.
    virtual void FixturesOn(int32_t x, int32_t y, const ScriptedObject* by_layer[kFringeSlots]) = 0;
    // Whether some cell of the fixture's 3 x 3 footprint is explored.
    virtual bool FixtureExplored(const ScriptedObject* fixture) = 0;
    // In list order: the current map's ground effects on (x, y), every
    // missile on (x, y), the current map's effects on (x, y).
    virtual void GroundEffectsOn(int32_t x, int32_t y, std::vector<CellPicture>* out) = 0;
    virtual void MissilesOn(int32_t x, int32_t y, std::vector<CellPicture>* out) = 0;
    virtual void EffectsOn(int32_t x, int32_t y, std::vector<CellPicture>* out) = 0;
    // A frame's cells are about to be drawn: what the world keeps for the
    // last frame's (answers gathered once for every cell) is stale.
    virtual void BeginFrame() {}
};

// The host's cell world. Without one, cells draw their floor and fringes
// only.
CellWorld* GetCellWorld();

// What on a cell painted the pixel under the mouse last: a character (its
// ellipse, body or visual effects), a map fixture's fringe, or neither (the
// ground, other fringes, objects, missiles).
struct CellPick {
    const Entity* character = nullptr;
    Standing standing = Standing::kNoCharacter;
    const ScriptedObject* fixture = nullptr;
};

struct CellDrawingState {
    int32_t mouse_x = -1, mouse_y = -1;
    // The press point and the mouse point sorted; the mouse point alone
    // without a press.
    int32_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    bool dragging = false;       // the rectangle's larger side is over 7 pixels
    uint32_t selected_mask = 0;  // party members inside the rectangle, by party index
    const Entity* hovered_character = nullptr;
    const ScriptedObject* hovered_fixture = nullptr;
    int32_t hover_column = 0;
    bool outline_on = false;
    // Ground selection off and the mouse over the view: what is in front
    // under the mouse, pixel-exactly, is what it points at.
    bool pick_in_front = false;
};

const CellDrawingState& GetCellDrawingState();

// The colours of the ellipses, made in the current colour depth.
void InitTileColours();

// Once a frame before its cells: no press is a press x of -1. Coordinates
// are in the view's bitmap.
void BeginCellDrawing(int32_t press_x, int32_t press_y, int32_t mouse_x, int32_t mouse_y, bool outline_on);

// One cell whose anchor is (px, py) in the bitmap, lit by the two light
// colours (screen colours of the sprite depth) the map view worked out for
// it; (x, y) is the cell on the map.
void DrawCell(IsoTile& cell, BITMAP* bitmap, int32_t px, int32_t py, bool actors_hidden, uint32_t light,
              uint32_t character_light, int32_t x, int32_t y);

// Pixel-exact pointing, for the map view, which knows which cell's picture
// is in front under the mouse: it notes each cell that painted the mouse's
// pixel, as it is drawn (a cell off the map shows nothing to point at), and
// once every cell is drawn, what the last one noted painted there becomes
// the hovered character (unless dragging) and fixture, and the hover column
// follows a character so found. Only while picking in front.
void NoteCellInFront(bool on_map);
void PointAtWhatIsInFront();

// The transparency pass over the same cells: figures, objects and missiles
// at half strength, and the outline of the hovered fixture.
void DrawCellGhost(IsoTile& cell, BITMAP* bitmap, int32_t px, int32_t py, bool actors_hidden, uint32_t light,
                   uint32_t character_light, int32_t x, int32_t y);

// The ellipse under a character (null: an ellipse of no one), which the
// mouse may catch. `opacity` is kOpaque or a see-through level.
void DrawSelectionEllipse(const IsoTile& cell, BITMAP* bitmap, int32_t px, int32_t py, int32_t radius,
                          const Entity* character, int32_t opacity);

// An effect's 16.16 alpha rounded to a see-through level.
constexpr int32_t RoundedAlpha(fixed alpha) { return (alpha >> 16) + ((alpha >> 15) & 1); }
