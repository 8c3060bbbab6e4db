/*
 * Provides the base of the options dialogs: a centred frame holding a raised page, with an
 * optional tab strip above it. Every Add* method builds a widget and passes it to Place, which
 * positions it relative to the page, adds it to the dialog, records it under the last tab and
 * keeps ownership in owned_. A subclass calls the constructor, then AddTab and its Add* calls tab
 * by tab, then Finish, which adds the buttons and shows tab 0. Broadcast turns a selection on the
 * strip into ShowTab, and radios_ keeps each radio button's value for CheckedValue.
 */
#include "t2dlgs/optpages.h"

#include <algorithm>

#include "support/textdraw.h"
#include "widgets/frame.h"
#include "widgets/label.h"
#include "widgets/line.h"
#include "widgets/scrollbar.h"
#include "widgets/spinbox.h"
#include "widgets/thumbnails.h"
#include "widgets/toggle.h"

namespace {

// The frame's title band, and the tab strip under it.
constexpr int32_t kPageTop = 24;
constexpr int32_t kStripHeight = 17;
constexpr int32_t kSide = 12;
// The button row and the room around it at the frame's foot.
constexpr int32_t kFoot = 56;
constexpr int32_t kCheckMarkWidth = 8;
constexpr int32_t kLineHeight = 16;
constexpr int32_t kBarHeight = 11;
// The strip grows with its tabs, each a little wider than its share so
// that neighbours overlap, and their names all show.
constexpr int32_t kTabShare = 120;

int32_t TextWidth(const char* text) { return DrawHotkeyText(nullptr, font, text, 0, 0, 0); }

}  // namespace

OptionsDialog::OptionsDialog(const char* title, int32_t width, int32_t height, bool tabs) {
    Frame* frame = GetFrame();
    frame->SetGeometry(DialogScreenWidth() / 2 - width / 2, DialogScreenHeight() / 2 - height / 2, width, height);
    frame->SetTitle(title);
    // The page starts one pixel less than the strip's height lower, so its top edge meets the
    // strip's foot.
    const int32_t strip_room = tabs ? kStripHeight - 1 : 0;
    auto page = std::make_unique<Frame>(kFrameRaised, 1, true, nullptr);
    // Height left for the page, e.g. 300 tall with tabs: 300 - 24 - 16 - 56 = 204.
    page->SetGeometry(frame->GetX() + kSide, frame->GetY() + kPageTop + strip_room, width - 2 * kSide,
                      height - kPageTop - strip_room - kFoot);
    page_ = page.get();
    AddWidget(page_);
    owned_.push_back(std::move(page));
    if (!tabs) {
        // A single unnamed tab, so that Place has a list to record widgets in; with tabs, widgets
        // placed before the first AddTab belong to no tab and are never hidden.
        tabs_.emplace_back();
        return;
    }
    auto strip = std::make_unique<Thumbnails>();
    // One share wide at first; AddTab widens it.
    strip->SetGeometry(page_->GetX() + 4, frame->GetY() + kPageTop, kTabShare, kStripHeight);
    strip_ = strip.get();
    page_->AttachThumbnails(strip_);
    AddWidget(strip_);
    owned_.push_back(std::move(strip));
}

// The tabs' widgets go before the page they stand on.
OptionsDialog::~OptionsDialog() {
    while (!owned_.empty()) owned_.pop_back();
}

void OptionsDialog::AddTab(const char* name) {
    if (strip_) {
        // Width for the tabs it will then hold: a third tab, with two present, makes it 360.
        strip_->SetWidth(kTabShare * (strip_->GetCount() + 1));
        // The tab's data is the index its widgets will have in tabs_, which ShowTab receives.
        strip_->Add(name, static_cast<int32_t>(tabs_.size()));
    }
    tabs_.emplace_back();
}

void OptionsDialog::Finish() {
    AddOK();
    AddCancel();
    LayoutButtons(kButtonsBottomRow, kButtonWidth);
    ShowTab(0);
}

void OptionsDialog::ShowTab(int32_t index) {
    // An index out of range changes nothing, the current tab included.
    if (index < 0 || index >= static_cast<int32_t>(tabs_.size())) return;
    current_tab_ = index;
    for (size_t tab = 0; tab < tabs_.size(); ++tab)
        if (static_cast<int32_t>(tab) != index)
            for (Widget* widget : tabs_[tab]) widget->Hide();
    for (Widget* widget : tabs_[static_cast<size_t>(index)]) widget->Show();
    // What the hidden tab showed goes under the page drawn again, and what
    // stands on the page comes back over it.
    for (int32_t i = FindWidget(page_); i >= 0 && i < GetCount(); ++i) WidgetAt(i)->Redraw();
}

