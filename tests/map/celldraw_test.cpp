#include "map/celldraw.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "world/entity.h"
#include "harness/headless.h"
#include "world/isosprit.h"
#include "map/isotile.h"
#include "maf/pixels.h"
#include "maf/sprite.h"
#include "world/sprmngr.h"
#include "support/options.h"
#include "world_fakes.h"

namespace {

class Figure : public Entity {
public:
    explicit Figure(lua_State* L) : Entity(L) {}
    void CacheLuaTriggers() override {}
    uint32_t GetTag() const override { return MakeTag("FIGR"); }
    std::string GetName() const override { return "figure"; }
};

class FakeWorld : public CellWorld {
public:
    FigureLook LookOf(const Entity* character) override { return looks[character]; }
    CellPicture ObjectPicture(const Entity* object) override { return objects[object]; }
    void FixturesOn(int32_t, int32_t, const ScriptedObject* by_layer[kFringeSlots]) override {
        for (int i = 0; i < kFringeSlots; ++i) by_layer[i] = fixtures[i];
    }
    bool FixtureExplored(const ScriptedObject*) override { return explored; }
    void GroundEffectsOn(int32_t, int32_t, std::vector<CellPicture>* out) override { *out = ground_effects; }
    void MissilesOn(int32_t, int32_t, std::vector<CellPicture>* out) override { *out = missiles; }
    void EffectsOn(int32_t, int32_t, std::vector<CellPicture>* out) override { *out = effects; }

