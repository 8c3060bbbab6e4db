#include "t2wdgts/mapview.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "world/calendar.h"
#include "map/celldraw.h"
#include "game/cellworld.h"
#include "chars/charview.h"
#include "chars/char.h"
#include "harness/gui.h"
#include "harness/mapscreen.h"
#include "harness/mapworld.h"
#include "harness/savefile.h"
#include "maf/pixels.h"
#include "maf/sprite.h"
#include "chars/party.h"
#include "host/screenseam.h"
#include "support/byteorder.h"
#include "support/dfload.h"
#include "support/isometric.h"
#include "support/options.h"
#include "sound/sndsched.h"
#include "sound_fakes.h"
#include "world/sprmngr.h"
#include "support/volume.h"
#include "widgets/dialog.h"
#include "world_fakes.h"
#include "map/lightning.h"
#include "map/precip.h"
#include "map/worldmap.h"
#include "support/random.h"

namespace {

using harness::Rgb;

const uint32_t kView = FourCharacterId("VIEW");
const uint32_t kOther = FourCharacterId("OTHR");
constexpr Rgb kOutside{0, 128, 128};
constexpr Rgb kCleared{10, 200, 10};
constexpr Rgb kFringe{250, 20, 20};

// The mouse as the view reads it.
int mouse_x = -1000, mouse_y = -1000;
int MouseX() { return mouse_x; }
int MouseY() { return mouse_y; }


// Lights carried by things of the world, and a body for every character
// when one is given, with the game's answers otherwise.
class LitWorld : public GameCellWorld {
public:
    void CarriedLights(std::vector<CarriedLight>* out) override { *out = lights; }
    FigureLook LookOf(const Entity* character) override {
        FigureLook look = GameCellWorld::LookOf(character);
        if (body) look.body = body;
        return look;
    }
    std::vector<CarriedLight> lights;
    IsoSprite* body = nullptr;
};

// 16 x 16 cells of white floor in the map's own light (200, 160, 120);
// OTHR is a second map for lights elsewhere.
MapFile ViewMap() {
    CellRecord floor;
    floor.floor = 1;
    MapFile map = MakeBlankMap(16, 16, floor);
    map.name = "View";
    map.own_ambient = 1;
    map.ambient_red = 200;
    map.ambient_green = 160;
    map.ambient_blue = 120;
    harness::AddPlacement(&map, 8, 8, kPlaceEntryPoint);
    return map;
}

class MapViewTest : public world_fakes::GameTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(harness::StartMapScreen(depth(), &gui_, &data_));
        data_->Write("fringes.tpk",
                     harness::SpriteArchive({harness::FloorObject({0, 0, 0}),
                                             harness::SolidSpriteObject(8, 60, -4, -60, kFringe)}));
        std::vector<DatafileObject> misc(7, harness::FloorObject({0, 0, 0}));
        misc[6] = harness::FloorObject(kOutside);
        data_->Write("misc.tpk", harness::SpriteArchive(misc));
        std::vector<std::vector<uint8_t>> tones;
        for (const auto& entry : sound_fakes::ToneEntries(1)) tones.push_back(EncodeDatafileBody(entry, ChunkStyle::kArchive));
        data_->Write("sfx.tpk", BuildVolume(tones));
        WriteMaps(ViewMap());
        world_fakes::GameTest::SetUp();
        MapView::InitGraphics();
        cells_host_.emplace(HostWith<CellWorld*>(&Host::cell_world, &world_));
        gui_mouse_x = MouseX;
        gui_mouse_y = MouseY;
        mouse_x = mouse_y = -1000;
        UseView(ViewTraitsOf);
    }
    // The fixture's view, reading the characters' traits from `traits_of`.
    void UseView(ViewTraitsSource traits_of) {
        if (view_) dialog_.RemoveWidget(view_.get());
        view_ = std::make_unique<MapView>(*game_, std::move(traits_of));
        view_->SetGeometry(0, 0, 640, 480);
        ASSERT_TRUE(dialog_.AddWidget(view_.get()));
    }
    void TearDown() override {
        dialog_.RemoveWidget(view_.get());
        view_.reset();
        cells_host_.reset();
        MapView::ShutdownGraphics();
        world_fakes::GameTest::TearDown();
        ClearAllSpriteManagers();
        UnloadAllDatafileObjects();
        data_.reset();
        Options::ResetToDefaults();
        gui_.reset();
    }
    int depth() const { return GetParam(); }

    void WriteMaps(const MapFile& view) {
        MapFile other = ViewMap();
        other.name = "Other";
        data_->Write("maps.tpk", harness::MapsArchive({{"VIEW", view}, {"OTHR", other}}));
    }
    WorldMap& Map() { return *game_->Map(); }

    // A blank player character standing on the map at (x, y) seeing that
    // far; the item manager owns it.
    Character* PartyMember(int32_t x, int32_t y, int32_t sight_radius) {
        auto* member = new Character(L(), Items());
        member->SetWord(kCharSightRadius, sight_radius);
        member->SetMap(kView);
        member->SetSquare(x, y);
        member->set_player_flag(true);
        Items().AddPC(member);
        return member;
    }
    void JoinParty(Character* member) {
        member->set_party_flag(true);
        Items().AddToParty(member);
    }

    void Draw() {
        clear_to_color(gui_->BackBuffer(), makecol(kCleared.r, kCleared.g, kCleared.b));
        view_->Draw(0);
    }
    // The cell's anchor on the view.
    void Anchor(int32_t x, int32_t y, int32_t* px, int32_t* py) const {
        MapToScreen(x, y, 16, px, py);
        *px += 320 - view_->origin_x();
        *py += 240 - view_->origin_y();
    }
    Rgb PixelAt(int32_t px, int32_t py) const {
        const int p = getpixel(gui_->BackBuffer(), px, py);
        return {getr_depth(depth(), p), getg_depth(depth(), p), getb_depth(depth(), p)};
    }
    Rgb CellColour(int32_t x, int32_t y) const {
        int32_t px = 0, py = 0;
        Anchor(x, y, &px, &py);
        return PixelAt(px, py);
    }

    std::unique_ptr<harness::GuiHarness> gui_;
    std::unique_ptr<harness::ScratchDataDir> data_;
    Dialog dialog_;
    std::unique_ptr<MapView> view_;
    LitWorld world_;
    std::optional<HostScope> cells_host_;
};

