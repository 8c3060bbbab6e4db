#include "t2wdgts/mapview.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "world/calendar.h"
#include "map/celldraw.h"
#include "chars/charview.h"
#include "host/cmdqueue.h"
#include "world/entity.h"
#include "game/game.h"
#include "world/isosprit.h"
#include "map/isotile.h"
#include "map/lightning.h"
#include "map/lightsrc.h"
#include "map/location.h"
#include "maf/pixels.h"
#include "maf/sprite.h"
#include "map/mapread.h"
#include "map/precip.h"
#include "world/sprmngr.h"
#include "support/gametimer.h"
#include "support/isometric.h"
#include "support/options.h"
#include "map/worldmap.h"

namespace {

// Check words of the saved record.
constexpr uint32_t kAfterViewSizeWord = 71052;
constexpr uint32_t kBeforeScopesWord = 71036;
// The picture of cells outside the map.
constexpr int32_t kOutsideSprite = 6;

uint32_t half_light_mask = 0;

// The surface colour of a light of the sprite depth.
uint32_t SpriteColour(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint32_t>(makecol_depth(GetSpriteColourDepth(), r, g, b));
}

// The character light: the light with its red raised by the party's red
// light level.
uint32_t CharacterLight(const uint8_t light[3], int32_t red_level) {
    return SpriteColour(BrightenChannel(light[0], red_level), light[1], light[2]);
}

std::array<int32_t, 3> SkyColour(const Game& game) {
    const int sky = game.GetCalendar() ? game.GetCalendar()->GetSkyColour() : makecol(255, 255, 255);
    return {getr(sky), getg(sky), getb(sky)};
}

// The current frame of a sprite and where it goes from its point.
const Sprite* FrameOf(const IsoSprite* sprite, int32_t* dx, int32_t* dy) {
    const AnimPlayer* player = sprite ? sprite->GetPlayer() : nullptr;
    if (!player) return nullptr;
    const int32_t frame = player->GetFrame();
    if (frame < 0 || frame >= sprite->GetFrameCount()) return nullptr;
    *dx = player->GetOffsetX();
    *dy = player->GetOffsetY();
    return sprite->GetFrame(frame).sprite;
}

// Scrolling by -1 pixels is the option's step.
int32_t ScrollStep(int32_t pixels) { return pixels == -1 ? Options::scrolling_speed : pixels; }

// Cells and picture points the view can be given: within a few map sides of
// a map of the largest size, so that no picture coordinate overflows.
bool InViewRange(int64_t value, int64_t reach) { return value >= -reach && value <= reach; }

// The centre, origin and remainder of a loaded view, and its explored box:
// empty, or on the map.
bool ViewWordsFit(const int32_t view[8], const ExploredBox& box, const VisitedMap* record) {
    constexpr int64_t kCellReach = 4 * kMaxMapSide;
    constexpr int64_t kPixelReach = kCellReach * kTileWidth;
    const bool box_fits = record ? box.min_x >= 0 && box.min_y >= 0 && box.max_x < record->width &&
                                       box.max_y < record->height && box.min_x < record->width &&
                                       box.min_y < record->height && box.max_x >= 0 && box.max_y >= 0
                                 : box.Empty();
    return box_fits && InViewRange(view[0], kCellReach) && InViewRange(view[1], kCellReach) &&
           InViewRange(view[2], kPixelReach) && InViewRange(view[3], kPixelReach) &&
           InViewRange(view[4], kTileWidth) && InViewRange(view[5], kTileWidth);
}

}  // namespace

int32_t BrightenChannel(int32_t channel, int32_t level) {
    if (level <= 0) return channel;
    level = std::min(level, 255);
    return 255 - ((255 - channel) * (255 - level)) / 256;
}

std::array<int32_t, 3> BrightenAmbient(std::array<int32_t, 3> rgb, int32_t brightening, int32_t flash) {
    for (int32_t& c : rgb) c = BrightenChannel(c, brightening);
    const int32_t flash_levels[3] = {flash, flash, 2 * flash};
    for (size_t c = 0; c < 3; ++c) rgb[c] = BrightenChannel(rgb[c], flash_levels[c]);
    return rgb;
}

int32_t DistortionShift(int32_t row, int32_t tick) {
    const double phase = 2.0 * M_PI * (4.0 * row + 2.0 * tick) / 256.0;
    return static_cast<int32_t>(std::lround(3.0 * std::sin(phase)));
}

