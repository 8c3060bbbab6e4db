// Missiles in flight: what they meet on their way and which hooks hear of
// it, their turned pictures, their saved flight, and the missiles that
// throws and shots send flying.
#include "game/missile.h"

#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/combat.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "game/misslrec.h"
#include "harness/scripteddraws.h"
#include "maf/maf.h"
#include "maf/sprite.h"
#include "map/tileflags.h"
#include "map/worldmap.h"
#include "support/isometric.h"
#include "world/isosprit.h"
#include "world/sprmngr.h"
#include "world_records.h"
#include "writers/gamerecords.h"
#include "writers/recordwriter.h"

namespace {

using world_records::Person;
using world_records::Template;

// The values follow the order of the records that SetUp passes to WriteMissiles. So kTracer is
// Record(6, 1, "Tracer"), kGhost has collision 0, kFast has speed 60, kSteered runs the Steered
// script, kArrow has rotating set, kBolt carries a light and kClearing runs the Clearing script.
enum MissileId : int32_t { kTracer, kGhost, kFast, kSteered, kArrow, kBolt, kClearing };
// These follow the order of WriteCharacters in SetUp, so kBran is Person("Bran") and kWolf is
// Person("Wolf").
enum CharacterId : int32_t { kBran, kWolf };
// These follow the order of WriteObjects in SetUp: bow, arrows, daggers.
enum TemplateId : int32_t { kBow, kArrows, kDaggers };

// This is the chunk that holds kMissileScripts; Record points every missile's script at it, naming
// the Lua class to run.
constexpr int32_t kScripts = 22;
// This is the side of the blank square map. It is also passed to each MapToScreen call, so screen
// coordinates match the loaded map.
constexpr int32_t kMapSize = 12;
// Most flights run along this row, which is why every expected barrier and exhaust string ends in
// " 5".
constexpr int32_t kRow = 5;
// The angle is an Allegro 16.16 fixed value of 64 in 256ths of a turn, so it is a quarter turn.
constexpr fixed kQuarterTurn = 64 << 16;

// The scripts note what their missiles hear, in order, in `heard`.
constexpr char kMissileScripts[] = R"(
    heard = {}
    local function note(text) heard[#heard + 1] = text end
    function Tracer(self)
        self.onhitchar = function(self, character) note("char " .. character.label) end
        self.onhitbarrier = function(self, x, y) note("barrier " .. x .. " " .. y) end
        self.onexhaust = function(self, x, y) note("exhaust " .. x .. " " .. y) end
    end
    function Steered(self)
        self.turns = 0
        self.onturn = function(self)
            self.turns = self.turns + 1
            note("turn")
            if self.turns < 3 then return 1 end
            return 0
        end
    end
    function Clearing(self)
        Tracer(self)
        self.onhitchar = function(self, character)
            note("char " .. character.label)
            ClearCell()
        end
    end)";

// Every record uses misc sprite 0, the arrow picture written in SetUp. Only the speed, collision,
// script class and rotating flag change between missiles.
MissileRecord Record(int32_t speed, int32_t collision, const char* class_name, int32_t rotating = 0) {
    MissileRecord record;
    record.speed = speed;
    record.rotating = rotating;
    record.sprite = 0;
    record.collision = collision;
    record.script = {kScripts, class_name};
    return record;
}

class MissileTest : public world_records::WorldTest {
protected:
    // The script chunk, the arrow picture, the missile, object and character records are all
    // written before the blank map is loaded and ClearCell is registered.
    void SetUp() override {
        WorldTest::SetUp();
        world_fakes::Chunks()[kScripts] = kMissileScripts;
        // Misc item 0: a 16 x 4 arrow, its tail red and its head blue, its
        // middle on the anchor.
        WriteArchive("misc.tpk", {sprite_archives::ImageObject(
                                      "BMP ", ArrowBitmap(16),
                                      {{sprite_archives::Id("DX  "), "-8"}, {sprite_archives::Id("DY  "), "-2"}})});
        // The bolt differs from the tracer by its speed and a light, which the save test checks
        // still shines after a load.
        MissileRecord bolt = Record(5, 1, "Tracer");
        bolt.light = MissileLightRecord{255, 120, 40, 1, 0};
        MissileRecord clearing = Record(6, 1, "Clearing");
        // The position of each record in this list is its MissileId.
        WriteMissiles({Record(6, 1, "Tracer"), Record(6, 0, "Tracer"), Record(60, 1, "Tracer"), Record(6, 1, "Steered"),
                       Record(6, 1, "Tracer", 1), bolt, clearing});
        // The bow's ranges are 2, 4 and 8, and its ammo mask of 1 matches the arrows' mask. The
        // shot test expects the short range 4 + 2 and the maximum range 8 + 2, where 2 is the
        // arrows' range bonus.
        ObjectRecord bow = Template(5, "bow");
        bow.fixed[kObjFlags] = kObjEquippable;
        bow.fixed[kObjHands] = 2;
        bow.fixed[kObjMinRange] = 2;
        bow.fixed[kObjShortRange] = 4;
        bow.fixed[kObjMaxRange] = 8;
        bow.fixed[kObjAmmoMask] = 1;
        ObjectRecord arrows = Template(17, "arrow");
        arrows.fixed[kObjFlags] = kObjEquippable | kObjStackable;
        arrows.fixed[kObjAmmoMask] = 1;
        // An arrow shot from the bow flies as kArrow, the rotating missile.
        arrows.fixed[kObjMissile] = kArrow;
        arrows.fixed[kObjAmmoRangeBonus] = 2;
        // Daggers are thrown themselves and fly as kTracer. Their maximum range of 5 is what the
        // throw test expects on the missile.
        ObjectRecord daggers = Template(4, "dagger");
        daggers.fixed[kObjFlags] = kObjEquippable | kObjStackable;
        daggers.fixed[kObjHands] = 1;
        daggers.fixed[kObjMinRange] = 1;
        daggers.fixed[kObjShortRange] = 3;
        daggers.fixed[kObjMaxRange] = 5;
        daggers.fixed[kObjMissile] = kTracer;
        WriteObjects({bow, arrows, daggers});
        WriteCharacters({Person("Bran"), Person("Wolf")});
        LoadBlankMap("TOWN", kMapSize, kMapSize);
        // ClearCell is registered as a Lua global so the Clearing script's onhitchar can empty a
        // cell in the middle of a flight.
        lua_register(L(), "ClearCell", ClearCell);
        // The pointer is static, so it would otherwise keep the cell from an earlier test.
        cleared_cell_ = nullptr;
    }