// Within what the colour depth and the multiply blender can tell apart: 16-bit
// channels keep 5 or 6 bits, and a lit pixel loses up to one step of them.
::testing::AssertionResult IsNear(Rgb actual, Rgb expected) {
    const int tolerance = bitmap_color_depth(screen) == 16 ? 12 : 3;
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ") is not ("
                                         << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

TEST_P(MapViewTest, CellsNeverExploredAreBlackExploredOnesHalfLitSeenOnesFullyLit) {
    Map().LoadMap(kView, false);
    JoinParty(PartyMember(8, 8, 3));
    Map().Explore(2, 2, 1);
    // The first frame explores around the party; the view keeps to what was
    // explored before it, so it is centred again.
    Draw();
    view_->CenterOn(8, 8, true, true);
    Draw();
    EXPECT_EQ(view_->centre_x(), 8);
    EXPECT_TRUE(IsNear(CellColour(8, 8), {200, 160, 120})) << "seen";
    EXPECT_TRUE(IsNear(CellColour(9, 8), {200, 160, 120})) << "seen";
    EXPECT_TRUE(IsNear(CellColour(2, 2), {100, 80, 60})) << "explored before, not seen now";
    EXPECT_TRUE(IsNear(CellColour(13, 3), {0, 0, 0})) << "never explored";
    EXPECT_TRUE(IsNear(CellColour(14, 14), {0, 0, 0})) << "never explored";
    // The next frame without the party: what was seen is only explored.
    Items().RemoveFromParty(Items().Party().At(0));
    Draw();
    EXPECT_TRUE(IsNear(CellColour(8, 8), {100, 80, 60}));
}

// The ambient sound is as loud as the listening cell says: the party's cell,
// or the view's centre without the party; silent with the option off.
TEST_P(MapViewTest, AmbientSoundsTakeTheListeningCellsVolume) {
    CellRecord quiet;
    quiet.floor = 1;
    quiet.ambient_volume[0] = 40;
    MapFile map = ViewMap();
    for (int32_t x = 0; x < 16; ++x)
        for (int32_t y = 0; y < 16; ++y) SetMapCell(&map, x, y, quiet);
    CellRecord loud = quiet;
    loud.ambient_volume[0] = 200;
    SetMapCell(&map, 9, 9, loud);
    map.ambient_sounds[0] = 0;
    WriteMaps(map);
    Map().LoadMap(kView, false);
    Map().Explore(8, 8, 6);
    view_->CenterOn(8, 8, true, true);
    Character* member = PartyMember(9, 9, 3);
    JoinParty(member);
    // The party listens where its first selected member stands.
    Party::StoreSelection(1);
    Draw();
    ASSERT_NE(Map().ambience().sound(0), nullptr);
    EXPECT_EQ(Map().ambience().sound(0)->volume(), 200);
    Items().RemoveFromParty(member);
    Draw();
    Party::StoreSelection(0);
    EXPECT_EQ(Map().ambience().sound(0)->volume(), 40);
    Options::ambience_sounds = 0;
    Draw();
    EXPECT_EQ(Map().ambience().sound(0)->volume(), 0);
}

// A map without a light of its own lies under the calendar's sky.
TEST_P(MapViewTest, AMapWithoutItsOwnLightTakesTheSkysColour) {
    MapFile map = ViewMap();
    map.own_ambient = 0;
    WriteMaps(map);
    Map().LoadMap(kView, false);
    JoinParty(PartyMember(8, 8, 3));
    view_->CenterOn(8, 8, true, true);
    for (const int32_t round : {12 * 3600, 23 * 3600}) {
        ASSERT_TRUE(game_->GetCalendar()->SetRound(round));
        const int sky = game_->GetCalendar()->GetSkyColour();
        Draw();
        EXPECT_TRUE(IsNear(CellColour(8, 8), {getr(sky), getg(sky), getb(sky)})) << round;
    }
}

// Rain falls over the finished picture, grey, and lights up with the
// lightning, which also brightens the map's light (blue twice as much).
TEST_P(MapViewTest, DropsFallOverThePictureAndLightningBrightensIt) {
    Options::transparency = 0;
    Map().LoadMap(kView, false);
    JoinParty(PartyMember(8, 8, 3));
    view_->CenterOn(8, 8, true, true);
    PrecipitationField& rain = ThePrecipitation();
    rain.Follow(Precipitation::kRain, Sky::kSprinkle, 0);
    rain.drops() = {{300, 120, 10, 1, 300, 100}};
    Draw();
    const Rgb unlit = CellColour(8, 8);
    EXPECT_TRUE(IsNear(PixelAt(300, 110), {128, 128, 128}));
    EXPECT_FALSE(IsNear(PixelAt(301, 110), {128, 128, 128}));

    ASSERT_TRUE(TheLightning().Start(Lightning::kStormFlash, nullptr));
    Draw();
    EXPECT_TRUE(IsNear(PixelAt(300, 110), {255, 200, 255}));
    const std::array<int32_t, 3> flashed = BrightenAmbient({200, 160, 120}, 0, 200);
    EXPECT_TRUE(IsNear(CellColour(8, 8), {flashed[0], flashed[1], flashed[2]}));
    EXPECT_FALSE(IsNear(CellColour(8, 8), unlit));
    TheLightning().Reset();
    rain.Clear();
}

// The shake moves the picture up and down; the view's field is its own size.
TEST_P(MapViewTest, TheShakeMovesTheCellsAndTheFieldCoversTheView) {
    Map().LoadMap(kView, false);
    view_->CenterOn(8, 8, true, true);
    Draw();
    const std::vector<MapView::ViewCell> still = view_->view_cells();
    ASSERT_TRUE(TheViewShake().Start(2));
    TheViewShake().Step();
    TheViewShake().Step();
    Draw();
    ASSERT_EQ(view_->view_cells().size(), still.size());
    for (size_t i = 0; i < still.size(); ++i) {
        EXPECT_EQ(view_->view_cells()[i].px, still[i].px);
        EXPECT_EQ(view_->view_cells()[i].py, still[i].py - 4);
    }
    while (TheViewShake().sequence() >= 0) TheViewShake().Step();

    // A drop drifting off the left edge comes back at the right one.
    PrecipitationField& snow = ThePrecipitation();
    snow.Follow(Precipitation::kSnow, Sky::kSprinkle, 2);
    snow.drops() = {{2, 10, 1, 0, 0, 0}};
    RandomSource::Replace([] { return 0; });
    snow.Update();
    RandomSource::Replace(nullptr);
    EXPECT_EQ(snow.drops().front().x, 640 - 2);
    snow.Clear();
}

// While the pointer drags from a press point, the rectangle between them is
// drawn in white.
TEST_P(MapViewTest, ADragDrawsItsRectangleUntilTheRelease) {
    Map().LoadMap(kView, false);
    view_->CenterOn(8, 8, true, true);
    mouse_x = 100;
    mouse_y = 100;
    view_->OnLPress(0);
    mouse_x = 140;
    mouse_y = 130;
    Draw();
    for (const auto& corner : {std::pair{100, 100}, std::pair{120, 100}, std::pair{140, 115}, std::pair{100, 130}})
        EXPECT_TRUE(IsNear(PixelAt(corner.first, corner.second), {255, 255, 255})) << corner.first << "," << corner.second;
    EXPECT_FALSE(IsNear(PixelAt(120, 115), {255, 255, 255}));
    view_->OnLRelease(0);
    Draw();
    EXPECT_FALSE(IsNear(PixelAt(120, 100), {255, 255, 255}));
}

// The view draws its whole rectangle: map cells where the map is, the
// outside picture around it, and nothing of the background shows through.
TEST_P(MapViewTest, TheWholeViewIsPaintedWithCellsOrTheOutsidePicture) {
    Map().LoadMap(kView, false);
    Map().Explore(8, 8, 20);
    view_->CenterOn(3, 12, true, true);
    Draw();
    int outside = 0, inside = 0;
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 3) {
            const Rgb pixel = PixelAt(x, y);
            ASSERT_FALSE(IsNear(pixel, kCleared)) << x << "," << y;
            if (IsNear(pixel, kOutside)) ++outside;
            else ++inside;
        }
    EXPECT_GT(outside, 1000);
    EXPECT_GT(inside, 1000);
    EXPECT_GE(view_->cells_drawn(), view_->cells_across() * view_->cells_down() * 2);
}