void MapView::InitGraphics() {
    const int depth = GetSpriteColourDepth();
    half_light_mask = 0;
    for (const int c : {makecol_depth(depth, 255, 0, 0), makecol_depth(depth, 0, 255, 0), makecol_depth(depth, 0, 0, 255)})
        half_light_mask |= static_cast<uint32_t>(c & (c >> 1));
    MiscSprites().AddRef(kOutsideSprite);
}

void MapView::ShutdownGraphics() { MiscSprites().Release(kOutsideSprite); }

uint32_t MapView::HalfLight(uint32_t colour) { return (colour / 2) & half_light_mask; }

MapView::MapView(Game& game, ViewTraitsSource traits_of)
    : game_(game), world_(*game.Map()), traits_of_(std::move(traits_of)) {
    UpdateViewSize();
}

void MapView::SetWidth(int32_t width) {
    Widget::SetWidth(width);
    UpdateViewSize();
}

void MapView::SetHeight(int32_t height) {
    Widget::SetHeight(height);
    UpdateViewSize();
}

void MapView::UpdateViewSize() {
    cells_across_ = (GetWidth() + kTileWidth - 1) / kTileWidth;
    cells_down_ = (GetHeight() + kTileHeight - 1) / kTileHeight;
    ComputeReach();
    ThePrecipitation().SetArea(0, 0, GetWidth(), GetHeight());
}

// The 5/7 distance from the centre to the farthest corner of the cells the
// view draws, margins included, in whole cells.
void MapView::ComputeReach() {
    const int32_t rows = cells_down_ + kViewMarginAbove + kViewMarginBelow;
    const int32_t columns = cells_across_ + kViewMarginLeft + kViewMarginRight;
    // From the centre: the first cell, one column to the right, one row down.
    const int32_t start_x = -(cells_down_ / 2 + cells_across_ / 2) - kViewMarginAbove - kViewMarginLeft;
    const int32_t start_y = -(cells_down_ / 2 - cells_across_ / 2) - kViewMarginAbove + kViewMarginLeft;
    const int32_t last_row = rows - 1, last_column = columns - 1;
    const int32_t corners[4][2] = {{start_x, start_y},
                                   {start_x + last_column, start_y - last_column},
                                   {start_x + last_row + 1, start_y + last_row},
                                   {start_x + last_row + 1 + last_column, start_y + last_row - last_column}};
    int64_t farthest = 0;
    for (const auto& corner : corners) farthest = std::max(farthest, StepDistance(corner[0], corner[1]));
    view_reach_ = static_cast<int32_t>(farthest / 5);
}

void MapView::CellToView(int32_t x, int32_t y, int32_t* px, int32_t* py) const {
    int32_t sx = 0, sy = 0;
    MapToScreen(x, y, world_.height(), &sx, &sy);
    *px = sx - origin_x_ + GetWidth() / 2;
    *py = sy - origin_y_ + GetHeight() / 2;
}

// Screen rows of increasing x + y from the top left, each row two half rows
// 12 pixels apart, each half row from left to right.
void MapView::ListViewCells() {
    view_cells_.clear();
    const int32_t rows = cells_down_ + kViewMarginAbove + kViewMarginBelow;
    const int32_t columns = cells_across_ + kViewMarginLeft + kViewMarginRight;
    const int32_t start_x = centre_x_ - (cells_down_ / 2 + cells_across_ / 2) - kViewMarginAbove - kViewMarginLeft;
    const int32_t start_y = centre_y_ - (cells_down_ / 2 - cells_across_ / 2) - kViewMarginAbove + kViewMarginLeft;
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t half = 0; half < 2; ++half)
            for (int32_t k = 0; k < columns; ++k) {
                ViewCell cell{start_x + row + half + k, start_y + row - k, 0, 0};
                CellToView(cell.x, cell.y, &cell.px, &cell.py);
                // The shake jolts the picture, not what the mouse points at.
                cell.py += TheViewShake().offset();
                view_cells_.push_back(cell);
            }
}

void MapView::SetWindow() {
    window_ = {centre_x_ - kVisibleWindowReach, centre_y_ - kVisibleWindowReach, centre_x_ + kVisibleWindowReach,
               centre_y_ + kVisibleWindowReach};
}

IsoTile* MapView::CentreCell() const {
    return world_.Contains(centre_x_, centre_y_) ? &world_.Cell(centre_x_, centre_y_) : nullptr;
}

