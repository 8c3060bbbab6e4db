#include "map/celldraw.h"

#include <algorithm>

#include "world/isosprit.h"
#include "host/host.h"
#include "map/isotile.h"
#include "maf/blitters.h"
#include "maf/sprite.h"
#include "world/sprmngr.h"
#include "support/options.h"

namespace {

constexpr int32_t kSunkenDrop = 4;        // a sunken cell's contents sit this much lower
constexpr int32_t kSunkenOpacity = 64;    // what lies below a sunken cell's base line
constexpr int32_t kGhostOpacity = 128;    // the transparency pass
constexpr int32_t kDragThreshold = 7;     // a larger rectangle side than this is a drag

CellDrawingState state;
// What painted the mouse's pixel last in the cell being drawn, and in the
// last cell noted in front.
CellPick cell_pick;
CellPick front_pick;

struct EllipseColours {
    int normal;
    int highlighted;
};
// By Standing.
EllipseColours ellipse_colours[5];
int outline_colour = 0;

// The anchor's height on screen: raised by the cell's height, lowered on a
// sunken cell.
int32_t ContentsY(const IsoTile& cell, int32_t py) {
    return py - cell.height + ((cell.flags & kTileSunken) ? kSunkenDrop : 0);
}

// The sprite's current frame and where it goes relative to a point: as
// `player` plays it, or without one as the sprite's own player does.
const Sprite* CurrentFrame(const IsoSprite* sprite, int32_t* dx, int32_t* dy, const AnimPlayer* player = nullptr) {
    if (!sprite) return nullptr;
    if (!player) player = sprite->GetPlayer();
    if (!player) return nullptr;
    const int32_t frame = player->GetFrame();
    if (frame < 0 || frame >= sprite->GetFrameCount()) return nullptr;
    *dx = player->GetOffsetX();
    *dy = player->GetOffsetY();
    return sprite->GetFrame(frame).sprite;
}

// Lit, opaque or see-through at `opacity`.
void DrawSprite(const IsoSprite* sprite, BITMAP* bitmap, int32_t x, int32_t y, uint32_t light, int32_t opacity,
                const AnimPlayer* player = nullptr) {
    int32_t dx = 0, dy = 0;
    const Sprite* frame = CurrentFrame(sprite, &dx, &dy, player);
    if (!frame) return;
    if (opacity == kOpaque)
        frame->DrawLit(bitmap, x + dx, y + dy, light);
    else
        frame->DrawLitTranslucent(bitmap, x + dx, y + dy, light, std::clamp(opacity, 0, 255));
}

// A colour of 0x00RRGGBB times a light of the sprite depth, channel by channel.
uint32_t TintedLight(int32_t colour, uint32_t light) {
    if (colour < 0) return light;
    const int depth = GetSpriteColourDepth();
    const int l = static_cast<int>(light);
    auto channel = [](int c, int lit) { return (c & 0xFF) * lit / 256; };
    return static_cast<uint32_t>(makecol_depth(depth, channel(colour >> 16, getr_depth(depth, l)),
                                               channel(colour >> 8, getg_depth(depth, l)),
                                               channel(colour, getb_depth(depth, l))));
}

// Whether the mouse point lies where drawing can change the bitmap.
bool MouseInsideClip(const BITMAP* bitmap) {
    return state.mouse_x >= bitmap->cl && state.mouse_x < bitmap->cr && state.mouse_y >= bitmap->ct &&
           state.mouse_y < bitmap->cb;
}

// Draws a fixture's fringe, and finds out whether it covers the pixel under
// the mouse: the pixel is set to the mask colour first, so that any change
// is the fringe's. Where the fringe left it alone the old pixel goes back.
void DrawPicked(const IsoSprite* fringe, const ScriptedObject* fixture, BITMAP* bitmap, int32_t x, int32_t y,
                uint32_t light) {
    if (!MouseInsideClip(bitmap)) {
        DrawSprite(fringe, bitmap, x, y, light, kOpaque);
        return;
    }
    const int mask = bitmap_mask_color(bitmap);
    const int saved = getpixel(bitmap, state.mouse_x, state.mouse_y);
    putpixel(bitmap, state.mouse_x, state.mouse_y, mask);
    DrawSprite(fringe, bitmap, x, y, light, kOpaque);
    if (getpixel(bitmap, state.mouse_x, state.mouse_y) != mask)
        state.hovered_fixture = fixture;
    else
        putpixel(bitmap, state.mouse_x, state.mouse_y, saved);
}

// Picking in front: an opaque painter that covers the mouse's pixel is what
// the cell shows there, until a later painter covers it in turn. The pixel is
// set to the mask colour first, so that any change is this painter's; where
// the painter left it alone, the pixel goes back.
template <typename Paint>
void PaintPicked(BITMAP* bitmap, const CellPick& as, Paint paint) {
    if (!state.pick_in_front || !MouseInsideClip(bitmap)) {
        paint();
        return;
    }
    const int mask = bitmap_mask_color(bitmap);
    const int saved = getpixel(bitmap, state.mouse_x, state.mouse_y);
    putpixel(bitmap, state.mouse_x, state.mouse_y, mask);
    paint();
    if (getpixel(bitmap, state.mouse_x, state.mouse_y) != mask)
        cell_pick = as;
    else
        putpixel(bitmap, state.mouse_x, state.mouse_y, saved);
}

// A sprite painted as part of `as`; see-through ones never pick.
void DrawSpriteAs(const CellPick& as, const IsoSprite* sprite, BITMAP* bitmap, int32_t x, int32_t y, uint32_t light,
                  int32_t opacity, const AnimPlayer* player = nullptr) {
    if (opacity != kOpaque) {
        DrawSprite(sprite, bitmap, x, y, light, opacity, player);
        return;
    }
    PaintPicked(bitmap, as, [&] { DrawSprite(sprite, bitmap, x, y, light, kOpaque, player); });
}

struct CellContext {
    const IsoTile& cell;
    BITMAP* bitmap;
    int32_t px, py;
    uint32_t light, character_light;
    int32_t x, y;
    const ScriptedObject* fixtures[kFringeSlots] = {};
};

// Fringe slots whose front bit is `front`; see-through drawing never picks.
void DrawFringes(const CellContext& c, int32_t contents_y, bool front, int32_t opacity) {
    for (int slot = 0; slot < kFringeSlots; ++slot) {
        const uint16_t index = c.cell.fringe[slot];
        if (index == kNoFringe || ((c.cell.flags & FrontFringeFlag(slot)) != 0) != front) continue;
        const IsoSprite* sprite = FringeSprites().Get(index);
        if (c.fixtures[slot] && opacity == kOpaque && !state.pick_in_front)
            DrawPicked(sprite, c.fixtures[slot], c.bitmap, c.px, contents_y, c.light);
        else
            DrawSpriteAs({nullptr, Standing::kNoCharacter, c.fixtures[slot]}, sprite, c.bitmap, c.px, contents_y,
                         c.light, opacity);
    }
}

void DrawEllipse(const IsoTile& cell, BITMAP* bitmap, int32_t px, int32_t py, int32_t radius,
                 const Entity* character, const FigureLook& look, int32_t opacity);

// A character is pointed at by its ellipse, its body and its visual effects.
void DrawFigures(const CellContext& c, int32_t contents_y, int32_t opacity) {
    CellWorld* const world = GetCellWorld();
    for (Entity* object : c.cell.objects()) {
        const CellPicture picture = world->ObjectPicture(object);
        DrawSpriteAs({}, picture.sprite, c.bitmap, c.px + picture.x, contents_y + picture.y, c.light, opacity);
    }
    for (Entity* character : c.cell.occupants()) {
        const FigureLook look = world->LookOf(character);
        const CellPick figure{character, look.standing, nullptr};
        if (opacity == kOpaque)
            PaintPicked(c.bitmap, figure,
                        [&] { DrawEllipse(c.cell, c.bitmap, c.px, c.py, kEllipseRadius, character, look, opacity); });
        else
            DrawEllipse(c.cell, c.bitmap, c.px, c.py, kEllipseRadius, character, look, opacity);
        const int32_t fx = c.px + look.x, fy = contents_y + look.y;
        for (const FigureEffect& effect : look.back_effects)
            DrawSpriteAs(figure, effect.sprite, c.bitmap, fx, fy, TintedLight(effect.colour, c.light), opacity,
                         effect.player);
        DrawSpriteAs(figure, look.body, c.bitmap, fx, fy, look.own_light ? c.light : c.character_light, opacity,
                     look.player);
        for (const FigureEffect& effect : look.front_effects)
            DrawSpriteAs(figure, effect.sprite, c.bitmap, fx, fy, TintedLight(effect.colour, c.light), opacity,
                         effect.player);
    }
}

// Pictures the world lists for the cell, each lit by the light; effects are
// see-through at their own alpha.
void DrawPictures(const CellContext& c, int32_t contents_y, const std::vector<CellPicture>& pictures,
                  bool own_alpha) {
    for (const CellPicture& picture : pictures)
        DrawSpriteAs({}, picture.sprite, c.bitmap, c.px + picture.x, contents_y + picture.y - picture.lift, c.light,
                     own_alpha ? RoundedAlpha(picture.alpha) : kOpaque, picture.player);
}

// The see-through ellipses without the library's blender call per point; the
// translucency blender is left installed as the library's way leaves it.
bool DrawSeeThroughEllipses(BITMAP* bitmap, int32_t px, int32_t ey, int32_t radius, bool inner, int colour,
                            int32_t opacity) {
    // Both serve the same target and opacity: the first answers for both.
    if (inner && !DrawTranslucentEllipse(bitmap, px, ey, radius - 2, (radius - 2) / 2, colour, opacity))
        return false;
    if (!DrawTranslucentEllipse(bitmap, px, ey, radius, radius / 2, colour, opacity)) return false;
    set_trans_blender(0, 0, 0, opacity);
    return true;
}

void DrawEllipse(const IsoTile& cell, BITMAP* bitmap, int32_t px, int32_t py, int32_t radius,
                 const Entity* character, const FigureLook& look, int32_t opacity) {
    const int32_t ey = ContentsY(cell, py);
    const Standing standing = character ? look.standing : Standing::kNoCharacter;
    bool caught = false;
    if (character && !state.dragging) {
        caught = state.mouse_x >= px - radius && state.mouse_x < px + radius && state.mouse_y >= ey - radius / 2 &&
                 state.mouse_y < ey + radius / 2;
        if (caught) state.hovered_character = character;
    } else if (character && look.party_index >= 0 && look.party_index < 32) {
        caught = state.x1 <= px && px <= state.x2 && state.y1 <= ey && ey <= state.y2;
        if (caught) state.selected_mask |= 1u << look.party_index;
    }
    const EllipseColours& colours = ellipse_colours[static_cast<int>(standing)];
    const int colour = caught ? colours.highlighted : colours.normal;
    const bool inner = look.party_index >= 0 && look.selected;
    if (opacity == kOpaque || !DrawSeeThroughEllipses(bitmap, px, ey, radius, inner, colour, opacity)) {
        if (opacity != kOpaque) {
            drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
            set_trans_blender(0, 0, 0, opacity);
        }
        if (inner && !DrawSolidEllipse(bitmap, px, ey, radius - 2, (radius - 2) / 2, colour))
            ellipse(bitmap, px, ey, radius - 2, (radius - 2) / 2, colour);
        if (!DrawSolidEllipse(bitmap, px, ey, radius, radius / 2, colour)) ellipse(bitmap, px, ey, radius, radius / 2, colour);
        if (opacity != kOpaque) solid_mode();
    }
    if (caught) state.hover_column = static_cast<int32_t>(standing);
}

// The clip rows of a bitmap, kept to be put back.
struct ClipRows {
    int top, bottom;  // bottom exclusive
};

}  // namespace

