// The game's weather: five skies, the one of the current map's climate
// driving the drops over the view and the lightning, all five rolled at each
// new day and saved with the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/game.h"
#include "map/lightning.h"
#include "map/precip.h"
#include "map/sky.h"
#include "sound/sndmngr.h"
#include "sound/sndsched.h"
#include "sound_fakes.h"
#include "support/random.h"
#include "world/calendar.h"
#include "world_records.h"
#include "writers/mapwriter.h"

namespace {

// Sets up sound for the weather cases. It writes an archive of seven tones and initialises the
// sound manager, which teardown shuts down after the world is gone.
class GameWeatherTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Entry 6 is the thunder.
        std::vector<DatafileObject> sounds;
        // Only the first datafile object of each tone entry is archived.
        for (const auto& entry : sound_fakes::ToneEntries(7)) sounds.push_back(entry.front());
        WriteArchive("sfx.tpk", sounds);
        SoundManager::Init();
    }
    void TearDown() override {
        // Restores the default random source, so a stubbed draw cannot leak into later cases.
        RandomSource::Replace(nullptr);
        WorldTest::TearDown();
        SoundManager::Shutdown();
    }

    // A blank map of that climate becomes the current one.
    void EnterMapOfClimate(int32_t climate) {
        MapFile map = MakeBlankMap(8, 8);
        // The climate is taken from the map's environment field.
        map.environment = climate;
        ASSERT_TRUE(WriteBytesToFile(directory_ + "maps.tpk", harness::MapsArchive({{"WTHR", map}})));
        written_.push_back("maps.tpk");
        game_->Map()->LoadMap(FourCharacterId("WTHR"), false);
    }

    // Today's weather of a climate: `what` falls from round 0 for two hours
    // as a shower.
    Sky& Weather(int32_t climate, Precipitation what, bool heavy, bool storm = false) {
        // Rewrites the sky's saved state directly rather than rolling it, so each case controls
        // exactly what falls and whether it is a storm day.
        Sky& sky = *game_->GetSky(climate);
        Sky::State state = sky.state();
        state.weather_kind = what == Precipitation::kNone ? Sky::kClear : Sky::kPrecipitating;
        state.precipitation_class = what == Precipitation::kNone ? Sky::kNoPrecipitation : Sky::kShower;
        state.window_start = 0;
        state.duration = 2;
        state.duration_in_hours = 1;
        state.snow = what == Precipitation::kSnow;
        state.heavy = heavy;
        state.storm = storm;
        state.wind = 3;
        sky.set_state(state);
        return sky;
    }
};

TEST_F(GameWeatherTest, EachClimateHasItsSky) {
    // One sky exists per climate index, and each reports its own index.
    for (int32_t climate = 0; climate < kClimateCount; ++climate) {
        ASSERT_NE(game_->GetSky(climate), nullptr);
        EXPECT_EQ(game_->GetSky(climate)->climate(), climate);
    }
    // Indices outside 0 to kClimateCount-1 give null. With no map loaded there is no current sky
    // either.
    EXPECT_EQ(game_->GetSky(-1), nullptr);
    EXPECT_EQ(game_->GetSky(kClimateCount), nullptr);
    EXPECT_EQ(game_->CurrentSky(), nullptr);
}

TEST_F(GameWeatherTest, TheCurrentMapsSkyLetsItsPrecipitationFallOverTheView) {
    EnterMapOfClimate(3);
    Weather(3, Precipitation::kRain, false);
    // Climate 1's snow must have no effect, because only the current map's climate drives the
    // field.
    Weather(1, Precipitation::kSnow, false);
    game_->Tick();
    EXPECT_EQ(game_->CurrentSky(), game_->GetSky(3));
    const PrecipitationField& field = ThePrecipitation();
    EXPECT_EQ(field.type(), Precipitation::kRain);
    EXPECT_EQ(field.target(), kRainDrops[Sky::kShower]);
    // After a single Tick the field holds 1 + target/32 drops rather than its full target.
    EXPECT_EQ(field.count(), 1 + kRainDrops[Sky::kShower] / 32);
    EXPECT_EQ(field.drift(), 6);

    // Past the window the field is gone at once.
    ASSERT_TRUE(game_->GetCalendar()->SetRound(7200));
    game_->Tick();
    EXPECT_EQ(field.type(), Precipitation::kNone);
    EXPECT_EQ(field.count(), 0);
}

TEST_F(GameWeatherTest, NoMapNoPrecipitation) {
    // Heavy rain is set for climate 0, but no map is loaded, so there is no current sky and no
    // drops.
    Weather(0, Precipitation::kRain, true);
    game_->Tick();
    EXPECT_EQ(game_->CurrentSky(), nullptr);
    EXPECT_EQ(ThePrecipitation().count(), 0);
}