void MapView::CenterOn(int32_t x, int32_t y, bool refresh_sight, bool recompute_origin) {
    centre_x_ = x;
    centre_y_ = y;
    if (recompute_origin) {
        MapToScreen(x, y, world_.height(), &origin_x_, &origin_y_);
        remainder_x_ = remainder_y_ = 0;
    }
    SetWindow();
    if (refresh_sight) {
        ComputeReach();
        world_.Sight().ComputeAll();
    }
}

void MapView::ClearSeenMarks() {
    LosGrid& sight = world_.Sight();
    for (const ViewCell& cell : view_cells_)
        if (world_.Contains(cell.x, cell.y)) sight.Column(cell.x)[cell.y] &= ~kLosSeen;
}

// The origin stays over the explored part of the map; a pending press
// point keeps to its spot of the map. Nothing explored, nothing to keep to.
void MapView::ClampOrigin() {
    const ExploredBox& box = world_.explored_box();
    if (box.Empty()) return;
    const int32_t h = world_.height();
    int32_t left = 0, right = 0, top = 0, bottom = 0, unused = 0;
    MapToScreen(box.min_x, box.max_y, h, &left, &unused);
    MapToScreen(box.max_x, box.min_y, h, &right, &unused);
    MapToScreen(box.min_x, box.min_y, h, &unused, &top);
    MapToScreen(box.max_x, box.max_y, h, &unused, &bottom);
    const int32_t x = std::clamp(origin_x_, left, right), y = std::clamp(origin_y_, top, bottom);
    if (press_x_ != -1) {
        press_x_ -= x - origin_x_;
        press_y_ -= y - origin_y_;
    }
    origin_x_ = x;
    origin_y_ = y;
}

void MapView::FollowOrigin() {
    int32_t x = 0, y = 0;
    ScreenToMap(origin_x_, origin_y_, world_.height(), &x, &y, &remainder_x_, &remainder_y_);
    if (x == centre_x_ && y == centre_y_) return;
    centre_x_ = x;
    centre_y_ = y;
    SetWindow();
}

MapView::Levels MapView::Explore() {
    Levels levels;
    const auto explore = [this, &levels](const CharacterItem* character) {
        const CharacterViewTraits traits = traits_of_(character);
        if (!world_.HasMap() || traits.map != world_.map_id()) return;
        world_.Explore(traits.x, traits.y, traits.sight_radius);
        levels.red_light = std::max(levels.red_light, traits.red_light_level);
        levels.brightening = std::max(levels.brightening, traits.brightening_level);
        levels.distortion = levels.distortion || traits.distortion != 0;
    };
    const ItemManager* items = game_.Items();
    if (followed_ && items && items->Characters().Contains(followed_)) {
        explore(followed_);
    } else if (items) {
        const ReferringList<CharacterItem>& party = items->Party();
        for (int32_t i = 0; i < party.Count(); ++i)
            if (const CharacterItem* member = party.At(i); member && !member->dead()) explore(member);
    }
    return levels;
}

void MapView::ApplyLights() {
    LightGrid& grid = world_.Lights();
    LosGrid& sight = world_.Sight();
    const bool flickering = Options::flickering_lightsources != 0;
    const auto apply = [&](int32_t x, int32_t y, const LightSource& light, bool may_flicker) {
        if (!light.IsOn() || !LightReachesView(x, y, light.radius_index(), centre_x_, centre_y_, view_reach_)) return;
        grid.ApplyLight(sight, x, y, light.FrameColour(may_flicker && flickering), light.radius_index());
    };
    std::vector<PlacedLight>& placed = world_.placed_lights();
    for (size_t i = placed.size(); i-- > 0;) apply(placed[i].x, placed[i].y, placed[i].light, true);
    CellWorld* cells = GetCellWorld();
    if (!cells) return;
    std::vector<CarriedLight> carried;
    cells->CarriedLights(&carried);
    // Objects and effects light only the map they are on; every missile is
    // on the current map, which a full load empties of them.
    for (const CarriedLight::Carrier carrier :
         {CarriedLight::Carrier::kObject, CarriedLight::Carrier::kMissile, CarriedLight::Carrier::kEffect})
        for (size_t i = carried.size(); i-- > 0;) {
            const CarriedLight& c = carried[i];
            if (c.carrier != carrier || !c.light) continue;
            if (carrier != CarriedLight::Carrier::kMissile && c.map != world_.map_id()) continue;
            // Effects never flicker.
            apply(c.x, c.y, *c.light, carrier != CarriedLight::Carrier::kEffect);
        }
}

