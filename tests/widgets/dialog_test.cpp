/*
 * Tests a Dialog that keeps a fixed-size array of engine DIALOG entries, one for each widget it
 * holds, followed by an entry whose proc is null. Each test builds dialogs from fixture-owned
 * RecordingWidgets, which log every handler call and can be told what to answer. Input is queued
 * on the GuiHarness script first (keys, clicks, idle, calls), and Run or Update then consume it.
 * The tests cover how entries are kept when widgets are added or removed, what Run returns,
 * nesting against the game timer's suspend count, ending signals, freezing, message routing,
 * focus, and drawing with and without save-under.
 */
#include "widgets/dialog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include "harness/gui.h"
#include "support/endsignal.h"
#include "support/gametimer.h"
#include "widgets/recording_widget.h"

namespace {

using widgets_test::RecordingWidget;

// Holds the harness and every widget made by Place, so each widget lives until the test ends while
// its dialog keeps only a raw pointer to it.
class DialogTest : public ::testing::Test {
protected:
    // A widget of the dialog at the given rectangle.
    RecordingWidget* Place(Dialog& dialog, int x, int y, int w = 40, int h = 20) {
        // Each widget is kept through a unique_ptr, so its address stays the same when the vector
        // grows and the pointers already handed to dialogs stay valid.
        widgets_.push_back(std::make_unique<RecordingWidget>());
        RecordingWidget* widget = widgets_.back().get();
        widget->SetGeometry(x, y, w, h);
        dialog.AddWidget(widget);
        return widget;
    }

