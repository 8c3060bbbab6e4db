// The demonstration's Light spell, with its own script: cast by a party
// member on a dark map, it brightens the map view's light grid around him
// and nowhere far off, and the glow goes out when its time is over, a
// saved game keeping it with the time it has left.
#include <allegro.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "api/script_world.h"
#include "chars/char.h"
#include "game/cellworld.h"
#include "game/itemmngr.h"
#include "harness/gui.h"
#include "harness/mapworld.h"
#include "harness/sourcefile.h"
#include "items/spell.h"
#include "items/spellrec.h"
#include "maf/pixels.h"
#include "map/celldraw.h"
#include "map/lightgrid.h"
#include "map/worldmap.h"
#include "t2wdgts/mapview.h"
#include "widgets/dialog.h"
#include "writers/gamerecords.h"
#include "writers/recordwriter.h"

namespace {

constexpr int32_t kMagicChunk = 23;
constexpr int32_t kMiscSprites = 26;  // the glow's picture is the last
constexpr int32_t kGlowTicks = 1200;
const uint32_t kHall = FourCharacterId("HALL");
// Where the caster stands, a cell four steps off, and one twelve steps off.
constexpr int32_t kCasterX = 10, kCasterY = 10;
constexpr int32_t kNearX = 14, kNearY = 10;
constexpr int32_t kFarX = 10, kFarY = 22;

// 24 x 24 cells of floor in a dim light of its own, as a hall has.
MapFile DarkHall() {
    CellRecord floor;
    floor.floor = 1;
    MapFile map = MakeBlankMap(24, 24, floor);
    map.own_ambient = 1;
    map.ambient_red = map.ambient_green = map.ambient_blue = 40;
    harness::AddPlacement(&map, kCasterX, kCasterY, kPlaceEntryPoint);
    return map;
}

class LightSpellTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        gui_.emplace(16);
        InitAlphaBlenders();
        InitTileColours();
        WriteSprites("floors.tpk", 2);
        WriteSprites("fringes.tpk", 1);
        WriteSprites("misc.tpk", kMiscSprites);
        ASSERT_TRUE(WriteBytesToFile(directory_ + "maps.tpk", harness::MapsArchive({{"HALL", DarkHall()}})));
        world_fakes::Chunks()[kMagicChunk] = SourceFile("data/scripts/magic.lua");
        ASSERT_FALSE(world_fakes::Chunks()[kMagicChunk].empty());
        WriteLight();
        game_->MakeSpellsAndPotions();
        ASSERT_EQ(Items().Spells().Count(), 1);
        MapView::InitGraphics();
        cells_host_.emplace(HostWith<CellWorld*>(&Host::cell_world, &TheGameCellWorld()));
        game_->Map()->LoadMap(kHall, false);
        view_ = std::make_unique<MapView>(*game_);
        view_->SetGeometry(0, 0, 640, 480);
        ASSERT_TRUE(dialog_.AddWidget(view_.get()));
        caster_ = NewCharacter(0);
        caster_->set_player_flag(true);
        caster_->BeamToMap(kHall, kCasterX, kCasterY);
        caster_->set_party_flag(true);
        Items().AddToParty(caster_);
        caster_->LearnSpell(0);
        caster_->set_recovery(0);
        caster_->SetWord(kCharMaxExhaustion, 10);
        view_->CenterOn(kCasterX, kCasterY, true, true);
    }
    void TearDown() override {
        dialog_.RemoveWidget(view_.get());
        view_.reset();
        cells_host_.reset();
        MapView::ShutdownGraphics();
        gui_.reset();
        ScriptWorldTest::TearDown();
    }

    // Light as the demonstration's records give it: no target, no time, one
    // point of effort, its class in the magic chunk.
    void WriteLight() {
        SpellRecord light;
        light.fixed[kSpellEffort] = 1;
        light.fixed[kSpellTime] = 0;
        light.fixed[kSpellTarget] = kSpellNoTarget;
        light.script = {kMagicChunk, "LightSpell"};
        light.icon = 1;
        light.name = "Light";
        RecordDatabaseWriter writer;
        ASSERT_TRUE(writer.Add(SpellRecordBytes(light), TextBytes("A soft glow around the caster.")));
        Write(writer, "spells");
    }

    // The caster casts as a quick slot orders it.
    void Cast() {
        ActionTarget target;
        target.spell = Items().Spells().At(0);
        caster_->ScheduleAction(ScheduledKind::kCast, target);
        caster_->PerformScheduledActions();
    }

    // The light on a cell's corner after a frame, red + green + blue.
    int LightAt(int32_t x, int32_t y) {
        clear_to_color(gui_->BackBuffer(), 0);
        view_->Draw(0);
        const LightCorner& corner = game_->Map()->Lights().Corner(x, y);
        return 3 * 255 - corner.darkness[0] - corner.darkness[1] - corner.darkness[2];
    }

    void TickWorld(int ticks) {
        for (int i = 0; i < ticks; ++i) Items().Tick();
    }

    std::optional<harness::GuiHarness> gui_;
    std::optional<HostScope> cells_host_;
    Dialog dialog_;
    std::unique_ptr<MapView> view_;
    Character* caster_ = nullptr;
};

