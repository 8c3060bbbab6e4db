// The opening scene of a new game: Hal comes down the road to greet the
// party while the view follows him and the game is out of the player's
// hands (a key does nothing); once he has spoken, the player takes over.
// Escape skips the scene: the greeting comes at once, and the player is in
// the game, with no menu open.
#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/screenwait.h"
#include "e2e/startquestion.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

using e2e::Box;

constexpr Box kView{81, 19, 540, 324};
// Where a question box shows, in the middle of the screen.
constexpr Box kMiddle{160, 184, 320, 112};
constexpr int kSeenGrassX = 423, kSeenGrassY = 145;

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;

struct Outcome {
    bool town = false, playing = false, moved = false, frozen = false, greeted = false, asked = false;
    bool game_menu = false;
    int shots_to_greeting = 0;
};
Outcome outcome;

using e2e::Near;

// The share of the view's pixels (sampled) that differ between the two.
double ViewChanged(const e2e::XwdImage& a, const e2e::XwdImage& b) {
    int changed = 0, total = 0;
    for (int y = kView.y; y < kView.y + kView.h; y += 6)
        for (int x = kView.x; x < kView.x + kView.w; x += 6) {
            ++total;
            changed += !Near(a.At(origin_x + x, origin_y + y), b.At(origin_x + x, origin_y + y));
        }
    return static_cast<double>(changed) / total;
}
// The share of the box's pixels (sampled) that differ between the two.
double Changed(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box) {
    return e2e::ChangedShare(a, b, origin_x, origin_y, box, 2);
}

std::string ShotPath(const std::string& name) { return running_in->Path(name + ".xwd"); }

// The title menu, then New game until the town is drawn.
bool StartANewGame(const std::string& display, e2e::XwdImage* town) {
    if (!e2e::AnswerReportQuestion(display, ShotPath("report-question"), &origin_x, &origin_y)) return false;
    e2e::MovePointer(display, origin_x + 320, origin_y + 470);
    const bool title = e2e::ScreenshotUntil(
        display, ShotPath("title"),
        [](const e2e::XwdImage& shot) {
            const e2e::Rgb board = shot.At(origin_x + 200, origin_y + 340);
            return board.r + board.g + board.b > 60;
        },
        150);
    if (!title) return false;
    e2e::SendKeys(display, "n");
    return e2e::ScreenshotUntil(
        display, ShotPath("town"),
        [](const e2e::XwdImage& shot) {
            const e2e::Rgb grass = shot.At(origin_x + kSeenGrassX, origin_y + kSeenGrassY);
            return grass.g > grass.r + 20 && grass.g > grass.b + 20;
        },
        150, town);
}

// Waits for Hal's words under the welcome; the last picture in *greeting.
bool WaitForTheGreeting(const std::string& display, int looks, e2e::XwdImage* greeting) {
    return e2e::ScreenshotUntil(
        display, ShotPath("greeting"),
        [&](const e2e::XwdImage& shot) {
            ++outcome.shots_to_greeting;
            return e2e::ShowsTheGreeting(shot, origin_x, origin_y);
        },
        looks, greeting);
}

// With control back, Alt+X asks whether to leave (a box over the middle of
// the settled screen); Yes leaves.
void LeaveThroughTheQuestion(const std::string& display, const e2e::XwdImage& settled) {
    e2e::SendKeys(display, "alt+x");
    outcome.asked = e2e::ScreenshotUntil(
        display, ShotPath("question"),
        [&](const e2e::XwdImage& shot) { return Changed(settled, shot, kMiddle) > 0.3; }, 25);
    if (outcome.asked) e2e::SendKeys(display, "y");
}

void WatchTheScene(const std::string& display) {
    e2e::XwdImage town, greeting;
    outcome.town = StartANewGame(display, &town);
    if (!outcome.town) return;
    outcome.playing = !e2e::ShowsTheGreeting(town, origin_x, origin_y);
    // Taken from the player: Alt+X asks nothing while the scene plays.
    e2e::SendKeys(display, "alt+x");
    outcome.greeted = WaitForTheGreeting(display, 100, &greeting);
    if (!outcome.greeted) return;
    // The view followed Hal down the road and came back to the party, and
    // no question came over it.
    outcome.moved = ViewChanged(town, greeting) > 0.2;
    e2e::XwdImage settled;
    if (!e2e::ScreenshotInto(display, ShotPath("settled"), &settled)) return;
    outcome.frozen = Changed(greeting, settled, kMiddle) < 0.1;
    LeaveThroughTheQuestion(display, settled);
}