    std::map<const Entity*, FigureLook> looks;
    std::map<const Entity*, CellPicture> objects;
    const ScriptedObject* fixtures[kFringeSlots] = {};
    bool explored = true;
    std::vector<CellPicture> ground_effects, missiles, effects;
};

struct Colour {
    const char* name;
    int r, g, b;
};

constexpr Colour kBlack{"black", 0, 0, 0};
constexpr Colour kFloor{"floor", 0, 0, 255};
constexpr Colour kGround{"ground effect", 128, 128, 128};
constexpr Colour kBack{"back fringe", 0, 255, 0};
constexpr Colour kObject{"object", 255, 255, 0};
constexpr Colour kBody{"body", 255, 0, 0};
constexpr Colour kFront{"front fringe", 0, 255, 255};
constexpr Colour kMissile{"missile", 255, 128, 0};
constexpr Colour kEffect{"effect", 128, 0, 255};
constexpr Colour kNeutralRing{"neutral ellipse", 0, 128, 192};
const std::vector<Colour> kLayers = {kBlack, kFloor, kGround, kBack,   kObject,
                                     kBody,  kFront, kMissile, kEffect, kNeutralRing};

// The anchor of the cell in the 96 x 96 test bitmap.
constexpr int32_t kPx = 48, kPy = 60;

// Cells drawn into a black bitmap under a white light, at 16 and 32 bits.
class CellDrawTest : public world_fakes::GameTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        harness::InstallHeadless(depth(), 96, 96);
        world_fakes::GameTest::SetUp();
        InitSprites(depth());
        ASSERT_TRUE(SetPaletteCacheSize(8));
        ResetSharedPalettes();
        InitAlphaBlenders();
        SetMultiplyBlender();
        CacheSpriteBlender();
        InitTileColours();
        Options::ResetToDefaults();
        cells_host_.emplace(HostWith<CellWorld*>(&Host::cell_world, &world_));
        bitmap_ = create_bitmap_ex(depth(), 96, 96);
        clear_to_color(bitmap_, makecol_depth(depth(), 0, 0, 0));
        white_ = static_cast<uint32_t>(makecol_depth(depth(), 255, 255, 255));
        cell_.Reset();
        BeginCellDrawing(-1, -1, 0, 0, false);
    }
    void TearDown() override {
        cells_host_.reset();
        destroy_bitmap(bitmap_);
        for (int32_t index : floors_) FloorSprites().Release(index);
        for (int32_t index : fringes_) FringeSprites().Release(index);
        cell_.Reset();
        world_.looks.clear();
        world_.objects.clear();
        figures_.clear();  // scripted objects go before their game
        world_fakes::GameTest::TearDown();
    }
    int depth() const { return GetParam(); }

    // A one-colour w x h sprite drawn at (dx, dy) from its point, as the
    // sprite loader makes them; `hole_column` stays transparent.
    static IsoSprite* Solid(int w, int h, int dx, int dy, const Colour& c, int hole_column = -1) {
        const int sprite_depth = GetSpriteColourDepth();
        BITMAP* image = create_bitmap_ex(sprite_depth, w, h);
        clear_to_color(image, makecol_depth(sprite_depth, c.r, c.g, c.b));
        if (hole_column >= 0) vline(image, hole_column, 0, h - 1, bitmap_mask_color(image));
        auto* frame = new Sprite(SpriteKind::Rle);
        frame->SetFromRle(get_rle_sprite(image), false);
        destroy_bitmap(image);
        frame->ReduceToPalette();
        auto* sprite = new IsoSprite();
        sprite->AddFrameSprite(frame, static_cast<int16_t>(dx), static_cast<int16_t>(dy));
        sprite->Play(0);
        return sprite;
    }
    IsoSprite* Owned(IsoSprite* sprite) {
        owned_.emplace_back(sprite);
        return sprite;
    }
    uint16_t AddFloor(IsoSprite* sprite) {
        floors_.push_back(FloorSprites().AddDynamic(sprite));
        return static_cast<uint16_t>(floors_.back());
    }
    void SetFringe(int slot, IsoSprite* sprite, bool front = false) {
        fringes_.push_back(FringeSprites().AddDynamic(sprite));
        cell_.fringe[slot] = static_cast<uint16_t>(fringes_.back());
        if (front) cell_.flags |= FrontFringeFlag(slot);
    }
    Figure* AddCharacter(FigureLook look) {
        figures_.push_back(std::make_unique<Figure>(L()));
        world_.looks[figures_.back().get()] = std::move(look);
        cell_.AddOccupant(figures_.back().get());
        return figures_.back().get();
    }
    void Draw(bool actors_hidden = false) {
        DrawCell(cell_, bitmap_, kPx, kPy, actors_hidden, white_, white_, 3, 4);
    }

    int Channel(int x, int y, int c) const {
        const int p = getpixel(bitmap_, x, y);
        return c == 0 ? getr_depth(depth(), p) : c == 1 ? getg_depth(depth(), p) : getb_depth(depth(), p);
    }
    // The candidate colour nearest to the pixel.
    std::string Nearest(int x, int y, const std::vector<Colour>& candidates = kLayers) const {
        const Colour* best = nullptr;
        int best_distance = 0;
        for (const Colour& c : candidates) {
            const int dr = Channel(x, y, 0) - c.r, dg = Channel(x, y, 1) - c.g, db = Channel(x, y, 2) - c.b;
            const int distance = dr * dr + dg * dg + db * db;
            if (!best || distance < best_distance) {
                best = &c;
                best_distance = distance;
            }
        }
        return best->name;
    }
    bool IsColour(int x, int y, int r, int g, int b) const {
        return getpixel(bitmap_, x, y) == makecol_depth(depth(), r, g, b);
    }

    FakeWorld world_;
    std::optional<HostScope> cells_host_;
    IsoTile cell_;
    BITMAP* bitmap_ = nullptr;
    uint32_t white_ = 0;
    std::vector<int32_t> floors_, fringes_;
    std::vector<std::unique_ptr<IsoSprite>> owned_;
    std::vector<std::unique_ptr<Figure>> figures_;
};

struct Probe {
    int x, y;
    const char* expected;
};

