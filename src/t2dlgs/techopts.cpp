/*
 * Builds the technical settings dialog on three tabs, display, graphics and mouse, whose controls
 * start from the options in force. On OK, Apply writes them back. Radio groups hold the fog,
 * updating and depth choices by value. Check boxes hold flags. The palette cache and tooltip delay
 * are typed text, checked by ReadNumber against the option's registered bounds. A new colour depth
 * or updating method is stored with a restart notice. Transparency, vsync, palette cache and
 * tooltip delay also take effect at once.
 */
#include "t2dlgs/techopts.h"

#include <string>

#include "dialogs/basedlgs.h"
#include "maf/sprite.h"
#include "world/sprmngr.h"
#include "support/options.h"
#include "widgets/frame.h"
#include "widgets/line.h"
#include "widgets/spinbox.h"
#include "widgets/toggle.h"
#include "widgets/widget.h"

namespace {

constexpr int32_t kWidth = 440, kHeight = 300;

constexpr char kFogHelp[] =
    "Choose wether to have a fast or nice fog of war." OPTIONS_BREAK " Regular fog of war uses smoother shapes but is slower";
constexpr char kDepthHelp[] =
    "Choose screen color depth" OPTIONS_BREAK
    " The higher the nicer, but your system might not support all color depths, and framerate could differ too, "
    "depending on your hardware. Most notably, 24 bpp truecolor is likely to be the slowest of all.";
constexpr char kUpdatingHelp[] =
    "Choose screen updating method" OPTIONS_BREAK
    " Depending on your system, these settings could work or not, as well as may have varying speed. " OPTIONS_BREAK
    "Double buffering is the safe mode, and should work on all systems.";
constexpr char kDoubleBufferingHelp[] = "Double buffering is the safe mode, using the system memory to work";
constexpr char kPageFlippingHelp[] =
    "Page flipping uses dedicated video memory to work, and as such works only with systems that have enough "
    "video memory. " OPTIONS_BREAK "Page flipping performance also greatly depends on hardware and drivers.";
constexpr char kGraphicsHelp[] = "Configure various graphics options";
constexpr char kWaitVsyncHelp[] =
    "Wait vertical synchronization each frame" OPTIONS_BREAK " This is necessary on some systems to avoid flicker";
constexpr char kGouraudHelp[] = "Draw Gouraud shaded lightsourced ground";
constexpr char kPaletteCacheHelp[] = "Defines the size of palette cache";
constexpr char kMouseHelp[] = "Customize mouse behavior";
constexpr char kGroundSelectionHelp[] =
    "When checked, the mouse will select the tile which ground is pointed at by the mouse." OPTIONS_BREAK
    " When not checked, the mouse will select the tile owning the pixel pointed at by the mouse";
constexpr char kScrollingSpeedHelp[] = "Sets the map scrolling speed when the mouse is moved at the screen edges";
constexpr char kTooltipDelayHelp[] =
    "Sets idle delay for displaying tooltips in tenths of seconds (0 disables tooltips)";

struct Choice {
    const char* label;
    int32_t value;
};
// The radio values are the depths themselves. Autodetect is 0, so its radio starts checked when
// color_depth is 0.
constexpr Choice kDepths[] = {
    {"15 bpp hicolor", 15}, {"16 bpp hicolor", 16}, {"24 bpp truecolor", 24}, {"32 bpp truecolor", 32},
    {"Autodetect", 0},
};

// The columns and rows of the pages.
constexpr int32_t kLeft = 12, kRight = 206, kTop = 10;
constexpr int32_t kInset = 12, kFirstRow = 18;
constexpr int32_t kRowPitch = 18;

// Screen y of a row inside a group: Row(10, 0) = 28 and Row(10, 4) = 100. In the depth group at y
// 80, the fifth radio lands at 80 + 18 + 72 = 170.
int32_t Row(int32_t group_y, int32_t row) { return group_y + kFirstRow + row * kRowPitch; }

int32_t Flag(const ToggleButton* box) { return box->IsChecked() ? 1 : 0; }

// The line's number when it is one the option may take and no less than
// `minimum`.
bool ReadNumber(const Line* line, const int32_t* option, int32_t minimum, int32_t* value) {
    // Fails when the option is not registered, the text is null or not a whole number, the value
    // is below minimum, or Options::Accepts refuses it.
    const Options::IntOption* known = Options::FindIntOption(option);
    const char* text = line->GetText();
    return known && text && Options::ParseWholeNumber(text, value) && *value >= minimum &&
           Options::Accepts(*known, *value);
}

}  // namespace

