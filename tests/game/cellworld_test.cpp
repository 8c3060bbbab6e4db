// The running game's answers to the map cells: objects lying on a cell and
// the map fixtures standing on the current map.
#include "game/cellworld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/isometric.h"
#include "world/isosprit.h"
#include "map/isotile.h"
#include "map/los.h"
#include "map/dmi.h"
#include "world/sprmngr.h"
#include "chars/char.h"
#include "chars/fightmngr.h"
#include "map/celldraw.h"
#include "items/object.h"
#include "world_records.h"

namespace {

using world_records::Person;
using world_records::Template;

// Distinct sprite numbers, so the picture test can tell whether the ground sprite or the icon was
// chosen.
constexpr int32_t kIcon = 3;
constexpr int32_t kGroundSprite = 5;

// SetUp writes one object record, the ring at index 0 with both sprites, and one fixture record,
// then loads a blank 6 x 6 map as the current map.
class CellWorldTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ObjectRecord ring = Template(8, "ring");
        ring.icon = kIcon;
        ring.fixed[kObjSprite] = kGroundSprite;
        WriteObjects({ring});
        WriteDmis({DmiRecord{kFootprintOwnSquare, {-1, ""}}});
        LoadBlankMap("TOWN", 6, 6);
        // The current map's id; tests use town_ + 1 as a map that is not current.
        town_ = game_->Map()->map_id();
    }

    Dmi* NewLever(uint32_t map, int32_t x, int32_t y, int32_t layer) {
        // All levers share the same first argument to NewDmi and differ only in map, square and
        // layer.
        return NewDmi(0, map, x, y, layer);
    }
    // Sets the explored bit directly in the current map's sight data, column x, row y, which is
    // what FixtureExplored is checked against.
    void MarkExplored(int32_t x, int32_t y) { game_->Map()->Sight().Column(x)[y] |= kLosExplored; }

    // Constructed before SetUp runs, so its answers reflect the game state at the time of each
    // call.
    GameCellWorld world_;
    uint32_t town_ = 0;
};

TEST_F(CellWorldTest, AnObjectOnACellShowsItsGroundSpriteAtTheCellsAnchor) {
    // Template index 0 is the ring; it is placed on the town at (2, 3).
    Object* ring = CreateObjectAt(*game_, 0, town_, 2, 3);
    const std::vector<Entity*>& lying = game_->Map()->Cell(2, 3).objects();
    ASSERT_NE(std::find(lying.begin(), lying.end(), ring), lying.end());

    // A lying object is drawn with its ground sprite, not its icon, and with no offset or lift
    // from the cell's anchor.
    const CellPicture picture = world_.ObjectPicture(ring);
    ASSERT_NE(ObjectSprites().Get(kGroundSprite), nullptr);
    EXPECT_EQ(picture.sprite, ObjectSprites().Get(kGroundSprite));
    EXPECT_NE(picture.sprite, ObjectSprites().Get(kIcon));
    EXPECT_EQ(picture.x, 0);
    EXPECT_EQ(picture.y, 0);
    EXPECT_EQ(picture.lift, 0);
    // A null object yields a picture with no sprite rather than failing.
    EXPECT_EQ(world_.ObjectPicture(nullptr).sprite, nullptr);
}

