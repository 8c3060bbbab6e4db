// The heroes' kit as a player uses it from the quick slots.
//
// Wren drinks her healing draught: chosen alone (key 2), a click on the
// draught in her quick slots puts it on the pointer, and a click on her on
// the map hands it to her; her hit points go up (the program's state report
// tells them, and the health bar beside her portrait grows), and the flask
// is back in her slots. So that there is a wound to close, this game's start
// script wounds her as she is made.
//
// Odo casts Fireball on the merchant's pack: chosen alone (key 3), a click on
// Fireball in his quick slots and a click on the ground between the two
// young wolves; both fall to the fire. So that the pack is on the screen from
// the start, this game's party comes in on the road a few steps west of the
// meadow where the pack lies, and the pack is called as the game begins.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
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

enum Record { kWren = 1, kOdo = 2, kYoungWolf = 9 };

// The quick slots: two columns of 32-pixel cells, 34 pixels apart, from
// (117, 362); cell i is column i mod 2, row i div 2.
constexpr Point QuickSlot(int cell) { return {117 + 34 * (cell % 2) + 16, 362 + 34 * (cell / 2) + 16}; }
constexpr Box kQuickSlots{117, 362, 66, 100};
constexpr Box QuickSlotBox(int cell) { return {117 + 34 * (cell % 2), 362 + 34 * (cell / 2), 32, 32}; }
constexpr Point kNeutral{320, 420};
// Wren's kit: bow, arrows, daggers, armour, then the draught.
constexpr int kDraughtCell = 4;
// Odo's spells come first: Light, Fire bolt, Fireball.
constexpr int kFireballCell = 2;

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;
std::optional<e2e::StateReport> report;

std::string ShotPath(const std::string& name) { return running_in->Path(name + ".xwd"); }
void Click(const std::string& display, Point p) { e2e::Click(display, origin_x + p.x, origin_y + p.y); }
void RestThePointer(const std::string& display) { e2e::MovePointer(display, origin_x + kNeutral.x, origin_y + kNeutral.y); }
double Changed(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box) {
    return e2e::ChangedShare(a, b, origin_x, origin_y, box, 1);
}

// Chooses one hero by its key and waits until the quick slots show its kit.
bool ChooseAlone(const std::string& display, const char* key, const e2e::XwdImage& before, e2e::XwdImage* after) {
    e2e::SendKeys(display, key);
    return e2e::ScreenshotUntil(
        display, ShotPath(std::string("chosen-") + key),
        [&](const e2e::XwdImage& shot) { return Changed(before, shot, kQuickSlots) > 0.1; }, 50, after);
}

void Leave(const std::string& display, const e2e::XwdImage& last) {
    e2e::AltKey(display, "x");
    constexpr Box kQuestion{160, 184, 320, 112};
    e2e::ScreenshotUntil(
        display, ShotPath("exit"), [&](const e2e::XwdImage& shot) { return Changed(last, shot, kQuestion) > 0.3; },
        50);
    e2e::SendKeys(display, "y");
}

// ---- The draught ----------------------------------------------------------

struct Drink {
    bool town = false, chosen = false, in_hand = false, healed = false, bar_grew = false, flask_back = false;
    int hp_before = -1, hp_after = -1;
};
Drink drink;

// The flask's icon covers about a tenth of its cell.
constexpr double kFlaskShare = 0.05;
// The health bar beside Wren's portrait, the second of the column.
constexpr Box kWrenHealthBar{47, 68, 9, 46};

void DrinkTheDraught(const std::string& display) {
    e2e::XwdImage town;
    drink.town = e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &town);
    if (!drink.town) return;
    e2e::XwdImage wren;
    drink.chosen = ChooseAlone(display, "2", town, &wren);
    if (!drink.chosen) return;
    GameState state;
    if (!report->Latest(&state) || !state.Find(kWren)) return;
    drink.hp_before = state.Find(kWren)->hp;

    Click(display, QuickSlot(kDraughtCell));
    RestThePointer(display);
    e2e::XwdImage in_hand;
    drink.in_hand = e2e::ScreenshotUntil(
        display, ShotPath("in-hand"),
        [&](const e2e::XwdImage& shot) { return Changed(wren, shot, QuickSlotBox(kDraughtCell)) > kFlaskShare; }, 25,
        &in_hand);
    if (!drink.in_hand) return;

    Click(display, e2e::AnchorOf(state, *state.Find(kWren)));
    RestThePointer(display);
    e2e::XwdImage drunk;
    drink.bar_grew = e2e::ScreenshotUntil(
        display, ShotPath("drunk"),
        [&](const e2e::XwdImage& shot) { return Changed(in_hand, shot, kWrenHealthBar) > 0.1; }, 25, &drunk);
    drink.healed = report->Until(
        [&](const GameState& now) { return now.Find(kWren) && now.Find(kWren)->hp > drink.hp_before; }, &state, 20);
    if (state.Find(kWren)) drink.hp_after = state.Find(kWren)->hp;
    drink.flask_back = Changed(in_hand, drunk, QuickSlotBox(kDraughtCell)) > kFlaskShare;
    Leave(display, drunk);
}