TechOptionsDialog::TechOptionsDialog() : OptionsDialog("Technical settings", kWidth, kHeight, true) {
    AddDisplayTab();
    AddGraphicsTab();
    AddMouseTab();
    Finish();
}

void TechOptionsDialog::AddDisplayTab() {
    AddTab("Display");
    // Two columns per row of groups. On a page 400 pixels wide each is 400 / 2 - 12 - 4 = 184
    // wide, so the left one ends at 196, ten pixels before kRight.
    const int32_t column = GetPage()->GetWidth() / 2 - kLeft - 4;
    AddGroup("Fog of war", kFogHelp, kLeft, kTop, column, 60);
    fog_group_ = NewRadioGroup();
    // Each radio's value (0 or 1 here) is what CheckedValue answers for the group in Apply.
    AddRadio("Fast", fog_group_, 0, Options::fow == 0, kFogHelp, kLeft + kInset, Row(kTop, 0));
    AddRadio("Regular", fog_group_, 1, Options::fow == 1, kFogHelp, kLeft + kInset, Row(kTop, 1));

    AddGroup("Screen updating", kUpdatingHelp, kRight, kTop, column, 60);
    updating_group_ = NewRadioGroup();
    AddRadio("Double buffering", updating_group_, 0, Options::screen_updating_method == 0, kDoubleBufferingHelp,
             kRight + kInset, Row(kTop, 0));
    AddRadio("Page flipping", updating_group_, 1, Options::screen_updating_method == 1, kPageFlippingHelp,
             kRight + kInset, Row(kTop, 1));

    // The fog and updating groups are 60 pixels tall, so the depth group starts 10 pixels below
    // them. Its height of 114 reaches y 194, past the last radio at 170.
    const int32_t depth_y = kTop + 70;
    AddGroup("Color depth", kDepthHelp, kLeft, depth_y, column, 114);
    depth_group_ = NewRadioGroup();
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof kDepths / sizeof kDepths[0]); ++i)
        AddRadio(kDepths[i].label, depth_group_, kDepths[i].value, Options::color_depth == kDepths[i].value,
                 kDepthHelp, kLeft + kInset, Row(depth_y, i));
}

void TechOptionsDialog::AddGraphicsTab() {
    AddTab("Graphics");
    const int32_t x = kLeft + kInset;
    AddGroup("Graphics options", kGraphicsHelp, kLeft, kTop, GetPage()->GetWidth() - 2 * kLeft, 114);
    wait_vsync_ = AddCheckBox("Wait vsync", Options::wait_vsync != 0, kWaitVsyncHelp, x, Row(kTop, 0));
    gouraud_ = AddCheckBox("Gouraud shaded ground", Options::gouraud != 0, kGouraudHelp, x, Row(kTop, 1));
    transparency_ = AddCheckBox("Enable transparency", Options::transparency != 0, kGraphicsHelp, x, Row(kTop, 2));
    lighting_ = AddCheckBox("Enable lighting", Options::lighting != 0, kGraphicsHelp, x, Row(kTop, 3));
    const int32_t cache_y = Row(kTop, 4) - 3;
    AddLabel("Palette cache", x, cache_y, 112);
    // Shown as text and parsed back by ApplyPaletteCache on OK.
    palette_cache_ = AddLine(std::to_string(Options::palette_cache_size).c_str(), kPaletteCacheHelp, x + 120,
                             cache_y, 64);
    AddLabel("entries", x + 192, cache_y, 64);
}

void TechOptionsDialog::AddMouseTab() {
    AddTab("Mouse");
    const int32_t x = kLeft + kInset;
    AddGroup("Mouse behavior", kMouseHelp, kLeft, kTop, GetPage()->GetWidth() - 2 * kLeft, 82);
    ground_selection_ =
        AddCheckBox("Ground selection", Options::ground_selection != 0, kGroundSelectionHelp, x, Row(kTop, 0));
    // The spin box takes the option's registered bounds, or 1 to 64 when scrolling_speed is not
    // registered.
    const Options::IntOption* speed = Options::FindIntOption(&Options::scrolling_speed);
    const int32_t speed_y = Row(kTop, 1) - 2;
    AddLabel("Scrolling speed", x, speed_y, 120);
    scrolling_speed_ = AddSpinBox(Options::scrolling_speed, speed ? speed->min : 1, speed ? speed->max : 64,
                                  kScrollingSpeedHelp, x + 128, speed_y, 48);
    const int32_t delay_y = Row(kTop, 2) - 2;
    AddLabel("Tooltip delay", x, delay_y, 120);
    tooltip_delay_ =
        AddLine(std::to_string(Options::tooltip_delay).c_str(), kTooltipDelayHelp, x + 128, delay_y, 64);
    AddLabel("tenths", x + 200, delay_y, 64);
}

