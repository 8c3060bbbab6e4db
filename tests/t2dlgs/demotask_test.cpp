// The demonstration's task, step by step, with the game's own scripts: the
// merchant gives it when asked about the cave and shows the way in a scene;
// the locket taken counts as found; given back, it ends the task with his
// answer, the reward and a closing scene; and the heroes keep the step in
// the saved game.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "api/script_world.h"
#include "chars/char.h"
#include "harness/gui.h"
#include "harness/sourcefile.h"
#include "host/host.h"
#include "items/object.h"
#include "script/luastate.h"
#include "t2dlgs/gamedlgs.h"
#include "t2dlgs/talkdlg.h"
#include "t2dlgs/talklog.h"
#include "t2wdgts/console.h"
#include "widgets/textlist.h"
#include "widgets/textview.h"
#include "world/scenaric.h"

namespace {

constexpr int32_t kLetter = 12;
constexpr int32_t kLocket = 15;
// The young wolves the task's pack is made of.
constexpr int32_t kWolf = 9;
constexpr int32_t kGold = 2;
// What a gold coin is worth, in copper, as the money counts it.
constexpr int32_t kGoldWorth = 144;
// Where the merchant waits in these tests.
constexpr int32_t kTobinX = 5, kTobinY = 5;
// More thinks than any of the task's scenes lasts.
constexpr int kSceneThinks = 400;

class DemonstrationTaskTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        gui_.emplace(16);
        // The shared chunks run before any record's, as a new game runs them.
        for (const char* shared : {"data/scripts/task.lua", "data/scripts/scenes.lua"}) {
            std::string error;
            ASSERT_TRUE(RunScriptText(L(), SourceFile(shared), shared, &error)) << error;
        }
        // The wolves' meadow of this smaller town.
        Run("Task.pack = {{15, 10}, {17, 10}, {16, 11}}");
        world_fakes::Chunks()[20] = SourceFile("data/scripts/chars.lua");
        CharacterRecord bran = world_records::Person("Bran");
        bran.script = {20, "Hero"};
        CharacterRecord merchant = world_records::Person("Tobin");
        merchant.script = {20, "Merchant"};
        std::vector<CharacterRecord> people = {bran, merchant};
        while (people.size() < static_cast<size_t>(kWolf)) people.push_back(world_records::Person("nobody"));
        CharacterRecord wolf = world_records::Person("wolf");
        wolf.script = {20, "Wolf"};
        people.push_back(wolf);
        WriteCharacters(people);
        std::vector<ObjectRecord> objects;
        for (int32_t i = 0; i <= kLocket; ++i)
            objects.push_back(world_records::Template(script_world::kMiscClassForTests, "thing" + std::to_string(i)));
        WriteObjects(objects);
        bran_ = NewCharacter(0);
        tobin_ = NewCharacter(1);
        bran_->JoinParty();
        bran_->BeamTo(kTobinX - 1, kTobinY);
        tobin_->BeamTo(kTobinX, kTobinY);
        message_fakes::ConsoleLog().clear();
    }

    void TearDown() override {
        gui_.reset();
        ScriptWorldTest::TearDown();
    }

    std::string Step() {
        Run("TaskStep = Task.step");
        return Global("TaskStep");
    }
    void Run(const std::string& text) {
        std::string error;
        EXPECT_TRUE(RunScriptText(L(), text, "=test", &error)) << error;
    }

    // Talks with the merchant, says the keyword `word` and keeps the log.
    std::vector<std::string> Ask(const std::string& word) {
        std::vector<std::string> log;
        gui_->Call([&] {
            TalkDialog* talk = TalkDialog::Current();
            if (!talk) return;
            talk->GetPhrases()->CheckItem(0);  // "Hello" brings the keywords
            const std::vector<std::string> keywords = talk->GetKeywords();
            TextView* view = talk->GetKeywordView();
            // The view numbers its paragraphs, the keywords, from 1.
            for (int32_t line = 0; line < view->GetCount(); ++line) {
                const int32_t paragraph = view->GetData(line);
                if (paragraph >= 1 && paragraph <= static_cast<int32_t>(keywords.size()) &&
                    keywords[paragraph - 1] == word) {
                    view->CheckItem(line);
                    break;
                }
            }
            log = LogOf(*talk);
        });
        gui_->Key(KEY_ESC, 27);
        bran_->PerformTalk(tobin_);
        return log;
    }

    // The merchant's thinks until the scene under way gives control back;
    // the squares he stood on meanwhile, and whether a scene ran at all.
    bool PlayTheScene(std::vector<int32_t>* xs = nullptr) {
        bool took_control = false;
        for (int i = 0; i < kSceneThinks; ++i) {
            tobin_->CallThink();
            took_control = took_control || IsScenaricControlPending();
            if (xs && (xs->empty() || xs->back() != tobin_->position().x)) xs->push_back(tobin_->position().x);
            if (took_control && !IsScenaricControlPending()) break;
        }
        return took_control;
    }

    Object* GiveTo(Character* giver, int32_t record, std::vector<std::string>* log) {
        Object* object = NewObject(record);
        giver->AddToInventory(object, -1, true);
        gui_->Call([&] {
            if (TalkDialog* talk = TalkDialog::Current()) {
                *log = LogOf(*talk);
                offered_ = talk->GetKeywords();
            }
        });
        gui_->Key(KEY_ESC, 27);
        EXPECT_EQ(giver->PerformGive(object, tobin_), 0);
        return object;
    }

    HostScope dialogs_host_{HostWith<GameDialogs*>(&Host::dialogs, &TheScreenDialogs())};
    std::optional<harness::GuiHarness> gui_;
    Character* bran_ = nullptr;
    Character* tobin_ = nullptr;
    // The keywords offered in the last talk a gift opened.
    std::vector<std::string> offered_;
};