// Every layer of the cell, each a rectangle overlapping the ones before it:
// floor x 28-67 y 50-69; ground effect x 29-36 y 58-61; back fringe x 33-62
// y 30-59; object x 38-57 y 35-54; body x 43-52 y 30-59; ellipse around
// (48, 60); missile x 58-61 y 55-58; effect x 30-33 y 57-60; front fringe
// x 45-50 y 15-64.
TEST_P(CellDrawTest, LayersArePaintedInTheirFixedOrder) {
    cell_.floor = AddFloor(Solid(40, 20, -20, -10, kFloor));
    world_.ground_effects = {{Owned(Solid(8, 4, 0, 0, kGround)), -19, -2, 0, 255 << 16}};
    SetFringe(1, Solid(30, 30, -15, -30, kBack));
    SetFringe(2, Solid(6, 50, -3, -45, kFront), true);
    figures_.push_back(std::make_unique<Figure>(L()));
    world_.objects[figures_.back().get()] = {Owned(Solid(20, 20, -10, -25, kObject))};
    cell_.AddObject(figures_.back().get());
    FigureLook look;
    look.body = Owned(Solid(10, 30, -5, -30, kBody));
    AddCharacter(look);
    world_.missiles = {{Owned(Solid(4, 4, 0, 0, kMissile)), 10, -5}};
    world_.effects = {{Owned(Solid(4, 4, 0, 0, kEffect)), -18, -1, 2, 255 << 16}};
    Draw();

    const Probe probes[] = {
        {30, 66, "floor"},
        {35, 61, "ground effect"},     // over the floor
        {35, 59, "back fringe"},       // over the ground effect
        {31, 58, "effect"},            // over the ground effect: effects come after characters
        {40, 52, "object"},            // over the back fringe
        {44, 40, "body"},              // over the object
        {47, 40, "front fringe"},      // over the body
        {60, 57, "missile"},           // over the back fringe
        {36, 60, "neutral ellipse"},   // over the ground effect
        {48, 66, "neutral ellipse"},   // its lowest point, over the floor
        {20, 20, "black"},
    };
    for (const Probe& p : probes) EXPECT_EQ(Nearest(p.x, p.y), p.expected) << "(" << p.x << ", " << p.y << ")";
}

TEST_P(CellDrawTest, AFrontFringeCoversTheFiguresOfItsCell) {
    for (const bool front : {true, false}) {
        SCOPED_TRACE(front ? "front" : "back");
        cell_.Reset();
        clear_to_color(bitmap_, makecol_depth(depth(), 0, 0, 0));
        SetFringe(2, Solid(6, 50, -3, -45, kFront), front);
        FigureLook look;
        look.body = Owned(Solid(10, 30, -5, -30, kBody));
        AddCharacter(look);
        Draw();
        EXPECT_EQ(Nearest(47, 40), front ? "front fringe" : "body");
        EXPECT_EQ(Nearest(44, 40), "body");
    }
}

TEST_P(CellDrawTest, HiddenActorsLeaveOnlyTheGround) {
    cell_.floor = AddFloor(Solid(40, 20, -20, -10, kFloor));
    world_.ground_effects = {{Owned(Solid(8, 4, 0, 0, kGround)), -19, -2, 0, 255 << 16}};
    SetFringe(1, Solid(30, 30, -15, -30, kBack));
    FigureLook look;
    look.body = Owned(Solid(10, 30, -5, -30, kBody));
    AddCharacter(look);
    world_.missiles = {{Owned(Solid(4, 4, 0, 0, kMissile)), 10, -5}};
    world_.effects = {{Owned(Solid(4, 4, 0, 0, kEffect)), -18, -1, 2, 255 << 16}};
    Draw(true);
    EXPECT_EQ(Nearest(44, 40), "back fringe");
    EXPECT_EQ(Nearest(60, 57), "back fringe");
    EXPECT_EQ(Nearest(31, 58), "ground effect");
    EXPECT_EQ(Nearest(48, 66), "floor");
    EXPECT_EQ(GetCellDrawingState().hover_column, 0);
}

TEST_P(CellDrawTest, EmptySlotsAndMissingSpritesDrawNothing) {
    cell_.fringe = {0, 0, 0, 0, 0, 0, 0, 0};
    cell_.fringe[5] = 65000;  // a slot of the cache that holds no sprite
    cell_.floor = 65001;
    Draw();
    cell_.floor = kNoFloor;
    Draw();
    for (int y = 0; y < 96; y += 3)
        for (int x = 0; x < 96; x += 3) ASSERT_EQ(Nearest(x, y), "black") << x << "," << y;
}

