// The information window of a hero, as a player uses it: a right click on
// Bran's portrait opens it; one click takes his sword off the hand, one
// puts it in the inventory; a right click on it shows its page; Escape
// closes the window, and the quick slot shows the sword no longer worn.
// Opened again, one click takes the sword and one puts it on the hand, and
// after Escape the quick slot shows it worn again. At 16 and 32 bits. A
// thing taken from one hero's quick slots goes to another by her window.
// And a shield put on the doll pushes the burning torch out of the hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/screenwait.h"
#include "e2e/townview.h"
#include "e2e/xserver_test.h"
#include "e2e/xwd.h"

namespace {

using e2e::Box;

const e2e::Sandbox* running_in = nullptr;
int origin_x = -1, origin_y = -1;

constexpr int kSeenGrassX = 423, kSeenGrassY = 145;
// Bran's portrait, and his first quick slot, which shows his sword.
constexpr int kPortraitX = 37, kPortraitY = 37;
constexpr Box kQuickSlot{117, 362, 32, 32};
// The window: the doll's weapon hand, the first and the last inventory
// cell, the inventory as a whole, and the page.
constexpr Box kWeaponHand{185, 120, 32, 32};
constexpr Box kFirstCell{236, 40, 32, 32};
constexpr Box kLastCell{542, 176, 32, 32};
constexpr Box kInventory{236, 40, 340, 170};
constexpr Box kPage{24, 326, 592, 96};
// Bran's second and third quick slots (his shield, then his armour; two
// to a row), the
// icon of select mode, and Wren's portrait.
constexpr Box kSecondQuickSlot{151, 362, 32, 32};
constexpr Box kThirdQuickSlot{117, 396, 32, 32};
constexpr Box kSelectIcon{82, 362, 32, 32};
constexpr int kWrenX = 37, kWrenY = 90;

struct Outcome {
    bool town = false, opened = false, taken_off = false, put_down = false, page = false, closed = false;
    bool worn_at_start = false, worn_after_taking_off = true;
    bool reopened = false, taken = false, put_on = false, closed_again = false, worn_at_end = false;
};
Outcome outcome;

using e2e::Near;

double Changed(const e2e::XwdImage& a, const e2e::XwdImage& b, const Box& box) {
    return e2e::ChangedShare(a, b, origin_x, origin_y, box, 2);
}

// The share of pixels that differ between a box of one picture and another
// box of the same size of another.
double Differs(const e2e::XwdImage& a, const Box& in_a, const e2e::XwdImage& b, const Box& in_b) {
    int changed = 0, total = 0;
    for (int y = 0; y < in_a.h; y += 2)
        for (int x = 0; x < in_a.w; x += 2) {
            ++total;
            if (!Near(a.At(origin_x + in_a.x + x, origin_y + in_a.y + y), b.At(origin_x + in_b.x + x, origin_y + in_b.y + y)))
                ++changed;
        }
    return total ? static_cast<double>(changed) / total : 0;
}

// The shield's red.
int RedPixels(const e2e::XwdImage& shot, const Box& box) {
    int red = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x) {
            const e2e::Rgb p = shot.At(origin_x + x, origin_y + y);
            if (p.r > 140 && p.g < 80 && p.b < 80) ++red;
        }
    return red;
}

// A worn thing's cell has a brass edge, 3 and 4 pixels in.
bool ShowsWorn(const e2e::XwdImage& shot, const Box& cell) {
    int brass = 0;
    for (int y = cell.y + 8; y < cell.y + 24; ++y) {
        const e2e::Rgb edge = shot.At(origin_x + cell.x + 4, origin_y + y);
        if (Near(edge, e2e::Rgb{214, 170, 64}) || (edge.r > 180 && edge.g > 130 && edge.g < 200 && edge.b < 110))
            ++brass;
    }
    return brass >= 12;
}

void Click(const std::string& display, const Box& box, int button = 1) {
    e2e::Click(display, origin_x + box.x + box.w / 2, origin_y + box.y + box.h / 2, button);
}

std::string ShotPath(const std::string& name) { return running_in->Path(name + ".xwd"); }