// The game menu's labels ("Return to game" at the top, "End game" at the
// foot) and the exit question's Yes and No.
bool IsLabelInk(const e2e::Rgb& c) { return c.r >= 240 && c.g >= 240 && c.b >= 100 && c.b <= 200; }
int LabelInk(const e2e::XwdImage& shot, const Box& box) {
    return shot.Count(origin_x + box.x, origin_y + box.y, box.w, box.h, IsLabelInk);
}
bool GameMenu(const e2e::XwdImage& shot) {
    return LabelInk(shot, Box{256, 132, 128, 12}) > 20 && LabelInk(shot, Box{256, 332, 128, 12}) > 20;
}
bool ExitQuestion(const e2e::XwdImage& shot) {
    return LabelInk(shot, Box{230, 260, 50, 14}) > 10 && LabelInk(shot, Box{360, 260, 40, 14}) > 10;
}

// One Escape while Hal walks: the greeting comes, and Alt+X then asks
// whether to leave, which it does from the game and not from a menu.
void SkipTheSceneOnce(const std::string& display) {
    e2e::XwdImage town, greeting, answer;
    outcome.town = StartANewGame(display, &town);
    if (!outcome.town) return;
    outcome.playing = !e2e::ShowsTheGreeting(town, origin_x, origin_y);
    e2e::SendKeys(display, "Escape");
    outcome.greeted = WaitForTheGreeting(display, 10, &greeting);
    if (!outcome.greeted) return;
    e2e::SendKeys(display, "alt+x");
    e2e::ScreenshotUntil(
        display, ShotPath("question-or-menu"),
        [](const e2e::XwdImage& shot) { return ExitQuestion(shot) || GameMenu(shot); }, 25, &answer);
    outcome.game_menu = GameMenu(greeting) || GameMenu(answer);
    outcome.asked = ExitQuestion(answer);
    if (outcome.asked) return e2e::SendKeys(display, "y");
    // Out of the menu the Escape opened, and then out of the game.
    if (!GameMenu(answer)) return;
    e2e::SendKeys(display, "Escape");
    e2e::XwdImage back;
    if (!e2e::ScreenshotUntil(
            display, ShotPath("menu-closed"), [](const e2e::XwdImage& shot) { return !GameMenu(shot); }, 25, &back))
        return;
    LeaveThroughTheQuestion(display, back);
}

void SkipTheScene(const std::string& display) {
    e2e::XwdImage town, greeting;
    outcome.town = StartANewGame(display, &town);
    if (!outcome.town) return;
    outcome.playing = !e2e::ShowsTheGreeting(town, origin_x, origin_y);
    e2e::SendKeys(display, "Escape");
    outcome.greeted = WaitForTheGreeting(display, 10, &greeting);
    if (outcome.greeted) LeaveThroughTheQuestion(display, greeting);
}

class SceneTest : public e2e::XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_TRUE(sandbox_.MakeDemonstrationData());
        sandbox_.WriteWindowedConfig();
        running_in = &sandbox_;
        outcome = Outcome{};
    }
};

TEST_F(SceneTest, TheViewFollowsHalWhoGreetsThePartyThenControlReturns) {
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 150.0, WatchTheScene);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.town);
    EXPECT_TRUE(outcome.playing) << "the scene was over when the town showed";
    ASSERT_TRUE(outcome.greeted) << "Hal never spoke";
    EXPECT_GT(outcome.shots_to_greeting, 3) << "the scene took no time";
    EXPECT_TRUE(outcome.frozen) << "a key reached the game during the scene";
    EXPECT_TRUE(outcome.moved) << "the view stood still";
    EXPECT_TRUE(outcome.asked) << "control did not come back";
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

TEST_F(SceneTest, EscapeSkipsTheScene) {
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 150.0, SkipTheScene);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.town);
    ASSERT_TRUE(outcome.playing) << "the scene was over when the town showed";
    EXPECT_TRUE(outcome.greeted) << "the skipped scene did not end at once";
    EXPECT_TRUE(outcome.asked) << "control did not come back";
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

TEST_F(SceneTest, EscapeInHalsGreetingLeavesThePlayerInTheGameWithNoMenuOpen) {
    // Hal walks ten times slower than in the game: the Escape sent once the
    // town shows comes while he walks however slow the machine, and the
    // greeting within a few looks is the skip's doing.
    bool slowed = false;
    ASSERT_TRUE(sandbox_.EditStartScript([&slowed](std::string start) {
        const std::string pace = "local ticks_per_step = 8\n";
        const size_t at = start.find(pace);
        slowed = at != std::string::npos;
        if (slowed) start.replace(at, pace.size(), "local ticks_per_step = 80\n");
        return start;
    }));
    ASSERT_TRUE(slowed) << "Hal's pace is no longer set in the start script";
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 150.0, SkipTheSceneOnce);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.town);
    ASSERT_TRUE(outcome.playing) << "the scene was over when the town showed";
    ASSERT_TRUE(outcome.greeted) << "the skipped scene did not end at once";
    EXPECT_FALSE(outcome.game_menu) << "the Escape that skipped the scene also opened the game menu";
    EXPECT_TRUE(outcome.asked) << "Alt+X asked nothing: the game was not the player's";
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

}  // namespace