void MapView::Light(const Levels& levels) {
    std::array<int32_t, 3> ambient = world_.HasOwnAmbient() ? world_.own_ambient() : SkyColour(game_);
    ambient = BrightenAmbient(ambient, levels.brightening, TheLightning().Level());
    LightGrid& grid = world_.Lights();
    const bool lit = Options::lighting != 0;
    for (const ViewCell& cell : view_cells_) {
        if (!world_.Contains(cell.x, cell.y)) continue;
        LightCorner& corner = grid.Corner(cell.x, cell.y);
        for (int c = 0; c < 3; ++c) corner.darkness[c] = static_cast<uint8_t>(255 - ambient[static_cast<size_t>(c)]);
    }
    if (lit) ApplyLights();
    for (const ViewCell& cell : view_cells_) {
        if (!world_.Contains(cell.x, cell.y)) continue;
        LightCorner& corner = grid.Corner(cell.x, cell.y);
        const uint8_t light[3] = {static_cast<uint8_t>(255 - corner.darkness[0]),
                                  static_cast<uint8_t>(255 - corner.darkness[1]),
                                  static_cast<uint8_t>(255 - corner.darkness[2])};
        corner.light = SpriteColour(light[0], light[1], light[2]);
        corner.character_light = levels.red_light > 0 ? CharacterLight(light, levels.red_light) : corner.light;
    }
    SetMultiplyBlender();
    CacheSpriteBlender();
}

void MapView::HoverByGeometry(int32_t mouse_x, int32_t mouse_y) {
    int32_t x = 0, y = 0;
    ScreenToMapXY(mouse_x - GetWidth() / 2 + origin_x_, mouse_y - GetHeight() / 2 + origin_y_, world_.height(), &x,
                  &y);
    if (!world_.Contains(x, y)) return;
    hovered_x_ = x;
    hovered_y_ = y;
}

void MapView::DrawOutside(BITMAP* target, int32_t px, int32_t py) {
    int32_t dx = 0, dy = 0;
    if (const Sprite* frame = FrameOf(MiscSprites().Get(kOutsideSprite), &dx, &dy)) frame->Draw(target, px + dx, py + dy);
}

// Unexplored cells are black and empty; explored ones out of sight this
// frame at half light and empty; seen ones at their light with everything
// on them.
void MapView::DrawCellAt(BITMAP* target, const ViewCell& at, bool ghost) {
    if (!world_.Contains(at.x, at.y)) {
        if (!ghost) DrawOutside(target, at.px, at.py);
        return;
    }
    const uint32_t word = world_.Sight().Word(at.x, at.y);
    const LightCorner& corner = world_.Lights().Corner(at.x, at.y);
    uint32_t light = 0, character_light = 0;
    bool hidden = true;
    if (!(word & kLosExplored)) {
    } else if (!(word & kLosSeen)) {
        light = HalfLight(corner.light);
        character_light = HalfLight(corner.character_light);
    } else {
        light = corner.light;
        character_light = corner.character_light;
        hidden = false;
    }
    IsoTile& cell = world_.Cell(at.x, at.y);
    if (ghost)
        DrawCellGhost(cell, target, at.px, at.py, hidden, light, character_light, at.x, at.y);
    else
        DrawCell(cell, target, at.px, at.py, hidden, light, character_light, at.x, at.y);
}

// With geometric picking off, the pixel under the mouse starts as the mask
// colour and goes back to it after every cell that paints it: the last cell
// to paint it, the one in front, is the hovered one, what on it painted the
// pixel is what the mouse points at, and what it painted there is put back
// at the end.
void MapView::DrawFloors(BITMAP* target, bool over_view, int32_t mouse_x, int32_t mouse_y) {
    const bool pick = over_view && Options::ground_selection == 0;
    const int mask = bitmap_mask_color(target);
    int shown = pick ? getpixel(target, mouse_x, mouse_y) : 0;
    if (pick) putpixel(target, mouse_x, mouse_y, mask);
    for (const ViewCell& cell : view_cells_) {
        DrawCellAt(target, cell, false);
        if (!pick) continue;
        const int pixel = getpixel(target, mouse_x, mouse_y);
        if (pixel == mask) continue;
        shown = pixel;
        const bool on_map = world_.Contains(cell.x, cell.y);
        hovered_x_ = on_map ? cell.x : -1;
        hovered_y_ = on_map ? cell.y : -1;
        NoteCellInFront(on_map);
        putpixel(target, mouse_x, mouse_y, mask);
    }
    if (pick) {
        putpixel(target, mouse_x, mouse_y, shown);
        PointAtWhatIsInFront();
    }
    cells_drawn_ = static_cast<int32_t>(view_cells_.size());
    if (Options::transparency)
        for (const ViewCell& cell : view_cells_) DrawCellAt(target, cell, true);
}

