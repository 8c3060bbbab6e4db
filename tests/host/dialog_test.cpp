/*
 * Checks the dialog helpers against a recording fake of the host's dialogs. Each fixture installs
 * the fake through a host scope after the base setup and drops it before the base teardown; each
 * test calls a helper and compares the call strings the fake recorded. WorldDialogTest works with
 * named entities on a game's script state. QuantityQuestionTest builds a real stack of three
 * arrows from a written object template.
 */
#include "host/dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "message_fakes.h"
#include "items/object.h"
#include "world_records.h"
#include "world_fakes.h"

namespace {

using message_fakes::NamedEntity;

class WorldDialogTest : public world_fakes::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        dialogs_host_.emplace(HostWith<GameDialogs*>(&Host::dialogs, &dialogs_));
    }
    // The entities go before their game's script state.
    void TearDown() override {
        named_.clear();
        dialogs_host_.reset();
        GameTest::TearDown();
    }
    NamedEntity* Named(const char* name) {
        // Each entity is made on the game's script state and owned by named_, which TearDown
        // clears first.
        named_.push_back(std::make_unique<NamedEntity>(L(), name));
        return named_.back().get();
    }

    message_fakes::RecordingDialogs dialogs_;
    std::optional<HostScope> dialogs_host_;
    std::vector<std::unique_ptr<NamedEntity>> named_;
};

TEST_F(WorldDialogTest, SpeechWithChoicesOpensATalkOrJoinsTheOpenOne) {
    NamedEntity* bob = Named("Bob");
    NamedEntity* ann = Named("Ann");
    // The text goes in through "%s", so its "100%" is not read as a format. "$NAME)" becomes the
    // listener's name, giving "Choose, Ann. 100%".
    CharSayBox(bob, ann, {"yes", "no"}, 7, "%s", "Choose, $NAME). 100%");
    dialogs_.talk_open = true;
    // Once a talk is open, the same call joins it as SayWithChoices, with -1 where Converse has no
    // such field.
    CharSayBox(bob, ann, {"left"}, 8, "%s", "Which way, $NAME)?");
    EXPECT_EQ(dialogs_.calls, (std::vector<std::string>{
                                  "Converse Bob Ann [Choose, Ann. 100%] <yes> <no> 7",
                                  "SayWithChoices Bob Ann [Which way, Ann?] -1 <left> 8",
                              }));
}

TEST_F(WorldDialogTest, YesNoAsksTheFormattedQuestion) {
    dialogs_.yes_no_answer = kModalNo;
    EXPECT_EQ(AskYesNo("Drop all %d of them ?", 3), kModalNo);
    EXPECT_EQ(dialogs_.calls, std::vector<std::string>{"YesNo [Drop all 3 of them ?]"});
}

TEST_F(WorldDialogTest, NameWithoutCount) {
    const std::pair<const char*, const char*> cases[] = {
        {"3 arrows", "arrows"}, {"12   gold coins", "gold coins"}, {"Sword", ""}, {"3 ", ""}, {"", ""},
    };
    // A leading count and the spaces after it are dropped, so "12   gold coins" gives "gold
    // coins". A name with no count ("Sword"), or nothing after the count, gives the empty string.
    for (const auto& [name, expected] : cases) EXPECT_EQ(NameWithoutCount(name), expected) << name;
}

TEST_F(WorldDialogTest, ChooseObjectsAnswersTheCheckedOnes) {
    NamedEntity* sword = Named("Sword");
    NamedEntity* shield = Named("Shield");
    std::vector<Entity*> chosen{sword};
    dialogs_.choice_answer = std::vector<Entity*>{shield};
    // The answer replaces the whole chosen list, and the result is the number of checked entries.
    EXPECT_EQ(ChooseObjects({sword, shield}, "Check this line to take it", &chosen), 1);
    EXPECT_EQ(chosen, std::vector<Entity*>{shield});
    dialogs_.choice_answer = std::nullopt;
    // With no answer from the fake, the result is -1 and the chosen list is emptied.
    EXPECT_EQ(ChooseObjects({sword, shield}, "Check this line to take it", &chosen), -1);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(dialogs_.calls, (std::vector<std::string>{"ChooseObjects 2 [Check this line to take it]",
                                                        "ChooseObjects 2 [Check this line to take it]"}));
}

TEST_F(WorldDialogTest, WithoutDialogsEveryQuestionIsCancelled) {
    // With no dialogs the fake is not reached, so nothing is recorded. Speech is dropped, yes/no
    // gives kModalCancel and a choice gives -1 with the list cleared.
    HostScope no_dialogs(HostWith(&Host::dialogs, nullptr));
    NamedEntity* arrows = Named("3 arrows");
    std::vector<Entity*> chosen{arrows};
    CharSayBox(arrows, nullptr, {"a"}, 0, "%s", "unheard");
    EXPECT_EQ(AskYesNo("%s", "Sure ?"), kModalCancel);
    EXPECT_EQ(ChooseObjects({arrows}, "help", &chosen), -1);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(dialogs_.calls.empty());
}

// Questions about real stacks of objects.
constexpr int32_t kPlainClass = kLastWeaponClass + 1;  // nothing but a name and a weight

class QuantityQuestionTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        WriteObjects({world_records::Template(kPlainClass, "arrow")});
        // Object 0 is the arrow template just written; a quantity of 3 makes its name "3 arrows".
        arrows_ = NewObject(0);
        arrows_->set_quantity(3);
        ASSERT_EQ(arrows_->GetName(), "3 arrows");
        dialogs_host_.emplace(HostWith<GameDialogs*>(&Host::dialogs, &dialogs_));
    }
    void TearDown() override {
        dialogs_host_.reset();
        WorldTest::TearDown();
    }

    message_fakes::RecordingDialogs dialogs_;
    std::optional<HostScope> dialogs_host_;
    Object* arrows_ = nullptr;
};

// The box offers the whole stack, named without its count.
TEST_F(QuantityQuestionTest, OffersTheStackByItsNoun) {
    dialogs_.quantity_answer = 2;
    // Without a noun the box shows the stack's name without its count, "arrows". The three numbers
    // in the recorded call are the stack's count, 0 and 3.
    EXPECT_EQ(QuantityQuestion(*arrows_, "Get", nullptr), 2);
    EXPECT_EQ(QuantityQuestion(*arrows_, "Drop", "bolts"), 2);
    EXPECT_EQ(dialogs_.calls, (std::vector<std::string>{"AskQuantity [Get] [arrows] 3 0 3",
                                                        "AskQuantity [Drop] [bolts] 3 0 3"}));
}

TEST_F(QuantityQuestionTest, TheAnswerStaysWithinTheStack) {
    const std::pair<std::optional<int32_t>, int32_t> cases[] = {
        {0, 0}, {3, 3}, {7, 3}, {-1, 0}, {INT32_MIN, 0}, {INT32_MAX, 3}, {std::nullopt, 0},
    };
    for (const auto& [answer, expected] : cases) {
        dialogs_.quantity_answer = answer;
        EXPECT_EQ(QuantityQuestion(*arrows_, "Get", nullptr), expected) << answer.value_or(-999);
    }
}

TEST_F(QuantityQuestionTest, WithoutDialogsNoneIsChosen) {
    HostScope no_dialogs(HostWith(&Host::dialogs, nullptr));
    EXPECT_EQ(QuantityQuestion(*arrows_, "Get", nullptr), 0);
}

}  // namespace