struct LightCase {
    const char* name;
    bool lighting;
    bool wall;
    int32_t probe_x;
    Rgb expected;
};

// A white light of radius 4 at (8, 8) in an ambient of (40, 40, 60); a wall
// of opaque cells at x = 9 hides the cells behind it from the light (two
// party members see both sides).
TEST_P(MapViewTest, LightsBrightenWhatTheySeeAndLightingOffShowsTheAmbient) {
    const LightCase cases[] = {
        {"light on its own cell", true, false, 8, {255, 255, 255}},
        {"lighting off", false, false, 8, {40, 40, 60}},
        {"two cells away", true, false, 10, {128, 128, 140}},
        {"behind the wall", true, true, 10, {40, 40, 60}},
        {"before the wall", true, true, 7, {192, 192, 198}},
    };
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapFile map = ViewMap();
        map.ambient_red = map.ambient_green = 40;
        map.ambient_blue = 60;
        harness::AddPlacement(&map, 8, 8, kPlaceLight, 0x00FFFFFF, EncodeLightId(0, 0, 1));
        if (c.wall)
            for (int32_t y = 0; y < 16; ++y) {
                CellRecord wall;
                wall.floor = 1;
                wall.flags = kTileOpaque;
                SetMapCell(&map, 9, y, wall);
            }
        WriteMaps(map);
        Options::lighting = c.lighting ? 1 : 0;
        Map().LoadMap(0, false);
        Map().LoadMap(kView, false);
        JoinParty(PartyMember(6, 8, 12));
        JoinParty(PartyMember(12, 8, 12));
        view_->CenterOn(8, 8, true, true);
        Draw();
        EXPECT_TRUE(IsNear(CellColour(c.probe_x, 8), c.expected));
        Items().DeleteAll();
    }
}

