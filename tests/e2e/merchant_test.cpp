// The talk with the merchant as a player has it in the first minute: after
// Hal's greeting, the talk icon and a click on Tobin, who waits by the road
// a few steps from the gate, open the talk; "Hello" from the stock phrases
// and then the keyword "letter" are each answered below the hero's line.
// Escape ends the talk. Then Odo alone is selected, the letter he carries
// goes from his quick slots into the pointer's hand, and a click on Tobin
// gives it to him: a talk opens with his answer.
//
// Every step's screenshot stays in the sandbox (NN-step.xwd).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/demolook.h"
#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/reportedwalk.h"
#include "e2e/screenwait.h"
#include "e2e/statereport.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

using e2e::AnchorOf;
using e2e::Box;
using e2e::IsGold;
using e2e::IsMerchantInk;
using e2e::IsOdosRobe;
using e2e::IsTitleInk;
using e2e::IsTobinsRobe;
using e2e::IsYellowInk;
using e2e::Point;

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;

// Where the start script has the merchant wait.
constexpr Point kMerchantCell{10, 18};

constexpr Box kTalkIcon{12, 362, 32, 32};
constexpr Box kSelectIcon{82, 362, 32, 32};
constexpr Point kOdoPortrait{37, 143};
// Odo's quick slots, two to a row: his three spells, then the letter.
constexpr Box kQuickSlots{117, 362, 66, 100};
constexpr Box kLetterSlot{151, 396, 32, 32};
constexpr Point kNeutral{320, 470};

// The talk: its title, the log of what has been said, "Hello" among the
// stock phrases, and the first two lines of the keywords once offered.
constexpr Box kTalkTitle{40, 28, 130, 14};
constexpr Box kLog{56, 84, 400, 150};
constexpr Point kHello{517, 283};
constexpr Point kSecondKeyword{88, 331};

using e2e::Near;
using e2e::Rgb;

// What the log shows each speaker's words in: the merchant's own colour and
// Bran's; the description and the keywords are yellow.
bool IsBranInk(const Rgb& c) { return Near(c, {165, 202, 255}); }

int Count(const e2e::XwdImage& shot, const Box& b, bool (*is)(const Rgb&)) {
    return shot.Count(origin_x + b.x, origin_y + b.y, b.w, b.h, is);
}

double Changed(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box) {
    return e2e::ChangedShare(a, b, origin_x, origin_y, box);
}

bool TalkShows(const e2e::XwdImage& shot) {
    return Count(shot, kTalkTitle, IsTitleInk) > 100 &&
           Count(shot, {kHello.x - 20, kHello.y - 6, 60, 12}, IsYellowInk) > 40;
}

// The log's lines of text from the top, each by whose words it holds: 'm'
// the merchant's, 'b' Bran's, 'y' yellow, '?' anything else. A line is a run
// of pixel rows with ink, and the rows between lines are bare wood.
std::string LogLines(const e2e::XwdImage& shot) {
    std::string lines;
    bool in_line = false;
    for (int y = kLog.y; y < kLog.y + kLog.h; ++y) {
        const Box row{kLog.x, y, kLog.w, 1};
        const int merchant = Count(shot, row, IsMerchantInk), bran = Count(shot, row, IsBranInk),
                  yellow = Count(shot, row, IsYellowInk);
        const bool ink = merchant + bran + yellow > 3;
        if (ink && !in_line) lines += merchant >= bran && merchant >= yellow ? 'm' : bran >= yellow ? 'b' : 'y';
        in_line = ink;
    }
    return lines;
}

// Bran's last line has the merchant's answer, two lines at least, under it.
bool AnsweredBelowBran(const e2e::XwdImage& shot) {
    const std::string lines = LogLines(shot);
    const size_t bran = lines.rfind('b');
    if (bran == std::string::npos) return false;
    const std::string after = lines.substr(bran + 1);
    return after.size() >= 2 && after.find_first_not_of('m') == std::string::npos;
}

// A talk the merchant opened: nobody of the party has spoken, and his answer
// follows the description.
bool AnsweredTheGift(const e2e::XwdImage& shot) {
    const std::string lines = LogLines(shot);
    return lines.find('b') == std::string::npos && lines.find("ymm") != std::string::npos;
}

std::string ShotPath(const std::string& name) { return running_in->Path(name + ".xwd"); }