TEST_P(CellDrawTest, ASunkenCellIsCutAtItsBaseLineAndShowsFaintlyBelow) {
    cell_.flags = kTileSunken;
    SetFringe(1, Solid(6, 30, -20, -20, kBack));
    FigureLook look;
    look.body = Owned(Solid(10, 20, -5, -10, kBody));  // from 10 above the anchor to 10 below
    AddCharacter(look);
    Draw();
    // The anchor drops to 64; the cut is 4 below it, at row 68.
    EXPECT_GE(Channel(48, 60, 0), 200);
    EXPECT_GE(Channel(48, 67, 0), 200);
    for (int y : {68, 72}) {
        EXPECT_GE(Channel(48, y, 0), 40) << y;
        EXPECT_LE(Channel(48, y, 0), 90) << y;
        EXPECT_LE(Channel(48, y, 1), 8) << y;
    }
    EXPECT_GE(Channel(30, 60, 1), 200);  // the back fringe, likewise
    EXPECT_LE(Channel(30, 70, 1), 90);
    EXPECT_GE(Channel(30, 70, 1), 40);
    // The clip is as it was.
    EXPECT_EQ(bitmap_->ct, 0);
    EXPECT_EQ(bitmap_->cb, 96);
}

TEST_P(CellDrawTest, ASunkenCellNeverWidensTheClip) {
    cell_.flags = kTileSunken;
    FigureLook look;
    look.body = Owned(Solid(10, 40, -5, -30, kBody));
    AddCharacter(look);
    set_clip_rect(bitmap_, 0, 70, 95, 79);  // the cut at 68 lies above the clip
    Draw();
    EXPECT_EQ(Nearest(48, 60), "black");
    EXPECT_GE(Channel(48, 72, 0), 40);  // within the clip: drawn faintly
    EXPECT_LE(Channel(48, 72, 0), 90);
    EXPECT_EQ(bitmap_->ct, 70);
    EXPECT_EQ(bitmap_->cb, 80);
}

TEST_P(CellDrawTest, EffectsUseTheirRoundedAlphaAndVisualEffectsTheirColour) {
    world_.effects = {{Owned(Solid(4, 4, 0, 0, kBody)), 0, 0, 0, 0x7F8000}};  // 127.5 rounds to 128
    FigureLook look;
    look.front_effects = {{Owned(Solid(4, 4, -10, 0, kBody)), 0x0080FF00}};  // red halved
    look.back_effects = {{Owned(Solid(4, 4, -10, -10, kBody)), -1}};          // the light alone
    AddCharacter(look);
    Draw();
    EXPECT_NEAR(Channel(49, 1 + kPy, 0), 128, 12);
    const double halved = Channel(39, 1 + kPy, 0), full = Channel(39, kPy - 9, 0);
    EXPECT_GE(full, 240);
    EXPECT_NEAR(halved / full, 0.5, 0.05);
    EXPECT_EQ(RoundedAlpha(0x7F8000), 128);
    EXPECT_EQ(RoundedAlpha(0x7F7FFF), 127);
}

// A two-frame sprite, the first in `first` and the second in `second`,
// whose shared player stays on the first.
IsoSprite* TwoFrames(const Colour& first, const Colour& second) {
    auto* sprite = new IsoSprite();
    for (const Colour* c : {&first, &second}) {
        const int sprite_depth = GetSpriteColourDepth();
        BITMAP* image = create_bitmap_ex(sprite_depth, 4, 4);
        clear_to_color(image, makecol_depth(sprite_depth, c->r, c->g, c->b));
        auto* frame = new Sprite(SpriteKind::Rle);
        frame->SetFromRle(get_rle_sprite(image), false);
        destroy_bitmap(image);
        sprite->AddFrameSprite(frame, 0, 0);
    }
    auto* loop = new AnimSequence(AnimSequenceType::Loop);
    for (int16_t i = 0; i < 2; ++i) loop->InsertStep(i, i, 0, 0, 1, 0, -1);
    sprite->AddSequence(loop);
    sprite->Play(0);
    return sprite;
}

TEST_P(CellDrawTest, EffectsShowTheFrameOfTheirOwnPlayer) {
    IsoSprite* sprite = Owned(TwoFrames(kMissile, kEffect));
    ASSERT_EQ(sprite->GetPlayer()->GetFrame(), 0);
    AnimPlayer own(sprite);
    own.SetSequence(0);
    own.Advance();
    ASSERT_EQ(own.GetFrame(), 1);
    CellPicture ground{sprite, -20, 0, 0, 255 << 16, &own};
    CellPicture shared{sprite, 10, 0, 0, 255 << 16, nullptr};
    world_.ground_effects = {ground};
    world_.effects = {shared};
    FigureLook look;
    look.front_effects = {{sprite, -1, &own}};
    AddCharacter(look);
    Draw();
    const std::vector<Colour> frames = {kMissile, kEffect};
    EXPECT_EQ(Nearest(kPx - 19, kPy + 1, frames), "effect");   // the ground effect's own frame
    EXPECT_EQ(Nearest(kPx + 11, kPy + 1, frames), "missile");  // the shared frame
    EXPECT_EQ(Nearest(kPx + 1, kPy + 1, frames), "effect");    // the figure's front effect's own frame
}