using HeroesKitTest = e2e::XServerTest;

TEST_F(HeroesKitTest, WrenDrinksHerDraughtFromAQuickSlotHandedToHerAndHerWoundsClose) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    const std::string fit_out = "function FitOutHero(hero)\n";
    bool found = false;
    ASSERT_TRUE(sandbox_.EditStartScript([&](const std::string& start) {
        std::string wounded = start;
        const size_t at = wounded.find(fit_out);
        found = at != std::string::npos;
        if (found)
            wounded.insert(at + fit_out.size(), "    if GetCharName(hero) == \"Wren\" then CharWound(hero, 12, 0) end\n");
        return wounded;
    }));
    ASSERT_TRUE(found);
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    drink = Drink{};
    e2e::StateReportAsked asked;
    report.emplace(sandbox_);
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 120.0, DrinkTheDraught);
    report.reset();
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(drink.town);
    ASSERT_TRUE(drink.chosen) << "the quick slots did not turn to Wren's";
    ASSERT_LT(drink.hp_before, 24) << "Wren was not wounded";
    ASSERT_TRUE(drink.in_hand) << "the draught did not leave its quick slot for the pointer";
    EXPECT_TRUE(drink.healed) << "Wren's hit points stayed at " << drink.hp_before;
    EXPECT_GT(drink.hp_after, drink.hp_before);
    EXPECT_TRUE(drink.bar_grew) << "the health bar beside Wren's portrait did not change";
    EXPECT_TRUE(drink.flask_back) << "the flask did not come back to Wren's quick slots";
}

// ---- Fireball -------------------------------------------------------------

struct Burst {
    bool town = false, pack_seen = false, chosen = false, pack_fell = false;
    int wolves_left = -1;
};
Burst burst;

int YoungWolves(const GameState& state) { return static_cast<int>(state.All(kYoungWolf).size()); }

void CastFireballOnThePack(const std::string& display) {
    e2e::XwdImage town;
    burst.town = e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &town);
    if (!burst.town) return;
    GameState state;
    burst.pack_seen = report->Until([](const GameState& now) { return YoungWolves(now) == 2; }, &state, 10);
    if (!burst.pack_seen) return;
    e2e::XwdImage odo;
    burst.chosen = ChooseAlone(display, "3", town, &odo);
    if (!burst.chosen) return;

    // The click on Fireball readies it, the click on the ground casts it:
    // the program takes the two clicks in the order they came.
    Click(display, QuickSlot(kFireballCell));
    RestThePointer(display);
    if (!report->Latest(&state)) return;
    const std::vector<e2e::Figure> pack = state.All(kYoungWolf);
    if (pack.size() != 2) return;
    const Point between{(pack[0].x + pack[1].x) / 2, (pack[0].y + pack[1].y) / 2};
    Click(display, state.Anchor(between));
    RestThePointer(display);
    burst.pack_fell = report->Until([](const GameState& now) { return YoungWolves(now) == 0; }, &state, 30);
    burst.wolves_left = YoungWolves(state);
    e2e::XwdImage after;
    e2e::ScreenshotInto(display, ShotPath("fireball"), &after);
    Leave(display, after);
}

TEST_F(HeroesKitTest, OdoCastsFireballOnThePackAndBothYoungWolvesFall) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    const std::string gate = "local gate_x, gate_y = 2, 19";
    bool found = false;
    ASSERT_TRUE(sandbox_.EditStartScript([&](const std::string& start) {
        std::string by_the_meadow = start;
        const size_t at = by_the_meadow.find(gate);
        found = at != std::string::npos;
        if (found) by_the_meadow.replace(at, gate.size(), "local gate_x, gate_y = 35, 19");
        return by_the_meadow + "\nTask.CallThePack()\n";
    }));
    ASSERT_TRUE(found);
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    burst = Burst{};
    e2e::StateReportAsked asked;
    report.emplace(sandbox_);
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), 120.0, CastFireballOnThePack);
    report.reset();
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(burst.town);
    ASSERT_TRUE(burst.pack_seen) << "the pack did not come onto the meadow";
    ASSERT_TRUE(burst.chosen) << "the quick slots did not turn to Odo's";
    EXPECT_TRUE(burst.pack_fell) << burst.wolves_left << " young wolves still stand";
}

}  // namespace