void Click(const std::string& display, Point p) {
    e2e::Click(display, origin_x + p.x, origin_y + p.y);
    e2e::MovePointer(display, origin_x + kNeutral.x, origin_y + kNeutral.y);
}
Point Centre(const Box& b) { return {b.x + b.w / 2, b.y + b.h / 2}; }

struct Outcome {
    bool town = false, talk_mode = false, opened = false, hello_answered = false, keyword_answered = false;
    bool closed = false, odo_alone = false, in_hand = false, gift_answered = false;
    std::string hello_lines, keyword_lines, gift_lines;
};
Outcome outcome;

// Waits until `shows`, with a name for the screenshot; the last one in `last`.
bool Until(const std::string& display, const std::string& name, const e2e::PictureTest& shows, e2e::XwdImage* last,
           int looks = 50) {
    return e2e::ScreenshotUntil(display, ShotPath(name), shows, looks, last);
}

// From start-up to the merchant's answer to "Hello"; that picture in `hello`.
bool OpenTheTalk(const std::string& display, e2e::XwdImage* hello) {
    e2e::XwdImage greeting, mode, talk;
    outcome.town = e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &greeting, {kNeutral.x, kNeutral.y});
    if (!outcome.town) return false;
    Click(display, Centre(kTalkIcon));
    outcome.talk_mode = Until(
        display, "01-talk-mode", [&](const e2e::XwdImage& s) { return Changed(greeting, s, kTalkIcon) > 0.1; }, &mode);
    if (!outcome.talk_mode) return false;
    // The ring at a character's feet, around its square's anchor, is what
    // the pointer finds it by; the hero walks up to him first.
    Click(display, AnchorOf(kMerchantCell));
    outcome.opened = Until(display, "02-talk", TalkShows, &talk, 150);
    if (!outcome.opened) return false;
    Click(display, kHello);
    outcome.hello_answered = Until(display, "03-hello", AnsweredBelowBran, hello);
    outcome.hello_lines = LogLines(*hello);
    return outcome.hello_answered;
}

void TalkToTheMerchant(const std::string& display, e2e::XwdImage* game) {
    e2e::XwdImage hello, keyword;
    if (!OpenTheTalk(display, &hello)) return;
    Click(display, kSecondKeyword);
    outcome.keyword_answered = Until(
        display, "04-letter",
        [&](const e2e::XwdImage& s) { return Changed(hello, s, kLog) > 0.01 && AnsweredBelowBran(s); }, &keyword);
    outcome.keyword_lines = LogLines(keyword);
    if (!outcome.keyword_answered) return;
    e2e::SendKeys(display, "Escape");
    outcome.closed = Until(display, "05-closed", [](const e2e::XwdImage& s) { return !TalkShows(s); }, game);
}

void GiveTheLetter(const std::string& display, const e2e::XwdImage& game) {
    e2e::XwdImage odo, hand, gift;
    Click(display, kOdoPortrait);
    outcome.odo_alone = Until(
        display, "06-odo", [&](const e2e::XwdImage& s) { return Changed(game, s, kQuickSlots) > 0.1; }, &odo);
    if (!outcome.odo_alone) return;
    // With a thing in the hand no mode icon is checked.
    Click(display, Centre(kLetterSlot));
    outcome.in_hand = Until(
        display, "07-in-hand", [&](const e2e::XwdImage& s) { return Changed(odo, s, kSelectIcon) > 0.1; }, &hand);
    if (!outcome.in_hand) return;
    Click(display, AnchorOf(kMerchantCell));
    outcome.gift_answered = Until(
        display, "08-given", [](const e2e::XwdImage& s) { return TalkShows(s) && AnsweredTheGift(s); }, &gift,
        150);
    outcome.gift_lines = LogLines(gift);
}

// Ends the talk on the screen, if one is open, and the program.
void Leave(const std::string& display) {
    e2e::XwdImage game;
    e2e::ScreenshotInto(display, ShotPath("98-leaving"), &game);
    if (TalkShows(game)) {
        e2e::SendKeys(display, "Escape");
        Until(display, "98-talk-closed", [](const e2e::XwdImage& s) { return !TalkShows(s); }, &game);
    }
    e2e::SendKeys(display, "alt+x");
    constexpr Box kQuestion{160, 184, 320, 112};
    Until(display, "99-exit", [&](const e2e::XwdImage& s) { return Changed(game, s, kQuestion) > 0.3; }, nullptr);
    e2e::SendKeys(display, "y");
}