// Objects and effects light only the map they are on; missiles are all on
// the current map.
TEST_P(MapViewTest, CarriedLightsOfOtherMapsLeaveThisOneDark) {
    Map().LoadMap(kView, false);
    JoinParty(PartyMember(8, 8, 12));
    view_->CenterOn(8, 8, true, true);
    const LightSource white(255, 255, 255, 0, 0, 1);
    const struct {
        CarriedLight::Carrier carrier;
        uint32_t map;
        bool lights;
    } cases[] = {{CarriedLight::Carrier::kEffect, kView, true},   {CarriedLight::Carrier::kEffect, kOther, false},
                 {CarriedLight::Carrier::kObject, kView, true},   {CarriedLight::Carrier::kObject, kOther, false},
                 {CarriedLight::Carrier::kMissile, kOther, true}};
    for (const auto& c : cases) {
        world_.lights = {{c.carrier, c.map, 8, 8, &white}};
        Draw();
        EXPECT_TRUE(IsNear(CellColour(8, 8), c.lights ? Rgb{255, 255, 255} : Rgb{200, 160, 120}))
            << static_cast<int>(c.carrier) << " on " << FourCharacterText(c.map);
    }
}

TEST_P(MapViewTest, ThePartysRedLightRaisesTheCharacterLightOnly) {
    Map().LoadMap(kView, false);
    JoinParty(PartyMember(8, 8, 4));
    // As an affect of type 15 at level 128 gives it.
    CharacterViewTraits traits;
    traits.map = kView;
    traits.x = traits.y = 8;
    traits.sight_radius = 4;
    traits.red_light_level = 128;
    UseView([traits](const Character*) { return traits; });
    view_->CenterOn(8, 8, true, true);
    Draw();
    const LightCorner& corner = Map().Lights().Corner(8, 8);
    const int d = GetSpriteColourDepth();
    const int light = static_cast<int>(corner.light), character = static_cast<int>(corner.character_light);
    EXPECT_EQ(getg_depth(d, character), getg_depth(d, light));
    EXPECT_EQ(getb_depth(d, character), getb_depth(d, light));
    EXPECT_NEAR(getr_depth(d, character), BrightenChannel(200, 128), 8);
    EXPECT_NEAR(getr_depth(d, light), 200, 8);
}

