// The playable start of the game as a player meets it, under a real X
// server and driven only by keys and clicks: New game in the main menu
// opens the in-game screen on the town (portraits, map frame, console
// lines); a click on the first portrait selects that hero alone; a click on
// the road walks that hero there while the others wait; with the view
// scrolled east, a click on the house's door takes the hero inside; in the
// hall the hero walks onto a letter and "Get" (Alt+G) takes it, which the
// console tells; then End game in the game menu, and Exit. A second test holds a press on the frame's border and sees the view
// scroll.
//
// Every step's screenshot stays in the build tree, in
// tests/e2e-artefacts/play/ (NN-step.xwd), for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/screenwait.h"
#include "e2e/startquestion.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

using e2e::Point;
using e2e::Box;

// ---- Where things are on the 640 x 480 picture ----------------------------------

// The view (540 x 324 at (81, 19), its frame 556 x 343 at (74, 12)) opens
// centred on the town's first entry point, cell (2, 19), whose anchor is at
// (351, 181); a cell (x + 1, y) lies 24 pixels right and 12 down, a cell
// (x, y + 1) 24 left and 12 down. The house's view opens centred on its
// entry point (6, 16) in the same place.
using e2e::AnchorOf;
using e2e::kCentreAnchor;
constexpr Point kTownEntry{2, 19};
constexpr Point kRoadSpot{8, 19};    // six squares east along the road
constexpr Point kHouseDoor{24, 11};  // the square of the house's door, which leads in
// The door stands on its square's back edge: its picture, 20 pixels above
// the square's anchor, is what a player clicks.
constexpr int kDoorAboveAnchor = 20;
constexpr Point kHouseEntry{6, 16};  // inside the front door
constexpr Point kLetter{6, 13};      // where the start script drops the letter

constexpr Box kView{81, 19, 540, 324};
constexpr Box kConsole{196, 362, 248, 102};
constexpr int kPortraitX = 12, kPortraitY = 12, kPortraitPitch = 53, kPortraitSide = 50;
// The console's lines are 14 pixels apart.
Box ConsoleLine(int i) { return {kConsole.x, kConsole.y + 2 + 14 * i, kConsole.w, 14}; }
Box Portrait(int i) { return {kPortraitX, kPortraitY + kPortraitPitch * i, kPortraitSide, kPortraitSide}; }
Point Centre(const Box& b) { return {b.x + b.w / 2, b.y + b.h / 2}; }

constexpr Point kSeenGrass{423, 145};   // (2, 16): grass the party sees
constexpr Point kSeenRoad{375, 193};    // (3, 19): the road beside the party
constexpr Point kUnexplored{543, 325};  // (12, 21): never explored
constexpr Point kOutside{100, 60};      // beyond the map's west edge
constexpr Point kBackground{20, 240};   // below the portraits
constexpr Point kFrameBorder{77, 150};  // the frame's left side
constexpr Point kFrameCorner{82, 29};   // its corner piece over the view
constexpr Point kNeutral{320, 470};     // below everything, on no edge
constexpr Point kRightBand{626, 181};   // where a held press scrolls east
constexpr Point kLeftBand{77, 181};     // and west

// ---- Looking at pictures ------------------------------------------------------------

int origin_x = -1, origin_y = -1;

e2e::Rgb At(const e2e::XwdImage& shot, Point p) { return shot.At(origin_x + p.x, origin_y + p.y); }
int Sum(const e2e::Rgb& c) { return c.r + c.g + c.b; }
std::string Show(const e2e::Rgb& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}
using e2e::Near;

int Count(const e2e::XwdImage& shot, const Box& b, const std::function<bool(const e2e::Rgb&)>& is) {
    return shot.Count(origin_x + b.x, origin_y + b.y, b.w, b.h, is);
}
int Changed(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box) {
    int n = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x) n += !Near(At(a, {x, y}), At(b, {x, y}));
    return n;
}