// A torch lights where it is: on its cell when it lies there, on its
// carrier's square when carried, moving with the carrier; a thing without
// a light hands on none.
TEST_F(CellWorldTest, ObjectsCarryTheirLightsWhereTheyLieOrWhereTheirCarrierStands) {
    ObjectRecord torch = Template(15, "torch");
    torch.fixed[kObjFlags] = kObjEquippable;
    torch.light = LightRecord{255, 176, 96, 2, 8, 0};
    // Rewrites the records so index 0 is the lightless ring and index 1 the torch, matching the
    // indices passed to CreateObjectAt and CreateObjectCarried below.
    WriteObjects({Template(8, "ring"), torch});
    WriteCharacters({world_records::Person("Bran")});
    Character* bran = NewCharacter(0);
    bran->BeamTo(4, 4);
    // This ring has no light record, so with the two torches exactly two lights are expected.
    CreateObjectAt(*game_, 0, town_, 2, 2);
    Object* lying = CreateObjectAt(*game_, 1, town_, 1, 2);
    Object* carried = CreateObjectCarried(*game_, 1, *bran);
    // Equipping is what switches the carried torch on, as checked further down.
    ASSERT_EQ(bran->Equip(carried), kInventoryDone);

    std::vector<CarriedLight> lights;
    world_.CarriedLights(&lights);
    ASSERT_EQ(lights.size(), 2u);
    // Finds a light by its pointer and falls back to an empty CarriedLight, whose null light makes
    // the ASSERT_NE below fail for a missing entry.
    const auto light_of = [&lights](const Object* object) {
        const auto found = std::find_if(lights.begin(), lights.end(),
                                        [object](const CarriedLight& l) { return l.light == object->light(); });
        return found == lights.end() ? CarriedLight{} : *found;
    };
    const CarriedLight on_ground = light_of(lying), in_hand = light_of(carried);
    // A lying light is reported on the object's own cell.
    EXPECT_EQ(on_ground.carrier, CarriedLight::Carrier::kObject);
    EXPECT_EQ(on_ground.map, town_);
    EXPECT_EQ(on_ground.x, 1);
    EXPECT_EQ(on_ground.y, 2);
    ASSERT_NE(in_hand.light, nullptr);
    // The carried torch takes Bran's square (4, 4).
    EXPECT_EQ(in_hand.map, town_);
    EXPECT_EQ(in_hand.x, 4);
    EXPECT_EQ(in_hand.y, 4);
    EXPECT_TRUE(in_hand.light->IsOn()) << "lit by being equipped";

    bran->BeamTo(5, 3);
    // The same vector is passed again; since light_of takes the first match, these checks pass
    // only if CarriedLights replaces the contents instead of appending after the old (4, 4) entry.
    world_.CarriedLights(&lights);
    EXPECT_EQ(light_of(carried).x, 5);
    EXPECT_EQ(light_of(carried).y, 3);
}

TEST_F(CellWorldTest, FixturesAreFoundByTheirSquareAndLayerOnTheCurrentMapOnly) {
    // Only the two levers on (1, 1) of the current map whose layers fit the slots may appear:
    // layers 2 and 7.
    Dmi* here = NewLever(town_, 1, 1, 2);
    Dmi* front = NewLever(town_, 1, 1, 7);
    NewLever(town_ + 1, 1, 1, 3);  // another map's square (1, 1)
    NewLever(town_, 2, 1, 0);      // the next square
    NewLever(town_, 1, 1, 8);      // a layer no cell has
    // Below the slots; like layer 8 it must be dropped, not written outside by_layer.
    NewLever(town_, 1, 1, -1);

    const ScriptedObject* by_layer[kFringeSlots];
    std::fill(by_layer, by_layer + kFringeSlots, here);  // whatever was there before
    // FixturesOn must therefore clear every slot it does not fill, as the loop checks.
    world_.FixturesOn(1, 1, by_layer);
    for (int32_t layer = 0; layer < kFringeSlots; ++layer) {
        const ScriptedObject* wanted = layer == 2 ? here : layer == 7 ? front : nullptr;
        EXPECT_EQ(by_layer[layer], wanted) << "layer " << layer;
    }
    world_.FixturesOn(4, 4, by_layer);
    // A square with no fixture leaves all slots null, even right after the previous call filled
    // two.
    EXPECT_EQ(std::count(by_layer, by_layer + kFringeSlots, nullptr), kFringeSlots);
}

// The square of nine is the fixture's square and its eight neighbours: for the lever at (3, 3), x
// and y from 2 to 4.
TEST_F(CellWorldTest, AFixtureIsExploredOnlyWhenACellOfItsSquareOfNineIs) {
    const Dmi* lever = NewLever(town_, 3, 3, 1);
    // Its square of nine includes (1, 1), which is marked last.
    const Dmi* corner = NewLever(town_, 0, 0, 1);
    const Dmi* elsewhere = NewLever(town_ + 1, 3, 3, 1);
    EXPECT_FALSE(world_.FixtureExplored(lever));

    MarkExplored(5, 5);  // two squares away
    EXPECT_FALSE(world_.FixtureExplored(lever));
    EXPECT_FALSE(world_.FixtureExplored(corner));

    // (4, 2) is one step right and one up from (3, 3), inside its square of nine, but far from the
    // corner.
    MarkExplored(4, 2);
    EXPECT_TRUE(world_.FixtureExplored(lever));
    EXPECT_FALSE(world_.FixtureExplored(corner));
    // Another map's fixture on the same square shows nothing of this map.
    EXPECT_FALSE(world_.FixtureExplored(elsewhere));

    MarkExplored(1, 1);
    EXPECT_TRUE(world_.FixtureExplored(corner));
    // A null fixture answers false.
    EXPECT_FALSE(world_.FixtureExplored(nullptr));
}