// Every draw 0: a thunderstorm strikes on its first tick. A storm is a day
// whose weather roll came up 100, while rain falls; heavy rain alone is none.
TEST_F(GameWeatherTest, LightningStrikesOnlyWhileItRainsOnAStormDay) {
    struct Case {
        const char* what;
        Precipitation falls;
        bool heavy, storm;
        int32_t round;
        bool strikes;
    };
    EnterMapOfClimate(2);
    for (const Case& c : {Case{"rain on a storm day", Precipitation::kRain, false, true, 0, true},
                          Case{"heavy rain on a calm day", Precipitation::kRain, true, false, 0, false},
                          Case{"snow on a storm day", Precipitation::kSnow, true, true, 0, false},
                          Case{"a storm day after its rain", Precipitation::kRain, true, true, 7200, false},
                          Case{"a dry storm day", Precipitation::kNone, true, true, 0, false}}) {
        SCOPED_TRACE(c.what);
        // The lightning is reset for each case, so a strike from an earlier case cannot show as
        // running.
        TheLightning().Reset();
        Weather(2, c.falls, c.heavy, c.storm);
        ASSERT_TRUE(game_->GetCalendar()->SetRound(c.round));
        // Every draw returns 0 during the one Tick only, then the default source is restored.
        RandomSource::Replace([] { return 0; });
        game_->Tick();
        RandomSource::Replace(nullptr);
        // running() answers kStormFlash for a strike and -1 when idle.
        EXPECT_EQ(TheLightning().running(), c.strikes ? Lightning::kStormFlash : -1);
    }
}

TEST_F(GameWeatherTest, ANewDayRollsEverySky) {
    // Each sky's temperature is pushed far above any climate mean, so a fresh roll is easy to tell
    // apart.
    for (int32_t climate = 0; climate < kClimateCount; ++climate) {
        Sky::State state = game_->GetSky(climate)->state();
        state.temperature = 1000;
        game_->GetSky(climate)->set_state(state);
    }
    // Two rounds before the day ends, the first Tick stays in the same day and must leave 1000
    // alone.
    ASSERT_TRUE(game_->GetCalendar()->SetRound(Calendar::kRoundsPerDay - 2));
    game_->Tick();
    for (int32_t climate = 0; climate < kClimateCount; ++climate)
        EXPECT_EQ(game_->GetSky(climate)->temperature(), 1000) << climate;
    // The second Tick starts a new day and rolls every sky. Halfway from 1000 to a mean of at most
    // 95 is at most 547.5, and 20 more gives 567.5, which is under 600.
    game_->Tick();
    // Halfway from 1000 to a mean of at most 95 and 20 either way.
    for (int32_t climate = 0; climate < kClimateCount; ++climate)
        EXPECT_LT(game_->GetSky(climate)->temperature(), 600) << climate;
}

TEST_F(GameWeatherTest, TheSkiesAreSavedWithTheGame) {
    // Climate 4 gets a distinctive temperature and a fractional snow depth, so both must survive
    // the round trip exactly.
    Sky::State state = game_->GetSky(4)->state();
    state.temperature = -12;
    state.snow_depth = 2.5;
    game_->GetSky(4)->set_state(state);
    const std::vector<uint8_t> saved = Save(*game_);

    auto other = world_fakes::StartGame();
    CurrentGameScope current(other.get());
    ASSERT_TRUE(Load(*other, saved));
    EXPECT_EQ(other->GetSky(4)->temperature(), -12);
    EXPECT_DOUBLE_EQ(other->GetSky(4)->snow_depth(), 2.5);
    for (int32_t climate = 0; climate < kClimateCount; ++climate)
        EXPECT_EQ(other->GetSky(climate)->weather_kind(), game_->GetSky(climate)->weather_kind()) << climate;
    // Re-saving the loaded game must give the same bytes.
    EXPECT_EQ(Save(*other), saved);
}

TEST_F(GameWeatherTest, AGameWhoseSkyCannotLoadFails) {
    const std::vector<uint8_t> saved = Save(*game_);
    // The first sky's climate word follows its tag.
    const std::vector<uint8_t> tag = {'S', 'K', 'Y', ' '};
    // Finds the first "SKY " tag in the saved stream.
    auto at = std::search(saved.begin(), saved.end(), tag.begin(), tag.end());
    ASSERT_NE(at, saved.end());
    std::vector<uint8_t> forged = saved;
    // Overwrites the last of the four bytes after the tag. The first sky then carries a climate
    // word it cannot load, and the whole game load must fail.
    forged[static_cast<size_t>(at - saved.begin()) + 7] = 9;
    auto other = world_fakes::StartGame();
    CurrentGameScope current(other.get());
    EXPECT_FALSE(Load(*other, forged));
}

}  // namespace
