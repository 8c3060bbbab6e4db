#include "support/pointer.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include "harness/headless.h"

namespace {

class PointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        saved_x_ = gui_mouse_x;
        saved_y_ = gui_mouse_y;
    }
    void TearDown() override {
        freeze_mouse_flag = FALSE;
        _mouse_on = TRUE;
        gui_mouse_x = saved_x_;
        gui_mouse_y = saved_y_;
    }
    // The driver reports the pointer at (x, y), as the window system's
    // thread does with each move.
    static void DriverReports(int x, int y) {
        _mouse_x = x;
        _mouse_y = y;
        _handle_mouse_input();
    }

    int (*saved_x_)() = nullptr;
    int (*saved_y_)() = nullptr;
};

// The pointer rests at the right edge, then moves to the middle while a
// dialog object is being drawn: the library's copy keeps an old place and
// no later report puts it right. The GUI reads where the pointer is.
TEST_F(PointerTest, TheGuiSeesAMoveReportedWhileAnObjectWasBeingDrawn) {
    DriverReports(639, 200);
    freeze_mouse_flag = TRUE;
    DriverReports(320, 210);
    freeze_mouse_flag = FALSE;
    ASSERT_NE(mouse_x, 320) << "the library's copy missed the move";

    FollowDriverPointer();
    EXPECT_EQ(gui_mouse_x(), 320);
    EXPECT_EQ(gui_mouse_y(), 210);
    DriverReports(5, 6);
    EXPECT_EQ(gui_mouse_x(), 5);
    EXPECT_EQ(gui_mouse_y(), 6);
}

TEST_F(PointerTest, LeavingTheWindowIsSeen) {
    _mouse_on = TRUE;
    EXPECT_TRUE(PointerOnScreen());
    _mouse_on = FALSE;
    EXPECT_FALSE(PointerOnScreen());
}

}  // namespace