// The ellipse of a character alone, with the mouse at (mx, my).
class EllipseTest : public CellDrawTest {
protected:
    Figure* Character(Standing standing, int32_t party_index = -1, bool selected = false) {
        FigureLook look;
        look.standing = standing;
        look.party_index = party_index;
        look.selected = selected;
        return AddCharacter(look);
    }
    bool OuterIs(int r, int g, int b) const { return IsColour(kPx - 12, kPy, r, g, b); }
};

TEST_P(EllipseTest, EachKindHasItsColoursAndHoverColumn) {
    struct Case {
        Standing standing;
        int normal[3], highlighted[3];
    };
    const Case cases[] = {
        {Standing::kPartyMember, {192, 192, 192}, {255, 255, 255}},
        {Standing::kAllied, {0, 192, 0}, {0, 255, 0}},
        {Standing::kNeutral, {0, 128, 192}, {0, 192, 255}},
        {Standing::kHostile, {192, 0, 0}, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.standing));
        cell_.Reset();
        Figure* figure = Character(c.standing, c.standing == Standing::kPartyMember ? 0 : -1);
        BeginCellDrawing(-1, -1, 5, 5, false);
        Draw();
        EXPECT_TRUE(OuterIs(c.normal[0], c.normal[1], c.normal[2]));
        EXPECT_EQ(GetCellDrawingState().hover_column, 0);
        EXPECT_EQ(GetCellDrawingState().hovered_character, nullptr);

        BeginCellDrawing(-1, -1, kPx + 11, kPy + 5, false);  // the far corner of the catch box
        Draw();
        EXPECT_TRUE(OuterIs(c.highlighted[0], c.highlighted[1], c.highlighted[2]));
        EXPECT_EQ(GetCellDrawingState().hover_column, static_cast<int32_t>(c.standing));
        EXPECT_EQ(GetCellDrawingState().hovered_character, figure);
    }
    // The box is px - 12 <= mx < px + 12, y - 6 <= my < y + 6.
    for (auto [mx, my] : {std::pair{kPx + 12, kPy}, {kPx, kPy + 6}, {kPx - 13, kPy}, {kPx, kPy - 7}}) {
        BeginCellDrawing(-1, -1, mx, my, false);
        Draw();
        EXPECT_EQ(GetCellDrawingState().hovered_character, nullptr) << mx << "," << my;
    }
}

TEST_P(EllipseTest, ADragCatchesOnlyPartyMembersInsideIt) {
    Character(Standing::kPartyMember, 2);
    Character(Standing::kHostile);
    BeginCellDrawing(kPx + 4, kPy + 2, kPx - 20, kPy - 8, false);  // around the anchor
    Draw();
    const CellDrawingState& s = GetCellDrawingState();
    EXPECT_TRUE(s.dragging);
    EXPECT_EQ(s.selected_mask, 1u << 2);
    EXPECT_EQ(s.hover_column, 1);
    EXPECT_EQ(s.hovered_character, nullptr);  // the mouse is over no ellipse box while dragging
    // The hostile's ellipse was drawn last, in its normal colour.
    EXPECT_TRUE(OuterIs(192, 0, 0));

    // A rectangle that leaves out the anchor catches no one.
    BeginCellDrawing(kPx + 1, kPy + 1, kPx + 20, kPy + 8, false);
    Draw();
    EXPECT_EQ(GetCellDrawingState().selected_mask, 0u);
}

