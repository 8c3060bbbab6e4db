/*
 * Drives the technical options dialog with a scripted player and checks what its OK does. It
 * covers which depth or updating choice brings a restart notice, and how toggling transparency
 * reloads the world's sprite caches but not the widgets' cache. It also covers the order in which
 * notices, transparency and the other settings are applied, which palette cache sizes and tooltip
 * delays are refused, and that Cancel stores nothing. Clicks and box answers are queued on the
 * harness before Run plays them. Radio searches dialog_probe_, and Restart gives each table case a
 * fresh harness and player.
 */
#include "t2dlgs/techopts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "world/isosprit.h"
#include "maf/sprite.h"
#include "options_fixture.h"
#include "sprite_archives.h"
#include "world/sprmngr.h"
#include "widgets/dialog.h"
#include "widgets/frame.h"
#include "widgets/line.h"
#include "widgets/spinbox.h"
#include "widgets/toggle.h"

namespace {

using options_fixture::ConfigFile;
using options_fixture::Player;
using Strings = std::vector<std::string>;

// Box texts the restart cases expect; when both settings change, the depth notice is seen before
// the updating one.
constexpr char kDepthNotice[] = "Thou will need to restart to use the new color depth";
constexpr char kUpdatingNotice[] = "Thou will need to restart to use the new screen updating method";

// Sprite archives in a scratch data directory: item 4 of the world's misc
// archive and of the widgets' archive are pictures with alpha, kept as
// translucent run-length sprites only while transparency is on.
class TechOptionsTest : public sprite_archives::SpriteArchiveTest {
protected:
    // The base builds the scratch archives first, and the player is built on the harness, so the
    // harness comes before it. The cache size and tooltip delay are set from the options so the
    // toolkit and the options start out agreeing.
    void SetUp() override {
        SpriteArchiveTest::SetUp();
        gui_ = std::make_unique<harness::GuiHarness>(16);
        config_ = std::make_unique<ConfigFile>();
        player_ = std::make_unique<Player>(*gui_);
        SetPaletteCacheSize(Options::palette_cache_size);
        SetTooltipDelay(Options::tooltip_delay);
    }
    // Teardown runs in reverse, releasing the player before the harness it uses; the tooltip delay
    // goes back to 20, the delay the number cases also start from.
    void TearDown() override {
        player_.reset();
        config_.reset();
        gui_.reset();
        SetTooltipDelay(20);
        SpriteArchiveTest::TearDown();
    }
    // Writes five RLE entries: 0 to 3 are plain, and 4 is built with alpha and the extra flag, so
    // item 4 is the one the tests hold with AddRef and read with KindOf.
    void WriteAlphaSprites(const std::string& archive) {
        std::vector<DatafileObject> entries;
        for (int i = 0; i < 5; ++i)
            entries.push_back(i == 4 ? sprite_archives::ImageObject("RLE ", sprite_archives::WithAlpha(3, 3, 20, 40, 60, 90),
                                                                    {}, true)
                                     : sprite_archives::ImageObject("RLE ", sprite_archives::Plain(16, 3, 3, i, 10, 10)));
        WriteArchive(archive, entries);
    }
    // A fresh script for the next case (the old harness goes first).
    void Restart() {
        player_.reset();
        gui_.reset();
        gui_ = std::make_unique<harness::GuiHarness>(16);
        player_ = std::make_unique<Player>(*gui_);
    }
    // Reads frame 0 of item 4: AlphaRle means the cache still holds the translucent sprite, and
    // any other kind means it was loaded again.
    static SpriteKind KindOf(SpriteManager& cache) { return cache.Get(4)->GetFrame(0).sprite->GetKind(); }
    // Runs the dialog to its OK with the player's clicks before, and answers
    // the message boxes it shows with Escape.
    int32_t RunToOk(TechOptionsDialog& dialog, Strings* boxes, int box_count) {
        // The OK click and the box answers are only queued; Run plays them in that order. Each
        // answer adds one box's text to *boxes, so box_count must equal the number of boxes the
        // case expects, which is the size of its expected list.
        player_->ClickButton(dialog, "&OK");
        for (int i = 0; i < box_count; ++i) player_->AnswerBox(boxes);
        return dialog.Run();
    }
    // Matches the exact text among the probed dialog's widgets and gives null when no radio has
    // it, so dialog_probe_ must point at the live dialog.
    RadioButton* Radio(const char* text) {
        for (int32_t i = 0; i < dialog_probe_->GetCount(); ++i)
            if (auto* radio = dynamic_cast<RadioButton*>(dialog_probe_->WidgetAt(i)))
                if (std::string(radio->GetText()) == text) return radio;
        return nullptr;
    }

