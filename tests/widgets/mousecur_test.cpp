/*
 * Tests the mouse pointer module. SetMouseCursor installs a PlayableMultiAnim definition, and
 * GetMouseCursorImage returns the bitmap built from its current frame. UpdateMouseCursor advances
 * the animation one tick and rebuilds the image only when the shown frame changes;
 * MouseCursorBuildCount counts those builds. The focus is the definition's hot spot, or the centre
 * when it reports -1. An open Dialog shows the host's default pointer and restores the earlier one
 * on Close. WithdrawMouseCursor swaps a definition that is about to be destroyed out of the
 * current pointer and out of every KeptMouseCursor that holds it.
 */
#include "widgets/mousecur.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "harness/gui.h"
#include "harness/headless.h"
#include "maf/animplay.h"
#include "maf/sprite.h"
#include "support/dirtyrct.h"
#include "widgets/dialog.h"
#include "widgets/widget.h"
#include "support/host.h"

namespace {

// One frame's colour, 8 bits per channel, used both for the frame's pixels and for makecol
// comparisons.
struct Rgb {
    uint8_t r, g, b;
};

// A cursor whose frames are squares of one colour each; a sequence, when
// asked for, loops over them showing each for `delay` ticks.
class CursorDefinition : public PlayableMultiAnim {
public:
    // Leaving the hot spot at its -1 defaults hands the focus to the cursor code, which the first
    // test shows falls at the centre: 3,3 for a side of 6.
    CursorDefinition(const std::vector<Rgb>& frames, int side, int32_t delay, int32_t hot_x = -1,
                     int32_t hot_y = -1)
        : hot_x_(hot_x), hot_y_(hot_y) {
        for (const Rgb& colour : frames) {
            std::vector<uint8_t> pixels;
            // Three bytes per pixel in r, g, b order, so the buffer holds side*side*3 bytes, which
            // is the layout kPixelsRgb declares to AddFrame.
            for (int i = 0; i < side * side; ++i) pixels.insert(pixels.end(), {colour.r, colour.g, colour.b});
            AddFrame(pixels.data(), side, side, 0, 0, kPixelsRgb, kOpaque, false);
        }
        // With a delay of zero or less no sequence is added, so the definition stays a still
        // picture of frame 0 that is never rebuilt.
        if (delay <= 0) return;
        auto* loop = new AnimSequence(AnimSequenceType::Loop);
        // One step per frame, in order, each lasting `delay` ticks; with {red, blue} and 2 the
        // loop runs red, red, blue, blue, and starts again.
        for (int32_t i = 0; i < static_cast<int32_t>(frames.size()); ++i) loop->InsertStep(i, i, 0, 0, delay, 0, -1);
        AddSequence(loop);
    }
    int32_t GetHotX() const override { return hot_x_; }
    int32_t GetHotY() const override { return hot_y_; }

private:
    // Returned unchanged to the cursor code, including the -1 meaning "no hot spot".
    int32_t hot_x_, hot_y_;
};

// Magenta is the mask colour of truecolour bitmaps, so frames of it come out transparent.
const Rgb kRed = {255, 0, 0}, kBlue = {0, 0, 255}, kMagenta = {255, 0, 255};

// Packs at the current colour depth, so it matches getpixel only on bitmaps of that depth.
int ColourOf(const Rgb& c) { return makecol(c.r, c.g, c.b); }

class MouseCursorTest : public ::testing::Test {
protected:
    // Clears the pointer so the cursor module is not left holding a definition that died with the
    // test's stack frame.
    void TearDown() override { SetMouseCursor(nullptr); }
    harness::GuiHarness gui_{16};
};

TEST_F(MouseCursorTest, ThePointerIsTheCurrentFrameWithItsFocusAtTheCentre) {
    CursorDefinition cursor({kRed, kBlue}, 6, 2);
    SetMouseCursor(&cursor);
    EXPECT_EQ(GetMouseCursor(), &cursor);
    BITMAP* image = GetMouseCursorImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 6);
    EXPECT_EQ(getpixel(image, 2, 2), ColourOf(kRed));
    // With no mouse driver, the library's mouse_sprite is the built image itself, not a copy.
    EXPECT_EQ(mouse_sprite, image) << "no mouse driver: the updater draws these";
    // Side 6 with no hot spot: 6 / 2 = 3 on each axis.
    EXPECT_EQ(mouse_x_focus, 3);
    EXPECT_EQ(mouse_y_focus, 3);
}