// The heroes' clothes: the fighter's blue coat, the archer's sea-green
// tunic and the mage's purple robe; nothing else in the town or the house
// has these colours.
bool IsFighterCoat(const e2e::Rgb& c) { return c.b >= 120 && c.b > c.r + 60 && c.b > c.g + 40; }
bool IsArcherTunic(const e2e::Rgb& c) { return c.g > c.r + 50 && c.b > 70 && c.g > c.b + 10 && c.b > c.r + 30; }
bool IsMageRobe(const e2e::Rgb& c) { return c.b >= 100 && c.r > c.g + 30 && c.b > c.g + 60; }
bool IsCoat(const e2e::Rgb& c) { return IsFighterCoat(c) || IsArcherTunic(c) || IsMageRobe(c); }
bool IsGrass(const e2e::Rgb& c) { return c.g > c.r && c.g > c.b && c.g > 70; }
// The console's letters, pale on its dark wood.
bool IsConsoleInk(const e2e::Rgb& c) { return c.r >= 200 && c.g >= 200 && c.b >= 150; }
// Main and game menu button text, plain or focused.
bool IsButtonInk(const e2e::Rgb& c) { return c.r >= 240 && c.g >= 240 && c.b >= 100 && c.b <= 200; }

// A portrait carries a gold ring along its edge while its hero is selected.
bool Ringed(const e2e::XwdImage& shot, int portrait) {
    const Box b = Portrait(portrait);
    const auto ring = [](const e2e::Rgb& c) { return c.r >= 240 && c.g >= 200 && c.g <= 240 && c.b <= 90; };
    return Count(shot, {b.x, b.y, b.w, 2}, ring) > b.w;
}

// Where a figure standing on a cell is drawn: the 17 x 31 box above its
// anchor, and the coats in a wider box around it.
Box FigureBox(Point anchor) { return {anchor.x - 8, anchor.y - 30, 17, 31}; }
Box CoatsAround(Point anchor) { return {anchor.x - 40, anchor.y - 50, 80, 62}; }
constexpr int kFigurePixels = 150;  // of 527

// The share of the view's pixels (sampled) that differ between the two.
double ViewChanged(const e2e::XwdImage& a, const e2e::XwdImage& b) {
    int changed = 0, total = 0;
    for (int y = kView.y; y < kView.y + kView.h; y += 6)
        for (int x = kView.x; x < kView.x + kView.w; x += 6) {
            ++total;
            changed += !Near(At(a, {x, y}), At(b, {x, y}));
        }
    return static_cast<double>(changed) / total;
}

// The text on a menu button whose top is at y.
int ButtonInk(const e2e::XwdImage& shot, int top) { return Count(shot, {256, top + 6, 128, 12}, IsButtonInk); }
bool TitleMenu(const e2e::XwdImage& shot) {
    return ButtonInk(shot, 142) > 20 && ButtonInk(shot, 310) > 20 && ButtonInk(shot, 166) == 0;
}
bool GameMenu(const e2e::XwdImage& shot) { return ButtonInk(shot, 126) > 20 && ButtonInk(shot, 326) > 20; }
// A message box's line beside the menus: its text reaches left of them.
bool Question(const e2e::XwdImage& shot) { return Count(shot, {104, 230, 72, 20}, IsButtonInk) > 10; }
// The in-game screen on the town, with no menu over it: lit grass in the
// view, three heroes' portraits, the console's lines.
bool TownScreen(const e2e::XwdImage& shot) {
    return Count(shot, kView, IsGrass) > 20000 && ButtonInk(shot, 142) == 0 && ButtonInk(shot, 126) == 0 &&
           Count(shot, Portrait(2), IsCoat) > 50 && Count(shot, kConsole, IsConsoleInk) > 300;
}