TEST_F(LightSpellTest, TheCastBrightensTheGroundAroundTheCasterAndNotFarOff) {
    const int dark = LightAt(kCasterX, kCasterY);
    const int near_before = LightAt(kNearX, kNearY);
    const int far_before = LightAt(kFarX, kFarY);
    EXPECT_EQ(dark, 3 * 40);
    EXPECT_EQ(far_before, 3 * 40) << "the far cell is out of the view";

    Cast();
    ASSERT_EQ(Items().Effects().Count(), 1) << "the cast left no glow: " << testing::PrintToString(Messages());
    EXPECT_EQ(Messages().back(), "A soft light hangs where " + caster_->GetName() + " stands, and stays there for a while.");
    EXPECT_GT(LightAt(kCasterX, kCasterY), 3 * 240);
    EXPECT_GT(LightAt(kNearX, kNearY), near_before + 150);
    EXPECT_EQ(LightAt(kFarX, kFarY), far_before);
}

// The console's words say what the glow does: it stays where it was cast,
// and the caster who walks on leaves it behind.
TEST_F(LightSpellTest, TheGlowStaysWhereItWasCastWhenTheCasterWalksOn) {
    Cast();
    caster_->BeamTo(kFarX, kFarY);
    TickWorld(20);
    EXPECT_GT(LightAt(kCasterX, kCasterY), 3 * 240) << "the glow went with the caster";
    EXPECT_NE(Messages().back().find("stays there"), std::string::npos) << Messages().back();
}

TEST_F(LightSpellTest, TheGlowGoesOutWhenItsTimeIsOver) {
    const int dark = LightAt(kNearX, kNearY);
    Cast();
    TickWorld(kGlowTicks - 2);
    EXPECT_GT(LightAt(kNearX, kNearY), dark + 150) << "out too soon";
    TickWorld(3);
    EXPECT_EQ(Items().Effects().Count(), 0);
    EXPECT_EQ(LightAt(kNearX, kNearY), dark);
}

TEST_F(LightSpellTest, ASavedGameKeepsTheGlowWithTheTimeItHasLeft) {
    const int dark = LightAt(kNearX, kNearY);
    Cast();
    TickWorld(kGlowTicks / 2);
    const std::vector<uint8_t> saved = Save(Items());
    TickWorld(kGlowTicks);
    ASSERT_EQ(Items().Effects().Count(), 0);
    ASSERT_TRUE(Load(Items(), saved));
    EXPECT_EQ(Save(Items()), saved);
    EXPECT_GT(LightAt(kNearX, kNearY), dark + 150);
    TickWorld(kGlowTicks / 2 + 1);
    EXPECT_EQ(LightAt(kNearX, kNearY), dark);
}

}  // namespace
