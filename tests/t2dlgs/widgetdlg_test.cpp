// The window that hosts one widget: where the widget and the buttons go,
// and what closing it by each way answers.
#include "t2dlgs/widgetdlg.h"

#include <gtest/gtest.h>

#include "harness/gui.h"
#include "widgets/button.h"
#include "widgets/frame.h"
#include "widgets/textlist.h"

namespace {

class WidgetDialogTest : public ::testing::Test {
protected:
    harness::GuiHarness gui_{16};
};

TEST_F(WidgetDialogTest, TheWidgetFillsTheFrameAboveARowOfOkAndCancel) {
    TextList list;
    WidgetDialog dialog(&list);
    const Frame* frame = dialog.GetFrame();
    // Worked layout: the frame spans x 80 to 560. The list starts 8 pixels in at 88 and is 464
    // wide, so it ends at 552, 8 short of the frame's right edge. Its top is 16 below the frame's,
    // at 96.
    EXPECT_EQ(frame->GetX(), 80);
    EXPECT_EQ(frame->GetY(), 80);
    EXPECT_EQ(frame->GetWidth(), 480);
    EXPECT_EQ(frame->GetHeight(), 320);
    ASSERT_EQ(dialog.ButtonCount(), 2);
    EXPECT_STREQ(dialog.Button(0)->GetText(), "&OK");
    EXPECT_STREQ(dialog.Button(1)->GetText(), "&Cancel");
    EXPECT_EQ(dialog.Button(0)->GetY(), dialog.Button(1)->GetY());
    EXPECT_EQ(list.GetX(), 88);
    EXPECT_EQ(list.GetY(), 96);
    EXPECT_EQ(list.GetWidth(), 464);
    EXPECT_EQ(list.GetY() + list.GetHeight(), dialog.Button(0)->GetY() - 16);
    // D_EXIT on the list lets Enter on it close the dialog, which the Enter case relies on.
    EXPECT_TRUE(list.GetEntry()->flags & D_EXIT);
}

TEST_F(WidgetDialogTest, OkAndTheWidgetAnswerOkCancelAndEscapeCancel) {
    struct Case {
        const char* name;
        int key, ascii;  // 0: a click on the button
        int button;
        int32_t result;
    };
    const Case cases[] = {
        {"OK", 0, 0, 0, kModalOk},
        {"Cancel", 0, 0, 1, kModalCancel},
        {"Escape", KEY_ESC, 27, -1, kModalCancel},
        {"Enter on the widget, which has the focus", KEY_ENTER, 13, -1, kModalOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextList list;
        list.AddItem("one", 0);
        WidgetDialog dialog(&list);
        // Keys go to the focused widget; button is -1 and unused for them.
        if (c.key) {
            gui_.Key(c.key, c.ascii);
        } else {
            const PushButton* button = dialog.Button(c.button);
            // A click 4 pixels inside the button, then idle ticks and a retrace past the key
            // release delay, so the press is released and acted on before Run.
            gui_.Click(button->GetX() + 4, button->GetY() + 4);
            gui_.Idle(2);
            gui_.Retrace(PushButton::kKeyReleaseDelay);
        }
        gui_.Idle(4);
        EXPECT_EQ(dialog.Run(), c.result);
    }
}

}  // namespace