    harness::GuiHarness gui_{16};
    std::vector<std::unique_ptr<RecordingWidget>> widgets_;
};

// ---- Entries -----------------------------------------------------------------

TEST_F(DialogTest, AddingStopsAtTheArraysCapacity) {
    Dialog dialog;
    // kCapacity widgets are made, but only kCapacity - 1 of them can fit, because the last slot is
    // kept for the terminating entry.
    std::vector<Widget> widgets(Dialog::kCapacity);
    for (int i = 0; i < Dialog::kCapacity - 1; ++i) ASSERT_TRUE(dialog.AddWidget(&widgets[i])) << i;
    // A refused add must leave the widget unbound and must not write over the terminator.
    EXPECT_FALSE(dialog.AddWidget(&widgets.back()));
    EXPECT_EQ(dialog.GetCount(), Dialog::kCapacity - 1);
    EXPECT_EQ(widgets.back().GetEntry(), nullptr);
    EXPECT_EQ(dialog.GetEntries()[Dialog::kCapacity - 1].proc, nullptr) << "the terminator is intact";
}

TEST_F(DialogTest, EntriesFollowTheirWidgetsAndEndWithATerminator) {
    Dialog dialog;
    RecordingWidget* a = Place(dialog, 10, 20, 30, 40);
    EXPECT_EQ(dialog.GetCount(), 1);
    // The entry copies the widget's geometry, so x is 10 and h is 40, and its dp points back at
    // the widget.
    const DIALOG& entry = dialog.GetEntries()[0];
    EXPECT_EQ(entry.proc, WidgetDialogProc);
    EXPECT_EQ(entry.dp, a);
    EXPECT_EQ(entry.key, 0);
    EXPECT_EQ(entry.x, 10);
    EXPECT_EQ(entry.h, 40);
    EXPECT_EQ(dialog.GetEntries()[1].proc, nullptr);
    // FindWidget answers the entry index of a member and -1 for any other widget.
    EXPECT_EQ(dialog.FindWidget(a), 0);
    Widget stranger;
    EXPECT_EQ(dialog.FindWidget(&stranger), -1);
}

// Which engine index points where after a removal: the one at the removed
// entry points nowhere, one above it follows its widget down.
struct RemovalCase {
    // Indexes into the row of four widgets. focus_after is -1 when the focused entry is the one
    // removed.
    int removed;
    int focus_before, focus_after;
};

// Entries above the removed one shift down by one. Removing 1 with the focus at 3 therefore leaves
// it at 2, removing 3 with the focus at 1 leaves it at 1, and removing 0 with the focus at 2 gives
// 1.
const RemovalCase kRemovals[] = {
    {1, 1, -1},  // the focus widget itself
    {1, 3, 2},   // a widget above it
    {3, 1, 1},   // a widget below it stays
    {0, 2, 1},
};

TEST_F(DialogTest, RemovingAWidgetKeepsTheEnginesFocusAndMouseOnTheirWidgets) {
    for (const RemovalCase& c : kRemovals) {
        SCOPED_TRACE(testing::Message() << "removing " << c.removed << " with the focus at " << c.focus_before);
        Dialog dialog;
        std::vector<RecordingWidget*> row;
        for (int i = 0; i < 4; ++i) {
            row.push_back(Place(dialog, 10 + 50 * i, 10));
            row.back()->SetFocusable(true);
        }
        // The dialog must be open before SetFocus can succeed, as
        // SetFocusAnswersWhereTheFocusIsAfterwards shows.
        dialog.Open(nullptr);
        ASSERT_TRUE(dialog.SetFocus(row[c.focus_before]));
        // mouse_obj is set by hand to the same index, so the test can check that it is remapped
        // just like focus_obj.
        dialog.GetPlayer()->mouse_obj = c.focus_before;
        Widget* focused = row[c.focus_before];

        dialog.RemoveWidget(row[c.removed]);
        EXPECT_EQ(dialog.GetPlayer()->focus_obj, c.focus_after);
        EXPECT_EQ(dialog.GetPlayer()->mouse_obj, c.focus_after);
        if (c.focus_after >= 0) {
            EXPECT_EQ(dialog.WidgetAt(c.focus_after), focused);
            // D_GOTFOCUS must travel with the entry to its new index, not stay at the old slot.
            EXPECT_TRUE(dialog.GetEntries()[c.focus_after].flags & D_GOTFOCUS);
            // A key goes to the widget that had the focus.
            gui_.Key(KEY_A, 'a');
            // A single Update delivers the queued key. It must reach the widget that was focused
            // before the removal, whatever its index is now.
            dialog.Update();
            EXPECT_EQ(row[c.focus_before]->CountOf("OnChar"), 1);
        }
        EXPECT_EQ(row[c.removed]->GetEntry(), nullptr) << "the removed widget is bound to nothing";
        // Four widgets minus one leaves 3, and the terminator moves down to index 3.
        EXPECT_EQ(dialog.GetCount(), 3);
        EXPECT_EQ(dialog.GetEntries()[3].proc, nullptr);
        dialog.Close();
    }
}

// Adding a parent also adds its child, so the count is 4: first, parent, child, last. Removing the
// parent takes both out, and last moves from index 3 to 1 with its entry pointer following it.
TEST_F(DialogTest, RemovingAWidgetTakesItsChildrenAndAStrangerChangesNothing) {
    Dialog dialog;
    RecordingWidget* first = Place(dialog, 0, 0);
    Widget parent, child;
    parent.AddChild(&child);
    dialog.AddWidget(&parent);
    RecordingWidget* last = Place(dialog, 100, 0);
    ASSERT_EQ(dialog.GetCount(), 4);
    Widget stranger;
    dialog.RemoveWidget(&stranger);
    EXPECT_EQ(dialog.GetCount(), 4);
    dialog.RemoveWidget(&parent);
    ASSERT_EQ(dialog.GetCount(), 2);
    EXPECT_EQ(dialog.WidgetAt(0), first);
    EXPECT_EQ(dialog.WidgetAt(1), last);
    EXPECT_EQ(last->GetEntry(), &dialog.GetEntries()[1]);
    EXPECT_EQ(child.GetEntry(), nullptr);
}

// ---- Running -------------------------------------------------------------------

TEST_F(DialogTest, EscapeClosesWithNoWidget) {
    Dialog dialog;
    Place(dialog, 10, 10);
    // The key is queued before Run, so it is the first input the dialog reads.
    gui_.Key(KEY_ESC, 27);
    EXPECT_EQ(dialog.Run(nullptr), nullptr);
    EXPECT_EQ(dialog.GetClosedBy(), nullptr);
    EXPECT_EQ(gui_.Overrun(), 0);
    // Run must leave nothing on the stack of open dialogs.
    EXPECT_EQ(OpenDialogCount(), 0);
}

TEST_F(DialogTest, TheWidgetThatClosesTheDialogIsItsResult) {
    Dialog dialog;
    Place(dialog, 10, 10);
    RecordingWidget* ok = Place(dialog, 100, 10);
    ok->Answer("OnLRelease", D_CLOSE);
    // The point (110, 15) lies inside ok's rectangle, 100..140 by 10..30. The click is a press and
    // then a release, and only the release answers D_CLOSE.
    gui_.Click(110, 15);
    EXPECT_EQ(dialog.Run(nullptr), ok);
    EXPECT_EQ(gui_.Overrun(), 0);
    EXPECT_EQ(ok->Handlers()[0], "OnStart");
    EXPECT_EQ(ok->CountOf("OnLPress"), 1);
    EXPECT_EQ(ok->CountOf("OnEnd"), 1);
}

TEST_F(DialogTest, NestedModalDialogsKeepGameTimeStoppedUntilTheOutermostCloses) {
    // The count starts at 0. Each open modal dialog adds one, so the handlers see 1 with only
    // outer open, 2 inside inner, and 1 again after inner returns.
    GameTimer::suspend_count = 0;  // a game is running
    std::vector<int32_t> seen;
    Dialog outer, inner;
    RecordingWidget* opener = Place(outer, 10, 10);
    RecordingWidget* closer = Place(inner, 200, 200);
    closer->OnCall("OnLRelease", [&] {
        seen.push_back(GameTimer::suspend_count.load());
        return D_CLOSE;
    });
    opener->OnCall("OnLRelease", [&] {
        seen.push_back(GameTimer::suspend_count.load());
        EXPECT_EQ(inner.Run(nullptr), closer);
        seen.push_back(GameTimer::suspend_count.load());
        return D_CLOSE;
    });
    // Both clicks are queued before outer.Run. The second one is read by inner.Run, which is
    // called from inside the opener's handler.
    gui_.Click(20, 15);   // opens the inner dialog
    gui_.Click(210, 205);  // closes it
    gui_.Idle(2);
    EXPECT_EQ(outer.Run(nullptr), opener);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 1}));
    EXPECT_EQ(GameTimer::suspend_count.load(), 0);
    EXPECT_EQ(gui_.Overrun(), 0);
}