// One click, then screenshots until the box differs from `before`.
bool ClickUntilChanged(const std::string& display, const Box& target, int button, const Box& watched,
                       const e2e::XwdImage& before, const std::string& name, e2e::XwdImage* after) {
    Click(display, target, button);
    return e2e::ScreenshotUntil(
        display, ShotPath(name), [&](const e2e::XwdImage& shot) { return Changed(before, shot, watched) > 0.15; }, 50,
        after);
}

bool OpenWindow(const std::string& display, const e2e::XwdImage& game, const std::string& name,
                e2e::XwdImage* window) {
    e2e::Click(display, origin_x + kPortraitX, origin_y + kPortraitY, 3);
    return e2e::ScreenshotUntil(
        display, ShotPath(name), [&](const e2e::XwdImage& shot) { return Changed(game, shot, kInventory) > 0.5; }, 50,
        window);
}

bool CloseWindow(const std::string& display, const e2e::XwdImage& window, const std::string& name,
                 e2e::XwdImage* game) {
    e2e::SendKeys(display, "Escape");
    return e2e::ScreenshotUntil(
        display, ShotPath(name), [&](const e2e::XwdImage& shot) { return Changed(window, shot, kInventory) > 0.5; },
        50, game);
}

// A closed window gives back the picture it covered, and the quick slots
// catch up with its moves at the game's next frame: whether the slot comes
// to show its thing worn (or not), the last look in *shot.
bool QuickSlotComesToShow(const std::string& display, const std::string& name, const Box& slot, bool worn,
                          e2e::XwdImage* shot) {
    return e2e::ScreenshotUntil(
        display, ShotPath(name), [&](const e2e::XwdImage& s) { return ShowsWorn(s, slot) == worn; }, 50, shot);
}

// Alt+X, and Yes once the question shows over the last picture.
void Leave(const std::string& display, const e2e::XwdImage& last) {
    e2e::SendKeys(display, "alt+x");
    e2e::ScreenshotUntil(
        display, ShotPath("exit"), [&](const e2e::XwdImage& shot) { return Changed(last, shot, kPage) > 0.1; }, 50);
    e2e::SendKeys(display, "y");
}

void MoveTheSword(const std::string& display) {
    e2e::XwdImage town;
    outcome.town = e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &town, {330, 470});
    if (!outcome.town) return;
    outcome.worn_at_start = ShowsWorn(town, kQuickSlot);

    e2e::XwdImage window, hand, put, page, game;
    outcome.opened = OpenWindow(display, town, "01-open", &window);
    if (!outcome.opened) return;
    outcome.taken_off = ClickUntilChanged(display, kWeaponHand, 1, kWeaponHand, window, "02-taken-off", &hand);
    if (!outcome.taken_off) return;
    outcome.put_down = ClickUntilChanged(display, kLastCell, 1, kLastCell, hand, "03-put-down", &put);
    if (!outcome.put_down) return;
    // The page is two lines of text on the window's background.
    Click(display, kLastCell, 3);
    outcome.page = e2e::ScreenshotUntil(
        display, ShotPath("04-page"), [&](const e2e::XwdImage& shot) { return Changed(put, shot, kPage) > 0.02; }, 50,
        &page);
    outcome.closed = CloseWindow(display, page, "05-closed", &game);
    if (!outcome.closed) return;
    outcome.worn_after_taking_off = !QuickSlotComesToShow(display, "05-slot", kQuickSlot, false, &game);

    e2e::XwdImage again, held, on, end;
    outcome.reopened = OpenWindow(display, game, "06-open-again", &again);
    if (!outcome.reopened) return;
    // Opened again, the window lists the sword first among the things carried.
    outcome.taken = ClickUntilChanged(display, kFirstCell, 1, kFirstCell, again, "07-taken", &held);
    if (!outcome.taken) return;
    outcome.put_on = ClickUntilChanged(display, kWeaponHand, 1, kWeaponHand, held, "08-put-on", &on);
    if (!outcome.put_on) return;
    outcome.closed_again = CloseWindow(display, on, "09-closed-again", &end);
    if (outcome.closed_again) outcome.worn_at_end = QuickSlotComesToShow(display, "09-slot", kQuickSlot, true, &end);
    Leave(display, end);
}