void TalkThenGive(const std::string& display) {
    e2e::XwdImage game;
    TalkToTheMerchant(display, &game);
    if (outcome.closed) GiveTheLetter(display, game);
    Leave(display);
}

// The task: "cave" is the fourth of the merchant's five keywords, which the
// view shows whole, the fifth on its ninth line.
constexpr Point kFourthKeyword{80, 387};
constexpr Box kFifthKeyword{60, 409, 120, 14};
constexpr Box kConsole{196, 362, 248, 102};
constexpr Box kAttackIcon{12, 397, 32, 32};
// The view's middle, where the figure the view follows stands.
constexpr Point kViewMiddle{351, 181};

// Bran's blue coat, which nothing else in the town wears.
bool IsBransCoat(const Rgb& c) { return c.b >= 120 && c.b > c.r + 60 && c.b > c.g + 40; }
bool BranInTheMiddle(const e2e::XwdImage& shot) {
    return Count(shot, {kViewMiddle.x - 12, kViewMiddle.y - 32, 24, 34}, IsBransCoat) > 20;
}

struct TaskOutcome {
    bool all_shown = false, answered = false, closed = false, scene_spoke = false, back_on_bran = false;
    bool scene_over = false, control_back = false;
    std::string lines;
};
TaskOutcome task;

void TakeTheTask(const std::string& display) {
    e2e::XwdImage hello, answer, closed, spoken, back, attack;
    if (!OpenTheTalk(display, &hello)) return Leave(display);
    task.all_shown = Count(hello, kFifthKeyword, IsYellowInk) > 20;
    Click(display, kFourthKeyword);
    task.answered = Until(
        display, "05-cave",
        [&](const e2e::XwdImage& s) { return Changed(hello, s, kLog) > 0.01 && AnsweredBelowBran(s); }, &answer);
    task.lines = LogLines(answer);
    if (!task.answered) return Leave(display);
    // The scene begins once the talk is over: the view follows the merchant
    // out along the road, and his words come to the console.
    e2e::SendKeys(display, "Escape");
    task.closed = Until(display, "06-closed", [](const e2e::XwdImage& s) { return !TalkShows(s); }, &closed);
    if (!task.closed) return Leave(display);
    task.scene_spoke = Until(
        display, "07-scene", [&](const e2e::XwdImage& s) { return Changed(closed, s, kConsole) > 0.02; }, &spoken,
        100);
    // At its end the view comes back to the hero who talked, and the
    // player's clicks count again.
    task.back_on_bran = Until(display, "08-back", BranInTheMiddle, &back, 100);
    if (!task.back_on_bran) return Leave(display);
    // The view may pass over Bran before the scene is over, and the scene
    // drops clicks: the program's report tells when it has ended.
    task.scene_over =
        e2e::StateReport(*running_in).Until([](const e2e::GameState& s) { return !s.scene; }, nullptr);
    if (!task.scene_over) return Leave(display);
    Click(display, Centre(kAttackIcon));
    task.control_back = Until(
        display, "09-attack-mode", [&](const e2e::XwdImage& s) { return Changed(back, s, kAttackIcon) > 0.1; },
        &attack);
    Leave(display);
}

// The end of the task, as if the party had come back from the cave: the
// start script, changed for this test, has the locket found and put in
// Odo's pack, sixth among his quick slots (after his letter and torch).
constexpr Box kLocketSlot{151, 430, 32, 32};
constexpr char kBackFromTheCave[] = "\nTask.Reach(Task.found)\nCreateObject(15, GetPartyMember(2))\n";

// While the closing scene plays the view rests on Tobin, and Odo, a square
// from him, may show at the edge of the middle; at its end the view is on
// Odo alone, and the game is the player's again.
bool OdoInTheMiddle(const e2e::XwdImage& shot) {
    const Box middle{kViewMiddle.x - 12, kViewMiddle.y - 32, 24, 34};
    return Count(shot, middle, IsOdosRobe) > 20 && Count(shot, middle, IsTobinsRobe) < 10;
}

struct EndOutcome {
    bool odo_alone = false, in_hand = false, answered = false, closed = false, scene_spoke = false;
    bool back_on_odo = false, paid = false;
    std::string lines;
};
EndOutcome end;