void MapView::Distort(BITMAP* frame, BITMAP* surface) {
    const int32_t tick = GameTimer::game_ticks.load();
    for (int32_t row = 0; row < frame->h; ++row)
        blit(frame, surface, 0, row, DistortionShift(row, tick), row, frame->w, 1);
}

int MapView::Draw(int c) {
    hovered_x_ = hovered_y_ = -1;
    // Where the view looks first, so that the seen marks are cleared over
    // the cells it will draw.
    ClampOrigin();
    FollowOrigin();
    ListViewCells();
    ClearSeenMarks();
    const Levels levels = Explore();
    const int result = Widget::Draw(c);
    BITMAP* surface = GetSurface();
    if (!surface) return result;
    Light(levels);

    const bool bent = levels.distortion || distortion_;
    BITMAP* target = surface;
    if (bent) {
        target = create_bitmap_ex(bitmap_color_depth(surface), surface->w, surface->h);
        if (target) blit(surface, target, 0, 0, 0, 0, surface->w, surface->h);
        else target = surface;
    }
    const int32_t raw_x = gui_mouse_x() - GetX(), raw_y = gui_mouse_y() - GetY();
    const bool over_view = raw_x >= 0 && raw_y >= 0 && raw_x < GetWidth() && raw_y < GetHeight();
    const int32_t mouse_x = std::clamp(raw_x, 0, std::max(0, GetWidth() - 1));
    const int32_t mouse_y = std::clamp(raw_y, 0, std::max(0, GetHeight() - 1));
    // Only a pointer over the view points at a cell.
    if (Options::ground_selection && over_view) HoverByGeometry(mouse_x, mouse_y);
    BeginCellDrawing(press_x_, press_y_, mouse_x, mouse_y, over_view);
    DrawFloors(target, over_view, mouse_x, mouse_y);
    ThePrecipitation().Draw(target, TheLightning().Level() != 0, Options::transparency != 0);
    if (target != surface) {
        Distort(target, surface);
        destroy_bitmap(target);
    }
    if (distortion_) {
        SetMultiplyBlender();
        drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
        rectfill(surface, 0, 0, surface->w - 1, surface->h - 1,
                 makecol_depth(bitmap_color_depth(surface), 96, 128, 255));
        solid_mode();
    }
    const CellDrawingState& state = GetCellDrawingState();
    if (state.dragging)
        rect(surface, press_x_, press_y_, mouse_x, mouse_y, makecol_depth(bitmap_color_depth(surface), 255, 255, 255));
    if (state.hover_column != 0) game_.SetHoverAction(state.hover_column);
    UpdateAmbientSounds();
    if (frame_) frame_->Redraw();
    return result;
}

// Each ambient sound at the volume the listening cell gives it: the party's
// cell, else the centre's; silent off the map or with the option off.
void MapView::UpdateAmbientSounds() {
    int32_t x = centre_x_, y = centre_y_;
    world_.FindListeningMember(&x, &y);
    const uint8_t* volumes = world_.Contains(x, y) ? world_.Cell(x, y).ambient_volume.data() : nullptr;
    world_.ambience().SetVolumes(volumes, Options::ambience_sounds != 0);
}

int MapView::OnLPress(int c) {
    press_x_ = gui_mouse_x() - GetX();
    press_y_ = gui_mouse_y() - GetY();
    return Widget::OnLPress(c);
}

// Whether the press was a drag, and whom it caught, the last frame drew.
int MapView::OnLRelease(int c) {
    if (press_x_ == -1) return D_O_K;
    press_x_ = press_y_ = -1;
    const CellDrawingState& state = GetCellDrawingState();
    if (!state.dragging) PostCommand(CommandCode::kDefaultAction, 0);
    else if (state.selected_mask != 0) PostCommand(CommandCode::kSelectByMask, static_cast<intptr_t>(state.selected_mask));
    return Widget::OnLRelease(c);
}