    // The left half, x 0 to 7, is red and the right half, x 8 to 15, is blue. Which half ends up
    // where after a turn shows the direction.
    static BITMAP* ArrowBitmap(int depth) {
        BITMAP* arrow = create_bitmap_ex(depth, 16, 4);
        rectfill(arrow, 0, 0, 7, 3, makecol_depth(depth, 200, 0, 0));
        rectfill(arrow, 8, 0, 15, 3, makecol_depth(depth, 0, 0, 200));
        return arrow;
    }

    void WriteMissiles(const std::vector<MissileRecord>& records) {
        RecordDatabaseWriter writer;
        // ASSERT_TRUE in a void helper returns only from this helper; the test then stops on the
        // failure that gtest records.
        for (const MissileRecord& record : records) ASSERT_TRUE(writer.Add(MissileRecordBytes(record)));
        written_.push_back("misls.idx");
        written_.push_back("misls.dat");
        ASSERT_TRUE(writer.Write((directory_ + "misls.idx").c_str(), (directory_ + "misls.dat").c_str()));
    }

    // The character is added as an occupant of its cell, since that is where a missile finds it.
    // It also gets a Lua field "label", which the script hooks print as "char <label>".
    Character* Place(int32_t record, int32_t x, int32_t y, const char* label) {
        Character* character = NewCharacter(record);
        character->SetMap(game_->Map()->map_id());
        character->SetSquare(x, y);
        game_->Map()->Cell(x, y).AddOccupant(character);
        character->PushTable(L());
        lua_pushstring(L(), label);
        lua_setfield(L(), -2, "label");
        lua_pop(L(), 1);
        return character;
    }

