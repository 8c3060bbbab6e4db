// What a player must see at a glance, under a real X server, driven by plain
// clicks and keys:
// - the mode and the selection: the pressed mode icon and the selected
//   heroes' portraits carry a bright ring; the pointer shows over the map,
//   and with a thing taken from a quick slot it is that thing, until a new
//   game started from the game menu shows the arrow again;
// - the house: its door's square leads out onto the town's lane (that the
//   town's door stands where the road sees it, and that its square and the
//   house's inside lead in, is the maps' own test);
// - the night: the heroes' torches light the ground around them and the
//   road's lamps stand lit, while the dark beyond stays as dark as before.
//
// Every step's screenshot stays in the build tree, in
// tests/e2e-artefacts/look-*/ (NN-step.xwd), for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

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

// The view (540 x 324 at (81, 19)) opens centred on the town's first entry
// point, whose anchor is at (351, 181); a cell (x + 1, y) lies 24 pixels
// right and 12 down, a cell (x, y + 1) 24 left and 12 down.
using e2e::AnchorOf;
using e2e::kCentreAnchor;
constexpr Point kTownEntry{2, 19};
constexpr Box kView{81, 19, 540, 324};
constexpr Box kConsole{196, 362, 248, 102};
Box Portrait(int i) { return {12, 12 + 53 * i, 50, 50}; }
// The mode panel's icons, 32 pixels square, 35 apart.
constexpr Box kSelectIcon{82, 362, 32, 32};
constexpr Box kAttackIcon{12, 397, 32, 32};
constexpr Box kFirstQuickSlot{117, 362, 32, 32};
constexpr Point kSeenGrass{423, 145};  // (2, 16): grass the party sees
constexpr Point kNeutral{320, 470};    // below everything, on no edge
Point Centre(const Box& b) { return {b.x + b.w / 2, b.y + b.h / 2}; }

// ---- Looking at pictures ------------------------------------------------------------

int origin_x = -1, origin_y = -1;

int Count(const e2e::XwdImage& shot, const Box& b, const std::function<bool(const e2e::Rgb&)>& is) {
    return shot.Count(origin_x + b.x, origin_y + b.y, b.w, b.h, is);
}
int Brightness(const e2e::XwdImage& shot, Point at) {
    int sum = 0, n = 0;
    for (int y = at.y - 2; y <= at.y + 2; ++y)
        for (int x = at.x - 6; x <= at.x + 6; ++x, ++n) {
            const e2e::Rgb c = shot.At(origin_x + x, origin_y + y);
            sum += c.r + c.g + c.b;
        }
    return sum / n;
}

bool IsGrass(const e2e::Rgb& c) { return c.g > c.r && c.g > c.b && c.g > 70; }
bool IsConsoleInk(const e2e::Rgb& c) { return c.r >= 200 && c.g >= 200 && c.b >= 150; }
bool IsButtonInk(const e2e::Rgb& c) { return c.r >= 240 && c.g >= 240 && c.b >= 100 && c.b <= 200; }
// The ring that marks what is chosen: bright gold.
bool IsRing(const e2e::Rgb& c) { return c.r >= 240 && c.g >= 200 && c.g <= 240 && c.b <= 90; }
// The select pointer's pale arrow.
bool IsArrow(const e2e::Rgb& c) { return c.r >= 225 && c.g >= 205 && c.b >= 160 && c.b <= 215; }
// Wood: the bow taken into the hand, the door's planks.
bool IsWood(const e2e::Rgb& c) { return c.r >= 70 && c.r > c.g + 20 && c.g > c.b + 10; }
// The warm glass of a lantern, by day or lit by its own lamp at night.
bool IsLanternGlow(const e2e::Rgb& c) { return c.r >= 150 && c.r > c.g + 25 && c.g > c.b + 50; }

int Ring(const e2e::XwdImage& shot, const Box& b) { return Count(shot, b, IsRing); }