CellWorld* GetCellWorld() { return TheHost().cell_world; }

const CellDrawingState& GetCellDrawingState() { return state; }

void InitTileColours() {
    const int rgb[5][2][3] = {
        {{192, 0, 192}, {255, 0, 255}},    // no character
        {{192, 192, 192}, {255, 255, 255}},  // party member
        {{0, 192, 0}, {0, 255, 0}},        // allied
        {{0, 128, 192}, {0, 192, 255}},    // neutral
        {{192, 0, 0}, {255, 0, 0}},        // hostile
    };
    for (int kind = 0; kind < 5; ++kind) {
        ellipse_colours[kind].normal = makecol(rgb[kind][0][0], rgb[kind][0][1], rgb[kind][0][2]);
        ellipse_colours[kind].highlighted = makecol(rgb[kind][1][0], rgb[kind][1][1], rgb[kind][1][2]);
    }
    outline_colour = makecol(255, 0, 0);
}

void BeginCellDrawing(int32_t press_x, int32_t press_y, int32_t mouse_x, int32_t mouse_y, bool outline_on) {
    state = CellDrawingState{};
    state.mouse_x = mouse_x;
    state.mouse_y = mouse_y;
    const bool pressed = press_x != -1;
    state.x1 = pressed ? std::min(press_x, mouse_x) : mouse_x;
    state.x2 = pressed ? std::max(press_x, mouse_x) : mouse_x;
    state.y1 = pressed ? std::min(press_y, mouse_y) : mouse_y;
    state.y2 = pressed ? std::max(press_y, mouse_y) : mouse_y;
    state.dragging = std::max(state.x2 - state.x1, state.y2 - state.y1) > kDragThreshold;
    state.outline_on = outline_on;
    state.pick_in_front = outline_on && Options::ground_selection == 0;
    front_pick = CellPick{};
    if (CellWorld* world = GetCellWorld()) world->BeginFrame();
}