int32_t TechOptionsDialog::Run() {
    const int32_t result = RunModal();
    // Nothing is written while the dialog runs, so any ending but OK leaves every option as it
    // was.
    if (result == kModalOk) Apply();
    return result;
}

void TechOptionsDialog::Apply() {
    // A negative answer is treated below as no choice, and it leaves the fog, depth and updating
    // options unchanged.
    const int32_t depth = CheckedValue(depth_group_);
    const int32_t updating = CheckedValue(updating_group_);
    // The restart notices compare against the options before they are overwritten. They must
    // therefore come before SetColorDepth and SetScreenUpdatingMethod.
    if (depth != Options::color_depth) MessageBox("Thou will need to restart to use the new color depth");
    if (updating != Options::screen_updating_method)
        MessageBox("Thou will need to restart to use the new screen updating method");
    ApplyTransparency();
    const int32_t fow = CheckedValue(fog_group_);
    if (fow >= 0) Options::SetFow(fow);
    if (depth >= 0) Options::SetColorDepth(depth);
    Options::SetWaitVsync(Flag(wait_vsync_));
    // The stored flag is pushed to the dialogs' own vsync straight away.
    SetDialogVsync(Options::wait_vsync != 0);
    Options::SetGouraud(Flag(gouraud_));
    Options::SetLighting(Flag(lighting_));
    Options::SetGroundSelection(Flag(ground_selection_));
    ApplyPaletteCache();
    // The spin box's number is stored without a further check.
    Options::SetScrollingSpeed(scrolling_speed_->GetNumberLine()->GetValue());
    ApplyTooltipDelay();
    if (updating >= 0) Options::SetScreenUpdatingMethod(updating);
}

// Sprites carry their translucency from loading; the widgets' own do not
// depend on it.
void TechOptionsDialog::ApplyTransparency() {
    // The slow sprite reload runs only when the box differs from the stored option. The option is
    // stored before the reload.
    if (Flag(transparency_) == Options::transparency) return;
    Options::SetTransparency(Flag(transparency_));
    WaitNotice* notice = WaitWindow("Reloading sprites ...");
    ReloadWorldSprites();
    CloseWaitWindow(notice);
}

// The cache's size is refused when the text is no number, or a number the
// option does not take (fewer than one entry, or more than the most).
void TechOptionsDialog::ApplyPaletteCache() {
    int32_t entries = 0;
    // At least one entry is needed.
    if (!ReadNumber(palette_cache_, &Options::palette_cache_size, 1, &entries)) {
        // Refused text raises no message when it parses to the current size. An unchanged value
        // that fails only the option's bounds therefore stays silent.
        if (!Options::ParseWholeNumber(palette_cache_->GetText(), &entries) ||
            entries != Options::palette_cache_size)
            MessageBox("%s", kPaletteCacheRefused);
        return;
    }
    // Returns early only when both the stored option and the live cache already hold this size.
    // When either differs, the cache is set again.
    if (entries == Options::palette_cache_size && entries == GetPaletteCacheSize()) return;
    // The live cache is resized first, and the option is stored only when that succeeds.
    if (!SetPaletteCacheSize(entries)) {
        MessageBox("%s", kPaletteCacheRefused);
        return;
    }
    Options::SetPaletteCacheSize(entries);
}

void TechOptionsDialog::ApplyTooltipDelay() {
    int32_t delay = 0;
    // Zero is allowed here, which the help text gives as turning tooltips off.
    if (!ReadNumber(tooltip_delay_, &Options::tooltip_delay, 0, &delay)) {
        MessageBox("%s", kTooltipDelayRefused);
        return;
    }
    // The stored option and the live delay are set together.
    Options::SetTooltipDelay(delay);
    SetTooltipDelay(delay);
}