int ButtonInk(const e2e::XwdImage& shot, int top) { return Count(shot, {256, top + 6, 128, 12}, IsButtonInk); }
bool TitleMenu(const e2e::XwdImage& shot) {
    return ButtonInk(shot, 142) > 20 && ButtonInk(shot, 310) > 20 && ButtonInk(shot, 166) == 0;
}
bool GameMenu(const e2e::XwdImage& shot) { return ButtonInk(shot, 126) > 20 && ButtonInk(shot, 326) > 20; }
bool Question(const e2e::XwdImage& shot) { return Count(shot, {104, 230, 72, 20}, IsButtonInk) > 10; }
// The in-game screen with no menu over it, by day or by night: the
// console's lines, and the third hero's portrait ringed (New game selects
// the whole party).
bool GameScreen(const e2e::XwdImage& shot) {
    return ButtonInk(shot, 142) < 10 && ButtonInk(shot, 126) < 10 && Count(shot, kConsole, IsConsoleInk) > 300 &&
           Ring(shot, Portrait(2)) > 100;
}
bool DayTown(const e2e::XwdImage& shot) { return GameScreen(shot) && Count(shot, kView, IsGrass) > 20000; }

// ---- Driving --------------------------------------------------------------------------

std::string display_name;
std::string artefacts;
int step = 0;
std::string missed;  // the steps whose picture never came

void MoveTo(Point p) { e2e::MovePointer(display_name, origin_x + p.x, origin_y + p.y); }
void ClickAt(Point p) { e2e::Click(display_name, origin_x + p.x, origin_y + p.y); }
void Keys(const char* keys) { e2e::SendKeys(display_name, keys); }

std::string StepPath(int number, const std::string& name) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", number);
    return artefacts + "/" + prefix + name + ".xwd";
}

// Screenshots, as the next step's picture, until one shows what is awaited
// (about `seconds`); notes the step as missed when it never does.
bool WaitFor(const std::string& name, const e2e::PictureTest& shows, e2e::XwdImage* last = nullptr,
             double seconds = 20) {
    ++step;
    if (e2e::ScreenshotUntil(display_name, StepPath(step, name), shows, static_cast<int>(seconds * 5), last))
        return true;
    missed += " " + name;
    return false;
}

bool FindWindow() {
    int x = 0, y = 0;
    if (!e2e::AnswerReportQuestion(display_name, StepPath(0, "report-question"), &x, &y)) {
        missed += " window or report question";
        return false;
    }
    origin_x = x;
    origin_y = y;
    return true;
}

// A new game shows what is looked for, and is the player's, once its
// opening scene has played out.
e2e::PictureTest AfterTheOpeningScene(const e2e::PictureTest& game_shows) {
    return [game_shows](const e2e::XwdImage& s) {
        return e2e::ShowsTheGreeting(s, origin_x, origin_y) && game_shows(s);
    };
}

// New game has the focus in the main menu.
bool StartANewGame(const e2e::PictureTest& game_shows, e2e::XwdImage* shot) {
    if (!WaitFor("title-menu", TitleMenu, nullptr, 30)) return false;
    MoveTo(kNeutral);
    Keys("Return");
    return WaitFor("game", AfterTheOpeningScene(game_shows), shot, 30);
}

// Ends the game through the game menu, then leaves from the main menu.
void EndTheGameAndExit() {
    MoveTo(kNeutral);
    Keys("Escape");
    if (!WaitFor("game-menu", GameMenu)) return;
    Keys("e");
    if (!WaitFor("end-game-question", Question)) return;
    Keys("y");
    if (!WaitFor("title-menu-after-game", TitleMenu)) return;
    Keys("Escape");
    if (!WaitFor("exit-question", [](const e2e::XwdImage& s) { return !TitleMenu(s); })) return;
    Keys("y");
}

// The demonstration data, with the start script changed by `edit` when
// given (where the party stands, the time of day), and a fresh directory
// for the step pictures.
void MakeData(const e2e::Sandbox& sandbox, const std::string& artefact_dir,
              const std::function<std::string(const std::string&)>& edit = nullptr) {
    ASSERT_TRUE(sandbox.MakeDemonstrationData());
    sandbox.WriteWindowedConfig();
    if (edit) {
        ASSERT_TRUE(sandbox.EditStartScript(edit));
    }
    artefacts = std::string(TAMREL_BUILD_DIR) + "/tests/e2e-artefacts/" + artefact_dir;
    ASSERT_EQ(std::system(("rm -rf '" + artefacts + "' && mkdir -p '" + artefacts + "'").c_str()), 0);
    step = 0;
    missed.clear();
    origin_x = origin_y = -1;
}