void NoteCellInFront(bool on_map) { front_pick = on_map ? cell_pick : CellPick{}; }

void PointAtWhatIsInFront() {
    if (!state.pick_in_front) return;
    state.hovered_fixture = front_pick.fixture;
    if (!front_pick.character || state.dragging) return;
    state.hovered_character = front_pick.character;
    state.hover_column = static_cast<int32_t>(front_pick.standing);
}

void DrawCell(IsoTile& cell, BITMAP* bitmap, int32_t px, int32_t py, bool actors_hidden, uint32_t light,
              uint32_t character_light, int32_t x, int32_t y) {
    CellContext c{cell, bitmap, px, py, light, character_light, x, y};
    cell_pick = CellPick{};
    CellWorld* const world = GetCellWorld();
    if ((cell.flags & kTileFixtures) && world) world->FixturesOn(x, y, c.fixtures);
    int32_t contents_y = py - cell.height;
    if (cell.floor != kNoFloor) DrawSprite(FloorSprites().Get(cell.floor), bitmap, px, contents_y, light, kOpaque);
    std::vector<CellPicture> pictures;
    if (Options::ground_fx && world) {
        world->GroundEffectsOn(x, y, &pictures);
        DrawPictures(c, contents_y, pictures, true);
    }

    const bool sunken = (cell.flags & kTileSunken) != 0;
    const ClipRows clip{bitmap->ct, bitmap->cb};
    if (sunken) {
        contents_y += kSunkenDrop;
        bitmap->cb = std::max(clip.top, std::min(clip.bottom, contents_y + kSunkenDrop));
    }
    const bool actors = !actors_hidden && world;
    DrawFringes(c, contents_y, false, kOpaque);
    if (actors) DrawFigures(c, contents_y, kOpaque);
    if (sunken) {
        // What lies below the base line shows through faintly.
        bitmap->cb = clip.bottom;
        bitmap->ct = std::max(std::min(clip.bottom, contents_y + kSunkenDrop), clip.top);
        DrawFringes(c, contents_y, false, kSunkenOpacity);
        if (actors) DrawFigures(c, contents_y, kSunkenOpacity);
        bitmap->ct = clip.top;
    }
    if (actors) {
        pictures.clear();
        world->MissilesOn(x, y, &pictures);
        DrawPictures(c, contents_y, pictures, false);
        pictures.clear();
        world->EffectsOn(x, y, &pictures);
        DrawPictures(c, contents_y, pictures, true);
    }
    DrawFringes(c, contents_y, true, kOpaque);
}

