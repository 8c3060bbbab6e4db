// A small window that hosts one widget with OK and Cancel: the list
// choices put their list in one. Activating the widget (Enter, or a
// double click on a line) closes the window as OK does.
#pragma once

#include <cstdint>

#include "dialogs/modaldlg.h"

class WidgetDialog : public ModalDialog {
public:
    static constexpr int32_t kMargin = 80;
    static constexpr int32_t kButtonWidth = 96;

    // The widget is not owned and must outlive the window; it is placed
    // inside the frame, above the buttons.
    explicit WidgetDialog(Widget* widget);
    ~WidgetDialog() override;

    // Runs with the focus on the widget; kModalOk when OK or the
    // widget closed it.
    int32_t Run();

private:
    Widget* widget_;
};