TEST_F(DemonstrationTaskTest, AskedAboutTheCaveTheMerchantGivesHisTaskAndWalksOutToShowTheWay) {
    EXPECT_EQ(Step(), "0");
    const std::vector<std::string> log = Ask("cave");
    EXPECT_TRUE(Logged(log, "Bran: cave"));
    EXPECT_TRUE(Logged(log, "Tobin: The cold cave, at the east end")) << ::testing::PrintToString(log);
    EXPECT_EQ(Step(), "1");
    // The scene waits for the talk to end, then takes control, and gives it
    // back with the merchant where he stood.
    EXPECT_FALSE(IsScenaricControlPending());
    std::vector<int32_t> xs;
    ASSERT_TRUE(PlayTheScene(&xs));
    EXPECT_FALSE(IsScenaricControlPending());
    EXPECT_EQ(xs, (std::vector<int32_t>{kTobinX, kTobinX + 1, kTobinX + 2, kTobinX + 3, kTobinX + 2, kTobinX + 1,
                                        kTobinX}));
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Tobin: There, past the meadow, where the road ends. Mind the wolves!"});
}

TEST_F(DemonstrationTaskTest, TheTaskGivenBringsAPackOfWolvesOntoTheMeadowAsOneFightGroup) {
    Ask("cave");
    std::vector<const Character*> pack;
    const auto& characters = Items().Characters();
    for (int32_t i = 0; i < characters.Count(); ++i)
        if (const Character* c = characters.At(i); c && c->database_index() == kWolf) pack.push_back(c);
    ASSERT_EQ(pack.size(), 3u);
    for (const Character* wolf : pack) {
        EXPECT_EQ(wolf->position().map, Town());
        EXPECT_EQ(wolf->member_of(), pack[0]->member_of());
    }
    EXPECT_EQ(pack[0]->member_of().size(), 1u);
    // Asked again, the merchant calls no second pack.
    Ask("cave");
    int32_t wolves = 0;
    for (int32_t i = 0; i < characters.Count(); ++i)
        if (const Character* c = characters.At(i); c && c->database_index() == kWolf) ++wolves;
    EXPECT_EQ(wolves, 3);
}

// A blow against one wolf of the pack brings the others at the attacker,
// each with one attack however often it hears of blows.
TEST_F(DemonstrationTaskTest, ABlowAgainstOneWolfBringsThePackAtTheAttackerOnce) {
    Ask("cave");
    std::vector<Character*> pack;
    const auto& characters = Items().Characters();
    for (int32_t i = 0; i < characters.Count(); ++i)
        if (Character* c = characters.At(i); c && c->database_index() == kWolf) pack.push_back(c);
    ASSERT_EQ(pack.size(), 3u);
    for (Character* wolf : pack) wolf->CancelScheduledActions();
    pack[0]->NotifyAttackedBy(bran_);
    pack[0]->NotifyAttackedBy(bran_);
    for (size_t i = 1; i < pack.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(pack[i]->scheduled_actions().size(), 1u);
        EXPECT_EQ(pack[i]->scheduled_actions().front().kind, ScheduledKind::kAttack);
        EXPECT_EQ(pack[i]->scheduled_actions().front().target.Get(), bran_);
    }
}