// The move (0 to 400 pixels; to the left, or with `right` to the right)
// that best makes `before` reappear in `after`, and the share of the
// compared pixels that then match.
int BestShift(const e2e::XwdImage& before, const e2e::XwdImage& after, bool right, double* matching) {
    int best = 0, best_count = -1;
    for (int shift = 0; shift <= 400; ++shift) {
        const int move = right ? shift : -shift;
        int count = 0, total = 0;
        for (int y = 60; y <= 320; y += 8)
            for (int x = 90 + (right ? 0 : shift); x + (right ? shift : 0) < 615; x += 3) {
                ++total;
                count += Near(At(before, {x, y}), At(after, {x + move, y}));
            }
        if (count > best_count) {
            best_count = count;
            best = shift;
            *matching = total ? static_cast<double>(count) / total : 0;
        }
    }
    return best;
}

// ---- Driving --------------------------------------------------------------------------

// What the driving function needs and leaves: it runs as a plain function.
std::string display_name;
std::string artefacts;  // the directory the step pictures go to
std::string scratch;    // and the one for pictures only measured
int step = 0;
std::string missed;     // the steps whose picture never came

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
void MoveTo(Point p) { e2e::MovePointer(display_name, origin_x + p.x, origin_y + p.y); }
// One plain click, as short as a touchpad tap.
void ClickAt(Point p) {
    e2e::Click(display_name, origin_x + p.x, origin_y + p.y);
    MoveTo(kNeutral);
}
void HoldAt(Point p, int hold_ms) {
    e2e::HoldPress(display_name, origin_x + p.x, origin_y + p.y, hold_ms);
    MoveTo(kNeutral);
}
void Keys(const char* keys) { e2e::SendKeys(display_name, keys); }

std::string StepPath(int number, const std::string& name) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", number);
    return artefacts + "/" + prefix + name + ".xwd";
}
std::string StepPath(const std::string& name) { return StepPath(step, name); }

// Screenshots (as the next step's picture) until one shows what is
// awaited, for about `seconds`. Notes the step as missed when the picture
// never comes.
bool WaitFor(const std::string& name, const e2e::PictureTest& shows, e2e::XwdImage* last, double seconds = 30) {
    ++step;
    if (e2e::ScreenshotUntil(display_name, StepPath(name), shows, static_cast<int>(seconds * 5), last))
        return true;
    missed += " " + name;
    return false;
}

// Screenshots until one shows what is awaited and agrees with the one
// before it in `box` but for a few pixels: what moves there (a walking
// hero) has come to rest. A slow frame may show a hero still on the way
// long after the first sight of it at its goal.
bool WaitForRest(const std::string& name, const e2e::PictureTest& shows, const Box& box, e2e::XwdImage* last,
                 double seconds) {
    constexpr int kStillPixels = 12;
    e2e::XwdImage previous;
    bool have_previous = false;
    const auto at_rest = [&](const e2e::XwdImage& s) {
        const bool rest = have_previous && shows(s) && Changed(previous, s, box) <= kStillPixels;
        previous = s;
        have_previous = true;
        return rest;
    };
    return WaitFor(name, at_rest, last, seconds);
}

// Sends the keys once and waits for what they lead to.
bool KeysUntil(const char* keys, const std::string& name, const e2e::PictureTest& shows,
               e2e::XwdImage* last = nullptr) {
    Keys(keys);
    return WaitFor(name, shows, last, 15);
}

// Lets a few more frames go by, then takes the step's picture again: what
// the checks read is a settled screen, not the first frame that showed it.
bool Settle(const std::string& name, e2e::XwdImage* shot, int ms = 1500) {
    Pause(ms);
    return e2e::ScreenshotInto(display_name, StepPath(name), shot);
}

bool FindWindow() {
    return e2e::AnswerReportQuestion(display_name, artefacts + "/report-question.xwd", &origin_x, &origin_y,
                                     e2e::ReportAnswer::kNo, &missed);
}

// New game has the focus in the main menu. The game is the player's once
// the opening scene has played out.
bool StartANewGame(e2e::XwdImage* town) {
    if (!WaitFor("title-menu", TitleMenu, nullptr)) return false;
    const auto after_the_scene = [](const e2e::XwdImage& s) {
        return e2e::ShowsTheGreeting(s, origin_x, origin_y) && TownScreen(s);
    };
    return KeysUntil("Return", "town", after_the_scene) && Settle("town", town);
}