// Dialogs that an ending signal closes answer as if nothing had been chosen,
// so that every loop is left; nothing more of the input is read.
TEST_F(DialogTest, AnEndingSignalClosesEveryRunningDialogWithNoWidget) {
    CatchEndingSignals();
    Dialog outer, inner;
    RecordingWidget* opener = Place(outer, 10, 10);
    Place(inner, 200, 200);
    // This starts non-null, so a null result must come from inner.Run itself.
    const Widget* inner_closed_by = opener;
    opener->OnCall("OnLRelease", [&] {
        inner_closed_by = inner.Run(nullptr);
        // Answering D_O_K keeps outer open, so only the signal can end it.
        return D_O_K;
    });
    gui_.Click(20, 15);
    // The signal is raised while inner is running, from within the harness script.
    gui_.Call([] { std::raise(SIGTERM); });
    gui_.Idle(2);
    const Widget* outer_closed_by = outer.Run(nullptr);
    // The default SIGTERM handler is restored and the caught signal is forgotten, so later tests
    // run without them.
    std::signal(SIGTERM, SIG_DFL);
    ForgetCaughtEndingSignal();
    EXPECT_EQ(inner_closed_by, nullptr);
    EXPECT_EQ(outer_closed_by, nullptr);
    EXPECT_EQ(OpenDialogCount(), 0);
    EXPECT_EQ(gui_.Overrun(), 0);
}