e2e::XwdImage Artefact(int number, const std::string& name) {
    e2e::XwdImage shot;
    EXPECT_TRUE(shot.Load(StepPath(number, name))) << StepPath(number, name);
    return shot;
}

// ---- Modes and selection ----------------------------------------------------------

struct ModesOutcome {
    bool started = false, one_selected = false, attack_pressed = false, arrow_over_map = false, bow_in_hand = false;
};
ModesOutcome modes;

void SeeModesAndSelection(const std::string& display) {
    display_name = display;
    modes = {};
    if (!FindWindow()) return;
    modes.started = StartANewGame(DayTown, nullptr);
    if (!modes.started) return EndTheGameAndExit();

    // Key 2 selects the second hero alone.
    Keys("2");
    modes.one_selected = WaitFor("second-hero-selected", [](const e2e::XwdImage& s) {
        return Ring(s, Portrait(1)) > 100 && Ring(s, Portrait(0)) < 5 && Ring(s, Portrait(2)) < 5;
    });
    // A click on the attack icon presses it, and the select icon comes up.
    ClickAt(Centre(kAttackIcon));
    MoveTo(kNeutral);
    modes.attack_pressed = WaitFor("attack-pressed", [](const e2e::XwdImage& s) {
        return Ring(s, kAttackIcon) > 60 && Ring(s, kSelectIcon) < 5;
    });
    ClickAt(Centre(kSelectIcon));
    MoveTo(kNeutral);
    WaitFor("select-pressed", [](const e2e::XwdImage& s) { return Ring(s, kSelectIcon) > 60; });

    // Over the map the pointer is the arrow; with the bow taken from the
    // hero's first quick slot, it is the bow.
    const Box under_pointer{kSeenGrass.x, kSeenGrass.y, 20, 20};
    MoveTo(kSeenGrass);
    modes.arrow_over_map = WaitFor("arrow-over-the-map", [&under_pointer](const e2e::XwdImage& s) {
        return Count(s, under_pointer, IsArrow) > 15;
    });
    ClickAt(Centre(kFirstQuickSlot));
    MoveTo(kSeenGrass);
    const Box around_pointer{kSeenGrass.x - 16, kSeenGrass.y - 16, 32, 32};
    modes.bow_in_hand = WaitFor("bow-over-the-map", [&under_pointer, &around_pointer](const e2e::XwdImage& s) {
        return Count(s, under_pointer, IsArrow) < 3 && Count(s, around_pointer, IsWood) > 15;
    });
    // The bow back into its slot, then away.
    ClickAt(Centre(kFirstQuickSlot));
    EndTheGameAndExit();
}

using LookTest = e2e::XServerTest;

TEST_F(LookTest, ThePressedModeTheSelectedHeroesAndThePointerShowAtAGlance) {
    MakeData(sandbox_, "look-modes");
    const e2e::RunResult r = sandbox_.Run({}, Display(), 150, SeeModesAndSelection);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(missed.empty()) << "missed:" << missed;
    ASSERT_TRUE(modes.started);

    // New game selects the whole party: every portrait ringed; the select
    // mode's icon pressed and no other.
    const e2e::XwdImage game = Artefact(2, "game");
    for (int i = 0; i < 3; ++i) EXPECT_GT(Ring(game, Portrait(i)), 100) << "portrait " << i;
    for (int i = 3; i < 6; ++i) EXPECT_EQ(Ring(game, Portrait(i)), 0) << "portrait " << i;
    EXPECT_GT(Ring(game, kSelectIcon), 60);
    EXPECT_EQ(Ring(game, kAttackIcon), 0);

    EXPECT_TRUE(modes.one_selected);
    EXPECT_TRUE(modes.attack_pressed);
    EXPECT_TRUE(modes.arrow_over_map);
    EXPECT_TRUE(modes.bow_in_hand);
}