// With the pointer on the cell behind a tall fringe, pixel-exact picking
// takes the cell whose picture is in front; the geometric one the cell
// under the pointer on the ground.
TEST_P(MapViewTest, PointingAtATallFringePicksTheCellInFront) {
    MapFile map = ViewMap();
    CellRecord tree;
    tree.floor = 1;
    tree.fringe[0] = 1;
    SetMapCell(&map, 9, 9, tree);
    WriteMaps(map);
    Map().LoadMap(kView, false);
    view_->CenterOn(8, 8, true, true);
    Draw();
    Anchor(8, 8, &mouse_x, &mouse_y);
    mouse_y -= 2;

    Options::ground_selection = 0;
    Draw();
    EXPECT_EQ(view_->hovered_x(), 9);
    EXPECT_EQ(view_->hovered_y(), 9);
    EXPECT_TRUE(IsNear(PixelAt(mouse_x, mouse_y), {0, 0, 0})) << "the unexplored fringe's pixel is put back";

    Options::ground_selection = 1;
    Draw();
    EXPECT_EQ(view_->hovered_x(), 8);
    EXPECT_EQ(view_->hovered_y(), 8);

    // Beside the fringe both ways find the cell under the pointer.
    for (int32_t selection : {0, 1}) {
        Options::ground_selection = selection;
        Anchor(12, 5, &mouse_x, &mouse_y);
        Draw();
        EXPECT_EQ(view_->hovered_x(), 12) << selection;
        EXPECT_EQ(view_->hovered_y(), 5) << selection;
    }
    mouse_x = 700;
    Draw();
    EXPECT_EQ(view_->hovered_x(), -1) << "a pointer beside the view points at nothing";
}

// A party member under the pointer is what a click would act on.
TEST_P(MapViewTest, APartyMemberUnderThePointerIsHandedToTheGame) {
    Map().LoadMap(kView, false);
    Character* member = PartyMember(8, 8, 3);
    JoinParty(member);
    Map().Cell(8, 8).AddOccupant(member);
    view_->CenterOn(8, 8, true, true);
    Anchor(8, 8, &mouse_x, &mouse_y);
    Draw();
    EXPECT_EQ(game_->hover_action(), static_cast<int32_t>(Standing::kPartyMember));
    // Standing where nobody sees, it is not drawn and cannot be pointed at.
    game_->SetHoverAction(0);
    Map().Cell(8, 8).RemoveOccupant(member);
    Map().Cell(14, 14).AddOccupant(member);
    Anchor(14, 14, &mouse_x, &mouse_y);
    Draw();
    EXPECT_EQ(game_->hover_action(), 0);
    Map().Cell(14, 14).RemoveOccupant(member);
}