void DrawCellGhost(IsoTile& cell, BITMAP* bitmap, int32_t px, int32_t py, bool actors_hidden, uint32_t light,
                   uint32_t character_light, int32_t x, int32_t y) {
    CellWorld* const world = GetCellWorld();
    if (!world) return;
    const int32_t contents_y = ContentsY(cell, py);
    if (!actors_hidden) {
        for (Entity* object : cell.objects()) {
            const CellPicture picture = world->ObjectPicture(object);
            DrawSprite(picture.sprite, bitmap, px + picture.x, contents_y + picture.y, light, kGhostOpacity);
        }
        for (Entity* character : cell.occupants()) {
            const FigureLook look = world->LookOf(character);
            DrawEllipse(cell, bitmap, px, py, kEllipseRadius, character, look, kGhostOpacity);
            DrawSprite(look.body, bitmap, px + look.x, contents_y + look.y,
                       look.own_light ? light : character_light, kGhostOpacity, look.player);
        }
        std::vector<CellPicture> missiles;
        world->MissilesOn(x, y, &missiles);
        for (const CellPicture& m : missiles)
            DrawSprite(m.sprite, bitmap, px + m.x, contents_y + m.y - m.lift, light, kGhostOpacity);
    }
    if (!state.outline_on || !state.hovered_fixture || !(cell.flags & kTileFixtures)) return;
    const ScriptedObject* fixtures[kFringeSlots] = {};
    world->FixturesOn(x, y, fixtures);
    for (int slot = 0; slot < kFringeSlots; ++slot) {
        if (fixtures[slot] != state.hovered_fixture || cell.fringe[slot] == kNoFringe ||
            !world->FixtureExplored(fixtures[slot]))
            continue;
        int32_t dx = 0, dy = 0;
        const Sprite* frame = CurrentFrame(FringeSprites().Get(cell.fringe[slot]), &dx, &dy);
        if (frame) frame->DrawOutline(bitmap, px + dx, contents_y + dy, static_cast<uint32_t>(outline_colour));
        state.hover_column = kHoverFixture;
    }
}

void DrawSelectionEllipse(const IsoTile& cell, BITMAP* bitmap, int32_t px, int32_t py, int32_t radius,
                          const Entity* character, int32_t opacity) {
    CellWorld* const world = GetCellWorld();
    const FigureLook look = character && world ? world->LookOf(character) : FigureLook{};
    DrawEllipse(cell, bitmap, px, py, radius, character, look, opacity);
}
