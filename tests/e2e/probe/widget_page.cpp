/*
 * Puts one widget of each kind on a raised frame, with a tab strip above it, and runs them as a
 * modal dialog, printing each event on its own line. The Page frame gets the strip's tab changes
 * and its buttons' activations. It echoes them to stdout and the status label, and it prints
 * "ready" on its first idle message. SpellList reports checks made through it. All widgets are
 * locals of RunWidgetPage and outlive the blocking Run call.
 */
#include "widget_page.h"

#include <cstdio>
#include <string>

#include "widgets/button.h"
#include "widgets/dialog.h"
#include "widgets/frame.h"
#include "widgets/label.h"
#include "widgets/line.h"
#include "widgets/scrollbar.h"
#include "widgets/spinbox.h"
#include "widgets/text.h"
#include "widgets/textlist.h"
#include "widgets/thumbnails.h"
#include "widgets/toggle.h"

namespace {

// Flushing after every line lets a process reading the probe's output see each event as soon as it
// happens.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

constexpr char kStory[] =
    "The road north climbs through the old pine wood to the ruined watchtower. Travellers speak of lights "
    "among the stones at night, and of a bell that rings where no bell hangs. The innkeeper will pay in "
    "silver for news of her brother, who went up the road at the last new moon and has not come back. "
    "Take rope, a lantern and a friend you trust.";

constexpr const char* kSpells[] = {"Light",     "Spark",     "Heal",         "Ward",        "Frost bolt", "Slow",
                                   "Haste",     "Fire ball", "Detect magic", "Cure poison", "Blink",      "Silence"};

// The page hears the buttons on it and the tab strip above it.
class Page : public Frame {
public:
    // An edge of one pixel, which the strip overlaps: the current tab opens
    // into the page.
    Page(Thumbnails* strip, Label* status) : Frame(kFrameRaised, 1, true, nullptr), strip_(strip), status_(status) {}

    // The message is always passed on to Frame after it is reported, so the frame's own handling
    // still runs; for a button, c is the value it was given with SetNotify (1 for Rest … 6 for
    // Hard).
    int OnMessage(int msg, int c) override {
        if (msg == kMsgTabSelected) {
            Say("tab " + std::to_string(strip_->GetCurrent()));
            status_->SetText(("Tab: " + std::string(strip_->GetName(strip_->GetCurrent()))).c_str());
        } else if (msg == kMsgButtonActivated) {
            Say("button " + std::to_string(c));
            status_->SetText(("Button " + std::to_string(c)).c_str());
        }
        return Frame::OnMessage(msg, c);
    }

    // The first idle message comes once the first update has drawn
    // everything.
    int OnIdle(int c) override {
        // ready_ keeps "ready" to a single line, printed on the first idle message only.
        if (!ready_) Say("ready");
        ready_ = true;
        return Frame::OnIdle(c);
    }

private:
    Thumbnails* strip_;
    Label* status_;
    bool ready_ = false;
};

class SpellList : public TextList {
public:
    // Only checks that go through this override are printed.
    void CheckItem(int32_t index) override {
        TextList::CheckItem(index);
        Say("checked " + std::to_string(index));
    }
};

}  // namespace

void RunWidgetPage() {
    Dialog dialog;
    Thumbnails strip;
    Label status("Ready");
    Page page(&strip, &status);
    page.SetGeometry(40, 60, 560, 390);
    strip.SetGeometry(52, 43, 300, 17);
    // The strip is tied to the page here, so choosing a tab reaches Page::OnMessage as
    // kMsgTabSelected.
    page.AttachThumbnails(&strip);
    for (const char* name : {"&Sound", "&Video", "&Game"}) strip.Add(name, 0);

    Label name_label("&Name:"), gold_label("&Gold:");
    Line name("Aldric");
    SpinBox gold;
    PushButton rest("&Rest"), quit("&Quit");
    ToggleButton music("&Music", true, kLookCheckBox), pause("&Pause", false, kLookButton);
    const int32_t group = RadioButton::NewRadioGroup();
    RadioButton easy("&Easy", group, true, false, kLookCheckBox), hard("&Hard", group, false, false, kLookCheckBox);
    ScrollBar bar(false, true);
    SpellList spells;
    Text story;

    name_label.SetGeometry(60, 80, 56, 16);
    name.SetGeometry(120, 80, 160, 16);
    gold_label.SetGeometry(60, 104, 56, 16);
    gold.SetGeometry(120, 104, 48, 16);
    rest.SetGeometry(60, 132, 90, 24);
    quit.SetGeometry(170, 132, 90, 24);
    music.SetGeometry(60, 170, 120, 10);
    pause.SetGeometry(190, 166, 90, 20);
    easy.SetGeometry(60, 190, 100, 10);
    hard.SetGeometry(60, 206, 100, 10);
    bar.SetGeometry(60, 230, 220, 11);
    status.SetGeometry(60, 250, 220, 16);
    spells.SetGeometry(320, 80, 250, 112);
    story.SetGeometry(320, 206, 250, 98);

    for (Label* label : {&name_label, &gold_label, &status}) label->SetAlignment(kAlignLeft);
    name.SetEnterCallback([&name] { Say(std::string("name ") + name.GetText()); });
    // The range 0..999 is set first; the starting value 25 lies inside it.
    gold.GetNumberLine()->SetRange(0, 999);
    gold.SetValue(25);
    // The callback is installed after SetValue(25), so the starting value is never reported as a
    // change.
    gold.GetNumberLine()->SetChangeCallback([&gold] { Say("gold " + std::string(gold.GetNumberLine()->GetText())); });
    rest.SetNotify(1);
    quit.SetNotify(2);
    music.SetNotify(3);
    pause.SetNotify(4);
    easy.SetNotify(5);
    hard.SetNotify(6);
    bar.SetStyle(kFrameSunken);
    bar.SetRange(0, 100);
    bar.SetPage(20);
    bar.SetPosition(30);
    for (const char* spell : kSpells) spells.AddItem(spell, 0);
    spells.SetCheckMode(kCheckSingle);
    // The qualified call skips SpellList's override, so the starting check on item 2 ("Heal")
    // prints no "checked" line.
    spells.TextList::CheckItem(2);
    story.SetAlignment(kAlignJustify);
    story.SetText(kStory);

    Widget* on_page[] = {&name_label, &name, &gold_label, &gold, &rest,   &quit,   &music,
                         &pause,      &easy, &hard,       &bar,  &status, &spells, &story};
    for (Widget* widget : on_page) page.AddChild(widget);
    dialog.AddWidget(&page);
    dialog.AddWidget(&strip);
    // Quit, though a child of the page, has an entry of its own in the dialog; with D_EXIT set
    // there, activating Quit ends Run.
    dialog.GetEntries()[dialog.FindWidget(&quit)].flags |= D_EXIT;

    Widget* closer = dialog.Run(nullptr);
    // Run returns the widget that ended the dialog; anything but Quit, such as Escape, prints
    // "closed by none".
    Say(closer == &quit ? "closed by quit" : "closed by none");
}
