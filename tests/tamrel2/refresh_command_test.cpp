/*
 * Executes command code 6000 headless on a 320 by 200 screen and expects result 1 with exactly one
 * dirty rectangle, covering the whole screen from the origin.
 */
#include <gtest/gtest.h>

#include "command.h"
#include "harness/headless.h"
#include "support/dirtyrct.h"
#include "tamrel2/mainloop.h"

namespace {

TEST(RefreshCommandTest, MarksTheWholeScreenDirty) {
    harness::InstallHeadless(16, 320, 200);
    InitDirtyRects();
    Command refresh;
    refresh.code = 6000;
    EXPECT_EQ(ExecuteCommand(refresh), 1);
    ASSERT_EQ(DirtyRectCount(), 1);
    const DirtyRect whole = DirtyRects()[0];
    EXPECT_EQ(whole.x, 0);
    EXPECT_EQ(whole.y, 0);
    EXPECT_EQ(whole.w, 320);
    EXPECT_EQ(whole.h, 200);
    ShutdownDirtyRects();
}

}  // namespace