    // Flies from square to square, as far as `range` squares.
    Missile* Fire(int32_t definition, int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y, int32_t range,
                  Character* shooter = nullptr) {
        // MapToScreen turns map squares into screen pixels on a map of kMapSize. The Missile
        // constructor takes the target point before the source point.
        int32_t sx, sy, tx, ty;
        MapToScreen(from_x, from_y, kMapSize, &sx, &sy);
        MapToScreen(to_x, to_y, kMapSize, &tx, &ty);
        auto* missile = new Missile(L(), Items(), definition, tx, ty, sx, sy, shooter);
        // The short range and the maximum range are set to the same number of squares.
        missile->SetRanges(range, range);
        return missile;
    }

    // Updates it until its flight ends; the number of updates, 0 when it
    // still flies after `limit`.
    static int32_t FlightLength(Missile* missile, int32_t limit = 500) {
        // Updates are counted from 1, so a flight that ends on its first Tick returns 1. A return
        // of 0 always means the flight has not ended.
        for (int32_t update = 1; update <= limit; ++update)
            if (missile->Tick() == 0) return update;
        return 0;
    }

    std::vector<std::string> Heard() {
        std::vector<std::string> heard;
        // The elements are read in order from 1 to #heard. Each value is popped after it is
        // copied, and the table is popped at the end, so the Lua stack is left as it was.
        lua_getglobal(L(), "heard");
        const lua_Integer count = luaL_len(L(), -1);
        for (lua_Integer i = 1; i <= count; ++i) {
            lua_geti(L(), -1, i);
            heard.emplace_back(lua_tostring(L(), -1));
            lua_pop(L(), 1);
        }
        lua_pop(L(), 1);
        return heard;
    }

    // Takes every occupant off the cell the test names.
    static int ClearCell(lua_State*) {
        // It does nothing while no cell is named. It removes occupants from the back until none
        // are left, and returns no Lua values.
        if (cleared_cell_)
            while (cleared_cell_->OccupantCount() > 0) cleared_cell_->RemoveOccupant(cleared_cell_->occupants().back());
        return 0;
    }
    // A lua_CFunction cannot capture the fixture, so the cell it empties is passed through this
    // static.
    static IsoTile* cleared_cell_;
};

IsoTile* MissileTest::cleared_cell_ = nullptr;

struct Standing {
    int32_t x;
    const char* label;
};

struct FlightCase {
    const char* name;
    int32_t definition;
    int32_t from_x, to_x;  // along the row
    int32_t range;
    std::vector<int32_t> barriers;    // squares of the row
    std::vector<Standing> standing;  // on the row
    // This is the full list the hooks should note, in order; an empty list means no hook ran.
    std::vector<std::string> heard;
};

TEST_F(MissileTest, WhatAFlightMeets) {
    const FlightCase cases[] = {
        {"collision off: through characters and walls until the range, then onexhaust once", kGhost, 1, 11, 4,
         {3}, {{2, "wolf"}, {4, "rat"}}, {"exhaust 6 5"}},
        {"no hit on the start square", kTracer, 1, 11, 10, {}, {{1, "archer"}, {4, "wolf"}}, {"char wolf"}},
        {"every character on the cell, in the cell's order", kTracer, 1, 11, 10, {}, {{4, "wolf"}, {4, "rat"}},
         {"char wolf", "char rat"}},
        {"off the map ends without a hook", kTracer, 2, -6, 20, {}, {}, {}},
        {"a barrier calls onhitbarrier with the square", kTracer, 1, 11, 10, {4}, {{6, "wolf"}}, {"barrier 4 5"}},
        {"a character before the barrier is hit first", kTracer, 1, 11, 10, {6}, {{4, "wolf"}}, {"char wolf"}},
        {"out of range before the target", kTracer, 1, 11, 2, {}, {{6, "wolf"}}, {"exhaust 4 5"}},
        {"a fast missile does not pass through a one-cell wall", kFast, 1, 11, 10, {5}, {{8, "wolf"}},
         {"barrier 5 5"}},
        {"nor through a character", kFast, 1, 11, 10, {}, {{3, "wolf"}}, {"char wolf"}},
        {"onturn's answer decides its life", kSteered, 1, 11, 10, {4}, {{3, "wolf"}}, {"turn", "turn", "turn"}},
    };
    // Each case clears heard, marks its barriers and places its characters. After the flight it
    // takes all of them off again, so the next case starts on an empty row.
    for (const FlightCase& c : cases) {
        SCOPED_TRACE(c.name);
        Run("heard = {}");
        for (int32_t x : c.barriers) game_->Map()->Cell(x, kRow).flags |= kTileMissileBarrier;
        std::vector<Character*> characters;
        for (const Standing& s : c.standing) characters.push_back(Place(kWolf, s.x, kRow, s.label));
        Missile* missile = Fire(c.definition, c.from_x, kRow, c.to_x, kRow, c.range);
        // A positive length means the flight ended within FlightLength's 500 updates.
        EXPECT_GT(FlightLength(missile), 0) << "still flying";
        EXPECT_EQ(Heard(), c.heard);
        Items().Delete(missile);
        for (Character* character : characters) {
            // Each character leaves its cell before it is deleted, so no cell keeps a pointer to a
            // deleted character.
            game_->Map()->Cell(character->position().x, kRow).RemoveOccupant(character);
            Items().Delete(character);
        }
        for (int32_t x : c.barriers) game_->Map()->Cell(x, kRow).flags &= ~kTileMissileBarrier;
    }
}

// Onturn returns 1 while turns is 1 or 2 and returns 0 when it reaches 3. So Tick returns 0 on the
// third update, and the missile still sits at the pixel where it started.
TEST_F(MissileTest, OnturnEndsTheFlightOnItsThirdUpdate) {
    Missile* missile = Fire(kSteered, 1, kRow, 11, kRow, 10);
    const int32_t x = missile->pixel_x(), y = missile->pixel_y();
    EXPECT_EQ(FlightLength(missile), 3);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"turn", "turn", "turn"}));
    EXPECT_EQ(missile->pixel_x(), x) << "onturn alone does not move it";
    EXPECT_EQ(missile->pixel_y(), y);
}