int MapView::OnIdle(int c) {
    if (press_x_ != -1 && !(gui_mouse_b() & 1)) return OnLRelease(c);
    return Widget::OnIdle(c);
}

void MapView::PostCommand(CommandCode code, intptr_t b) {
    if (CommandQueue* queue = game_.Commands()) queue->Post(code, 0, b, 0);
}

// The view has no tooltip of its own: nobody hovered, nothing shows.
void MapView::ShowTooltip() {
    const Entity* hovered = HoveredCharacter();
    SetTooltip(hovered ? hovered->GetName().c_str() : nullptr);
    Widget::ShowTooltip();
}

const Entity* MapView::HoveredCharacter() { return GetCellDrawingState().hovered_character; }
const ScriptedObject* MapView::HoveredFixture() { return GetCellDrawingState().hovered_fixture; }

void MapView::Scroll(int32_t dx, int32_t dy) {
    origin_x_ += dx;
    origin_y_ += dy;
    if (press_x_ != -1) {
        press_x_ -= dx;
        press_y_ -= dy;
    }
    Redraw();
}

void MapView::ScrollUp(int32_t pixels) { Scroll(0, -ScrollStep(pixels)); }
void MapView::ScrollDown(int32_t pixels) { Scroll(0, ScrollStep(pixels)); }
void MapView::ScrollLeft(int32_t pixels) { Scroll(-ScrollStep(pixels), 0); }
void MapView::ScrollRight(int32_t pixels) { Scroll(ScrollStep(pixels), 0); }

void MapView::SetFrame(Widget* frame) {
    frame_ = frame;
    full_redraw_requested_ = frame != nullptr;
}

void MapView::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32(world_.map_id());
    stream.Save32Signed(world_.entry());
    stream.Save32Signed(cells_across_);
    stream.Save32Signed(cells_down_);
    stream.Save32(kAfterViewSizeWord);
    world_.SaveVisited(stream);
    for (int32_t word : window_) stream.Save32Signed(word);
    for (int32_t word : {centre_x_, centre_y_, origin_x_, origin_y_, remainder_x_, remainder_y_, 0, 0})
        stream.Save32Signed(word);
    const ExploredBox& box = world_.explored_box();
    for (int32_t word : {box.min_x, box.min_y, box.max_x, box.max_y}) stream.Save32Signed(word);
    stream.Save32(kBeforeScopesWord);
    if (ScopeManager* scopes = world_.scopes()) {
        scopes->Save(stream);
    } else {
        LocationTable none;
        ScopeManager(&none).Save(stream);
    }
}

void MapView::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const uint32_t map = stream.Load32();
    const int32_t entry = stream.Load32Signed();
    // The view's size is the widget's own; the saved one is not taken.
    stream.Load32Signed();
    stream.Load32Signed();
    stream.ExpectWord(kAfterViewSizeWord);
    if (!stream.ok()) return;
    VisitedMaps records = WorldMap::LoadVisited(stream, game_.ScriptState(), game_.Scripts());
    std::array<int32_t, 4> window{};
    for (int32_t& word : window) word = stream.Load32Signed();
    int32_t view[8] = {};
    for (int32_t& word : view) word = stream.Load32Signed();
    ExploredBox box;
    for (int32_t* word : {&box.min_x, &box.min_y, &box.max_x, &box.max_y}) *word = stream.Load32Signed();
    stream.ExpectWord(kBeforeScopesWord);
    if (!stream.ok()) return;
    // The saved map must be the archive's, at its entry, with its record,
    // and the view must look at it from where a view can be.
    const VisitedMap* record =
        entry >= 0 && static_cast<size_t>(entry) < records.size() ? records[static_cast<size_t>(entry)].get() : nullptr;
    const bool map_known = map == 0 ? entry == -1 : record && FindMapInArchive(map) == entry;
    if (!map_known || !ViewWordsFit(view, box, record)) {
        stream.Fail();
        return;
    }

    world_.AdoptLoaded(std::move(records), map);
    window_ = window;
    centre_x_ = view[0];
    centre_y_ = view[1];
    origin_x_ = view[2];
    origin_y_ = view[3];
    remainder_x_ = view[4];
    remainder_y_ = view[5];
    ComputeReach();
    world_.Sight().ComputeAll();
    world_.SetExploredBox(box);
    if (ScopeManager* scopes = world_.scopes()) {
        scopes->Load(stream);
    } else {
        LocationTable none;
        ScopeManager(&none).Load(stream);
    }
}