void BringBackTheLocket(const std::string& display) {
    e2e::XwdImage greeting, odo, hand, answer, closed, spoken, back;
    outcome.town = e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &greeting, {kNeutral.x, kNeutral.y});
    if (!outcome.town) return;
    Click(display, kOdoPortrait);
    end.odo_alone = Until(
        display, "01-odo", [&](const e2e::XwdImage& s) { return Changed(greeting, s, kQuickSlots) > 0.1; }, &odo);
    if (!end.odo_alone) return Leave(display);
    Click(display, Centre(kLocketSlot));
    end.in_hand = Until(
        display, "02-in-hand", [&](const e2e::XwdImage& s) { return Changed(odo, s, kSelectIcon) > 0.1; }, &hand);
    if (!end.in_hand) return Leave(display);
    Click(display, AnchorOf(kMerchantCell));
    end.answered = Until(
        display, "03-given", [](const e2e::XwdImage& s) { return TalkShows(s) && AnsweredTheGift(s); }, &answer,
        150);
    end.lines = LogLines(answer);
    if (!end.answered) return Leave(display);
    e2e::SendKeys(display, "Escape");
    end.closed = Until(display, "04-closed", [](const e2e::XwdImage& s) { return !TalkShows(s); }, &closed);
    if (!end.closed) return Leave(display);
    // The closing scene tells of the merchant and the locket, then gives the
    // view back to Odo, who holds the gold where the locket was.
    end.scene_spoke = Until(
        display, "05-scene", [&](const e2e::XwdImage& s) { return Changed(closed, s, kConsole) > 0.02; }, &spoken,
        100);
    end.back_on_odo = Until(display, "06-back", OdoInTheMiddle, &back, 100);
    end.paid = Count(back, kLocketSlot, IsGold) > 20;
    Leave(display);
}

using MerchantTest = e2e::XServerTest;

TEST_F(MerchantTest, TheMerchantAnswersHisKeywordAndTheLetterGivenToHim) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    outcome = Outcome{};
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 150.0, TalkThenGive);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.town);
    ASSERT_TRUE(outcome.talk_mode) << "the talk icon did not go down";
    ASSERT_TRUE(outcome.opened) << "a click on the merchant opened no talk";
    ASSERT_TRUE(outcome.hello_answered) << "log lines: " << outcome.hello_lines;
    ASSERT_TRUE(outcome.keyword_answered) << "log lines: " << outcome.keyword_lines;
    ASSERT_TRUE(outcome.closed) << "Escape did not end the talk";
    ASSERT_TRUE(outcome.odo_alone) << "Odo's portrait did not bring his quick slots";
    ASSERT_TRUE(outcome.in_hand) << "the letter did not come into the hand";
    EXPECT_TRUE(outcome.gift_answered) << "log lines: " << outcome.gift_lines;
}


TEST_F(MerchantTest, AskedAboutTheCaveTheMerchantGivesHisTaskAndShowsTheWayInAScene) {
    const e2e::StateReportAsked report_asked;
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    outcome = Outcome{};
    task = TaskOutcome{};
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 150.0, TakeTheTask);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.hello_answered) << "log lines: " << outcome.hello_lines;
    EXPECT_TRUE(task.all_shown) << "the fifth keyword is out of sight";
    ASSERT_TRUE(task.answered) << "log lines: " << task.lines;
    ASSERT_TRUE(task.closed) << "Escape did not end the talk";
    EXPECT_TRUE(task.scene_spoke) << "the console told nothing of the scene";
    ASSERT_TRUE(task.back_on_bran) << "the view did not come back to Bran";
    ASSERT_TRUE(task.scene_over) << "the program never reported the scene over";
    EXPECT_TRUE(task.control_back) << "the attack icon did not go down after the scene";
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

TEST_F(MerchantTest, TheLocketGivenBackEndsTheTaskWithTheRewardAndAClosingScene) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    ASSERT_TRUE(sandbox_.EditStartScript([](const std::string& start) { return start + kBackFromTheCave; }));
    running_in = &sandbox_;
    outcome = Outcome{};
    end = EndOutcome{};
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 150.0, BringBackTheLocket);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.town);
    ASSERT_TRUE(end.odo_alone) << "Odo's portrait did not bring his quick slots";
    ASSERT_TRUE(end.in_hand) << "the locket did not come into the hand";
    ASSERT_TRUE(end.answered) << "log lines: " << end.lines;
    ASSERT_TRUE(end.closed) << "Escape did not end the talk";
    EXPECT_TRUE(end.scene_spoke) << "the console told nothing of the closing scene";
    ASSERT_TRUE(end.back_on_odo) << "the view did not come back to Odo";
    EXPECT_TRUE(end.paid) << "no gold where the locket was";
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

}  // namespace