TEST_F(MouseCursorTest, TheFocusIsTheHotSpotWhenTheDefinitionHasOne) {
    CursorDefinition cursor({kRed}, 6, 0, 1, 5);
    SetMouseCursor(&cursor);
    EXPECT_EQ(mouse_x_focus, 1);
    EXPECT_EQ(mouse_y_focus, 5);
}

TEST_F(MouseCursorTest, TheAnimationAdvancesOnceAFrameAndTheImageFollowsIt) {
    CursorDefinition cursor({kRed, kBlue}, 6, 2);
    SetMouseCursor(&cursor);
    // Counted after the set, so only rebuilds caused by updates are measured: red to blue after
    // one update (+1), blue held for one more (+1), then red again (+2).
    const int32_t built = MouseCursorBuildCount();
    UpdateMouseCursor();  // the first step's two ticks are over
    EXPECT_EQ(getpixel(GetMouseCursorImage(), 0, 0), ColourOf(kBlue));
    EXPECT_EQ(MouseCursorBuildCount(), built + 1);
    UpdateMouseCursor();  // blue stays for another tick: nothing is built
    EXPECT_EQ(MouseCursorBuildCount(), built + 1);
    UpdateMouseCursor();
    EXPECT_EQ(getpixel(GetMouseCursorImage(), 0, 0), ColourOf(kRed));
    EXPECT_EQ(MouseCursorBuildCount(), built + 2);
}

TEST_F(MouseCursorTest, SettingTheSameDefinitionAgainDoesNotRestartIt) {
    CursorDefinition cursor({kRed, kBlue}, 6, 2);
    SetMouseCursor(&cursor);
    UpdateMouseCursor();
    const int32_t built = MouseCursorBuildCount();
    // The same pointer again keeps its animation state: the image stays on blue and nothing is
    // rebuilt.
    SetMouseCursor(&cursor);
    EXPECT_EQ(getpixel(GetMouseCursorImage(), 0, 0), ColourOf(kBlue));
    EXPECT_EQ(MouseCursorBuildCount(), built);
}

TEST_F(MouseCursorTest, AOneFrameDefinitionIsBuiltOnce) {
    CursorDefinition cursor({kRed}, 4, 0);
    // Counted before the set: the set builds once, and without a sequence the 50 updates build
    // nothing.
    const int32_t built = MouseCursorBuildCount();
    SetMouseCursor(&cursor);
    for (int i = 0; i < 50; ++i) UpdateMouseCursor();
    EXPECT_EQ(MouseCursorBuildCount(), built + 1);
}

TEST_F(MouseCursorTest, NoneGivesBackTheLibrarysArrow) {
    CursorDefinition cursor({kRed}, 4, 0);
    SetMouseCursor(&cursor);
    SetMouseCursor(nullptr);
    EXPECT_EQ(GetMouseCursor(), nullptr);
    EXPECT_EQ(GetMouseCursorImage(), nullptr);
    // A null mouse_sprite is what leaves the library to draw its own arrow.
    EXPECT_EQ(mouse_sprite, nullptr);
    // Must be harmless with no definition installed.
    UpdateMouseCursor();  // nothing to play
}

TEST_F(MouseCursorTest, MaskColouredPixelsStayTransparent) {
    CursorDefinition cursor({kMagenta}, 4, 0);
    SetMouseCursor(&cursor);
    // The magenta frame reads back as the bitmap's mask colour, so it is drawn transparent.
    EXPECT_EQ(getpixel(GetMouseCursorImage(), 1, 1), bitmap_mask_color(GetMouseCursorImage()));
}

TEST_F(MouseCursorTest, TheCursorFollowsScriptedMovesAndAnimates) {
    const int under = makecol(40, 40, 40);
    clear_to_color(gui_.BackBuffer(), under);
    CursorDefinition cursor({kRed, kBlue}, 6, 2);
    // For this scope Host::default_mouse_cursor is this definition, so Dialog::Open installs it.
    HostScope pointer(HostWith<PlayableMultiAnim*>(&Host::default_mouse_cursor, &cursor));
    Dialog dialog;
    Widget widget;
    widget.SetGeometry(500, 400, 40, 20);
    dialog.AddWidget(&widget);
    dialog.Open(nullptr);
    EXPECT_EQ(GetMouseCursor(), &cursor) << "an open dialog shows the default pointer";
    // Marks the whole 640x480 display dirty so the first Update paints all of it.
    AddDirtyRect(0, 0, 640, 480);

    gui_.MoveMouse(100, 100);
    dialog.Update();
    // Focus 3,3 puts the 6-pixel square at 97..102 for a pointer at 100,100; 103 is the first
    // pixel past it.
    EXPECT_EQ(getpixel(gui_.Display(), 97, 97), ColourOf(kRed));
    EXPECT_EQ(getpixel(gui_.Display(), 102, 102), ColourOf(kRed));
    EXPECT_EQ(getpixel(gui_.Display(), 103, 103), under);

    gui_.MoveMouse(200, 150);
    // One tick moves the animation to blue before the redraw at the new place.
    UpdateMouseCursor();
    dialog.Update();
    EXPECT_EQ(getpixel(gui_.Display(), 200, 150), ColourOf(kBlue));
    EXPECT_EQ(getpixel(gui_.Display(), 100, 100), under) << "the old place is repaired";
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 200, 150), under) << "the back buffer keeps no pointer";

    dialog.Close();
    EXPECT_EQ(GetMouseCursor(), nullptr) << "closing gives back the pointer from before";
}