TEST_F(MissileTest, TheItemManagerDeletesAMissileWhoseFlightEnded) {
    game_->Map()->Cell(3, kRow).flags |= kTileMissileBarrier;
    Fire(kTracer, 1, kRow, 11, kRow, 10);
    // The manager is ticked up to 100 times, stopping early once its missile list is empty. The
    // barrier on square 3 stops the tracer within that time.
    for (int tick = 0; tick < 100 && Items().Missiles().Count() > 0; ++tick) Items().Tick();
    EXPECT_EQ(Items().Missiles().Count(), 0);
    EXPECT_EQ(Heard(), std::vector<std::string>{"barrier 3 5"});
}

// The hook may empty the cell: the missile still tells each character that
// stood there when it arrived, and none twice.
TEST_F(MissileTest, OnhitcharWalksTheOccupantsAsTheMissileFoundThem) {
    Place(kWolf, 4, kRow, "wolf");
    Place(kWolf, 4, kRow, "rat");
    cleared_cell_ = &game_->Map()->Cell(4, kRow);
    Missile* missile = Fire(kClearing, 1, kRow, 11, kRow, 10);
    EXPECT_GT(FlightLength(missile), 0);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"char wolf", "char rat"}));
    EXPECT_EQ(cleared_cell_->OccupantCount(), 0);
}

// Speed 6 is a distance of 16 * 6 = 96 sixteenths of a pixel per update. It is split along the
// missile's angle, added to the start pixel taken in sixteenths, and divided back by 16.
TEST_F(MissileTest, ItMovesBySpeedAlongItsAngleInSixteenthsOfAPixel) {
    Missile* missile = Fire(kTracer, 1, kRow, 11, kRow, 10);
    int32_t sx, sy;
    MapToScreen(1, kRow, kMapSize, &sx, &sy);
    EXPECT_EQ(missile->pixel_x(), sx);
    EXPECT_EQ(missile->pixel_y(), sy);
    // Along the row the picture runs 2 across for 1 down.
    ASSERT_EQ(missile->Tick(), 1);
    const fixed angle = missile->angle();
    const int32_t dx = fixtoi(fixmul(itofix(16 * 6), fixcos(angle)));
    const int32_t dy = -fixtoi(fixmul(itofix(16 * 6), fixsin(angle)));
    EXPECT_EQ(missile->pixel_x(), (sx * 16 + dx) / 16);
    EXPECT_EQ(missile->pixel_y(), (sy * 16 + dy) / 16);
    // A single update of at most 6 pixels does not take the missile off its start square.
    EXPECT_EQ(missile->position().x, 1) << "still on its start square";
    EXPECT_EQ(missile->position().y, kRow);
}

