// Sets the real graphics mode the way start-up does and runs a modal dialog.
// With the argument "widgets": the page of every kind of widget, skinned
// from "widgets.tpk" in the working directory (widget_page.h). With "help":
// the program's whole start-up, then a screen whose F1 help is the help
// page (help_page.h). With "boxes": the same start-up, then the standard
// boxes, a menu and a tooltip (boxes_page.h). Without any, two widgets in
// plain colours:
//   a panel (100, 100, 200 x 120), raised; a left click sinks it and prints
//   "panel sunk";
//   a button (400, 300, 120 x 60), raised; a left click closes the dialog.
// Prints "ready" once both have been drawn, and at the end which widget
// closed the dialog: "closed by button", or "closed by none".
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "boxes_page.h"
#include "help_page.h"
#include "tamrel2/init.h"
#include "support/filemngr.h"
#include "support/inputlatch.h"
#include "support/options.h"
#include "widget_page.h"
#include "widgets/dialog.h"
#include "widgets/skin.h"
#include "widgets/widget.h"

namespace {

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class Panel : public Widget {
public:
    int OnLRelease(int) override {
        SetStyle(kFrameSunken);
        Redraw();
        Say("panel sunk");
        return D_O_K;
    }
};

class CloseButton : public Widget {
public:
    int Draw(int c) override {
        const int result = Widget::Draw(c);
        if (!drawn_) Say("ready");
        drawn_ = true;
        return result;
    }
    int OnLRelease(int) override { return D_CLOSE; }

private:
    bool drawn_ = false;
};

void RunTwoWidgets() {
    Dialog dialog;
    Panel panel;
    CloseButton button;
    panel.SetGeometry(100, 100, 200, 120);
    button.SetGeometry(400, 300, 120, 60);
    for (Widget* w : {static_cast<Widget*>(&panel), static_cast<Widget*>(&button)}) {
        w->SetStyle(kFrameRaised);
        w->SetBorderWidth(3);
        dialog.AddWidget(w);
    }
    Widget* closer = dialog.Run(nullptr);
    Say(closer == &button ? "closed by button" : closer ? "closed by panel" : "closed by none");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "boxes") == 0)) {
        SetQuietMode(true);
        InitProgram();
        if (std::strcmp(argv[1], "help") == 0) RunHelpScreen();
        else RunBoxesScreen();
        ShutdownGame();
    }
    set_uformat(U_UTF8);
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) return 2;
    set_config_file("tamrel2.cfg");
    Options::ReadConfig();
    if (install_timer() != 0 || install_keyboard() != 0 || install_mouse() < 0) return 2;
    InputLatch::Install();
    set_window_title("Tamrel II");
    SetupGraphicsMode();
    gui_mouse_focus = 0;
    show_mouse(screen);

    if (argc > 1 && std::strcmp(argv[1], "widgets") == 0) {
        FileManager::Init(Options::directory);
        LoadSkin("widgets.tpk");
        RunWidgetPage();
    } else {
        RunTwoWidgets();
    }
    ShutdownGame();
}
