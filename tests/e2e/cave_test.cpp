// The cave on its own: a new game whose start puts the party at the cave's
// mouth (as if it had just come over the town's east edge), then the cave
// played through as the adventure's play test plays it: the walk east in
// the dark, the skeleton fought, the locket taken, and the way back out
// onto the town's road. Every step's screenshot stays in the sandbox under
// a numbered name (TAMREL_KEEP_SANDBOX keeps it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/cavestage.h"
#include "e2e/harness.h"
#include "e2e/reportedwalk.h"
#include "e2e/startquestion.h"
#include "e2e/screenwait.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

const e2e::Sandbox* running_in = nullptr;
e2e::CaveJourney journey;
std::string missing;

// Appended to the start script: once the town is made, the party stands at
// the cave's mouth and the view shows the cave. The greeting's scene, begun
// for a town the party no longer stands in, gives control back at once.
constexpr char kStartInTheCave[] =
    "\nfor n = 0, 2 do CharBeamToMap(GetPartyMember(n), \"CAVE\", 2, 15) end\n"
    "SetMap(\"CAVE\")\nPlayerControl()\n";

// The new game's first picture is the cave itself; the greeting never
// comes, since Hal stays in the town.
constexpr int kTitleBoardX = 200, kTitleBoardY = 340;

void Leave(const std::string& display, int ox, int oy) {
    e2e::XwdImage game;
    e2e::ScreenshotInto(display, running_in->Path("98-leaving.xwd"), &game);
    e2e::AltKey(display, "x");
    constexpr e2e::Box kQuestion{160, 184, 320, 112};
    e2e::ScreenshotUntil(
        display, running_in->Path("99-exit.xwd"),
        [&](const e2e::XwdImage& s) { return e2e::ChangedShare(game, s, ox, oy, kQuestion) > 0.3; }, 50);
    e2e::SendKeys(display, "y");
}

void PlayFromTheMouth(const std::string& display) {
    int ox = -1, oy = -1;
    if (!e2e::AnswerReportQuestion(display, running_in->Path("report-question.xwd"), &ox, &oy, e2e::ReportAnswer::kNo,
                                   &missing))
        return;
    e2e::MovePointer(display, ox + 320, oy + 470);
    const bool title = e2e::ScreenshotUntil(
        display, running_in->Path("title.xwd"),
        [&](const e2e::XwdImage& s) {
            const e2e::Rgb board = s.At(ox + kTitleBoardX, oy + kTitleBoardY);
            return board.r + board.g + board.b > 60;
        },
        150);
    if (!title) {
        missing = "the title menu";
        return;
    }
    e2e::SendKeys(display, "n");
    e2e::PlayTheCave(display, *running_in, ox, oy, &journey);
    Leave(display, ox, oy);
}

using CaveTest = e2e::XServerTest;

TEST_F(CaveTest, FromTheMouthThroughTheDarkPastTheSkeletonToTheLocketAndBackOutOntoTheRoad) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    ASSERT_TRUE(sandbox_.EditStartScript([](const std::string& start) { return start + kStartInTheCave; }));
    running_in = &sandbox_;
    journey = e2e::CaveJourney{};
    missing.clear();
    const e2e::StateReportAsked report_asked;
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 540.0, PlayFromTheMouth);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(missing.empty()) << missing;
    ASSERT_TRUE(journey.in_the_cave) << "no dark cave with Bran at its mouth";
    ASSERT_TRUE(journey.in_the_chamber) << journey.stopped_at << " (Bran at " << journey.bran_x << ", "
                                        << journey.bran_y << " after " << journey.legs_walked << " walks)";
    ASSERT_TRUE(journey.skeleton_seen) << "no skeleton at its post in the chamber";
    ASSERT_TRUE(journey.attack_mode) << "the attack icon did not go down";
    EXPECT_TRUE(journey.skeleton_came) << "the skeleton never left its post";
    ASSERT_TRUE(journey.skeleton_fell) << "the skeleton still stood after " << journey.skeleton_clicks
                                       << " clicks on it, with " << journey.heroes_standing << " heroes standing";
    ASSERT_TRUE(journey.bran_alone) << "key 1 did not choose Bran alone";
    ASSERT_TRUE(journey.on_the_locket) << "Bran stood at " << journey.bran_x << ", " << journey.bran_y;
    ASSERT_TRUE(journey.locket_taken) << "Alt+G on the locket took nothing";
    ASSERT_TRUE(journey.party_chosen) << "key 0 did not choose the party again";
    ASSERT_TRUE(journey.at_the_mouth) << journey.stopped_at << " (Bran at " << journey.bran_x << ", "
                                      << journey.bran_y << ")";
    ASSERT_TRUE(journey.town_shows) << "the west edge did not lead onto the town's road";
    EXPECT_TRUE(journey.hero_in_the_middle) << "the town's view is not on the hero who stepped over";
    EXPECT_TRUE(journey.stopped_at.empty()) << journey.stopped_at;
    EXPECT_EQ(r.exit_status, 0) << e2e::WithoutReport(r.err);
}

}  // namespace