TEST_F(MissileTest, ASquareShooterAimsAtItsTargetFromTwoThirdsOfItsFigure) {
    Character* archer = Place(kBran, 2, 2, "archer");
    Character* wolf = Place(kWolf, 2, 8, "wolf");
    // This constructor aims at a character. The angle runs between the screen points of the
    // shooter's square and the target's square.
    auto* missile = new Missile(L(), Items(), kTracer, 2, 2, wolf, archer);
    int32_t sx, sy, tx, ty;
    MapToScreen(2, 2, kMapSize, &sx, &sy);
    MapToScreen(2, 8, kMapSize, &tx, &ty);
    EXPECT_EQ(missile->angle(), DirectionAngle(sx, sy, tx, ty));
    EXPECT_EQ(missile->pixel_x(), sx);
    EXPECT_EQ(missile->start_x(), 2);
    EXPECT_EQ(missile->start_y(), 2);
    // The scratch figures are 3 pixels high.
    EXPECT_EQ(missile->height(), 2);
    EXPECT_EQ(missile->shooter(), archer);
    auto* unaimed = new Missile(L(), Items(), kTracer, 2, 2, wolf, nullptr);
    EXPECT_EQ(unaimed->height(), kMissileDefaultHeight);
}

TEST_F(MissileTest, AShooterDeletedInFlightLeavesItFlyingWithoutOne) {
    Character* archer = Place(kBran, 1, kRow, "archer");
    Missile* missile = Fire(kTracer, 1, kRow, 11, kRow, 6, archer);
    ASSERT_EQ(missile->shooter(), archer);
    game_->Map()->Cell(1, kRow).RemoveOccupant(archer);
    // Deleting the archer clears the missile's shooter. The missile still ticks, saves and
    // exhausts at 1 + 6 + 1 = 8.
    Items().Delete(archer);
    EXPECT_EQ(missile->shooter(), nullptr);
    EXPECT_EQ(missile->Tick(), 1);
    EXPECT_FALSE(Save(Items()).empty());
    EXPECT_GT(FlightLength(missile), 0);
    EXPECT_EQ(Heard(), std::vector<std::string>{"exhaust 8 5"});
}

// A picture 16 x 4 whose tail (red, left) and head (blue, right) show
// where it points, in each kind of sprite a frame can be.
std::unique_ptr<Sprite> ArrowSprite(SpriteKind kind) {
    // Paletted kinds use depth 8, with palette indexes 1 and 2 as the colours. Alpha kinds use
    // depth 32 with full alpha, and every other kind uses depth 16.
    auto sprite = std::make_unique<Sprite>(kind);
    const int depth = kind == SpriteKind::Paletted || kind == SpriteKind::PalettedRle ? 8
                      : kind == SpriteKind::AlphaBitmap || kind == SpriteKind::AlphaRle ? 32
                                                                                         : 16;
    BITMAP* arrow = create_bitmap_ex(depth, 16, 4);
    const int tail = depth == 8 ? 1 : depth == 32 ? makeacol32(200, 0, 0, 255) : makecol_depth(depth, 200, 0, 0);
    const int head = depth == 8 ? 2 : depth == 32 ? makeacol32(0, 0, 200, 255) : makecol_depth(depth, 0, 0, 200);
    rectfill(arrow, 0, 0, 7, 3, tail);
    rectfill(arrow, 8, 0, 15, 3, head);
    const bool alpha = depth == 32;
    switch (kind) {
        case SpriteKind::Rle:
        case SpriteKind::AlphaRle:
        case SpriteKind::PalettedRle:
            // The RLE kinds copy the bitmap into an RLE sprite, so the bitmap is destroyed here.
            // The other kinds are handed the bitmap itself, which is not destroyed here.
            sprite->SetFromRle(get_rle_sprite(arrow), alpha);
            destroy_bitmap(arrow);
            break;
        default:
            sprite->SetFromBitmap(arrow, alpha);
    }
    return sprite;
}