struct GiftOutcome {
    bool town = false, in_hand = false, opened = false, given = false, closed = false, shifted = false;
    int red_before = -1, red_after = -1;
    double armour_differs = -1;
};
GiftOutcome gift;

// Bran's shield from his quick slots into the pointer's hand, Wren's window
// opened by her portrait, and one click in her inventory: Bran gives it, so
// his quick slots close up and his armour shows where the shield was.
void GiveTheShield(const std::string& display) {
    e2e::XwdImage town, hand, window, given, game;
    gift.town = e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &town, {330, 470});
    if (!gift.town) return;
    // With a thing in the hand no mode icon is checked.
    gift.in_hand = ClickUntilChanged(display, kSecondQuickSlot, 1, kSelectIcon, town, "01-in-hand", &hand);
    if (!gift.in_hand) return;
    e2e::Click(display, origin_x + kWrenX, origin_y + kWrenY, 3);
    gift.opened = e2e::ScreenshotUntil(
        display, ShotPath("02-open"), [&](const e2e::XwdImage& shot) { return Changed(hand, shot, kInventory) > 0.5; },
        50, &window);
    if (!gift.opened) return;
    gift.given = ClickUntilChanged(display, kLastCell, 1, kLastCell, window, "03-given", &given);
    if (!gift.given) return;
    gift.closed = CloseWindow(display, given, "04-closed", &game);
    // The cells' wooden background follows the screen and shows through
    // about a fifth of the icon's middle; over an empty cell nearly all of
    // it would differ.
    const auto middle = [](const Box& cell) { return Box{cell.x + 10, cell.y + 10, 12, 12}; };
    if (gift.closed) {
        gift.red_before = RedPixels(town, kSecondQuickSlot);
        gift.red_after = RedPixels(game, kSecondQuickSlot);
        gift.armour_differs = Differs(town, middle(kThirdQuickSlot), game, middle(kSecondQuickSlot));
        gift.shifted = gift.red_before > 20 && gift.red_after < 3 && gift.armour_differs < 0.4;
    }
    Leave(display, game);
}

struct PushOutcome {
    bool town = false, lit_at_start = false, opened = false, taken = false, put_on = false, closed = false;
    bool shield_worn = false, held_among_carried = true, torch_worn_in_slot = true, shield_worn_in_slot = false;
};
PushOutcome push;

// Bran holds his sword and his burning torch, which takes no hand. His
// shield from the inventory put on the doll takes the torch's place in his
// other hand: the torch goes among the things carried, no longer held, and
// his quick slots show it so after the window closes.
void PushTheTorchOut(const std::string& display) {
    constexpr Box kOtherHand{185, 154, 32, 32};
    constexpr Box kTorchQuickSlot{117, 430, 32, 32};
    constexpr Box kDollChest{100, 80, 48, 40};
    e2e::XwdImage town, window, held, on, game;
    push.town = e2e::PlayToTheGreeting(display, *running_in, &origin_x, &origin_y, &town, {330, 470});
    if (!push.town) return;
    push.lit_at_start = ShowsWorn(town, kTorchQuickSlot);
    push.opened = OpenWindow(display, town, "01-open", &window);
    if (!push.opened) return;
    // The window lists the shield first among the things carried.
    push.taken = ClickUntilChanged(display, kFirstCell, 1, kFirstCell, window, "02-shield-taken", &held);
    if (!push.taken) return;
    push.put_on = ClickUntilChanged(display, kDollChest, 1, kOtherHand, held, "03-put-on", &on);
    if (!push.put_on) return;
    // The cell the shield left shows the torch now.
    e2e::ScreenshotUntil(
        display, ShotPath("04-torch-carried"),
        [&](const e2e::XwdImage& shot) { return Changed(held, shot, kFirstCell) > 0.15; }, 50, &on);
    push.shield_worn = ShowsWorn(on, kOtherHand);
    // The first row holds all he carries; none of it is held any more.
    push.held_among_carried = false;
    for (int column = 0; column < 10; ++column)
        push.held_among_carried |= ShowsWorn(on, Box{kFirstCell.x + column * 34, kFirstCell.y, 32, 32});
    push.closed = CloseWindow(display, on, "05-closed", &game);
    if (!push.closed) return;
    push.torch_worn_in_slot = !QuickSlotComesToShow(display, "05-slots", kTorchQuickSlot, false, &game);
    push.shield_worn_in_slot = ShowsWorn(game, kSecondQuickSlot);
    Leave(display, game);
}

