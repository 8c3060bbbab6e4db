#include "widgets/thumbnails.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/gui.h"
#include "widgets/dialog.h"
#include "widgets/pixel_probe.h"
#include "widgets/recording_widget.h"

namespace {

using widgets_test::RecordingWidget;

class ThumbnailsTest : public ::testing::Test {
protected:
    // A strip at (10, 20), `width` x 10, with the tabs "A", "B", ...
    void Make(Thumbnails* strip, int width, int count) {
        strip->SetGeometry(10, 20, width, 10);
        for (int i = 0; i < count; ++i) strip->Add(std::string(1, static_cast<char>('A' + i)).c_str(), 100 + i);
    }

    harness::GuiHarness gui_{16};
};

// ---- Geometry ---------------------------------------------------------------------

struct GeometryCase {
    int width, count;
    int32_t tab_width, top_width, spacing;
};

// Strips 10 high: the top of a tab is 10 shorter than its bottom.
const GeometryCase kGeometry[] = {
    {200, 1, 128, 118, 42},  // one tab: as wide as allowed, the spacing as it was
    {200, 2, 112, 102, 87},
    {200, 3, 82, 72, 58},    // (200 + 48) / 3
    {80, 4, 48, 38, 9},      // never narrower than 48
    {400, 2, 128, 118, 271},
};

TEST_F(ThumbnailsTest, TabsShareTheStripAndOverlap) {
    for (const GeometryCase& c : kGeometry) {
        Thumbnails strip;
        Make(&strip, c.width, c.count);
        EXPECT_EQ(strip.GetTabWidth(), c.tab_width) << c.width << " / " << c.count;
        EXPECT_EQ(strip.GetTopWidth(), c.top_width) << c.width << " / " << c.count;
        EXPECT_EQ(strip.GetSpacing(), c.spacing) << c.width << " / " << c.count;
    }
}

TEST_F(ThumbnailsTest, RemovingMeasuresAgainWithoutTheUpperBound) {
    Thumbnails strip;
    Make(&strip, 400, 2);
    strip.Remove(1);
    EXPECT_EQ(strip.GetTabWidth(), 400);
    EXPECT_EQ(strip.GetSpacing(), 271) << "one tab keeps the spacing";
    strip.Remove(0);
    EXPECT_EQ(strip.GetCount(), 0);
    EXPECT_EQ(strip.GetTabWidth(), 400) << "no tabs, nothing measured";
}

TEST_F(ThumbnailsTest, TheStripIsATrapezoid) {
    Thumbnails strip;
    Make(&strip, 200, 3);
    const struct {
        int x, y;
        bool inside;
    } points[] = {
        {14, 20, false}, {15, 20, true}, {204, 20, true}, {205, 20, false},  // top row: 5 in at each end
        {10, 29, false}, {11, 29, true}, {208, 29, true}, {209, 29, false},  // bottom row: 4 in
        {100, 19, false}, {100, 30, false},
    };
    for (const auto& p : points) EXPECT_EQ(strip.HitTest(p.x, p.y), p.inside) << p.x << "," << p.y;
}

// ---- What lies where ----------------------------------------------------------------

struct HitCase {
    int32_t current;
    int x, y;  // in the strip
    int32_t tab;
};

// Three tabs of 82 on a 200 strip, 58 apart: on the bottom row tab 0 spans
// 0-82, tab 1 58-140, tab 2 116-198; on the top row each is 5 shorter at
// both ends. Where two overlap, the one drawn later wins: the current tab
// over both neighbours, and left of it the right one, right of it the left
// one.
const HitCase kHits[] = {
    {1, 70, 9, 1},  {1, 120, 9, 1}, {1, 30, 9, 0},  {1, 150, 9, 2}, {1, 199, 9, -1},
    {1, 2, 0, -1},  {1, 60, 0, 0},  {1, 64, 0, 1},  {0, 70, 9, 0},  {0, 120, 9, 1},
    {2, 70, 9, 1},  {2, 120, 9, 2}, {2, 82, 5, 1},
};

TEST_F(ThumbnailsTest, APointBelongsToTheTabDrawnThereLast) {
    for (const HitCase& c : kHits) {
        Thumbnails strip;
        Make(&strip, 200, 3);
        strip.OnStart(0);
        strip.Select(c.current);
        strip.Draw(0);
        EXPECT_EQ(strip.TabAt(c.x, c.y), c.tab) << "current " << c.current << " at " << c.x << "," << c.y;
        strip.OnEnd(0);
    }
}

// A strip that grew after it started has a map too small for it: a point
// beyond the map, like any value that names no tab, selects nothing.
TEST_F(ThumbnailsTest, APointOutsideTheMapIsNoTab) {
    Thumbnails strip;
    Make(&strip, 200, 3);
    strip.OnStart(0);
    strip.Draw(0);
    strip.SetWidth(300);
    EXPECT_EQ(strip.TabAt(250, 5), -1);
    EXPECT_EQ(strip.TabAt(-1, 5), -1);
    strip.Remove(2);
    strip.Remove(1);
    EXPECT_EQ(strip.TabAt(150, 9), -1) << "tab 2 was drawn there, and is gone";
    strip.OnEnd(0);
    EXPECT_EQ(strip.TabAt(30, 9), -1) << "no map once ended";
}

// ---- Choosing through the dialog engine ----------------------------------------------------

class ThumbnailsDialogTest : public ThumbnailsTest {
protected:
    // The panel notes which tab was current when each message came.
    void SetUp() override {
        panel_.SetGeometry(0, 0, 300, 200);
        panel_.OnCall("OnMessage", [this] {
            const widgets_test::Call& call = panel_.calls.back();
            if (call.msg == kMsgTabSelected) {
                const auto* sender = dynamic_cast<Thumbnails*>(dialog_.WidgetAt(call.c));
                EXPECT_NE(sender, nullptr) << "the message names the strip";
                if (sender) selected_.push_back(sender->GetCurrent());
            }
            return D_O_K;
        });
        dialog_.AddWidget(&panel_);
        Make(&strip_, 200, 3);
        panel_.AddChild(&strip_);
        dialog_.AddWidget(&strip_);
    }
    void TearDown() override {
        if (dialog_.GetPlayer()) dialog_.Close();
    }
    void Run() {
        while (!gui_.ScriptDone()) dialog_.Update();
    }