// The colour of a pixel of a turned frame, by depth.
int PixelOf(const Sprite& frame, int x, int y) { return getpixel(frame.GetBitmap(), x, y); }

TEST_F(MissileTest, AQuarterTurnMakesSixteenByFourFourBySixteenInEveryKindThatTurns) {
    for (SpriteKind kind : {SpriteKind::Paletted, SpriteKind::Bitmap, SpriteKind::Rle, SpriteKind::AlphaBitmap,
                            SpriteKind::AlphaRle, SpriteKind::PalettedRle}) {
        SCOPED_TRACE(static_cast<int>(kind));
        std::unique_ptr<Sprite> arrow = ArrowSprite(kind);
        ASSERT_EQ(arrow->GetKind(), kind);
        // The depth is worked out as in ArrowSprite, so the colours below match the ones that were
        // drawn.
        const int depth = arrow->GetKind() == SpriteKind::Paletted || kind == SpriteKind::PalettedRle ? 8
                          : kind == SpriteKind::AlphaBitmap || kind == SpriteKind::AlphaRle               ? 32
                                                                                                           : 16;
        MultiAnim animation;
        // The animation takes the sprite released from the unique_ptr, with the anchor at the
        // middle of the picture, (-8, -2).
        animation.AddFrameSprite(arrow.release(), -8, -2);
        const std::unique_ptr<IsoSprite> turned = RotateAnimation(animation, kQuarterTurn);
        ASSERT_EQ(turned->GetFrameCount(), 1);
        const MultiAnimFrame& frame = turned->GetFrame(0);
        ASSERT_NE(frame.sprite->GetBitmap(), nullptr);
        EXPECT_EQ(frame.sprite->GetWidth(), 4);
        EXPECT_EQ(frame.sprite->GetHeight(), 16);
        // Turned about the anchor, the middle stays on it.
        EXPECT_EQ(frame.hot_x, -2);
        EXPECT_EQ(frame.hot_y, -8);
        // Flying north, the head is at the top.
        const int head = depth == 8 ? 2 : depth == 32 ? makeacol32(0, 0, 200, 255) : makecol_depth(depth, 0, 0, 200);
        const int tail = depth == 8 ? 1 : depth == 32 ? makeacol32(200, 0, 0, 255) : makecol_depth(depth, 200, 0, 0);
        // Pixel (1, 2) lies in the top half and (2, 13) in the bottom half, so the blue head must
        // be above the red tail.
        EXPECT_EQ(PixelOf(*frame.sprite, 1, 2), head);
        EXPECT_EQ(PixelOf(*frame.sprite, 2, 13), tail);
    }
}

void DrawNothing(BITMAP*, int, int) {}

TEST_F(MissileTest, AFrameThatIsADrawingCannotTurn) {
    MultiAnim animation;
    auto* drawing = new Sprite(SpriteKind::Callback);
    drawing->SetCallback(DrawNothing, 16, 4);
    animation.AddFrameSprite(drawing, 0, 0);
    // EXPECT_EXIT runs RotateAnimation in a child process. The child must exit with code 1 and
    // print the message, because a callback frame has no bitmap to turn.
    EXPECT_EXIT(RotateAnimation(animation, kQuarterTurn), ::testing::ExitedWithCode(1),
                "Unsupported type for rotating missile: 6");
}