// Without ground selection a character is pointed at by its body as well as
// its ellipse, and the body in front wins: each character wears the tall
// fringe (8 x 60 above its anchor) as its body, the party member at (8, 8)
// and a stranger at (9, 9), whose anchor lies 24 pixels lower.
TEST_P(MapViewTest, WithoutGroundSelectionTheBodyInFrontIsPointedAt) {
    Map().LoadMap(kView, false);
    Character* member = PartyMember(8, 8, 3);
    JoinParty(member);
    Character* stranger = PartyMember(9, 9, 0);
    Map().Cell(8, 8).AddOccupant(member);
    Map().Cell(9, 9).AddOccupant(stranger);
    FringeSprites().AddRef(1);
    world_.body = FringeSprites().Get(1);
    ASSERT_NE(world_.body, nullptr);
    view_->CenterOn(8, 8, true, true);
    int32_t ax = 0, ay = 0;
    Anchor(8, 8, &ax, &ay);
    const struct {
        const char* what;
        int32_t selection, dy;
        const Character* pointed;
        Standing standing;
        int32_t cell;  // its x and y
    } cases[] = {
        {"the member's head", 0, -50, member, Standing::kPartyMember, 8},
        {"the stranger's head before the member's body", 0, -20, stranger, Standing::kNeutral, 9},
        {"the stranger's legs", 0, 10, stranger, Standing::kNeutral, 9},
        {"the member's head, by the ground", 1, -50, nullptr, Standing::kNoCharacter, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Options::ground_selection = c.selection;
        mouse_x = ax;
        mouse_y = ay + c.dy;
        game_->SetHoverAction(0);
        Draw();
        EXPECT_EQ(view_->HoveredCharacter(), c.pointed);
        EXPECT_EQ(game_->hover_action(), static_cast<int32_t>(c.standing));
        if (c.cell < 0) continue;
        EXPECT_EQ(view_->hovered_x(), c.cell);
        EXPECT_EQ(view_->hovered_y(), c.cell);
    }
    world_.body = nullptr;
    FringeSprites().Release(1);
    Map().Cell(8, 8).RemoveOccupant(member);
    Map().Cell(9, 9).RemoveOccupant(stranger);
}

// The origin keeps over the explored box; with nothing explored there is no
// box to keep to.
TEST_P(MapViewTest, TheViewCannotLeaveTheExploredBox) {
    Map().LoadMap(kView, false);
    view_->CenterOn(13, 13, false, true);
    Draw();
    EXPECT_EQ(view_->centre_x(), 13);
    EXPECT_EQ(view_->centre_y(), 13);

    Map().Explore(4, 4, 1);
    Draw();
    int32_t left = 0, right = 0, top = 0, bottom = 0, unused = 0;
    MapToScreen(3, 5, 16, &left, &unused);
    MapToScreen(5, 3, 16, &right, &unused);
    MapToScreen(3, 3, 16, &unused, &top);
    MapToScreen(5, 5, 16, &unused, &bottom);
    EXPECT_GE(view_->origin_x(), left);
    EXPECT_LE(view_->origin_x(), right);
    EXPECT_GE(view_->origin_y(), top);
    EXPECT_EQ(view_->origin_y(), bottom);
    EXPECT_EQ(view_->centre_x(), 5);
    EXPECT_EQ(view_->centre_y(), 5);
    EXPECT_EQ(view_->visible_window(), (std::array<int32_t, 4>{5 - 11, 5 - 11, 5 + 11, 5 + 11}));

    view_->CenterOn(0, 0, false, true);
    Draw();
    EXPECT_EQ(view_->centre_x(), 3);
    EXPECT_EQ(view_->centre_y(), 3);
}

TEST_P(MapViewTest, ALoadedViewSavesTheSameBytesAndPutsTheMapBack) {
    Map().LoadMap(kView, false);
    Map().LoadMap(kOther, true);
    Map().Explore(5, 6, 2);
    view_->CenterOn(6, 6, true, true);
    Draw();
    bool ok = false;
    const std::vector<uint8_t> saved = harness::SaveThroughFile(*view_, &ok);
    ASSERT_TRUE(ok);

    Map().LoadMap(kOther, false);
    view_->CenterOn(1, 1, true, true);
    ASSERT_TRUE(harness::LoadThroughFile(*view_, saved));
    EXPECT_EQ(Map().map_id(), kView);
    EXPECT_EQ(view_->centre_x(), 6);
    EXPECT_EQ(view_->centre_y(), 6);
    EXPECT_NE(Map().Sight().Word(5, 6) & kLosExplored, 0u);
    EXPECT_EQ(Map().Sight().Word(12, 12) & kLosExplored, 0u);
    EXPECT_EQ(Map().explored_box().max_x, 7);
    EXPECT_NE(Map().VisitedRecord(2), nullptr);
    EXPECT_EQ(harness::SaveThroughFile(*view_), saved);
}

// Each check word and the map itself: a damaged one fails the load and
// leaves the map as it was.
TEST_P(MapViewTest, AWrongCheckWordFailsTheLoadAndChangesNothing) {
    Map().LoadMap(kView, false);
    Map().Explore(5, 6, 2);
    view_->CenterOn(6, 6, true, true);
    const std::vector<uint8_t> saved = harness::SaveThroughFile(*view_);
    ASSERT_GT(saved.size(), 100u);
    // tag, map, entry, across, down, then 71052; the record count, 0 for
    // entry 0, 1 and the record's six words for entry 1, then 136.
    const size_t at_71052 = 20, at_136 = 24 + 4 + 4 + 4 + 24, at_map = 4;
    ASSERT_EQ(ReadBE32(saved.data() + at_71052), 71052u);
    ASSERT_EQ(ReadBE32(saved.data() + at_136), 136u);
    std::vector<size_t> places = {at_71052, at_136, at_map};
    // From the end: 1074, the 16 x 16 explored bytes, the view's sixteen
    // words, 71036, the scope manager's tag and count.
    const size_t at_71036 = saved.size() - 8 - 4;
    ASSERT_EQ(ReadBE32(saved.data() + at_71036), 71036u);
    places.push_back(at_71036);
    const size_t at_1074 = at_71036 - 16 * 4 - 16 * 16 - 4;
    ASSERT_EQ(ReadBE32(saved.data() + at_1074), 1074u);
    places.push_back(at_1074);

    Map().LoadMap(kOther, false);
    view_->CenterOn(2, 3, true, true);
    for (size_t at : places) {
        std::vector<uint8_t> damaged = saved;
        damaged[at + 3] ^= 0x10;
        EXPECT_FALSE(harness::LoadThroughFile(*view_, damaged)) << at;
        EXPECT_EQ(Map().map_id(), kOther) << at;
        EXPECT_EQ(view_->centre_x(), 2) << at;
    }
}

// A game saved with its screen brings its map back in a new game.
class ViewScreen : public GameScreen {
public:
    explicit ViewScreen(MapView* view) : view_(view) {}
    void MarkMapViewDirty() override { view_->Redraw(); }
    void CenterMapView(int32_t x, int32_t y, bool refresh, bool origin) override { view_->CenterOn(x, y, refresh, origin); }
    bool MapViewCentre(int32_t* x, int32_t* y) override {
        *x = view_->centre_x();
        *y = view_->centre_y();
        return true;
    }
    void UpdateScreen() override {}
    void ScrollMapViewAtEdges() override {}
    void SaveMapView(SaveStream& stream) override { view_->Save(stream); }
    void LoadMapView(LoadStream& stream) override { view_->Load(stream); }

private:
    MapView* view_;
};

// Another game shown in a map view of its own, as a game loaded in the place
// of the first is.
struct SecondGame {
    explicit SecondGame(std::unique_ptr<Game> started) : game(std::move(started)) {}
    std::unique_ptr<Game> game;
    CurrentGameScope current{game.get()};
    MapView view{*game};
    ViewScreen screen{&view};
    HostScope showing{HostWith<GameScreen*>(&Host::screen, &screen)};
};

TEST_P(MapViewTest, AGameSavesItsMapViewAtItsPlaceInTheGameRecord) {
    ViewScreen screen(view_.get());
    std::optional<HostScope> showing;
    showing.emplace(HostWith<GameScreen*>(&Host::screen, &screen));
    game_->SetMap(kView);
    EXPECT_EQ(view_->centre_x(), 8) << "centred on the first entry point";
    Map().Explore(8, 8, 3);
    bool ok = false;
    const std::vector<uint8_t> saved = harness::SaveThroughFile(*game_, &ok);
    ASSERT_TRUE(ok);

    SecondGame other(StartGame());
    other.view.SetGeometry(0, 0, 640, 480);
    ASSERT_TRUE(harness::LoadThroughFile(*other.game, saved));
    EXPECT_EQ(other.game->Map()->map_id(), kView);
    EXPECT_NE(other.game->Map()->Sight().Word(8, 9) & kLosExplored, 0u);
    EXPECT_EQ(other.view.centre_x(), 8);
    EXPECT_EQ(harness::SaveThroughFile(*other.game), saved);
}

// A map whose class lives in a script chunk of its own has it again in a
// loaded game, whose script state has run no chunk yet, before its script
// reads what it saved.
TEST_P(MapViewTest, ALoadedMapHasItsClassBeforeItsScriptReadsItsData) {
    MapFile view = ViewMap();
    view.script = "30:Hall";
    WriteMaps(view);
    world_fakes::Chunks()[30] = R"(function Hall(self)
        self.onsave = function(self, stream) SaveData(self, stream, 7) end
        self.onload = function(self, stream) hall_read = LoadData(self, stream) end
    end)";
    ViewScreen screen(view_.get());
    std::optional<HostScope> showing;
    showing.emplace(HostWith<GameScreen*>(&Host::screen, &screen));
    game_->SetMap(kView);
    bool ok = false;
    const std::vector<uint8_t> saved = harness::SaveThroughFile(*game_, &ok);
    ASSERT_TRUE(ok);

    SecondGame other(StartGame());
    other.view.SetGeometry(0, 0, 640, 480);
    ASSERT_TRUE(harness::LoadThroughFile(*other.game, saved));
    lua_State* L = other.game->ScriptState();
    lua_getglobal(L, "hall_read");
    EXPECT_EQ(lua_tointeger(L, -1), 7);
    lua_pop(L, 1);
    EXPECT_EQ(harness::SaveThroughFile(*other.game), saved);
}