    Dialog dialog_;
    RecordingWidget panel_;
    Thumbnails strip_;
    std::vector<int32_t> selected_;
};

TEST_F(ThumbnailsDialogTest, AClickChoosesTheTabOnTopAndTellsTheParent) {
    dialog_.Open(nullptr);
    gui_.Click(10 + 120, 20 + 9);  // tabs 1 and 2 overlap; 1 lies on top
    Run();
    EXPECT_EQ(strip_.GetCurrent(), 1);
    gui_.Click(10 + 120, 20 + 9);  // now 1 is current and still on top
    gui_.Click(10 + 190, 20 + 9);
    gui_.Click(10 + 2, 20 + 1);     // beside the first tab's slope: nothing
    Run();
    EXPECT_EQ(selected_, (std::vector<int32_t>{1, 1, 2}));
}

TEST_F(ThumbnailsDialogTest, ArrowKeysAndTheShortcutWrapAround) {
    strip_.SetKey('t');
    dialog_.Open(&strip_);
    gui_.Key(KEY_LEFT);
    gui_.Idle(2);
    Run();
    EXPECT_EQ(strip_.GetCurrent(), 2) << "left of the first is the last";
    gui_.Key(KEY_RIGHT);
    gui_.Key(KEY_RIGHT);
    gui_.Key(0, 't');
    gui_.Idle(2);
    Run();
    EXPECT_EQ(selected_, (std::vector<int32_t>{2, 0, 1, 2}));
}

struct RemoveCase {
    int32_t current, removed;
    int32_t current_after;
    const char* name_after;  // of the current tab
    bool told;
};

// Four tabs A-D.
const RemoveCase kRemovals[] = {
    {2, 0, 1, "C", false},  // before the current one: the same tab stays current
    {2, 1, 1, "C", false},
    {2, 3, 2, "C", false},  // after it: nothing changes
    {2, 2, 1, "B", true},   // the current one: the one before it is chosen
    {3, 3, 2, "C", true},
    {0, 0, 0, "B", false},  // the first while current: still the first
};

TEST_F(ThumbnailsDialogTest, RemovingATabKeepsTheCurrentOneWherePossible) {
    for (const RemoveCase& c : kRemovals) {
        Thumbnails strip;
        Make(&strip, 200, 4);
        panel_.AddChild(&strip);
        dialog_.AddWidget(&strip);
        strip.Select(c.current);
        selected_.clear();
        strip.Remove(c.removed);
        EXPECT_EQ(strip.GetCount(), 3);
        EXPECT_EQ(strip.GetCurrent(), c.current_after) << c.current << " less " << c.removed;
        EXPECT_STREQ(strip.GetName(strip.GetCurrent()), c.name_after) << c.current << " less " << c.removed;
        EXPECT_EQ(selected_.size(), c.told ? 1u : 0u) << c.current << " less " << c.removed;
        dialog_.RemoveWidget(&strip);
    }
}

// ---- Pages ----------------------------------------------------------------------------

TEST_F(ThumbnailsTest, AnAttachedStripOverlapsItsPageByOnePixel) {
    Thumbnails strip;
    Make(&strip, 200, 2);
    Widget first, second;
    first.AttachThumbnails(&strip);
    EXPECT_EQ(strip.GetHeight(), 11);
    EXPECT_EQ(strip.GetPage(), &first);
    strip.SetHeight(20);
    EXPECT_EQ(strip.GetHeight(), 21) << "the pixel stays while attached";
    second.AttachThumbnails(&strip);
    EXPECT_EQ(strip.GetHeight(), 21) << "moved, not added again";
    EXPECT_EQ(first.GetThumbnails(), nullptr) << "the first page lets go";
    EXPECT_EQ(strip.GetPage(), &second);
    second.DetachThumbnails();
    EXPECT_EQ(strip.GetHeight(), 20);
    EXPECT_EQ(strip.GetPage(), nullptr);
}

TEST_F(ThumbnailsTest, APageOutlivingItsStripForgetsIt) {
    Widget page;
    {
        Thumbnails strip;
        page.AttachThumbnails(&strip);
    }
    EXPECT_EQ(page.GetThumbnails(), nullptr);
}

TEST_F(ThumbnailsTest, EveryTabShowsItsName) {
    Thumbnails strip;
    Make(&strip, 200, 3);
    clear_to_color(gui_.BackBuffer(), 0);
    strip.Draw(0);
    const int ink = strip.GetColour(kColourText);
    // Each name is centred in the part of its tab that nothing covers.
    for (const int x : {10 + 37, 10 + 95, 10 + 153})
        EXPECT_GT(widgets_test::CountInk(gui_.BackBuffer(), x, 20, x + 8, 29, ink), 0) << x;
}

// A name longer than its tab shows its beginning: two long names that begin
// alike look alike at the tab's left, where centring would shift them apart.
TEST_F(ThumbnailsTest, ANameTooLongForItsTabShowsItsBeginning) {
    const auto left_of_tab = [this](const char* name) {
        Thumbnails strip;
        strip.SetGeometry(10, 20, 60, 10);
        strip.Add(name, 0);
        clear_to_color(gui_.BackBuffer(), 0);
        strip.Draw(0);
        std::vector<int> pixels;
        for (int y = 20; y < 30; ++y)
            for (int x = 16; x < 40; ++x) pixels.push_back(getpixel(gui_.BackBuffer(), x, y));
        return pixels;
    };
    const std::vector<int> merchant = left_of_tab("Tobin the merchant");
    EXPECT_EQ(left_of_tab("Tobin the merchant's eldest son"), merchant);
    EXPECT_NE(left_of_tab("Hal the villager"), merchant);
}

}  // namespace