// How a character stands to the party colours its ring and is what a
// click on it means: an enemy of some member (either way round) is hostile
// before anything else, one that protects a member's group or is in a group
// a member protects is allied, anyone else neutral.
TEST_F(CellWorldTest, ACharacterStandsToThePartyAsMemberEnemyAllyOrStranger) {
    // Five records, one for each character built below.
    WriteCharacters({Person("Bran"), Person("Wolf"), Person("Guard"), Person("Hal"), Person("Ward")});
    Character* bran = new Character(L(), Items(), 0);
    Character* wolf = new Character(L(), Items(), 1);
    Character* guard = new Character(L(), Items(), 2);
    Character* hal = new Character(L(), Items(), 3);
    Character* ward = new Character(L(), Items(), 4);
    // Bran is the only party member; every other standing is judged against him.
    bran->JoinParty();
    FightManager& fights = *game_->Fights();
    const int32_t party_group = fights.AllocateFightGroup(bran);
    const int32_t wards_group = fights.AllocateFightGroup(ward);
    // Bran protecting Ward's group makes Ward allied; Guard protecting the party's group makes
    // Guard allied.
    ASSERT_TRUE(bran->ProtectFightGroup(fights, wards_group));
    ASSERT_TRUE(guard->ProtectFightGroup(fights, party_group));
    struct Case {
        Character* character;
        Standing standing;
    };
    // Before any enmity, Wolf and Hal have no tie to the party and are neutral.
    for (const Case& c : {Case{bran, Standing::kPartyMember}, Case{wolf, Standing::kNeutral},
                          Case{guard, Standing::kAllied}, Case{ward, Standing::kAllied}, Case{hal, Standing::kNeutral}})
        EXPECT_EQ(world_.LookOf(c.character).standing, c.standing) << c.character->name();
    // Wolf names Bran an enemy, which makes Wolf hostile.
    wolf->AddKnownEnemy(bran);
    EXPECT_EQ(world_.LookOf(wolf).standing, Standing::kHostile);
    // Hal's enemy is Wolf, not a member, so Hal stays neutral.
    hal->AddKnownEnemy(wolf);
    // The other way round: Bran names Guard, and hostility wins over Guard's protection of the
    // party's group.
    bran->AddKnownEnemy(guard);
    EXPECT_EQ(world_.LookOf(guard).standing, Standing::kHostile) << "an enemy that protects the party is an enemy";
    EXPECT_EQ(world_.LookOf(hal).standing, Standing::kNeutral);
}

}  // namespace

namespace {

// Adds misc sprites and keeps the map's height, which MapToScreen needs to find a cell's anchor
// pixel.
class CellWorldEffectsTest : public CellWorldTest {
protected:
    void SetUp() override {
        CellWorldTest::SetUp();
        WriteSprites("misc.tpk", 3);
        height_ = game_->Map()->height();
    }
    // An effect of misc sprite 1 at the pixel over the anchor of (x, y)
    // moved by (dx, dy).
    Effect* NewEffect(uint32_t map, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t alpha) {
        int32_t px = 0, py = 0;
        MapToScreen(x, y, height_, &px, &py);
        auto* effect = new Effect(map, px + dx, py + dy, height_, 0, 1, 0, alpha, -1);
        // Items() owns the effect from here on; RemoveEffect hands it back as a unique_ptr.
        Items().AddEffect(effect);
        return effect;
    }
    // A ground smear on misc sprite 2 at the cell's anchor pixel with no offset.
    GroundFx* NewGroundFx(uint32_t map, int32_t x, int32_t y) {
        int32_t px = 0, py = 0;
        MapToScreen(x, y, height_, &px, &py);
        auto* smear = new GroundFx(map, px, py, height_, 2, 0, 255, -1);
        Items().AddGroundFx(smear);
        return smear;
    }
    int32_t height_ = 0;
};

TEST_F(CellWorldEffectsTest, EffectsShowOnTheirCellOfTheCurrentMapOnly) {
    const uint32_t elsewhere = town_ + 1;
    // Only this one lies on (2, 3) of the current map; the next two are on another map or another
    // cell.
    Effect* here = NewEffect(town_, 2, 3, 5, -4, 100);
    NewEffect(elsewhere, 2, 3, 0, 0, 255);
    NewEffect(town_, 3, 2, 0, 0, 255);
    std::vector<CellPicture> pictures;
    world_.EffectsOn(2, 3, &pictures);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].sprite, MiscSprites().Get(1));
    // The picture carries the effect's own offsets.
    EXPECT_EQ(pictures[0].x, here->offset_x());
    EXPECT_EQ(pictures[0].y, here->offset_y());
    // Alpha comes scaled by 65536: 100 becomes 100 << 16, that is 6553600.
    EXPECT_EQ(pictures[0].alpha, 100 << 16);
    ASSERT_NE(here->player(), nullptr);
    // The picture shares the effect's player pointer.
    EXPECT_EQ(pictures[0].player, here->player());

    GroundFx* smear = NewGroundFx(town_, 4, 4);
    NewGroundFx(elsewhere, 4, 4);
    // Ground effects come from their own list and are also limited to the current map.
    world_.GroundEffectsOn(4, 4, &pictures);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].sprite, MiscSprites().Get(2));
    EXPECT_EQ(pictures[0].player, smear->player());
    world_.GroundEffectsOn(2, 3, &pictures);
    // Each call empties the vector first, so cells with nothing of that kind give an empty result,
    // and ground effects and effects never mix.
    EXPECT_TRUE(pictures.empty());
    world_.EffectsOn(4, 4, &pictures);
    EXPECT_TRUE(pictures.empty());
}