TEST_P(EllipseTest, DraggingStartsBeyondSevenPixels) {
    Figure* member = Character(Standing::kPartyMember, 0);
    BeginCellDrawing(kPx - 3, kPy - 2, kPx + 4, kPy + 2, false);  // 7 wide: a click, not a drag
    Draw();
    EXPECT_FALSE(GetCellDrawingState().dragging);
    EXPECT_EQ(GetCellDrawingState().hovered_character, member);
    EXPECT_EQ(GetCellDrawingState().selected_mask, 0u);
    BeginCellDrawing(kPx - 3, kPy - 2, kPx + 5, kPy + 2, false);  // 8 wide
    Draw();
    EXPECT_TRUE(GetCellDrawingState().dragging);
    EXPECT_EQ(GetCellDrawingState().hovered_character, nullptr);
    EXPECT_EQ(GetCellDrawingState().selected_mask, 1u);
}

TEST_P(EllipseTest, SelectedPartyMembersGetAnInnerEllipse) {
    Character(Standing::kPartyMember, 1, true);
    BeginCellDrawing(-1, -1, 5, 5, false);
    Draw();
    EXPECT_TRUE(IsColour(kPx - 10, kPy, 192, 192, 192));
    cell_.Reset();
    clear_to_color(bitmap_, makecol_depth(depth(), 0, 0, 0));
    Character(Standing::kPartyMember, 1, false);
    Draw();
    EXPECT_TRUE(IsColour(kPx - 10, kPy, 0, 0, 0));
    EXPECT_TRUE(OuterIs(192, 192, 192));
}

// A fixture owns fringe layer 3: a fringe x 33-62 y 30-59 with a
// transparent column at x 43.
class FixturePickTest : public CellDrawTest {
protected:
    void SetUp() override {
        CellDrawTest::SetUp();
        figures_.push_back(std::make_unique<Figure>(L()));
        fixture_ = figures_.back().get();
        cell_.flags = kTileFixtures;
        SetFringe(3, Solid(30, 30, -15, -30, kBack, 10));
        world_.fixtures[3] = fixture_;
    }
    const ScriptedObject* PickAt(int mx, int my) {
        clear_to_color(bitmap_, makecol_depth(depth(), 0, 0, 0));
        BeginCellDrawing(-1, -1, mx, my, false);
        Draw();
        return GetCellDrawingState().hovered_fixture;
    }
    const ScriptedObject* fixture_ = nullptr;
};

TEST_P(FixturePickTest, TheFixtureIsPickedWhereItsFringeCoversTheMouse) {
    EXPECT_EQ(PickAt(40, 40), fixture_);
    EXPECT_EQ(PickAt(43, 40), nullptr);   // the transparent column
    EXPECT_EQ(PickAt(10, 10), nullptr);   // beside it
    EXPECT_EQ(PickAt(200, 40), nullptr);  // off the bitmap
    EXPECT_EQ(PickAt(-1, -1), nullptr);
    cell_.flags = 0;                      // no fixtures flagged on the cell
    EXPECT_EQ(PickAt(40, 40), nullptr);
}

TEST_P(FixturePickTest, PickingLeavesThePictureAsItWas) {
    for (auto [mx, my] : {std::pair{40, 40}, {43, 40}, {10, 10}}) {
        PickAt(mx, my);
        BITMAP* picked = create_bitmap_ex(depth(), 96, 96);
        blit(bitmap_, picked, 0, 0, 0, 0, 96, 96);
        world_.fixtures[3] = nullptr;
        PickAt(mx, my);
        world_.fixtures[3] = fixture_;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x)
                ASSERT_EQ(getpixel(picked, x, y), getpixel(bitmap_, x, y)) << "mouse " << mx << "," << my;
        destroy_bitmap(picked);
    }
}

TEST_P(FixturePickTest, FrontFringesPickTooButNotBelowASunkenCellsCut) {
    cell_.flags = kTileFixtures | FrontFringeFlag(3);
    EXPECT_EQ(PickAt(40, 40), fixture_);
    // Sunken: the fringe drops to rows 34-63 and is cut at 68 - so all of it
    // is solid; a taller fringe reaches below the cut, where it is not picked.
    cell_.Reset();
    world_.fixtures[3] = fixture_;
    cell_.flags = kTileFixtures | kTileSunken;
    SetFringe(3, Solid(30, 40, -15, -30, kBack));  // rows 34-73
    EXPECT_EQ(PickAt(40, 60), fixture_);
    EXPECT_EQ(PickAt(40, 70), nullptr);
    EXPECT_GE(Channel(40, 70, 1), 40);  // drawn there all the same, faintly
}