TEST_F(DemonstrationTaskTest, AskedAgainTheMerchantAnswersByTheStepWithoutAnotherScene) {
    const struct {
        const char* step;
        const char* answer;
    } cases[] = {
        {"Task.given", "Tobin: Have you found my father's locket?"},
        {"Task.found", "Tobin: You have it? Then give it to me, Bran,"},
        {"Task.done", "Tobin: Leave the cave to the dead now, Bran."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Run(std::string("Task.step = ") + c.step);
        const std::vector<std::string> log = Ask("cave");
        EXPECT_TRUE(Logged(log, c.answer)) << ::testing::PrintToString(log);
        EXPECT_FALSE(PlayTheScene());
    }
}

TEST_F(DemonstrationTaskTest, TheLocketTakenCountsAsFoundAndNoStepIsTakenBack) {
    Run("Task.step = Task.given");
    Run("Found = CreateObject(15, 'TOWN', 4, 5)");
    auto* locket = dynamic_cast<Object*>(HandleGlobal("Found"));
    ASSERT_NE(locket, nullptr);
    ASSERT_EQ(locket->template_id(), kLocket);
    EXPECT_EQ(bran_->PerformGet(locket, -1), kActionDone);
    EXPECT_EQ(Step(), "2");
    // A step a hero's saved game holds that lies behind the party's counts
    // for nothing.
    Run("Task.Reach(Task.given)");
    EXPECT_EQ(Step(), "2");
}

TEST_F(DemonstrationTaskTest, TheLocketGivenBackEndsTheTaskWithTheRewardAndAClosingScene) {
    Run("Task.step = Task.found");
    const int32_t gold = bran_->GetMoney(kGold);
    std::vector<std::string> log;
    Object* locket = GiveTo(bran_, kLocket, &log);
    EXPECT_TRUE(Logged(log, "Tobin: My father's locket!")) << ::testing::PrintToString(log);
    EXPECT_TRUE(tobin_->IsCarrying(locket));
    EXPECT_EQ(bran_->GetMoney(kGold), gold + 3 * kGoldWorth);
    EXPECT_EQ(Step(), "3");
    ASSERT_TRUE(PlayTheScene());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Tobin opens the locket and is silent for a while.",
                                                    "Tobin: The town will hear what you have done.",
                                                    "The merchant's task is done."}));
    // A second locket is only a gift, thanked for in passing.
    message_fakes::ConsoleLog().clear();
    GiveTo(bran_, kLocket, &log);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Tobin: Kind of you, Bran."});
    EXPECT_EQ(bran_->GetMoney(kGold), gold + 3 * kGoldWorth);
}

TEST_F(DemonstrationTaskTest, TheLetterGivenPointsToTheCave) {
    std::vector<std::string> log;
    GiveTo(bran_, kLetter, &log);
    EXPECT_TRUE(Logged(log, "Tobin: My letter!")) << ::testing::PrintToString(log);
    EXPECT_EQ(offered_, (std::vector<std::string>{"cave", "bye"}));
    EXPECT_EQ(Step(), "0");
}


// The demonstration's own script and records: the pack is two young
// wolves, a record of its own that fights as the grown wolf does and shows
// its picture, but with fewer hit points and a weaker bite, so that a party
// that has just set out can win.
TEST(DemonstrationPackTest, ThePackIsTwoYoungWolvesWeakerThanTheGrownOne) {
    lua_State* L = OpenScriptState();
    ASSERT_NE(L, nullptr);
    std::string error;
    ASSERT_TRUE(RunScriptText(L, SourceFile("data/scripts/task.lua"), "task", &error)) << error;
    ASSERT_TRUE(RunScriptText(L, "PackRecord, PackSize = Task.wolf, #Task.pack", "=test", &error)) << error;
    lua_getglobal(L, "PackRecord");
    const lua_Integer pack_record = lua_tointeger(L, -1);
    lua_getglobal(L, "PackSize");
    const lua_Integer pack_size = lua_tointeger(L, -1);
    CloseScriptState(L);
    EXPECT_EQ(pack_size, 2);

    // A record without an id follows the one before it, as the record tool
    // numbers them.
    const nlohmann::json records =
        nlohmann::json::parse(SourceFile("data/records/characters.json"))["characters"];
    std::map<std::string, nlohmann::json> by_key;
    std::string pack_key;
    int64_t id = -1;
    for (const nlohmann::json& record : records) {
        id = record.value("id", id + 1);
        by_key[record["key"]] = record;
        if (id == pack_record) pack_key = record["key"];
    }
    ASSERT_EQ(pack_key, "young_wolf");
    const nlohmann::json& young = by_key[pack_key];
    const nlohmann::json& grown = by_key["wolf"];
    EXPECT_EQ(young["script"], grown["script"]);
    EXPECT_EQ(young["sprite"], grown["sprite"]);
    EXPECT_EQ(young["shares_pictures_with"], "wolf");
    EXPECT_EQ(young["inventory"], grown["inventory"]);
    EXPECT_LT(young["max_hit_points"], grown["max_hit_points"]);
    EXPECT_LT(young["attack"]["ramp"][3], grown["attack"]["ramp"][3]);
}

}  // namespace