// The hot spot turns with the picture about the anchor; the corner of the
// turned rectangle that becomes the top left depends on the quadrant.
TEST_F(MissileTest, TheHotSpotMovesByTheQuadrantOfTheAngle) {
    struct Case {
        int32_t angle;  // in 256ths of a turn
        int16_t hot_x, hot_y;
        int width, height;
        int16_t turned_x, turned_y;
    } const cases[] = {
        {0, 0, 0, 16, 4, 0, 0},        {64, 0, 0, 4, 16, 0, -16},   {128, 0, 0, 16, 4, -16, -4},
        {192, 0, 0, 4, 16, -4, 0},     {32, -8, -2, 14, 14, -7, -7}, {64, -16, -4, 4, 16, -4, 0},
        {256 + 64, 0, 0, 4, 16, 0, -16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        MultiAnim animation;
        animation.AddFrameSprite(ArrowSprite(SpriteKind::Bitmap).release(), c.hot_x, c.hot_y);
        // Shifting by 16 turns the angle in 256ths of a turn into a 16.16 fixed value.
        const std::unique_ptr<IsoSprite> turned = RotateAnimation(animation, c.angle << 16);
        const MultiAnimFrame& frame = turned->GetFrame(0);
        EXPECT_EQ(frame.sprite->GetWidth(), c.width);
        EXPECT_EQ(frame.sprite->GetHeight(), c.height);
        EXPECT_EQ(frame.hot_x, c.turned_x);
        EXPECT_EQ(frame.hot_y, c.turned_y);
    }
}

TEST_F(MissileTest, ARotatingMissileTurnsItsPictureWhenItsAngleChanges) {
    // The target square (1, 0) lies five rows above the start square (1, 5) on the same column.
    Missile* arrow = Fire(kArrow, 1, kRow, 1, 0, 10);  // up the screen and right
    IsoSprite* picture = arrow->picture();
    ASSERT_NE(picture, nullptr);
    // A rotating missile draws its own turned copy of the picture, not the shared misc sprite 0,
    // and has a player that shows it.
    EXPECT_NE(picture, MiscSprites().Get(0));
    arrow->SetAngle(kQuarterTurn);
    ASSERT_NE(arrow->picture(), nullptr);
    EXPECT_EQ(arrow->picture()->GetFrame(0).sprite->GetWidth(), 4);
    EXPECT_EQ(arrow->picture()->GetFrame(0).sprite->GetHeight(), 16);
    ASSERT_NE(arrow->player(), nullptr);
    // After a quarter turn the player's offsets are the turned hot spot, (-2, -8), as in the
    // quarter-turn test.
    EXPECT_EQ(arrow->player()->GetOffsetX(), -2) << "the player shows the turned frame";
    EXPECT_EQ(arrow->player()->GetOffsetY(), -8);
    Missile* plain = Fire(kTracer, 1, kRow, 1, 0, 10);
    // A missile that does not rotate uses the shared misc sprite directly and has no player.
    EXPECT_EQ(plain->picture(), MiscSprites().Get(0));
    EXPECT_EQ(plain->player(), nullptr);
}

TEST_F(MissileTest, SetPositionAndSetPixelPositionAgree) {
    Missile* missile = Fire(kTracer, 1, kRow, 11, kRow, 10);
    // SetPosition puts the missile at its square's screen point with a zero offset.
    missile->SetPosition(7, 3);
    int32_t px, py;
    MapToScreen(7, 3, kMapSize, &px, &py);
    EXPECT_EQ(missile->pixel_x(), px);
    EXPECT_EQ(missile->pixel_y(), py);
    EXPECT_EQ(missile->offset_x(), 0);
    // SetPixelPosition splits a pixel point into a square and an offset, so 5 and 2 pixels past
    // square (7, 3) stay on that square.
    missile->SetPixelPosition(px + 5, py + 2);
    EXPECT_EQ(missile->position().x, 7);
    EXPECT_EQ(missile->position().y, 3);
    EXPECT_EQ(missile->offset_x(), 5);
    EXPECT_EQ(missile->offset_y(), 2);
}

// Saved in flight, a missile loads to the same bytes and flies on as it
// would have.
TEST_F(MissileTest, MissilesInFlightSaveAndLoadAndFlyOn) {
    Character* archer = Place(kBran, 1, 3, "archer");
    Fire(kArrow, 1, 3, 9, 8, 10, archer);
    Fire(kBolt, 2, kRow, 11, kRow, 10);
    // After four updates both missiles are still flying when the save is taken.
    for (int tick = 0; tick < 4; ++tick) Items().Tick();
    ASSERT_EQ(Items().Missiles().Count(), 2);
    const std::vector<uint8_t> saved = Save(Items());
    std::vector<std::pair<int32_t, int32_t>> expected;
    // The positions after six more updates of the original flight are recorded before the load
    // replaces the missiles.
    for (int tick = 0; tick < 6; ++tick) Items().Tick();
    for (int32_t i = 0; i < Items().Missiles().Count(); ++i)
        expected.emplace_back(Items().Missiles().At(i)->pixel_x(), Items().Missiles().At(i)->pixel_y());

    ASSERT_TRUE(Load(Items(), saved));
    ASSERT_EQ(Items().Missiles().Count(), 2);
    // Saving the loaded missiles again must give exactly the bytes that were loaded.
    EXPECT_EQ(Save(Items()), saved);
    const Missile* arrow = Items().Missiles().At(0);
    EXPECT_TRUE(arrow->rotating());
    ASSERT_NE(arrow->player(), nullptr);
    EXPECT_NE(arrow->picture(), MiscSprites().Get(0));
    // The archer is the only character placed in this test, so the loaded shooter must be
    // character 0.
    EXPECT_EQ(arrow->shooter(), Items().Characters().At(0));
    EXPECT_TRUE(Items().Missiles().At(1)->light().IsOn());
    for (int tick = 0; tick < 6; ++tick) Items().Tick();
    std::vector<std::pair<int32_t, int32_t>> flown;
    for (int32_t i = 0; i < Items().Missiles().Count(); ++i)
        flown.emplace_back(Items().Missiles().At(i)->pixel_x(), Items().Missiles().At(i)->pixel_y());
    // Six updates after the load must reach the same pixels as six updates of the original flight.
    EXPECT_EQ(flown, expected);
}

TEST_F(MissileTest, ADamagedSavedMissileFailsTheLoad) {
    Fire(kArrow, 1, kRow, 9, kRow, 10);
    const std::vector<uint8_t> saved = Save(Items());
    // Cut short anywhere, the load fails rather than make half a missile.
    for (size_t size : {saved.size() / 2, saved.size() - 5}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(Load(Items(), saved, size));
    }
}

// The blow is the attack's; the missile shows the throw or the shot.
TEST_F(MissileTest, ThrowsAndShotsSendTheirMissilesFlying) {
    Character* archer = Place(kBran, 1, 2, "archer");
    Character* wolf = Place(kWolf, 1, 7, "wolf");
    Object* bow = NewObject(kBow);
    archer->AddToInventory(bow, -1, false);
    ASSERT_EQ(archer->Equip(bow), kInventoryDone);
    Object* arrows = NewObject(kArrows);
    arrows->set_quantity(5);
    archer->AddToInventory(arrows, -1, false);
    ASSERT_EQ(archer->Equip(arrows), kInventoryDone);
    // Recovery is set to 0 so the archer can act at once. The draws are scoped to a block so their
    // script applies only to this attack.
    archer->set_recovery(0);
    {
        harness::ScriptedDraws draws({49, 0, 0, 0, 0, 0});
        EXPECT_EQ(Attack(*archer, wolf, true).result, kActionDone);
    }
    ASSERT_EQ(Items().Missiles().Count(), 1);
    const Missile* arrow = Items().Missiles().At(0);
    EXPECT_EQ(arrow->definition(), kArrow);
    // These ranges are the bow's ranges plus the arrows' range bonus of 2.
    EXPECT_EQ(arrow->short_range(), 4 + 2);
    EXPECT_EQ(arrow->max_range(), 8 + 2);
    EXPECT_EQ(arrow->shooter(), archer);
    EXPECT_EQ(arrow->start_y(), 2);

    Character* thrower = Place(kBran, 8, 2, "thrower");
    Object* daggers = NewObject(kDaggers);
    daggers->set_quantity(2);
    thrower->AddToInventory(daggers, -1, false);
    ASSERT_EQ(thrower->Equip(daggers), kInventoryDone);
    thrower->set_recovery(0);
    Character* rat = Place(kWolf, 8, 5, "rat");
    {
        harness::ScriptedDraws draws({49, 0, 0, 0, 0, 0});
        EXPECT_EQ(Attack(*thrower, rat, true).result, kActionDone);
    }
    ASSERT_EQ(Items().Missiles().Count(), 2);
    EXPECT_EQ(Items().Missiles().At(1)->definition(), kTracer);
    // A thrown dagger takes its range from its own record, whose maximum range is 5.
    EXPECT_EQ(Items().Missiles().At(1)->max_range(), 5);
}

}  // namespace