TEST_P(FixturePickTest, TheGhostPassOutlinesTheHoveredFixture) {
    BITMAP* plain = create_bitmap_ex(depth(), 96, 96);
    ASSERT_EQ(PickAt(40, 40), fixture_);
    blit(bitmap_, plain, 0, 0, 0, 0, 96, 96);

    BeginCellDrawing(-1, -1, 40, 40, true);
    Draw();
    DrawCellGhost(cell_, bitmap_, kPx, kPy, false, white_, white_, 3, 4);
    EXPECT_EQ(GetCellDrawingState().hover_column, kHoverFixture);
    EXPECT_TRUE(IsColour(33, 40, 255, 0, 0));  // the fringe's left edge
    EXPECT_EQ(Nearest(40, 40), "back fringe");

    // Not outlined: unexplored, or the outline option off.
    for (const bool outline : {true, false}) {
        world_.explored = !outline;
        clear_to_color(bitmap_, makecol_depth(depth(), 0, 0, 0));
        BeginCellDrawing(-1, -1, 40, 40, outline);
        Draw();
        DrawCellGhost(cell_, bitmap_, kPx, kPy, false, white_, white_, 3, 4);
        EXPECT_EQ(GetCellDrawingState().hover_column, 0);
        EXPECT_EQ(getpixel(bitmap_, 33, 40), getpixel(plain, 33, 40));
    }
    destroy_bitmap(plain);
}

// Without ground selection, what the cell paints last under the mouse is
// what the mouse points at once the map view finds this cell in front: the
// fixture's fringe (layer 3, x 33-62 y 30-59, a see-through column at x 43),
// an object over it (x 56-59 y 40-43), a neutral character's body over both
// (x 45-50 y 30-59) and a plain front fringe over the body's head (x 45-50
// y 15-34).
class PickInFrontTest : public FixturePickTest {
protected:
    void SetUp() override {
        FixturePickTest::SetUp();
        Options::ground_selection = 0;
        figures_.push_back(std::make_unique<Figure>(L()));
        world_.objects[figures_.back().get()] = {Owned(Solid(4, 4, 8, -20, kObject))};
        cell_.AddObject(figures_.back().get());
        FigureLook look;
        look.body = Owned(Solid(6, 30, -3, -30, kBody));
        look.standing = Standing::kNeutral;
        figure_ = AddCharacter(look);
        SetFringe(5, Solid(6, 20, -3, -45, kFront), true);
    }
    void TearDown() override {
        Options::ResetToDefaults();
        FixturePickTest::TearDown();
    }
    // As the map view draws the cell with the mouse at (mx, my) when it is
    // the cell in front there.
    const CellDrawingState& PointAt(int mx, int my) {
        clear_to_color(bitmap_, makecol_depth(depth(), 0, 0, 0));
        BeginCellDrawing(-1, -1, mx, my, true);
        Draw();
        NoteCellInFront(true);
        PointAtWhatIsInFront();
        return GetCellDrawingState();
    }
    Figure* figure_ = nullptr;
};