    std::unique_ptr<harness::GuiHarness> gui_;
    std::unique_ptr<ConfigFile> config_;
    std::unique_ptr<Player> player_;
    // Not owned: it points at the test's local dialog and is set again to the new dialog on each
    // loop iteration.
    Dialog* dialog_probe_ = nullptr;
};

struct NoticeCase {
    const char* name;
    const char* depth;     // the depth radio clicked, or null
    const char* updating;  // the updating radio clicked, or null
    Strings notices;
};

TEST_F(TechOptionsTest, OnlyANewDepthOrUpdatingMethodAsksForARestart) {
    const NoticeCase cases[] = {
        {"the same depth and method", "Autodetect", "Double buffering", {}},
        {"a new depth", "24 bpp truecolor", nullptr, {kDepthNotice}},
        {"a new method", nullptr, "Page flipping", {kUpdatingNotice}},
        {"both", "32 bpp truecolor", "Page flipping", {kDepthNotice, kUpdatingNotice}},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Each case starts from the defaults, so a depth or method stored by an earlier case
        // cannot decide whether a later radio counts as a change.
        Options::ResetToDefaults();
        TechOptionsDialog dialog;
        dialog_probe_ = &dialog;
        if (c.depth) player_->ClickOn(Radio(c.depth));
        if (c.updating) player_->ClickOn(Radio(c.updating));
        Strings notices;
        EXPECT_EQ(RunToOk(dialog, &notices, static_cast<int>(c.notices.size())), kModalOk);
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(OpenDialogCount(), 0);
    }
    // These read what the last case, both, left behind: 32 bpp, and page flipping stored as method
    // 1. Reordering the table changes them.
    EXPECT_EQ(Options::color_depth, 32) << "the new depth is stored for the next start";
    EXPECT_EQ(Options::screen_updating_method, 1);
}

TEST_F(TechOptionsTest, TransparencyToggledTwiceReloadsNothing) {
    WriteAlphaSprites("misc.tpk");
    MiscSprites().AddRef(4);
    const IsoSprite* before = MiscSprites().Get(4);
    TechOptionsDialog dialog;
    // The transparency box is on the second tab; the first tab hides it.
    player_->ClickTab(dialog, 1);
    // Two clicks bring the box back to where it began, so OK sees no change: the sprite keeps its
    // address and kind, and transparency is never written, while fow still is.
    player_->ClickOn(dialog.TransparencyBox());
    player_->ClickOn(dialog.TransparencyBox());
    Strings boxes;
    EXPECT_EQ(RunToOk(dialog, &boxes, 0), kModalOk);
    EXPECT_EQ(MiscSprites().Get(4), before);
    EXPECT_EQ(KindOf(MiscSprites()), SpriteKind::AlphaRle);
    EXPECT_EQ(config_->Text().find("transparency"), std::string::npos) << config_->Text();
    EXPECT_TRUE(config_->Holds("fow = 1")) << "the other options are stored";
}

// The world's caches load their sprites again without translucency; the
// widgets' cache keeps its own.
TEST_F(TechOptionsTest, TransparencyToggledOnceReloadsTheWorldsSprites) {
    WriteAlphaSprites("misc.tpk");
    WriteAlphaSprites("widgets.tpk");
    MiscSprites().AddRef(4);
    WidgetSprites().AddRef(4);
    const IsoSprite* widget_before = WidgetSprites().Get(4);
    TechOptionsDialog dialog;
    player_->ClickTab(dialog, 1);
    player_->ClickOn(dialog.TransparencyBox());
    Strings boxes;
    EXPECT_EQ(RunToOk(dialog, &boxes, 0), kModalOk);
    EXPECT_NE(KindOf(MiscSprites()), SpriteKind::AlphaRle);
    EXPECT_EQ(WidgetSprites().Get(4), widget_before);
    EXPECT_EQ(KindOf(WidgetSprites()), SpriteKind::AlphaRle);
    EXPECT_TRUE(config_->Holds("transparency = 0"));
}

// The notices come first, while nothing is stored; then transparency is
// stored and the sprites reloaded behind the notice; then the rest.
TEST_F(TechOptionsTest, OkAppliesTheSettingsInItsOrder) {
    TechOptionsDialog dialog;
    dialog_probe_ = &dialog;
    // One change of each sort: fog to Fast, depth to 16 bpp, transparency off. Depth is the only
    // restart setting changed, so one box is seen.
    player_->ClickOn(Radio("Fast"));
    player_->ClickOn(Radio("16 bpp hicolor"));
    player_->ClickTab(dialog, 1);
    player_->ClickOn(dialog.TransparencyBox());
    player_->ClickButton(dialog, "&OK");
    Strings seen;
    // Queues a probe that the harness runs at its turn in the script; it records whether a message
    // box is on top and the three options at that moment.
    const auto note = [&](const char* when) {
        gui_->Call([&seen, when] {
            const auto* box = dynamic_cast<MessageDialog*>(TopDialog());
            seen.push_back(std::string(when) + (box ? " box" : " notice") + " fow " + std::to_string(Options::fow) +
                           " transparency " + std::to_string(Options::transparency) + " depth " +
                           std::to_string(Options::color_depth));
        });
    };
    note("first");
    gui_->Key(KEY_ESC, 27);
    note("reload");
    EXPECT_EQ(dialog.Run(), kModalOk);
    // Worked order: at the box, fow, transparency and depth still hold 1, 1 and 0. After Escape,
    // during the reload, transparency is already 0 but fow and depth are not yet stored. After
    // Run, fow is 0 and depth is 16.
    EXPECT_EQ(seen, (Strings{"first box fow 1 transparency 1 depth 0", "reload notice fow 1 transparency 0 depth 0"}));
    EXPECT_EQ(Options::fow, 0);
    EXPECT_EQ(Options::color_depth, 16);
    EXPECT_TRUE(config_->Holds("fow = 0"));
}

struct NumberCase {
    const char* name;
    const char* palette;
    const char* tooltip;
    Strings boxes;
    int32_t palette_option, cache_size, tooltip_option;
};

TEST_F(TechOptionsTest, ACacheSizeOrTooltipDelayOutOfRangeIsRefusedAndChangesNothing) {
    const char* kPalette = TechOptionsDialog::kPaletteCacheRefused;
    const char* kTooltip = TechOptionsDialog::kTooltipDelayRefused;
    const NumberCase cases[] = {
        {"negative size", "-5", "20", {kPalette}, 8, 8, 20},
        {"no entries", "0", "20", {kPalette}, 8, 8, 20},
        {"huge size", "99999999999", "20", {kPalette}, 8, 8, 20},
        {"beyond the most", "5000", "20", {kPalette}, 8, 8, 20},
        {"no number", "lots", "20", {kPalette}, 8, 8, 20},
        {"negative delay", "16", "-1", {kTooltip}, 16, 16, 20},
        {"huge delay", "16", "4294967296", {kTooltip}, 16, 16, 20},
        {"both refused", "-1", "-1", {kPalette, kTooltip}, 8, 8, 20},
        {"both taken", "12", "0", {}, 12, 12, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // A fresh config file each case, so Holds sees only this case's writes.
        config_.reset();
        config_ = std::make_unique<ConfigFile>();
        // Start values that a refused number must leave alone: 8 entries and a delay of 20, as the
        // refused rows expect.
        SetPaletteCacheSize(8);
        SetTooltipDelay(20);
        TechOptionsDialog dialog;
        dialog.PaletteCacheLine()->SetText(c.palette);
        dialog.TooltipDelayLine()->SetText(c.tooltip);
        Strings boxes;
        EXPECT_EQ(RunToOk(dialog, &boxes, static_cast<int>(c.boxes.size())), kModalOk);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(Options::palette_cache_size, c.palette_option);
        EXPECT_EQ(GetPaletteCacheSize(), c.cache_size);
        EXPECT_EQ(Options::tooltip_delay, c.tooltip_option);
        EXPECT_EQ(GetTooltipDelay(), c.tooltip_option) << "the toolkit's delay follows the option";
        // What is taken is in the file at once; what is refused never is.
        const auto refused = [&c](const char* box) {
            return std::find(c.boxes.begin(), c.boxes.end(), box) != c.boxes.end();
        };
        EXPECT_EQ(config_->Holds("palette_cache_size = " + std::string(c.palette)), !refused(kPalette));
        EXPECT_EQ(config_->Holds("tooltip_delay = " + std::string(c.tooltip)), !refused(kTooltip));
    }
}

TEST_F(TechOptionsTest, AnythingButOkStoresNothing) {
    TechOptionsDialog dialog;
    dialog_probe_ = &dialog;
    player_->ClickOn(Radio("Fast"));
    player_->ClickOn(Radio("24 bpp truecolor"));
    dialog.PaletteCacheLine()->SetText("64");
    // Cancel follows a new fog, a new depth and a typed 64; Run returns kModalCancel, and none of
    // them reach the options, the toolkit's cache or the file.
    player_->ClickButton(dialog, "&Cancel");
    EXPECT_EQ(dialog.Run(), kModalCancel);
    EXPECT_EQ(config_->Text(), "");
    EXPECT_EQ(Options::fow, 1);
    EXPECT_EQ(Options::color_depth, 0);
    EXPECT_EQ(GetPaletteCacheSize(), 8);
}

TEST_F(TechOptionsTest, TheControlsShowTheOptionsAndCarryTheirHelp) {
    // Set before the dialog is built, so the controls checked below show these values.
    Options::fow = 0;
    Options::color_depth = 24;
    Options::transparency = 0;
    Options::scrolling_speed = 9;
    Options::tooltip_delay = 35;
    TechOptionsDialog dialog;
    dialog_probe_ = &dialog;
    EXPECT_EQ(dialog.CheckedValue(dialog.FogGroup()), 0);
    EXPECT_EQ(dialog.CheckedValue(dialog.DepthGroup()), 24);
    EXPECT_EQ(dialog.CheckedValue(dialog.UpdatingGroup()), 0);
    EXPECT_FALSE(dialog.TransparencyBox()->IsChecked());
    EXPECT_TRUE(dialog.LightingBox()->IsChecked());
    EXPECT_STREQ(dialog.PaletteCacheLine()->GetText(), "8");
    EXPECT_EQ(dialog.ScrollingSpeedBox()->GetNumberLine()->GetValue(), 9);
    EXPECT_STREQ(dialog.TooltipDelayLine()->GetText(), "35");
    EXPECT_STREQ(Radio("Fast")->GetHelpText(),
                 "Choose wether to have a fast or nice fog of war.\x01 Regular fog of war uses smoother shapes but "
                 "is slower");
    EXPECT_STREQ(Radio("Page flipping")->GetHelpText(),
                 "Page flipping uses dedicated video memory to work, and as such works only with systems that have "
                 "enough video memory. \x01Page flipping performance also greatly depends on hardware and drivers.");
    EXPECT_STREQ(dialog.WaitVsyncBox()->GetHelpText(),
                 "Wait vertical synchronization each frame\x01 This is necessary on some systems to avoid flicker");
    EXPECT_STREQ(dialog.TooltipDelayLine()->GetHelpText(),
                 "Sets idle delay for displaying tooltips in tenths of seconds (0 disables tooltips)");
    // The pages: what the first tab shows, the others hide.
    EXPECT_EQ(dialog.GetTabStrip()->GetCount(), 3);
    EXPECT_FALSE(Radio("Fast")->GetEntry()->flags & D_HIDDEN);
    EXPECT_TRUE(dialog.TransparencyBox()->GetEntry()->flags & D_HIDDEN);
    // Showing the third tab hides the first tab's fog radios and shows the ground selection box.
    dialog.ShowTab(2);
    EXPECT_TRUE(Radio("Fast")->GetEntry()->flags & D_HIDDEN);
    EXPECT_FALSE(dialog.GroundSelectionBox()->GetEntry()->flags & D_HIDDEN);
}

}  // namespace