// Ends the game through the game menu (Yes to the question), then leaves
// the program from the main menu (Yes again).
void EndTheGameAndExit() {
    MoveTo(kNeutral);
    if (!KeysUntil("Escape", "game-menu", GameMenu)) return;
    if (!KeysUntil("e", "end-game-question", Question)) return;
    if (!KeysUntil("y", "title-menu-after-game", TitleMenu)) return;
    if (!KeysUntil("Escape", "exit-question", [](const e2e::XwdImage& s) { return !TitleMenu(s); })) return;
    Pause(300);
    Keys("y");
}

// ---- The play-through ---------------------------------------------------------------

struct Outcome {
    bool town = false, selected = false, walked = false, scrolled_enough = false, in_house = false,
         got = false;
    int scrolled = 0;  // how far the view was scrolled east, in pixels
};
Outcome outcome;

// Holds a press on the frame's right band in bursts, measuring each
// burst's scroll from the pictures, until the view has moved `wanted`
// pixels east.
void ScrollEast(int wanted, e2e::XwdImage* last) {
    e2e::XwdImage before = *last, after;
    int still = 0;  // bursts in a row that moved nothing
    for (int burst = 0; burst < 40 && outcome.scrolled < wanted; ++burst) {
        HoldAt(kRightBand, 600);
        Pause(400);
        if (!e2e::ScreenshotInto(display_name, scratch + "/scrolling.xwd", &after)) return;
        double matching = 0;
        const int shift = BestShift(before, after, false, &matching);
        if (matching < 0.85) return;  // not a scroll: something else changed the view
        outcome.scrolled += shift;
        before = after;
        still = shift == 0 ? still + 1 : 0;
        if (still == 3) break;  // the map's edge
    }
    *last = before;
    outcome.scrolled_enough = outcome.scrolled >= wanted;
}

void PlayTheStart(const std::string& display) {
    display_name = display;
    if (!FindWindow()) return;
    e2e::XwdImage town, shot;
    outcome.town = StartANewGame(&town);
    if (!outcome.town) return EndTheGameAndExit();

    // The first portrait: its hero alone is selected, so the other two
    // portraits stand out again.
    const auto others_raised = [](const e2e::XwdImage& s) { return !Ringed(s, 1) && !Ringed(s, 2); };
    ClickAt(Centre(Portrait(0)));
    outcome.selected = WaitFor("first-hero-selected", others_raised, &shot, 20) &&
                       Settle("first-hero-selected", &shot, 500);

    // A click on the road: the selected hero walks there.
    const Point spot = AnchorOf(kRoadSpot, kTownEntry);
    const auto arrived = [&town, spot](const e2e::XwdImage& s) {
        return Changed(town, s, FigureBox(spot)) > kFigurePixels;
    };
    ClickAt(spot);
    outcome.walked = WaitForRest("hero-walked", arrived, FigureBox(spot), &shot, 60);
    if (!outcome.walked) return EndTheGameAndExit();

    // East until the house's door shows, then a click on it.
    ScrollEast(600, &shot);
    ++step;
    const std::string scrolled_path = StepPath("scrolled-to-the-door");
    e2e::Screenshot(display_name, scrolled_path);
    e2e::XwdImage scrolled;
    if (!outcome.scrolled_enough || !scrolled.Load(scrolled_path)) return EndTheGameAndExit();
    const Point door_square = AnchorOf(kHouseDoor, kTownEntry, outcome.scrolled);
    const Point door{door_square.x, door_square.y - kDoorAboveAnchor};
    const auto inside = [&scrolled](const e2e::XwdImage& s) {
        return ViewChanged(scrolled, s) > 0.6 && Count(s, kView, IsGrass) < 500;
    };
    ClickAt(door);
    e2e::XwdImage house;
    outcome.in_house =
        WaitFor("in-the-house", inside, &house, 60) && Settle("in-the-house", &house);
    if (!outcome.in_house) return EndTheGameAndExit();

    // Onto the letter in the hall, and Get.
    const Point letter = AnchorOf(kLetter, kHouseEntry);
    const auto on_the_letter = [&house, letter](const e2e::XwdImage& s) {
        return Changed(house, s, FigureBox(letter)) > kFigurePixels;
    };
    ClickAt(letter);
    e2e::XwdImage by_the_letter;
    if (!WaitForRest("on-the-letter", on_the_letter, FigureBox(letter), &by_the_letter, 60))
        return EndTheGameAndExit();
    const auto got = [](const e2e::XwdImage& s) { return Count(s, ConsoleLine(6), IsConsoleInk) > 40; };
    Keys("alt+g");
    outcome.got = WaitFor("got-the-letter", got, &shot, 30);

    EndTheGameAndExit();
}