INSTANTIATE_TEST_SUITE_P(Depths, MapViewTest, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "bit"; });

TEST(MapViewLightingTest, BrighteningLevelsStayWithinAChannel) {
    // During a flash of 64: red and green by 64, blue by 128.
    for (int32_t c : {0, 40, 128, 200, 255}) {
        const std::array<int32_t, 3> lit = BrightenAmbient({c, c, c}, 0, 64);
        EXPECT_EQ(lit[0], 255 - ((255 - c) * 191) / 256) << c;
        EXPECT_EQ(lit[1], 255 - ((255 - c) * 191) / 256) << c;
        EXPECT_EQ(lit[2], 255 - ((255 - c) * 127) / 256) << c;
    }
    // A flash of 200 asks blue for 400: it stays at full, green is untouched by it.
    const std::array<int32_t, 3> flash = BrightenAmbient({10, 20, 30}, 0, 200);
    EXPECT_EQ(flash[0], 255 - (245 * 55) / 256);
    EXPECT_EQ(flash[1], 255 - (235 * 55) / 256);
    EXPECT_EQ(flash[2], 255);
    EXPECT_EQ(BrightenChannel(100, 300), 255);
    EXPECT_EQ(BrightenChannel(100, -20), 100) << "no level, no change";
    EXPECT_EQ(BrightenChannel(100, 0), 100);
    EXPECT_EQ(BrightenAmbient({1, 2, 3}, 0, 0), (std::array<int32_t, 3>{1, 2, 3}));
    EXPECT_EQ(BrightenAmbient({0, 0, 0}, 128, 0), (std::array<int32_t, 3>{129, 129, 129}));
}

TEST(MapViewLightingTest, DistortionShiftsRowsAlongASine) {
    EXPECT_EQ(DistortionShift(0, 0), 0);
    EXPECT_EQ(DistortionShift(16, 0), 3);
    EXPECT_EQ(DistortionShift(0, 32), 3);
    EXPECT_EQ(DistortionShift(48, 0), -3);
    EXPECT_EQ(DistortionShift(2, 0), 1);
}

}  // namespace