TEST_F(DialogTest, OpenDialogsStackAndTheOneBelowGetsAnIdleMessageWithTheCounterAtZero) {
    Dialog below, above;
    RecordingWidget* under = Place(below, 10, 10);
    Place(above, 10, 10);
    below.Open(nullptr);
    below.Update();
    EXPECT_EQ(TopDialog(), &below);
    // The calls made during below's own Open and Update are dropped, so only what above's Open
    // causes is left to check.
    under->calls.clear();
    // A non-zero count is set here, to show that the idle message sent to the dialog below carries
    // 0 and not the timer's value.
    GameTimer::idle_ticks = 40;
    above.Open(nullptr);
    EXPECT_EQ(TopDialog(), &above);
    EXPECT_EQ(OpenDialogCount(), 2);
    ASSERT_EQ(under->Handlers(), (std::vector<std::string>{"OnIdle"}));
    EXPECT_EQ(under->calls[0].idle_ticks, 0);
    above.Close();
    EXPECT_EQ(TopDialog(), &below);
    below.Close();
    EXPECT_EQ(TopDialog(), nullptr);
}

TEST_F(DialogTest, AFrozenDialogDropsInputUntilThawed) {
    Dialog dialog;
    RecordingWidget* target = Place(dialog, 10, 10);
    target->SetFocusable(true);
    dialog.Open(target);
    // Freezing counts. After two Freezes, two Thaws are needed before input passes again.
    dialog.Freeze();
    dialog.Freeze();
    gui_.Click(20, 15);
    gui_.Key(KEY_B, 'b');
    gui_.Idle(2);
    while (!gui_.ScriptDone()) dialog.Update();
    EXPECT_EQ(target->CountOf("OnLPress") + target->CountOf("OnLRelease") + target->CountOf("OnClick"), 0);
    EXPECT_EQ(target->CountOf("OnChar"), 0);
    EXPECT_GT(target->CountOf("OnIdle"), 0) << "idle messages still pass";
    dialog.Thaw();
    EXPECT_TRUE(dialog.IsFrozen()) << "frozen twice";
    dialog.Thaw();
    // The third Thaw finds the count already at 0 and leaves it there.
    dialog.Thaw();  // one too many does not count below zero
    EXPECT_EQ(dialog.FrozenCount(), 0);
    gui_.Click(20, 15);
    gui_.Key(KEY_B, 'b');
    gui_.Idle(2);
    while (!gui_.ScriptDone()) dialog.Update();
    EXPECT_EQ(target->CountOf("OnLPress"), 1);
    EXPECT_EQ(target->CountOf("OnChar"), 1);
    dialog.Close();
}

// ---- Messages ------------------------------------------------------------------

TEST_F(DialogTest, BroadcastSkipsHiddenWidgetsExceptForStartAndEnd) {
    Dialog dialog;
    RecordingWidget* shown = Place(dialog, 0, 0);
    RecordingWidget* hidden = Place(dialog, 50, 0);
    hidden->Hide();
    // These program and library messages skip the hidden widget when sent through Broadcast.
    for (int msg : {int{kMsgButtonActivated}, int{kMsgItemHover}, MSG_IDLE, MSG_RADIO}) {
        shown->calls.clear();
        hidden->calls.clear();
        dialog.Broadcast(msg, 5);
        EXPECT_EQ(shown->calls.size(), 1u) << msg;
        EXPECT_TRUE(hidden->calls.empty()) << msg;
    }
    // The library's own broadcast would have reached it.
    int nowhere = -1;
    // dialog_message is the engine's call, run on the same entries, and it does not skip hidden
    // widgets.
    dialog_message(dialog.GetEntries(), kMsgButtonActivated, 0, &nowhere);
    EXPECT_EQ(hidden->CountOf("OnMessage"), 1);
    // Start and end still reach hidden widgets, so each one gets its setup and teardown.
    for (int msg : {MSG_START, MSG_END}) {
        hidden->calls.clear();
        dialog.Broadcast(msg, 0);
        EXPECT_EQ(hidden->calls.size(), 1u) << msg;
    }
}

