/*
 * Tests the talk dialog in a script world of four characters: Bran and Ayla in the party, and
 * Tobin and Mara whose scripts give descriptions. Only the merchant Tobin has a say hook, which
 * counts the lines in the script global "heard". Some tests call the dialog's methods directly.
 * Others queue harness steps and then start the talk through the screen dialogs' Converse, which
 * runs it modally until Escape or Bye closes it. The tests cover which lines reach the hook,
 * keyword choices and their copies, the speaker and listener tabs, Attack, talks opened from a
 * script, and how the keyword view lays out and scrolls.
 */
#include "t2dlgs/talkdlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "api/script_world.h"
#include "chars/char.h"
#include "dialogs/basedlgs.h"
#include "harness/gui.h"
#include "host/host.h"
#include "t2dlgs/gamedlgs.h"
#include "t2wdgts/console.h"
#include "widgets/button.h"
#include "widgets/textlist.h"
#include "widgets/text.h"
#include "widgets/textview.h"
#include "widgets/thumbnails.h"

namespace {

// The merchant hears every line the player says and counts it; "again"
// makes the player's own character speak from inside the hook, "wares"
// offers new keywords in place of the ones chosen from.
constexpr char kTalkers[] = R"(
    heard = 0
    function Merchant(self)
        self.description = function(self) return "A merchant with a ledger." end
        self.say = function(self, other, text)
            heard = heard + 1
            last_heard = text
            if text == "again" then CharSay(other, self, "again") end
            if text == "wares" then CharSay(self, other, "Cloth and salt.", {"price", "leave"}, 3) end
        end
    end
    function Villager(self)
        self.description = function(self) return "A villager with a basket." end
    end)";

class TalkTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        gui_.emplace(16);
        // Text chunk 20 holds kTalkers. The records below point at it by chunk number and by the
        // name of the function that sets up each character.
        world_fakes::Chunks()[20] = kTalkers;
        CharacterRecord merchant = world_records::Person("Tobin"), villager = world_records::Person("Mara");
        merchant.script = {20, "Merchant"};
        villager.script = {20, "Villager"};
        // The record order fixes the indices: 0 Bran, 1 Ayla, 2 Tobin, 3 Mara.
        WriteCharacters({world_records::Person("Bran"), world_records::Person("Ayla"), merchant, villager});
        bran_ = NewCharacter(0);
        ayla_ = NewCharacter(1);
        tobin_ = NewCharacter(2);
        mara_ = NewCharacter(3);
        // Only these two join the party, which is why the party tabs count 2 in the tests below.
        bran_->JoinParty();
        ayla_->JoinParty();
    }

    // Reads the script global as text and converts it to a number, so the count is only valid
    // after the script has set "heard".
    int32_t Heard() { return std::stoi(Global("heard")); }

    static std::vector<std::string> LogOf(const TalkDialog& talk) {
        std::vector<std::string> lines;
        const Console* log = talk.GetLog();
        // The wrapped lines keep the blank they were cut at.
        for (int32_t i = 0; i < log->GetCount(); ++i) {
            std::string line = log->GetItem(i);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    // Counting exact lines keeps the checks independent of the blank and description lines around
    // them.
    static int CountOf(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // Picks the keyword paragraph with that number, as a press on its line.
    static void Choose(TalkDialog& talk, int32_t number) {
        TextView* view = talk.GetKeywordView();
        for (int32_t line = 0; line < view->GetCount(); ++line) {
            if (view->GetData(line) != number) continue;
            view->CheckItem(line);
            return;
        }
        ADD_FAILURE() << "no keyword " << number;
    }

    // Undoes SetUp in reverse: the harness goes before the world it was built on.
    void TearDown() override {
        gui_.reset();
        ScriptWorldTest::TearDown();
    }

    // Installs the screen dialogs as the host's dialogs for the whole test, so
    // TheScreenDialogs().Converse and script speech use them.
    HostScope dialogs_host_{HostWith<GameDialogs*>(&Host::dialogs, &TheScreenDialogs())};
    // After the world's headless set-up, which it builds on.
    std::optional<harness::GuiHarness> gui_;
    Character* bran_ = nullptr;
    Character* ayla_ = nullptr;
    Character* tobin_ = nullptr;
    Character* mara_ = nullptr;
};

TEST_F(TalkTest, OpeningDescribesTheListenerAndMakesTheDialogCurrent) {
    // With no opening text and no keywords, the talk takes the free-text layout, and its log holds
    // only the listener's description between two blank lines.
    TalkDialog talk(bran_, tobin_, "", -1, {}, 0);
    EXPECT_EQ(TalkDialog::Current(), &talk);
    EXPECT_EQ(talk.GetSpeaker(), bran_);
    EXPECT_EQ(talk.GetListener(), tobin_);
    EXPECT_EQ(talk.GetLayout(), TalkDialog::Layout::kFreeText);
    EXPECT_EQ(LogOf(talk), (std::vector<std::string>{"", "A merchant with a ledger.", ""}));
    EXPECT_EQ(talk.GetPartyTabs()->GetCount(), 2);
    EXPECT_EQ(talk.GetListenerTabs()->GetCount(), 1);
}

TEST_F(TalkTest, TheListenerHearsEachPlayerLineOnce) {
    TalkDialog talk(bran_, tobin_, "", -1, {}, 0);
    // The party's speaker addresses Tobin, so his say hook runs and the count goes to 1.
    talk.Say(bran_, tobin_, "Hello", -1);
    EXPECT_EQ(Heard(), 1);
    // Tobin and Mara are not in the party, so these lines are logged but never passed to a say
    // hook.
    talk.Say(tobin_, bran_, "Welcome, $NAME).", -1);
    talk.Say(mara_, bran_, "Good day.", -1);
    EXPECT_EQ(Heard(), 1) << "only the party's side is heard";
    talk.Say(bran_, tobin_, "Name", -1);
    EXPECT_EQ(Heard(), 2);
    const std::vector<std::string> log = LogOf(talk);
    EXPECT_EQ(CountOf(log, "Bran: Hello"), 1);
    EXPECT_EQ(CountOf(log, "Tobin: Welcome, $NAME)."), 1) << "the dialog shows the words as given";
    EXPECT_EQ(CountOf(log, "Mara: Good day."), 1);
}

TEST_F(TalkTest, ASayHookThatMakesThePlayerSpeakAgainEnds) {
    TalkDialog talk(bran_, tobin_, "", -1, {}, 0);
    // The hook's CharSay makes Bran say "again" once more from inside the hook. The count stays at
    // 1 because the nested line does not reach the hook again, yet it is logged, so the line
    // appears twice.
    talk.Say(bran_, tobin_, "again", -1);
    EXPECT_EQ(Heard(), 1);
    EXPECT_EQ(CountOf(LogOf(talk), "Bran: again"), 2) << "the line said from the hook is shown";
}

TEST_F(TalkTest, AChosenKeywordIsSaidThoughItsAnswerReplacesTheKeywords) {
    // Keywords turn on the choices layout, and 9 is kept as the talk's context until an answer
    // replaces it.
    TalkDialog talk(bran_, tobin_, "What will it be?", -1, {"wares", "news"}, 9);
    EXPECT_EQ(talk.GetLayout(), TalkDialog::Layout::kChoices);
    EXPECT_EQ(talk.GetKeywordView()->GetParagraphCount(), 2);
    EXPECT_EQ(talk.GetContext(), 9);
    // Choosing 1 says "wares", and the hook answers with {"price", "leave"} and context 3. Those
    // replace the offered keywords, yet the chosen line is still logged once.
    Choose(talk, 1);
    EXPECT_EQ(Heard(), 1);
    const std::vector<std::string> log = LogOf(talk);
    EXPECT_EQ(CountOf(log, "Tobin: What will it be?"), 1);
    EXPECT_EQ(CountOf(log, "Bran: wares"), 1);
    EXPECT_EQ(CountOf(log, "Tobin: Cloth and salt."), 1);
    EXPECT_EQ(talk.GetKeywords(), (std::vector<std::string>{"price", "leave"}));
    EXPECT_EQ(talk.GetContext(), 3);
}

TEST_F(TalkTest, TheSameKeywordsOfferedAgainAreNotCopiedAgain) {
    TalkDialog talk(bran_, tobin_, "", -1, {"wares", "news"}, 1);
    // Counts how many times the dialog has copied a keyword set. The steps below add one copy only
    // for a set that differs from the current one.
    const int32_t copies = talk.KeywordCopies();
    talk.SayWithChoices(tobin_, bran_, "Well?", -1, talk.GetKeywords(), 2);
    EXPECT_EQ(talk.KeywordCopies(), copies) << "its own set";
    talk.SayWithChoices(tobin_, bran_, "Well?", -1, {"wares", "news"}, 2);
    EXPECT_EQ(talk.KeywordCopies(), copies) << "an equal set";
    talk.SayWithChoices(tobin_, bran_, "Well?", -1, {"price"}, 2);
    EXPECT_EQ(talk.KeywordCopies(), copies + 1);
    EXPECT_EQ(talk.GetKeywords(), std::vector<std::string>{"price"});
}

TEST_F(TalkTest, TabsChangeTheListenerAndTheSpeaker) {
    TalkDialog talk(bran_, tobin_, "", -1, {}, 0);
    // Mara speaking adds her to the listener tabs, so the tabs that held only Tobin now count two.
    talk.Say(mara_, bran_, "Good day.", -1);
    ASSERT_EQ(talk.GetListenerTabs()->GetCount(), 2) << "who speaks joins the conversation";
    talk.GetListenerTabs()->Select(1);
    EXPECT_EQ(talk.GetListener(), mara_);
    EXPECT_EQ(CountOf(LogOf(talk), "A villager with a basket."), 1);
    talk.GetListenerTabs()->Select(0);
    EXPECT_EQ(talk.GetListener(), tobin_);
    // Reselecting Tobin describes him again, so his description now stands twice: once from the
    // opening and once from this selection.
    EXPECT_EQ(CountOf(LogOf(talk), "A merchant with a ledger."), 2);
    talk.GetPartyTabs()->Select(1);
    EXPECT_EQ(talk.GetSpeaker(), ayla_);
    talk.Say(ayla_, tobin_, "Hello", -1);
    // No line was said to Tobin before this one, so a count of 1 shows that Ayla, now the speaker,
    // reaches his hook.
    EXPECT_EQ(Heard(), 1) << "the new speaker is heard";
}

// The player types a line and presses Enter, picks a stock phrase, and
// leaves by Escape or Bye: the talk is no longer open afterwards.
TEST_F(TalkTest, TypedLinesAndStockPhrasesAreSaidAndLeavingClosesTheTalk) {
    // The positions are read from a dialog built and destroyed in this scope, because the dialog
    // that Converse runs later is not reachable before its steps play.
    int bye_x = 0, bye_y = 0, hello_x = 0, hello_y = 0;
    {
        TalkDialog layout(bran_, tobin_, "", -1, {}, 0);
        const Widget* bye = layout.FindButton("&Bye");
        bye_x = bye->GetX() + 10;
        bye_y = bye->GetY() + 10;
        const Widget* phrases = layout.GetPhrases();
        hello_x = phrases->GetX() + 20;
        hello_y = phrases->GetY() + 6;
    }
    // Shows that destroying the layout dialog cleared the current talk, so the checks below see
    // only the talk Converse opens.
    ASSERT_EQ(TalkDialog::Current(), nullptr);
    std::vector<std::string> log;
    bool open = false;
    gui_->Idle(2);
    // Allegro's letter scan codes run from KEY_A to KEY_Z in order, so 'h' maps to KEY_H and 'i'
    // to KEY_H + 1.
    for (char c : std::string("hi")) gui_->Key(KEY_H + (c - 'h'), c);
    gui_->Key(KEY_ENTER, 13);
    gui_->Idle(2);
    // The first stock phrase lies near the top left of the phrase list; the log checks below show
    // it says "Hello".
    gui_->Click(hello_x, hello_y);
    gui_->Call([&] {
        open = TalkDialog::Current() != nullptr;
        if (open) log = LogOf(*TalkDialog::Current());
    });
    gui_->Key(KEY_ESC, 27);
    // Runs the talk modally: the queued typing, click, look and Escape play inside it, and the
    // call returns once Escape closes it.
    TheScreenDialogs().Converse(bran_, tobin_, "", {}, 0);
    EXPECT_TRUE(open);
    EXPECT_EQ(TalkDialog::Current(), nullptr) << "after Escape";
    EXPECT_EQ(CountOf(log, "Bran: hi"), 1);
    EXPECT_EQ(CountOf(log, "Bran: Hello"), 1);
    // Two lines reached the merchant: the typed "hi" and the phrase "Hello".
    EXPECT_EQ(Heard(), 2);

    // A second run closed by Bye instead of Escape. The queued look shows that the talk was open
    // before the click.
    gui_->Call([&open] { open = TalkDialog::Current() != nullptr; });
    gui_->Click(bye_x, bye_y);
    TheScreenDialogs().Converse(bran_, tobin_, "", {}, 0);
    EXPECT_TRUE(open);
    EXPECT_EQ(TalkDialog::Current(), nullptr) << "after Bye";
}

// What Attack would do is not there yet: the question is asked, and
// whatever the answer, the player is told so.
TEST_F(TalkTest, AttackAnsweredNoStillTellsItIsNotThereYet) {
    int attack_x = 0, attack_y = 0;
    {
        TalkDialog layout(bran_, tobin_, "", -1, {}, 0);
        const Widget* attack = layout.FindButton("&Attack");
        attack_x = attack->GetX() + 10;
        attack_y = attack->GetY() + 10;
    }
    auto shown_text = [] {
        const auto* box = dynamic_cast<MessageDialog*>(TopDialog());
        return box ? box->GetTextWidget()->GetText() : std::string();
    };
    std::string question, told;
    gui_->Idle(2);
    // The first box asks the question. Clicking No closes it, and after two idle frames a second
    // box tells the player.
    gui_->Click(attack_x, attack_y);
    gui_->Call([&] { question = shown_text(); });
    gui_->Click(337, 260);  // No, in a box of one short line
    gui_->Idle(2);
    gui_->Call([&] { told = shown_text(); });
    gui_->Key(KEY_ESC, 27);
    gui_->Idle(2);
    // The first Escape closed the second box; this one closes the talk itself, so Converse
    // returns.
    gui_->Key(KEY_ESC, 27);
    TheScreenDialogs().Converse(bran_, tobin_, "", {}, 0);
    EXPECT_EQ(question, "Are you sure ?");
    EXPECT_EQ(told, "FIXME: TODO");
    EXPECT_EQ(TalkDialog::Current(), nullptr);
}

// A script's speech with keywords opens the talk with the party member on
// the party's side, whoever spoke first.
TEST_F(TalkTest, SpeechWithKeywordsOpensTheTalkOnThePartysSide) {
    Character* speaker = nullptr;
    Character* listener = nullptr;
    std::vector<std::string> keywords;
    // Queued before the script runs: it plays once CharSay's talk is running modally, records who
    // stands on each side, and the Escape then closes that talk.
    gui_->Call([&] {
        TalkDialog* talk = TalkDialog::Current();
        if (!talk) return;
        speaker = talk->GetSpeaker();
        listener = talk->GetListener();
        keywords = talk->GetKeywords();
    });
    gui_->Key(KEY_ESC, 27);
    SetGlobal("tobin", tobin_);
    SetGlobal("bran", bran_);
    // Tobin speaks first, yet the checks expect Bran as speaker, because the party member takes
    // the speaker's side.
    Run("CharSay(tobin, bran, 'Have you brought it?', {'yes', 'no'}, 4)");
    EXPECT_EQ(speaker, bran_);
    EXPECT_EQ(listener, tobin_);
    EXPECT_EQ(keywords, (std::vector<std::string>{"yes", "no"}));
}

// Five keywords, as the merchant offers after Hello, show whole: every line
// of them lies in the view, and no scroll bar is needed to reach one.
TEST_F(TalkTest, FiveKeywordsShowWholeWithoutScrolling) {
    // Context 1 and an opening line, as when the merchant answers Hello.
    TalkDialog talk(bran_, tobin_, "Well met.", -1, {"wares", "letter", "wolves", "cave", "village"}, 1);
    const TextView* view = talk.GetKeywordView();
    ASSERT_EQ(view->GetParagraphCount(), 5);
    EXPECT_GE(view->GetVisibleLines(), view->GetCount()) << "keywords out of sight below the view";
    EXPECT_FALSE(view->IsScrollBarShown());
    // The view stays inside the party's frame and the dialog.
    EXPECT_LE(view->GetY() + view->GetHeight(), 448 - 8);
}

// The wheel reaches the list under the pointer, whichever widget had the
// focus: here the stock phrases, after one was said. It moves the keyword
// view's selection a line a notch, and the view follows it down.
TEST_F(TalkTest, TheWheelOverTheKeywordsScrollsThemLineByLine) {
    // Eight keywords, more than the view shows at once: the ASSERT below makes sure of that before
    // any scrolling is checked.
    const std::vector<std::string> keywords = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
    int view_x = 0, view_y = 0, hello_x = 0, hello_y = 0, lines = 0, shown = 0;
    {
        TalkDialog layout(bran_, tobin_, "", -1, keywords, 1);
        const TextView* view = layout.GetKeywordView();
        view_x = view->GetX() + 40;
        view_y = view->GetY() + 20;
        lines = view->GetCount();
        shown = view->GetVisibleLines();
        hello_x = layout.GetPhrases()->GetX() + 20;
        hello_y = layout.GetPhrases()->GetY() + 6;
    }
    ASSERT_GT(lines, shown);
    std::vector<int32_t> tops;
    // Records the first visible line of the keyword view at each point of the queued run.
    const auto look = [&tops] { tops.push_back(TalkDialog::Current()->GetKeywordView()->GetTop()); };
    gui_->Idle(2);
    // Saying a phrase leaves the focus on the phrase list. The pointer then moves over the keyword
    // view, so the wheel must follow the pointer and not the focus.
    gui_->Click(hello_x, hello_y);
    gui_->MoveMouse(view_x, view_y);
    gui_->Call(look);
    // The selection walks down the lines shown before the view moves.
    for (int notch = 0; notch < shown; ++notch) gui_->Wheel(-1);
    gui_->Call(look);
    gui_->Wheel(-1);
    gui_->Call(look);
    for (int notch = 0; notch < lines; ++notch) gui_->Wheel(-1);
    gui_->Call(look);
    gui_->Wheel(1);
    gui_->Call(look);
    gui_->Key(KEY_ESC, 27);
    // The steps queued above run inside this talk, which the keyword view scrolls in, and the
    // Escape ends it.
    TheScreenDialogs().Converse(tobin_, bran_, "", keywords, 1);
    EXPECT_EQ(tops, (std::vector<int32_t>{0, 1, 2, lines - shown, lines - shown}));
}

}  // namespace
