// Pointing without ground selection, as a player has it who switched
// "Ground selection" off in the technical settings: what is in front under
// the pointer is what it points at, so a character is found by its body and
// not only by the ring at its feet. After Hal's greeting, the talk icon and
// a click on Tobin's chest, well above his ring, open the talk with him.
// The program's state report tells when the greeting's scene has ended and
// where Tobin stands; the chest is then found in the picture.
//
// Every step's screenshot stays in the sandbox (NN-step.xwd).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/demolook.h"
#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/partywalk.h"
#include "e2e/reportedwalk.h"
#include "e2e/screenwait.h"
#include "e2e/statereport.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

using e2e::Box;
using e2e::GameState;
using e2e::Point;

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;

constexpr int kTobinRecord = 6;
constexpr Box kTalkIcon{12, 362, 32, 32};
constexpr Box kTalkTitle{40, 28, 130, 14};
constexpr Point kNeutral{320, 470};

// A ring answers the pointer up to 6 pixels above its square's anchor; the
// chest is looked for higher, about 20 pixels up, on the merchant's robe.
constexpr int kAboveTheRing = 12;
constexpr int kChestHeight = 20;

struct Outcome {
    bool town = false, greeting_over = false, talk_mode = false, standing = false, chest_found = false,
         opened = false, closed = false;
    Point chest{-1, -1};
};
Outcome outcome;

std::string ShotPath(const std::string& name) { return running_in->Path(name + ".xwd"); }

double Changed(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box) {
    return e2e::ChangedShare(a, b, origin_x, origin_y, box);
}

bool TalkShows(const e2e::XwdImage& shot) {
    return shot.Count(origin_x + kTalkTitle.x, origin_y + kTalkTitle.y, kTalkTitle.w, kTalkTitle.h,
                      e2e::IsTitleInk) > 100;
}

// Where Tobin's square's anchor lies once he stands still in the view;
// false when he does not within half a minute.
bool TobinStanding(e2e::StateReport& report, Point* anchor) {
    GameState state;
    const auto standing = [](const GameState& s) {
        const e2e::Figure* f = s.Find(kTobinRecord);
        return f && f->still() && e2e::Inside(e2e::kMapView, e2e::AnchorOf(s, *f));
    };
    if (!report.Until(standing, &state, 30)) return false;
    *anchor = e2e::AnchorOf(state, *state.Find(kTobinRecord));
    return true;
}

// The pixel of the merchant's robe nearest to chest height above his
// square's anchor, and above his ring; false when the robe does not show
// there.
bool FindTheChest(const e2e::XwdImage& shot, Point anchor, Point* chest) {
    const Point aim{anchor.x, anchor.y - kChestHeight};
    int best = -1;
    for (int y = anchor.y - 2 * kChestHeight; y <= anchor.y - kAboveTheRing; ++y)
        for (int x = anchor.x - 12; x <= anchor.x + 12; ++x) {
            if (!e2e::IsTobinsRobe(shot.At(origin_x + x, origin_y + y))) continue;
            const int distance = (x - aim.x) * (x - aim.x) + (y - aim.y) * (y - aim.y);
            if (best >= 0 && distance >= best) continue;
            best = distance;
            *chest = {x, y};
        }
    return best >= 0;
}

void Click(const std::string& display, Point p) {
    e2e::Click(display, origin_x + p.x, origin_y + p.y);
    e2e::MovePointer(display, origin_x + kNeutral.x, origin_y + kNeutral.y);
}

// Ends the talk, if one is open, and the program.
void Leave(const std::string& display) {
    e2e::XwdImage game;
    e2e::ScreenshotInto(display, ShotPath("98-leaving"), &game);
    if (TalkShows(game)) {
        e2e::SendKeys(display, "Escape");
        outcome.closed = e2e::ScreenshotUntil(
            display, ShotPath("98-talk-closed"), [](const e2e::XwdImage& s) { return !TalkShows(s); }, 50, &game);
    }
    e2e::SendKeys(display, "alt+x");
    constexpr Box kQuestion{160, 184, 320, 112};
    e2e::ScreenshotUntil(
        display, ShotPath("99-exit"), [&](const e2e::XwdImage& s) { return Changed(game, s, kQuestion) > 0.3; },
        50);
    e2e::SendKeys(display, "y");
}

void TalkByTheChest(const std::string& display) {
    e2e::XwdImage greeting, mode, shown, talk;
    e2e::StateReport report(*running_in);
    outcome.town = e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &greeting,
                                          {kNeutral.x, kNeutral.y});
    if (!outcome.town) return;
    // Hal's greeting is a scene, which drops the player's clicks until it
    // ends.
    outcome.greeting_over = report.Until([](const GameState& s) { return !s.scene; }, nullptr, 120);
    if (!outcome.greeting_over) return Leave(display);
    Click(display, {kTalkIcon.x + kTalkIcon.w / 2, kTalkIcon.y + kTalkIcon.h / 2});
    outcome.talk_mode = e2e::ScreenshotUntil(
        display, ShotPath("01-talk-mode"), [&](const e2e::XwdImage& s) { return Changed(greeting, s, kTalkIcon) > 0.1; },
        50, &mode);
    if (!outcome.talk_mode) return Leave(display);
    Point anchor{-1, -1};
    outcome.standing = TobinStanding(report, &anchor);
    if (!outcome.standing) return Leave(display);
    // A picture drawn after the report saw him stand.
    e2e::ScreenshotInto(display, ShotPath("02-standing"), &shown);
    outcome.chest_found = FindTheChest(shown, anchor, &outcome.chest);
    if (!outcome.chest_found) return Leave(display);
    // The hero walks up to him first.
    Click(display, outcome.chest);
    outcome.opened = e2e::ScreenshotUntil(display, ShotPath("03-talk"), TalkShows, 150, &talk);
    Leave(display);
}

// The technical settings as the options dialog writes them with "Ground
// selection" unchecked.
std::string WithoutGroundSelection(std::string config) {
    const std::string section = "[tech_options]\n";
    const size_t at = config.find(section);
    if (at == std::string::npos) return config + section + "ground_selection = 0\n";
    return config.insert(at + section.size(), "ground_selection = 0\n");
}

using PointingTest = e2e::XServerTest;

TEST_F(PointingTest, WithoutGroundSelectionAClickOnTheMerchantsChestInTalkModeOpensTheTalk) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    sandbox_.WriteFile("tamrel2.cfg", WithoutGroundSelection(sandbox_.ReadFile("tamrel2.cfg")));
    running_in = &sandbox_;
    outcome = Outcome{};
    const e2e::StateReportAsked report_asked;
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 150.0, TalkByTheChest);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.town);
    ASSERT_TRUE(outcome.greeting_over) << "the greeting's scene did not end";
    ASSERT_TRUE(outcome.talk_mode) << "the talk icon did not go down";
    ASSERT_TRUE(outcome.standing) << "the report did not show Tobin standing in the view";
    ASSERT_TRUE(outcome.chest_found) << "the merchant's robe did not show above his square";
    EXPECT_TRUE(outcome.opened) << "a click on the merchant's chest at (" << outcome.chest.x << ", "
                                << outcome.chest.y << ") opened no talk";
    EXPECT_TRUE(outcome.closed) << "Escape did not end the talk";
    EXPECT_EQ(r.exit_status, 0) << e2e::WithoutReport(r.err);
}

}  // namespace
