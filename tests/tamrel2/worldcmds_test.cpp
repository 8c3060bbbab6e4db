// The party's orders from the command queue: a walk goes to every selected
// member (replacing or joining their queues), and the game's ticks carry it
// out; the object lying where the walk ends is picked up when the options
// say so.
#include "tamrel2/worldcmds.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "chars/char.h"
#include "host/host.h"
#include "map/isotile.h"
#include "game/itemmngr.h"
#include "message_fakes.h"
#include "items/object.h"
#include "chars/party.h"
#include "host/dialog.h"
#include "support/options.h"
#include "support/random.h"
#include "world_records.h"
#include "map/worldmap.h"

namespace {

using world_records::Person;
using world_records::Template;

class WorldCommandsTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        message_fakes::ConsoleLog().clear();
        console_host_.emplace(HostWith(&Host::make_console, message_fakes::MakeRecordingConsole));
        WorldTest::SetUp();
        WriteObjects({Template(15, "lantern")});
        WriteCharacters({Person("Ann"), Person("Bo"), Person("Cy")});
        LoadBlankMap("TOWN", 12, 12);
        for (int32_t i = 0; i < 3; ++i) {
            members_.push_back(NewCharacter(i));
            members_.back()->BeamTo(1, 1 + 2 * i);
            members_.back()->JoinParty();
        }
        Party::StoreSelection(0b011);
        saved_misc_ = Options::autotake_misc_items;
        // Every draw 0: a walk's budget is 6 and each think acts.
        RandomSource::Replace([] { return 0; });
    }
    void TearDown() override {
        RandomSource::Replace(nullptr);
        Options::autotake_misc_items = saved_misc_;
        Party::StoreSelection(0);
        WorldTest::TearDown();
        console_host_.reset();
    }

    static Command WalkTo(int32_t x, int32_t y, int32_t replace) {
        Command command;
        command.code = CommandCode::kWalkTo;
        command.replace = replace;
        command.a = x;
        command.b = y;
        return command;
    }
    static bool HeadsFor(const Character* c, int32_t x, int32_t y) {
        const auto& queue = c->scheduled_actions();
        return !queue.empty() && queue.back().kind == ScheduledKind::kGoTo && queue.back().x == x &&
               queue.back().y == y;
    }
    // Game ticks until the character stands on the square with nothing left
    // to do (at most `limit`).
    bool TickUntilAt(const Character* c, int32_t x, int32_t y, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (c->position().x == x && c->position().y == y && c->scheduled_actions().empty()) return true;
            game_->Tick();
        }
        ADD_FAILURE() << "at " << c->position().x << "," << c->position().y << " recovery " << c->recovery()
                      << " queue " << c->scheduled_actions().size() << " path " << (c->path() != nullptr);
        return false;
    }

    std::vector<Character*> members_;
    std::optional<HostScope> console_host_;
    int32_t saved_misc_ = 0;
};

TEST_F(WorldCommandsTest, AWalkGoesToEverySelectedMemberReplacingOrJoiningTheirQueues) {
    ASSERT_TRUE(ExecuteWorldCommand(*game_, WalkTo(9, 1, 1)));
    ASSERT_TRUE(ExecuteWorldCommand(*game_, WalkTo(9, 9, 0)));
    for (Character* member : {members_[0], members_[1]}) {
        EXPECT_EQ(member->scheduled_actions().size(), 2u);
        EXPECT_TRUE(HeadsFor(member, 9, 9));
    }
    EXPECT_TRUE(members_[2]->scheduled_actions().empty());
    // Without Ctrl the new walk replaces the queue.
    ASSERT_TRUE(ExecuteWorldCommand(*game_, WalkTo(6, 6, 1)));
    EXPECT_EQ(members_[0]->scheduled_actions().size(), 1u);
    EXPECT_TRUE(HeadsFor(members_[0], 6, 6));
}