// The demonstration data, and a fresh directory for the step pictures.
void MakeData(const e2e::Sandbox& sandbox, const std::string& artefact_dir) {
    ASSERT_TRUE(sandbox.MakeDemonstrationData());
    sandbox.WriteWindowedConfig();
    artefacts = std::string(TAMREL_BUILD_DIR) + "/tests/e2e-artefacts/" + artefact_dir;
    scratch = sandbox.dir();
    ASSERT_EQ(std::system(("rm -rf '" + artefacts + "' && mkdir -p '" + artefacts + "'").c_str()), 0);
    step = 0;
    missed.clear();
}

e2e::XwdImage Artefact(int number, const std::string& name) {
    e2e::XwdImage shot;
    EXPECT_TRUE(shot.Load(StepPath(number, name))) << StepPath(number, name);
    return shot;
}

using PlayTest = e2e::XServerTest;

TEST_F(PlayTest, ANewHeroWalksIntoTheHouseTakesALetterAndThePlayerLeaves) {
    MakeData(sandbox_, "play");
    outcome = Outcome{};
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 240.0, PlayTheStart);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(missed.empty()) << "missed:" << missed;
    const std::string log = sandbox_.ReadFile("log.txt");
    EXPECT_EQ(log.find("is not carried out"), std::string::npos) << log;
    ASSERT_TRUE(outcome.town);

    // The in-game screen: three portraits with a hero each, the other three
    // places bare; the map in its frame; the start's lines in the console.
    const e2e::XwdImage town = Artefact(2, "town");
    for (int i = 0; i < 6; ++i) {
        const int coats = Count(town, Portrait(i), IsCoat);
        if (i < 3) EXPECT_GT(coats, 50) << "portrait " << i;
        else EXPECT_EQ(coats, 0) << "portrait " << i;
    }
    // Grass in daylight: green above red and blue, and bright; the road's
    // stones grey; black where nobody has looked; the water beyond the
    // map's edge; the screen's grey background beside the frame.
    const e2e::Rgb grass = At(town, kSeenGrass), road = At(town, kSeenRoad);
    const e2e::Rgb dark = At(town, kUnexplored), outside = At(town, kOutside), background = At(town, kBackground);
    EXPECT_GT(grass.g, grass.r) << Show(grass);
    EXPECT_GT(grass.g, grass.b) << Show(grass);
    EXPECT_GT(grass.g, 70) << Show(grass);
    EXPECT_LT(std::abs(road.r - road.b), 40) << Show(road);
    EXPECT_GT(Sum(road), 300) << Show(road);
    EXPECT_EQ(dark, (e2e::Rgb{0, 0, 0})) << Show(dark);
    EXPECT_GT(Sum(outside), 0) << Show(outside);
    EXPECT_GT(outside.b, outside.r) << Show(outside);
    EXPECT_GT(Sum(background), 0) << Show(background);
    EXPECT_LT(std::abs(background.r - background.b), 30) << Show(background);
    // The frame: grey iron beside the view, a bronze corner piece over it.
    const e2e::Rgb border = At(town, kFrameBorder), corner = At(town, kFrameCorner);
    EXPECT_GT(Sum(border), 60) << Show(border);
    EXPECT_LT(std::abs(border.r - border.b), 30) << Show(border);
    EXPECT_GT(corner.r, corner.b + 20) << Show(corner);
    for (int line = 0; line < 6; ++line)
        EXPECT_GT(Count(town, ConsoleLine(line), IsConsoleInk), 40) << "console line " << line;
    EXPECT_LT(Count(town, ConsoleLine(6), IsConsoleInk), 5) << "six lines so far, the greeting the last";
    EXPECT_EQ(Count(town, CoatsAround(AnchorOf(kRoadSpot, kTownEntry)), IsCoat), 0) << "nobody on the road yet";
    const int coats_at_entry = Count(town, CoatsAround(kCentreAnchor), IsCoat);

    // The whole party starts selected; the first portrait clicked stays
    // sunken, the other two come up.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Ringed(town, i)) << "portrait " << i;
    EXPECT_TRUE(outcome.selected);
    const e2e::XwdImage selected = Artefact(3, "first-hero-selected");
    EXPECT_TRUE(Ringed(selected, 0));
    EXPECT_FALSE(Ringed(selected, 1));
    EXPECT_FALSE(Ringed(selected, 2));

    // One hero walked: a figure on the road, the other two still at the
    // entry point.
    ASSERT_TRUE(outcome.walked);
    const e2e::XwdImage walked = Artefact(4, "hero-walked");
    const int coats_on_road = Count(walked, CoatsAround(AnchorOf(kRoadSpot, kTownEntry)), IsCoat);
    const int coats_left = Count(walked, CoatsAround(kCentreAnchor), IsCoat);
    EXPECT_GT(coats_on_road, 20);
    EXPECT_GT(coats_left, coats_on_road) << "two stayed";
    EXPECT_LT(coats_left, coats_at_entry) << "one left";

    // Through the door: another map, without grass.
    ASSERT_TRUE(outcome.scrolled_enough) << outcome.scrolled;
    ASSERT_TRUE(outcome.in_house);
    const e2e::XwdImage house = Artefact(6, "in-the-house");
    EXPECT_LT(Count(house, kView, IsGrass), 500);

    // The hero left the door for the letter, and Get wrote its line under
    // the six there were. (The quick slots show a hero's first six things,
    // and each hero already carries six, so they stay as they were.)
    ASSERT_TRUE(outcome.got);
    const e2e::XwdImage on_letter = Artefact(7, "on-the-letter");
    const e2e::XwdImage got = Artefact(8, "got-the-letter");
    EXPECT_GT(Changed(house, on_letter, FigureBox(kCentreAnchor)), kFigurePixels);
    EXPECT_GT(Changed(house, on_letter, FigureBox(AnchorOf(kLetter, kHouseEntry))), kFigurePixels);
    EXPECT_LT(Count(on_letter, ConsoleLine(6), IsConsoleInk), 5);
    EXPECT_GT(Count(got, ConsoleLine(6), IsConsoleInk), 40);
}

// ---- Scrolling from the frame -------------------------------------------------------

bool scrolled_taken = false;

void ScrollWestFromTheFrame(const std::string& display) {
    display_name = display;
    if (!FindWindow()) return;
    e2e::XwdImage town, after;
    if (StartANewGame(&town)) {
        HoldAt(kLeftBand, 1000);
        ++step;
        scrolled_taken = Settle("scrolled-west", &after, 500);
    }
    EndTheGameAndExit();
}

TEST_F(PlayTest, APressHeldOnTheFramesBorderScrollsTheViewAndNotTheFrame) {
    MakeData(sandbox_, "play-scroll");
    scrolled_taken = false;
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 120.0, ScrollWestFromTheFrame);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(missed.empty()) << "missed:" << missed;
    ASSERT_TRUE(scrolled_taken);

    // The press moved the picture right, the frame staying where it was.
    const e2e::XwdImage before = Artefact(2, "town"), after = Artefact(3, "scrolled-west");
    double matching = 0;
    const int shift = BestShift(before, after, true, &matching);
    EXPECT_GE(shift, 20);
    EXPECT_GT(matching, 0.9) << "shift " << shift;
    EXPECT_EQ(At(before, kFrameBorder), At(after, kFrameBorder));
}

}  // namespace
