/*
 * Runs a modal dialog whose one widget is a full-screen backdrop with the help page as its help
 * text, and prints what the help box shows. While the dialog runs, WatchHelpBox is the host's
 * dialog-update hook: it tracks whether an HtmlDialog is the top dialog, prints each newly shown
 * page title, and prints the centre of the page's first file link so a test can click it.
 * shown_title and help_open carry that state from one update to the next.
 */
#include "help_page.h"

#include <allegro.h>

#include <cstdio>
#include <string>

#include "dialogs/htmldlg.h"
#include "widgets/dialog.h"
#include "widgets/htmlview.h"
#include "widgets/widget.h"
#include "support/host.h"

namespace {

constexpr char kHelpPage[] = "file://help/index.html";

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class Backdrop : public Widget {
public:
    int Draw(int c) override {
        Widget::Draw(c);
        if (BITMAP* s = GetSurface()) {
            const char* note = "F1: help    Escape: leave";
            textout_centre_ex(s, GetFont(), note, GetWidth() / 2, GetHeight() / 2, GetColour(kColourText), -1);
        }
        if (!drawn_) Say("ready");
        drawn_ = true;
        return D_O_K;
    }

private:
    bool drawn_ = false;
};

std::string shown_title;
bool help_open = false;

void SayFirstFileLink(const HtmlView& view) {
    const HtmlPage* page = view.GetPage();
    for (const HtmlLinkArea& area : page->link_areas) {
        if (page->links[area.link].kind != kHtmlUrlFile) continue;
        // The link area's centre is made a screen point by adding the view's origin and taking off
        // the scroll: an area spanning 10..50 by 100..120 in a view at (20, 40) scrolled by 30
        // gives (50, 120). Only the first file link is printed, and nothing when there is none.
        const int x = view.GetX() + (area.rect.x0 + area.rect.x1) / 2;
        const int y = view.GetY() + (area.rect.y0 + area.rect.y1) / 2 - view.GetScrollY();
        Say("link " + std::to_string(x) + " " + std::to_string(y));
        return;
    }
}

// Before every update of every dialog: what the HTML box shows now.
void WatchHelpBox() {
    auto* box = dynamic_cast<HtmlDialog*>(TopDialog());
    if (!box) {
        if (help_open) Say("help closed");
        help_open = false;
        shown_title.clear();
        return;
    }
    help_open = true;
    const HtmlView& view = *box->GetView();
    // A title is printed only when it differs from the last one shown; shown_title is cleared once
    // the box closes, so reopening the same page reports it again.
    if (!view.GetPage() || !view.GetTitle() || shown_title == view.GetTitle()) return;
    shown_title = view.GetTitle();
    Say("page " + shown_title);
    SayFirstFileLink(view);
}

}  // namespace

void RunHelpScreen() {
    Dialog screen;
    Backdrop backdrop;
    backdrop.SetGeometry(0, 0, DialogScreenWidth(), DialogScreenHeight());
    backdrop.SetFocusable(true);
    backdrop.SetHelpText(kHelpPage);
    screen.AddWidget(&backdrop);
    Widget* closer = nullptr;
    {
        // The probe reads the screen's state before every update.
        HostScope watch(HostWith(&Host::dialog_update, WatchHelpBox));
        closer = screen.Run(&backdrop);
    }
    Say(closer ? "closed by backdrop" : "closed by none");
}