TEST_F(DialogTest, BroadcastAnswersTheResultsTogether) {
    Dialog dialog;
    Place(dialog, 0, 0)->Answer("OnMessage", D_USED_CHAR);
    Place(dialog, 50, 0)->Answer("OnMessage", D_CLOSE);
    // Each widget's answer is OR-ed into the result.
    EXPECT_EQ(dialog.Broadcast(kMsgTabSelected, 0), D_USED_CHAR | D_CLOSE);
}

TEST_F(DialogTest, SendMessageGoesToTheWidgetOrBroadcastsOnlyProgramMessages) {
    Dialog dialog, other;
    RecordingWidget* mine = Place(dialog, 0, 0);
    RecordingWidget* sibling = Place(dialog, 50, 0);
    RecordingWidget* theirs = Place(other, 0, 0);
    mine->Answer("OnMessage", 0x40);
    // A member of this dialog gets the message alone, and its answer is passed back.
    EXPECT_EQ(dialog.SendMessage(mine, kMsgScrollBarMoved, 3), 0x40);
    EXPECT_EQ(mine->CountOf("OnMessage"), 1);
    EXPECT_EQ(sibling->CountOf("OnMessage"), 0);

    // A widget of another dialog: the program's message reaches every
    // widget here, the library's start, end and draw reach nobody.
    dialog.SendMessage(theirs, kMsgScrollBarMoved, 3);
    EXPECT_EQ(mine->CountOf("OnMessage"), 2);
    EXPECT_EQ(sibling->CountOf("OnMessage"), 1);
    // None of the three counts changes, so these library messages went to nobody.
    for (int msg : {MSG_START, MSG_END, MSG_DRAW}) dialog.SendMessage(theirs, msg, 0);
    EXPECT_EQ(mine->calls.size(), 2u);
    EXPECT_EQ(sibling->calls.size(), 1u);
    EXPECT_TRUE(theirs->calls.empty());

    // A null widget sends to every widget of the dialog.
    dialog.SendMessage(nullptr, kMsgTabSelected, 0);
    EXPECT_EQ(sibling->CountOf("OnMessage"), 2) << "no widget means everyone";
}

TEST_F(DialogTest, SetFocusAnswersWhereTheFocusIsAfterwards) {
    Dialog dialog;
    RecordingWidget* willing = Place(dialog, 0, 0);
    RecordingWidget* unwilling = Place(dialog, 50, 0);
    RecordingWidget* hidden = Place(dialog, 100, 0);
    willing->SetFocusable(true);
    hidden->SetFocusable(true);
    hidden->Hide();
    // A closed dialog takes no focus.
    EXPECT_FALSE(dialog.SetFocus(willing)) << "not open";
    dialog.Open(nullptr);
    EXPECT_TRUE(dialog.SetFocus(willing));
    // SetFocus answers whether the widget holds the focus afterwards. A refusal leaves it on index
    // 0, and the hidden widget is refused even though it is focusable.
    EXPECT_TRUE(dialog.SetFocus(willing)) << "it still has it";
    EXPECT_FALSE(dialog.SetFocus(unwilling));
    EXPECT_FALSE(dialog.SetFocus(hidden));
    Widget stranger;
    EXPECT_FALSE(dialog.SetFocus(&stranger));
    EXPECT_EQ(dialog.GetPlayer()->focus_obj, 0);
    dialog.Close();
}