// A definition about to go leaves the pointer and every kept pointer,
// a dialog's among them, for the replacement; the other kept pointers stay.
TEST_F(MouseCursorTest, AWithdrawnDefinitionIsShownNowhereAgain) {
    // Owned by a unique_ptr so it can be destroyed partway through, after it has been withdrawn.
    auto lent = std::make_unique<CursorDefinition>(std::vector<Rgb>{kRed, kBlue}, 6, 2);
    CursorDefinition replacement({kBlue}, 4, 0), other({kMagenta}, 4, 0);
    // With no default the covering dialog's Open sets the pointer to null and keeps lent as the
    // pointer to restore.
    HostScope no_default(HostWith(&Host::default_mouse_cursor, static_cast<PlayableMultiAnim*>(nullptr)));
    SetMouseCursor(lent.get());
    Dialog covering;
    covering.Open(nullptr);
    EXPECT_EQ(GetMouseCursor(), nullptr);
    // Set while the dialog is open, so lent is now both current and kept by the dialog.
    SetMouseCursor(lent.get());
    KeptMouseCursor kept_other;
    kept_other.Keep(&other);
    {
        KeptMouseCursor kept_lent;
        kept_lent.Keep(lent.get());
        // Replaces lent as the current pointer, in kept_lent and in the dialog's kept pointer,
        // while kept_other is left alone.
        WithdrawMouseCursor(lent.get(), &replacement);
        EXPECT_EQ(kept_lent.Get(), &replacement);
    }
    lent.reset();
    EXPECT_EQ(GetMouseCursor(), &replacement);
    // The image is rebuilt from the replacement's single blue frame.
    EXPECT_EQ(getpixel(GetMouseCursorImage(), 0, 0), ColourOf(kBlue));
    EXPECT_EQ(kept_other.Get(), &other);

    covering.Close();
    EXPECT_EQ(GetMouseCursor(), &replacement) << "the dialog gives back the replacement";
    UpdateMouseCursor();
    WithdrawMouseCursor(nullptr, &other);
    EXPECT_EQ(GetMouseCursor(), &replacement) << "withdrawing nothing changes nothing";
}

TEST(MouseCursorEightBitTest, OnAnEightBitScreenThePointerIsIndexedWithZeroForTransparent) {
    harness::InstallHeadless(16, 64, 48);
    InitSprites(16);
    // The truecolour screen is swapped for an 8-bit one so the pointer is built at 8 bits; it is
    // put back at the end.
    BITMAP* truecolour_screen = screen;
    screen = create_bitmap_ex(8, 64, 48);
    PALETTE palette;
    // A 3-3-2 palette gives makecol8 an index for each colour.
    generate_332_palette(palette);
    select_palette(palette);
    {
        CursorDefinition cursor({kRed, kMagenta}, 4, 2);
        const int32_t built = MouseCursorBuildCount();
        SetMouseCursor(&cursor);
        BITMAP* image = GetMouseCursorImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(bitmap_color_depth(image), 8);
        EXPECT_EQ(getpixel(image, 0, 0), makecol8(255, 0, 0));
        // Index 0 is transparent on 8-bit bitmaps, so an opaque red must map to some other index.
        EXPECT_NE(getpixel(image, 0, 0), 0);
        UpdateMouseCursor();
        // One build at the set and one when the update switches to magenta.
        ASSERT_EQ(MouseCursorBuildCount(), built + 2);
        // Magenta, the truecolour mask, becomes index 0, so it stays transparent at 8 bits.
        EXPECT_EQ(getpixel(GetMouseCursorImage(), 0, 0), 0);
        // Cleared inside the scope, before the definition is destroyed.
        SetMouseCursor(nullptr);
    }
    unselect_palette();
    destroy_bitmap(screen);
    screen = truecolour_screen;
}

}  // namespace