// ---- A new game with a thing in the hand ---------------------------------------------

// The bow taken from a quick slot is on the pointer when the game menu
// starts a new game: the old game goes with its pictures, and the new one
// shows the arrow over the map, never the old game's bow.
struct NewGameOutcome {
    bool started = false, bow_in_hand = false, asked = false, new_game = false, arrow_over_map = false;
};
NewGameOutcome in_hand;

void StartANewGameWithTheBowInHand(const std::string& display) {
    display_name = display;
    in_hand = {};
    if (!FindWindow()) return;
    in_hand.started = StartANewGame(DayTown, nullptr);
    if (!in_hand.started) return EndTheGameAndExit();
    Keys("2");
    WaitFor("second-hero-selected", [](const e2e::XwdImage& s) { return Ring(s, Portrait(0)) < 5; });
    const Box under_pointer{kSeenGrass.x, kSeenGrass.y, 20, 20};
    const Box around_pointer{kSeenGrass.x - 16, kSeenGrass.y - 16, 32, 32};
    ClickAt(Centre(kFirstQuickSlot));
    MoveTo(kSeenGrass);
    in_hand.bow_in_hand = WaitFor("bow-over-the-map", [&](const e2e::XwdImage& s) {
        return Count(s, under_pointer, IsArrow) < 3 && Count(s, around_pointer, IsWood) > 15;
    });
    MoveTo(kNeutral);
    Keys("Escape");
    if (!WaitFor("game-menu", GameMenu)) return EndTheGameAndExit();
    Keys("n");
    in_hand.asked = WaitFor("new-game-question", Question);
    if (!in_hand.asked) return EndTheGameAndExit();
    Keys("y");
    in_hand.new_game = WaitFor("new-game", AfterTheOpeningScene(DayTown), nullptr, 30);
    if (!in_hand.new_game) return EndTheGameAndExit();
    MoveTo(kSeenGrass);
    in_hand.arrow_over_map = WaitFor("arrow-over-the-new-map", [&under_pointer](const e2e::XwdImage& s) {
        return Count(s, under_pointer, IsArrow) > 15;
    });
    EndTheGameAndExit();
}

TEST_F(LookTest, ANewGameStartedWithAThingInTheHandShowsTheArrow) {
    MakeData(sandbox_, "look-new-game-in-hand");
    const e2e::RunResult r = sandbox_.Run({}, Display(), 150, StartANewGameWithTheBowInHand);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err.find("ERROR: AddressSanitizer"), std::string::npos) << r.err;
    EXPECT_TRUE(missed.empty()) << "missed:" << missed;
    ASSERT_TRUE(in_hand.started);
    EXPECT_TRUE(in_hand.bow_in_hand);
    EXPECT_TRUE(in_hand.asked);
    EXPECT_TRUE(in_hand.new_game);
    EXPECT_TRUE(in_hand.arrow_over_map);
}

// ---- The house's door ---------------------------------------------------------------

// The party starts in the house, on its first entry point inside the front
// door; a click on the door's square takes it out, a change of map, onto
// the town's lane before the house, whose door it then sees: the lane and
// the house's wall show at the view's right edge. (The view does not follow
// the party to the entry point it arrives at, so the town's door itself
// lies just beyond the view: that its square and the house's inside lead
// in is the maps' own test.)
constexpr Point kHouseEntry{6, 16};
constexpr Point kHouseFrontDoor{6, 17};

bool InTheHouse(const e2e::XwdImage& s) {
    return GameScreen(s) && Count(s, kView, IsGrass) < 500 && Count(s, kView, IsWood) > 5000;
}
bool IsFighterCoat(const e2e::Rgb& c) { return c.b >= 120 && c.b > c.r + 60 && c.b > c.g + 40; }
bool IsStone(const e2e::Rgb& c) {
    return c.r >= 110 && c.r <= 210 && c.r >= c.g && c.g >= c.b && c.r - c.b < 45;
}