TEST_F(DialogTest, OpenGivesTheFocusToTheWidgetAskedFor) {
    Dialog dialog;
    Place(dialog, 0, 0)->SetFocusable(true);
    RecordingWidget* second = Place(dialog, 50, 0);
    second->SetFocusable(true);
    dialog.Open(second);
    // second sits at entry index 1.
    EXPECT_EQ(dialog.GetPlayer()->focus_obj, 1);
    EXPECT_TRUE(second->HasFocus());
    dialog.Close();
}

// ---- Drawing ---------------------------------------------------------------------

TEST_F(DialogTest, UpdateRedrawsOnlyDirtyWidgetsAndPresentsThem) {
    Dialog dialog;
    RecordingWidget* a = Place(dialog, 10, 10);
    RecordingWidget* b = Place(dialog, 100, 10);
    a->SetStyle(kFrameRaised);
    b->SetStyle(kFrameRaised);
    // Both widgets are drawn on the first Update after Open.
    dialog.Open(nullptr);
    dialog.Update();
    EXPECT_GE(a->CountOf("Draw"), 1);
    EXPECT_GE(b->CountOf("Draw"), 1);
    // The point (30, 20) lies inside a's rectangle, 10..50 by 10..30. It is read from the display,
    // which shows that Update also presents what it drew.
    EXPECT_EQ(getpixel(gui_.Display(), 30, 20), a->GetColour(kColourBackground)) << "presented";

    a->calls.clear();
    b->calls.clear();
    a->SetColour(kColourBackground, makecol(0, 255, 0));
    // Only a is marked for a redraw, so the next Update draws a alone.
    a->Redraw();
    dialog.Update();
    EXPECT_EQ(a->CountOf("Draw"), 1);
    EXPECT_EQ(b->CountOf("Draw"), 0);
    EXPECT_EQ(getpixel(gui_.Display(), 30, 20), makecol(0, 255, 0));
    dialog.Close();
}

TEST_F(DialogTest, TheScreenUnderTheDialogComesBackWhenItCloses) {
    const int before = makecol(30, 60, 90);
    // The screen is painted before the dialog opens, so this colour is what save-under must bring
    // back.
    clear_to_color(gui_.BackBuffer(), before);
    Dialog dialog;
    Place(dialog, 10, 10)->SetStyle(kFrameRaised);
    dialog.Open(nullptr);
    dialog.Update();
    ASSERT_NE(getpixel(gui_.BackBuffer(), 30, 20), before);
    dialog.Close();
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 30, 20), before);
    // Close also presents the restored screen, so the display matches the back buffer.
    EXPECT_EQ(getpixel(gui_.Display(), 30, 20), getpixel(gui_.BackBuffer(), 30, 20));

    Dialog without;
    // With save-under off, Close leaves the widget's pixels behind.
    without.SetSaveUnder(false);
    Place(without, 10, 10)->SetStyle(kFrameRaised);
    without.Open(nullptr);
    without.Update();
    without.Close();
    EXPECT_NE(getpixel(gui_.BackBuffer(), 30, 20), before);
}

TEST_F(DialogTest, AWidgetDrawsOnItsSurfaceAfterTheDialogOpensWithoutAGraphicsMode) {
    // The engine clips its target to the mode's size, which is 0 here.
    Dialog dialog;
    RecordingWidget* w = Place(dialog, 10, 10);
    w->SetStyle(kFrameFlatLight);
    dialog.Open(nullptr);
    dialog.Update();
    // The corner (10, 10) is the widget's top-left, where the flat-light frame draws its light
    // edge.
    EXPECT_EQ(getpixel(gui_.BackBuffer(), 10, 10), w->GetColour(kColourLightEdge));
    // The back buffer's right clip edge spans its full width, not the size of the graphics mode.
    EXPECT_EQ(gui_.BackBuffer()->cr, gui_.BackBuffer()->w);
    dialog.Close();
}

}  // namespace
