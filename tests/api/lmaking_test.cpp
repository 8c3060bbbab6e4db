// What scripts make in a game's world is bounded: once it holds the most
// things of the kinds they make, every function that would make one more
// (a character, an object, a missile, an effect, a sound, a stop watch, a
// scope's watcher) is a script error and makes nothing; once some have gone,
// they make again.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "api/lentity.h"
#include "chars/char.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "host/host.h"
#include "items/object.h"
#include "script_world.h"
#include "sound/sndmngr.h"
#include "sound_fakes.h"

namespace {

constexpr char kFull[] = "too many things in the world: scripts may make 16384";

class MakingTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        voices_host_.emplace(HostWith(&Host::sound_voices, static_cast<SoundVoices*>(&voices_)));
        ScriptWorldTest::SetUp();
        std::vector<DatafileObject> samples;
        for (const auto& entry : sound_fakes::ToneEntries(1)) samples.push_back(entry[0]);
        WriteArchive("sfx.tpk", samples);
        WriteSprites("misc.tpk", 3);
        Character* hero = NewCharacter(0);
        hero->BeamTo(3, 3);
        SetGlobal("hero", hero);
    }
    void TearDown() override {
        ScriptWorldTest::TearDown();
        SoundManager::Shutdown();
        voices_host_.reset();
    }

    sound_fakes::FakeVoices voices_;
    std::optional<HostScope> voices_host_;
};

TEST_F(MakingTest, ScriptsMakeThingsUntilTheWorldHoldsTheMostAndNoMore) {
    EXPECT_NE(RunFailing("for i = 1, 20000 do CreateObject(2, 'TOWN', 6, 7) end").find(kFull), std::string::npos);
    ASSERT_EQ(game_->CountThingsScriptsMake(), kMostThingsScriptsMake);
    EXPECT_EQ(Items().Objects().Count(), kMostThingsScriptsMake - 1) << "the hero is one of them";
    const char* const makings[] = {
        "CreateCharacter(1, 'TOWN', 4, 5)",
        "CreateObject(2, 'TOWN', 6, 7)",
        "CreateObject(3, hero)",
        "PlayEffect(nil, 4, 5, 0, 1)",
        "PlayBattleSound(0)",
        "CharAttachSound(hero, 0)",
        "SetStopWatchIn(hero, 'WAKE', 20)",
        "SetStopWatchAt(hero, 'WAKE', 20)",
        "CreateScope(hero, 'WELL')",
    };
    for (const char* making : makings)
        EXPECT_NE(RunFailing(making).find(kFull), std::string::npos) << making;
    EXPECT_EQ(game_->CountThingsScriptsMake(), kMostThingsScriptsMake);
    // Room for each of them again.
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(makings)); ++i) Items().Delete(Items().Objects().At(i));
    for (const char* making : makings) EXPECT_TRUE(RunScriptText(L(), making, "=test", nullptr)) << making;
    EXPECT_EQ(game_->CountThingsScriptsMake(), kMostThingsScriptsMake);
}

}  // namespace