struct DoorOutcome {
    bool started = false, out = false;
};
DoorOutcome door;

void GoOutByTheDoor(const std::string& display) {
    display_name = display;
    door = {};
    if (!FindWindow()) return;
    door.started = StartANewGame(InTheHouse, nullptr);
    if (!door.started) return EndTheGameAndExit();
    ClickAt(AnchorOf(kHouseFrontDoor, kHouseEntry));
    MoveTo(kNeutral);
    door.out = WaitFor("out-of-the-house", [](const e2e::XwdImage& s) {
        return GameScreen(s) && Count(s, kView, IsGrass) > 10000 && Count(s, kView, IsFighterCoat) > 20 &&
               Count(s, kView, IsStone) > 1000;
    }, nullptr, 40);
    EndTheGameAndExit();
}

TEST_F(LookTest, TheHousesDoorLeadsOutOntoTheLaneBeforeIt) {
    MakeData(sandbox_, "look-door", [](std::string start) {
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"local town = \"TOWN\"", "local town = \"HOUS\""},
                                       {"local gate_x, gate_y = 2, 19", "local gate_x, gate_y = 6, 14"}}) {
            const size_t at = start.find(from);
            if (at != std::string::npos) start.replace(at, from.size(), to);
        }
        return start;
    });
    const e2e::RunResult r = sandbox_.Run({}, Display(), 150, GoOutByTheDoor);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(missed.empty()) << "missed:" << missed;
    ASSERT_TRUE(door.started);
    EXPECT_TRUE(door.out) << "out of the house onto the lane";
}

// ---- The night ----------------------------------------------------------------------

// At midnight, with the party at the town's first entry point: the road
// two squares west of the party is lit only by the heroes' torches; the
// lamp at (6, 18) stands on its post with its lantern lit; grass far from
// every light shows the night's own dim light.
constexpr Point kTorchLit{0, 19};
constexpr Point kLampPost{6, 18};
constexpr Point kBesideTheLamp{6, 19};
constexpr Point kFarGrass{10, 15};

struct NightOutcome {
    bool started = false;
};
NightOutcome night;
int night_step = 0;
// Where the lantern hangs, about 50 pixels above the post's square.
Box LanternBox(Point post) { return {post.x - 8, post.y - 58, 16, 14}; }

void LookAroundAtNight(const std::string& display) {
    display_name = display;
    night = {};
    if (!FindWindow()) return;
    night.started = StartANewGame(GameScreen, nullptr);
    // The picture measured: once the lantern on the road's first lamp shows.
    const Point post = AnchorOf(kLampPost, kTownEntry);
    if (night.started)
        WaitFor("night", [post](const e2e::XwdImage& s) { return Count(s, LanternBox(post), IsLanternGlow) > 10; });
    night_step = step;
    EndTheGameAndExit();
}

TEST_F(LookTest, AtNightTheTorchesAndTheRoadsLampsLightTheWay) {
    MakeData(sandbox_, "look-night", [](std::string start) { return start + "SetRound(0)\n"; });
    const e2e::RunResult r = sandbox_.Run({}, Display(), 150, LookAroundAtNight);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(missed.empty()) << "missed:" << missed;
    ASSERT_TRUE(night.started);
    const e2e::XwdImage shot = Artefact(night_step, "night");

    const int far = Brightness(shot, AnchorOf(kFarGrass, kTownEntry));
    const int torch = Brightness(shot, AnchorOf(kTorchLit, kTownEntry));
    const int lamp = Brightness(shot, AnchorOf(kBesideTheLamp, kTownEntry));
    EXPECT_GT(far, 20) << "the night's own light";
    EXPECT_LT(far, 150) << "night it is";
    EXPECT_GT(torch, 2 * far) << "the torches light the party's ground";
    EXPECT_GT(lamp, 2 * far) << "the lamp lights the road";
    EXPECT_GT(Count(shot, LanternBox(AnchorOf(kLampPost, kTownEntry)), IsLanternGlow), 10) << "the lantern";
}

}  // namespace