int OptionsDialog::Broadcast(int msg, int c) {
    // Only the strip's own selection message switches tabs; every message still reaches the base.
    if (msg == kMsgTabSelected && strip_ && WidgetAt(c) == strip_) ShowTab(strip_->GetCurrent());
    return ModalDialog::Broadcast(msg, c);
}

template <typename W>
W* OptionsDialog::Place(std::unique_ptr<W> widget, int32_t x, int32_t y, int32_t w, int32_t h) {
    W* placed = widget.get();
    placed->SetGeometry(page_->GetX() + x, page_->GetY() + y, w, h);
    AddWidget(placed);
    // Recorded under the newest tab.
    if (!tabs_.empty()) tabs_.back().push_back(placed);
    owned_.push_back(std::move(widget));
    return placed;
}

Frame* OptionsDialog::AddGroup(const char* title, const char* help, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto group = std::make_unique<Frame>(kFrameGroove, 2, false, title);
    if (help) group->SetHelpText(help);
    return Place(std::move(group), x, y, w, h);
}

Label* OptionsDialog::AddLabel(const char* text, int32_t x, int32_t y, int32_t w) {
    auto label = std::make_unique<Label>(text);
    label->SetBorderWidth(0);
    label->SetAlignment(kAlignLeft);
    return Place(std::move(label), x, y, w, kLineHeight);
}

ToggleButton* OptionsDialog::AddCheckBox(const char* text, bool checked, const char* help, int32_t x, int32_t y) {
    auto box = std::make_unique<ToggleButton>(text, checked, kLookCheckBox);
    if (help) box->SetHelpText(help);
    // As wide as the text plus the check mark and two pixels, 10 high.
    return Place(std::move(box), x, y, TextWidth(text) + kCheckMarkWidth + 2, 10);
}

int32_t OptionsDialog::NewRadioGroup() { return RadioButton::NewRadioGroup(); }

RadioButton* OptionsDialog::AddRadio(const char* text, int32_t group, int32_t value, bool checked,
                                     const char* help, int32_t x, int32_t y) {
    auto radio = std::make_unique<RadioButton>(text, group, checked, false, kLookCheckBox);
    if (help) radio->SetHelpText(help);
    RadioButton* placed = Place(std::move(radio), x, y, TextWidth(text) + kCheckMarkWidth + 2, 10);
    // Remembered so that CheckedValue can map the checked button back to its value.
    radios_.push_back({placed, group, value});
    return placed;
}

int32_t OptionsDialog::BarValue(const ScrollBar* bar) {
    // Made with 0..100 the range is 0..115 and the page 16; a position of 110 gives min(110, 115 -
    // 16 + 1) = 100.
    return std::min(bar->GetPosition(), bar->GetMaximum() - kThumbUnits + 1);
}

int32_t OptionsDialog::CheckedValue(int32_t group) const {
    for (const RadioValue& radio : radios_)
        if (radio.group == group && radio.button->IsChecked()) return radio.value;
    // Also -1 for a group with no buttons.
    return -1;
}

Line* OptionsDialog::AddLine(const char* text, const char* help, int32_t x, int32_t y, int32_t w) {
    auto line = std::make_unique<Line>(text);
    line->SetStyle(kFrameSunken);
    if (help) line->SetHelpText(help);
    return Place(std::move(line), x, y, w, kLineHeight);
}

SpinBox* OptionsDialog::AddSpinBox(int32_t value, int32_t minimum, int32_t maximum, const char* help, int32_t x,
                                   int32_t y, int32_t w) {
    auto spin = std::make_unique<SpinBox>();
    spin->GetNumberLine()->SetRange(minimum, maximum);
    spin->SetValue(value);
    if (help) {
        spin->SetHelpText(help);
        // The help goes on both the spin box and its number line.
        spin->GetNumberLine()->SetHelpText(help);
    }
    return Place(std::move(spin), x, y, w, kLineHeight);
}

// The thumb covers kThumbUnits more than the last value, so that it shows
// while every value from the minimum to the maximum stays a position. The
// position is set before the bar joins the dialog, so that it tells nobody.
ScrollBar* OptionsDialog::AddScrollBar(int32_t position, int32_t minimum, int32_t maximum, const char* help,
                                       int32_t x, int32_t y, int32_t w) {
    auto bar = std::make_unique<ScrollBar>(false, false);
    bar->SetStyle(kFrameSunken);
    bar->SetRange(minimum, maximum + kThumbUnits - 1);
    // The page equals the extra units added to the range, which is what makes the thumb cover
    // them.
    bar->SetPage(kThumbUnits);
    bar->SetPosition(position);
    if (help) bar->SetHelpText(help);
    return Place(std::move(bar), x, y, w, kBarHeight);
}