TEST_F(CellWorldEffectsTest, ACellsEffectsComeInListOrderAndFollowTheListFromFrameToFrame) {
    // The effect list becomes alphas 10, 15, 20, 30, with the first, third and fourth on (2, 3).
    NewEffect(town_, 2, 3, 1, 0, 10);
    NewEffect(town_, 5, 5, 0, 0, 15);
    Effect* second = NewEffect(town_, 2, 3, 2, 0, 20);
    NewEffect(town_, 2, 3, 3, 0, 30);
    const auto alphas = [&](int32_t x, int32_t y) {
        std::vector<CellPicture> pictures;
        world_.EffectsOn(x, y, &pictures);
        std::vector<int32_t> out;
        // Undoes the 65536 scaling so the alphas read as given.
        for (const CellPicture& p : pictures) out.push_back(p.alpha >> 16);
        return out;
    };
    // The test calls BeginFrame after each change to the effect list, before asking again.
    world_.BeginFrame();
    EXPECT_EQ(alphas(2, 3), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(alphas(5, 5), (std::vector<int32_t>{15}));
    // The last effect takes the removed one's place in the list.
    const std::unique_ptr<Effect> removed = Items().RemoveEffect(second);
    world_.BeginFrame();
    EXPECT_EQ(alphas(2, 3), (std::vector<int32_t>{10, 30}));
    NewEffect(town_, 5, 5, 0, 0, 40);
    world_.BeginFrame();
    // A new effect goes at the end of the list, after the 15 already on (5, 5).
    EXPECT_EQ(alphas(5, 5), (std::vector<int32_t>{15, 40}));
    EXPECT_TRUE(alphas(7, 7).empty());
}

TEST_F(CellWorldEffectsTest, EveryEffectHandsOnItsLightWithItsMap) {
    Effect* here = NewEffect(town_, 2, 3, 0, 0, 255);
    // Its light stays off, yet it is handed on too, with its own map rather than the current one.
    Effect* away = NewEffect(town_ + 1, 1, 1, 0, 0, 255);
    here->light().Switch(true);
    std::vector<CarriedLight> lights;
    world_.CarriedLights(&lights);
    std::vector<CarriedLight> of_effects;
    for (const CarriedLight& light : lights)
        if (light.carrier == CarriedLight::Carrier::kEffect) of_effects.push_back(light);
    ASSERT_EQ(of_effects.size(), 2u);
    // Effect lights come in effect-list order, at the effect's cell.
    EXPECT_EQ(of_effects[0].light, &here->light());
    EXPECT_EQ(of_effects[0].map, town_);
    EXPECT_EQ(of_effects[0].x, 2);
    EXPECT_EQ(of_effects[0].y, 3);
    EXPECT_EQ(of_effects[1].light, &away->light());
    EXPECT_EQ(of_effects[1].map, town_ + 1);
}

}  // namespace