TEST_P(PickInFrontTest, WhatIsInFrontUnderTheMouseIsPointedAt) {
    struct Case {
        const char* what;
        int mx, my;
        bool character, fixture;
    };
    const Case cases[] = {
        {"the fixture's fringe", 36, 45, false, true},
        {"the fringe's see-through column", 43, 45, false, false},
        {"the body over the fringe", 48, 45, true, false},
        {"the body's feet", 46, 58, true, false},
        {"the front fringe over the head", 48, 32, false, false},
        {"the object over the fringe", 57, 41, false, false},
        {"the ellipse", kPx - 12, kPy, true, false},
        {"nothing", 10, 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CellDrawingState& s = PointAt(c.mx, c.my);
        EXPECT_EQ(s.hovered_character, c.character ? figure_ : nullptr);
        EXPECT_EQ(s.hover_column, c.character ? static_cast<int32_t>(Standing::kNeutral) : 0);
        EXPECT_EQ(s.hovered_fixture, c.fixture ? fixture_ : nullptr);
    }
    // A drag points at no one.
    BeginCellDrawing(kPx + 20, kPy, 48, 45, true);
    Draw();
    NoteCellInFront(true);
    PointAtWhatIsInFront();
    EXPECT_EQ(GetCellDrawingState().hovered_character, nullptr);
    // A cell off the map in front shows nothing to point at.
    BeginCellDrawing(-1, -1, 48, 45, true);
    Draw();
    NoteCellInFront(false);
    PointAtWhatIsInFront();
    EXPECT_EQ(GetCellDrawingState().hovered_character, nullptr);
}

// With ground selection, or with the mouse off the view, the body is not
// pointed at, and the fixture is picked wherever its fringe was painted.
TEST_P(PickInFrontTest, GroundSelectionKeepsToTheEllipseAndTheFringe) {
    for (const bool over_view : {true, false}) {
        Options::ground_selection = over_view ? 1 : 0;
        clear_to_color(bitmap_, makecol_depth(depth(), 0, 0, 0));
        BeginCellDrawing(-1, -1, 48, 45, over_view);
        Draw();
        NoteCellInFront(true);
        PointAtWhatIsInFront();
        EXPECT_EQ(GetCellDrawingState().hovered_character, nullptr) << over_view;
        EXPECT_EQ(GetCellDrawingState().hover_column, 0) << over_view;
        EXPECT_EQ(GetCellDrawingState().hovered_fixture, fixture_) << over_view;
    }
}

TEST_P(PickInFrontTest, PointingLeavesThePictureAsItWas) {
    BITMAP* plain = create_bitmap_ex(depth(), 96, 96);
    clear_to_color(bitmap_, makecol_depth(depth(), 0, 0, 0));
    BeginCellDrawing(-1, -1, 200, 200, false);
    Draw();
    blit(bitmap_, plain, 0, 0, 0, 0, 96, 96);
    for (auto [mx, my] : {std::pair{48, 45}, {48, 32}, {57, 41}, {43, 45}, {36, 45}}) {
        PointAt(mx, my);
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x)
                ASSERT_EQ(getpixel(plain, x, y), getpixel(bitmap_, x, y)) << "mouse " << mx << "," << my;
    }
    destroy_bitmap(plain);
}

TEST_P(CellDrawTest, TheGhostPassShowsFiguresAtHalfStrength) {
    FigureLook look;
    look.body = Owned(Solid(10, 30, -5, -30, kBody));
    AddCharacter(look);
    DrawCellGhost(cell_, bitmap_, kPx, kPy, false, white_, white_, 3, 4);
    EXPECT_NEAR(Channel(48, 40, 0), 128, 12);
    clear_to_color(bitmap_, makecol_depth(depth(), 0, 0, 0));
    DrawCellGhost(cell_, bitmap_, kPx, kPy, true, white_, white_, 3, 4);
    EXPECT_EQ(Nearest(48, 40), "black");
}

TEST_P(CellDrawTest, TheGhostPassLeavesEveryEffectOut) {
    world_.effects = {{Owned(Solid(4, 4, 0, 0, kEffect)), 0, 0, 0, 255 << 16}};
    world_.ground_effects = {{Owned(Solid(4, 4, -20, 0, kEffect)), 0, 0, 0, 255 << 16}};
    FigureLook look;
    look.front_effects = {{Owned(Solid(4, 4, -6, 0, kEffect)), -1}};
    look.back_effects = {{Owned(Solid(4, 4, 4, 0, kEffect)), -1}};
    AddCharacter(look);
    Draw();
    for (const int dx : {-19, -5, 1, 5}) ASSERT_EQ(Nearest(kPx + dx, kPy + 1), "effect") << dx;
    clear_to_color(bitmap_, makecol_depth(depth(), 0, 0, 0));
    DrawCellGhost(cell_, bitmap_, kPx, kPy, false, white_, white_, 3, 4);
    for (const int dx : {-19, -5, 1, 5}) EXPECT_EQ(Nearest(kPx + dx, kPy + 1), "black") << dx;
}

INSTANTIATE_TEST_SUITE_P(Depths, CellDrawTest, ::testing::Values(16, 32));
INSTANTIATE_TEST_SUITE_P(Depths, EllipseTest, ::testing::Values(16, 32));
INSTANTIATE_TEST_SUITE_P(Depths, FixturePickTest, ::testing::Values(16, 32));
INSTANTIATE_TEST_SUITE_P(Depths, PickInFrontTest, ::testing::Values(16, 32));

}  // namespace