// The demonstration at the colour depth, played by `play` on the display.
e2e::RunResult Play(const e2e::Sandbox& sandbox, const std::string& display, int depth,
                    void (*play)(const std::string& display)) {
    e2e::RunResult failed;
    if (!sandbox.MakeDemonstrationData()) {
        failed.err = "the demonstration's data could not be made";
        return failed;
    }
    sandbox.WriteWindowedConfig(depth);
    running_in = &sandbox;
    return sandbox.Run({"-q"}, display, 150.0, play);
}

class InfoTest : public e2e::XServerTest, public ::testing::WithParamInterface<int> {};

TEST_P(InfoTest, TheSwordGoesFromTheHandToTheInventoryAndBackByClicks) {
    outcome = Outcome{};
    const e2e::RunResult r = Play(sandbox_, Display(), GetParam(), MoveTheSword);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(outcome.town);
    EXPECT_TRUE(outcome.worn_at_start) << "the quick slot does not show the sword worn";
    ASSERT_TRUE(outcome.opened) << "a right click on the portrait opened nothing";
    EXPECT_TRUE(outcome.taken_off) << "a click on the weapon hand changed nothing";
    EXPECT_TRUE(outcome.put_down) << "a click on an inventory cell changed nothing";
    EXPECT_TRUE(outcome.page) << "a right click on the sword showed no page";
    ASSERT_TRUE(outcome.closed) << "Escape did not close the window\n" << r.err;
    EXPECT_FALSE(outcome.worn_after_taking_off) << "the quick slot still shows the sword worn";
    ASSERT_TRUE(outcome.reopened);
    EXPECT_TRUE(outcome.taken);
    EXPECT_TRUE(outcome.put_on);
    ASSERT_TRUE(outcome.closed_again);
    EXPECT_TRUE(outcome.worn_at_end) << "the quick slot does not show the sword worn again";
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Depths, InfoTest, ::testing::Values(16, 32));

using GiftTest = e2e::XServerTest;

TEST_F(GiftTest, AThingInThePointersHandGoesToTheHeroWhoseWindowTakesIt) {
    gift = GiftOutcome{};
    const e2e::RunResult r = Play(sandbox_, Display(), 32, GiveTheShield);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(gift.town);
    ASSERT_TRUE(gift.in_hand) << "a click on the quick slot took nothing into the hand";
    ASSERT_TRUE(gift.opened) << "a right click on Wren's portrait opened nothing";
    EXPECT_TRUE(gift.given) << "a click in Wren's inventory changed nothing";
    ASSERT_TRUE(gift.closed) << r.err;
    EXPECT_TRUE(gift.shifted) << "Bran's quick slots still hold the shield: red " << gift.red_before << " then "
                              << gift.red_after << ", the armour's middle differs by " << gift.armour_differs;
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

using PushTest = e2e::XServerTest;

TEST_F(PushTest, AShieldPutOnTheDollPushesTheBurningTorchOutOfTheHandAndItIsNoLongerHeld) {
    push = PushOutcome{};
    const e2e::RunResult r = Play(sandbox_, Display(), 32, PushTheTorchOut);
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(push.town);
    EXPECT_TRUE(push.lit_at_start) << "the quick slot does not show the torch held";
    ASSERT_TRUE(push.opened) << "a right click on the portrait opened nothing";
    ASSERT_TRUE(push.taken) << "a click on the shield's cell changed nothing";
    ASSERT_TRUE(push.put_on) << "a click on the doll did not put the shield in the other hand";
    EXPECT_TRUE(push.shield_worn) << "the shield's cell on the doll has no brass edge";
    EXPECT_FALSE(push.held_among_carried) << "a thing among the things carried is still held";
    ASSERT_TRUE(push.closed) << r.err;
    EXPECT_FALSE(push.torch_worn_in_slot) << "the quick slot still shows the torch held";
    EXPECT_TRUE(push.shield_worn_in_slot) << "the quick slot does not show the shield worn";
    EXPECT_EQ(r.exit_status, 0) << r.err;
}

}  // namespace