TEST_F(WorldCommandsTest, TheTicksWalkTheMemberThereAndWhatLiesThereIsPickedUpWhenTheOptionsSaySo) {
    Party::StoreSelection(0b001);
    Object* lantern = NewObject(0);
    lantern->position() = Position{game_->Map()->map_id(), 8, 5};
    game_->Map()->AddToCell(*lantern);
    Options::autotake_misc_items = 1;
    ASSERT_TRUE(ExecuteWorldCommand(*game_, WalkTo(8, 5, 1)));
    ASSERT_TRUE(TickUntilAt(members_[0], 8, 5));
    EXPECT_EQ(members_[0]->path(), nullptr);
    EXPECT_TRUE(members_[0]->IsCarrying(lantern));
    EXPECT_TRUE(game_->Map()->Cell(8, 5).objects().empty());

    // With the option off it stays where it was put down.
    Options::autotake_misc_items = 0;
    ASSERT_EQ(members_[0]->PerformDrop(lantern, -1), kActionDone);
    ASSERT_TRUE(ExecuteWorldCommand(*game_, WalkTo(3, 5, 1)));
    ASSERT_TRUE(TickUntilAt(members_[0], 3, 5));
    ASSERT_TRUE(ExecuteWorldCommand(*game_, WalkTo(8, 5, 1)));
    ASSERT_TRUE(TickUntilAt(members_[0], 8, 5));
    EXPECT_FALSE(members_[0]->IsCarrying(lantern));
    EXPECT_EQ(game_->Map()->Cell(8, 5).objects().size(), 1u);
}

// Get takes from the first selected member's square, and the player is told
// what came of it: nothing there; the one object taken; of several, the
// ones checked in the chooser (none when it is cancelled).
TEST_F(WorldCommandsTest, GetTellsThePlayerWhatCameOfIt) {
    struct Case {
        const char* name;
        int32_t lying;
        int32_t chosen;  // the line checked; -1: none (the chooser is cancelled)
        std::vector<std::string> shown;
        std::vector<std::string> asked;
    };
    const std::vector<Case> cases = {
        {"an empty square", 0, -1, {"Nothing there"}, {}},
        {"one object", 1, -1, {"Ann got a lantern"}, {}},
        {"two, the second checked", 2, 1, {"Ann got a lantern"}, {"ChooseObjects 2 [Check this line to take it]"}},
        {"two, the chooser cancelled", 2, -1, {}, {"ChooseObjects 2 [Check this line to take it]"}},
    };
    message_fakes::RecordingDialogs dialogs;
    HostScope asking(HostWith(&Host::dialogs, static_cast<GameDialogs*>(&dialogs)));
    Party::StoreSelection(0b001);
    Command get;
    get.code = CommandCode::kGet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Object*> pile;
        for (int32_t i = 0; i < c.lying; ++i) {
            pile.push_back(NewObject(0));
            pile.back()->position() = members_[0]->position();
            game_->Map()->AddToCell(*pile.back());
        }
        dialogs.calls.clear();
        dialogs.choice_answer = std::nullopt;
        if (c.chosen >= 0) dialogs.choice_answer = std::vector<Entity*>{pile[static_cast<size_t>(c.chosen)]};
        message_fakes::TakeShownTexts();
        ASSERT_TRUE(ExecuteWorldCommand(*game_, get));
        EXPECT_EQ(message_fakes::TakeShownTexts(), c.shown);
        EXPECT_EQ(dialogs.calls, c.asked);
        for (size_t i = 0; i < pile.size(); ++i)
            EXPECT_EQ(members_[0]->IsCarrying(pile[i]), c.chosen == static_cast<int32_t>(i) || c.lying == 1) << i;
        for (Object* object : pile)
            if (members_[0]->IsCarrying(object)) members_[0]->PerformDrop(object, -1);
        // The square is cleared for the next case.
        for (Entity* lying : game_->Map()->Cell(1, 1).objects())
            if (auto* object = dynamic_cast<Object*>(lying)) game_->Map()->RemoveFromCell(*object);
        message_fakes::TakeShownTexts();
    }
}

}  // namespace
