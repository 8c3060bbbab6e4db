// What the options dialogs are built of: a modal dialog that owns its
// widgets and may show them page by page under a tab strip, titled groups,
// and check boxes, radio buttons, lines, spin boxes and scroll bars with
// their help texts. Places are given from the page's top left corner.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dialogs/modaldlg.h"

class Frame;
class Label;
class Line;
class RadioButton;
class ScrollBar;
class SpinBox;
class Thumbnails;
class ToggleButton;

// Help texts hold forced line breaks, a character of code 1.
#define OPTIONS_BREAK "\x01"

class OptionsDialog : public ModalDialog {
public:
    // The pitch of the rows of controls.
    static constexpr int32_t kRow = 16;
    static constexpr int32_t kButtonWidth = 96;
    // The units a scroll bar's thumb covers.
    static constexpr int32_t kThumbUnits = 16;

    ~OptionsDialog() override;

    // Shows the widgets of one tab and hides the others'.
    void ShowTab(int32_t index);
    int32_t CurrentTab() const { return current_tab_; }
    Thumbnails* GetTabStrip() const { return strip_; }
    Frame* GetPage() const { return page_; }

    // A scroll bar's value: its position, which the wheel may carry past the
    // maximum it was made with, brought back to it.
    static int32_t BarValue(const ScrollBar* bar);
    // The value of the group's checked radio button; -1 when none is.
    int32_t CheckedValue(int32_t group) const;

    // Hears the tab strip.
    int Broadcast(int msg, int c) override;

protected:
    // A frame of the size with the title, centred on the screen, and the
    // page inside it, under a tab strip when `tabs` is set.
    OptionsDialog(const char* title, int32_t width, int32_t height, bool tabs);

    // Widgets added from now on belong to a new tab (shown only while it is
    // the current one).
    void AddTab(const char* name);
    // "&OK" and "&Cancel" in a row at the foot; the first tab shows.
    void Finish();

    Frame* AddGroup(const char* title, const char* help, int32_t x, int32_t y, int32_t w, int32_t h);
    Label* AddLabel(const char* text, int32_t x, int32_t y, int32_t w);
    ToggleButton* AddCheckBox(const char* text, bool checked, const char* help, int32_t x, int32_t y);
    // A new radio group for the buttons added next.
    int32_t NewRadioGroup();
    RadioButton* AddRadio(const char* text, int32_t group, int32_t value, bool checked, const char* help,
                          int32_t x, int32_t y);
    Line* AddLine(const char* text, const char* help, int32_t x, int32_t y, int32_t w);
    SpinBox* AddSpinBox(int32_t value, int32_t minimum, int32_t maximum, const char* help, int32_t x, int32_t y,
                        int32_t w);
    ScrollBar* AddScrollBar(int32_t position, int32_t minimum, int32_t maximum, const char* help, int32_t x,
                            int32_t y, int32_t w);

private:
    struct RadioValue {
        RadioButton* button;
        int32_t group;
        int32_t value;
    };

    // Owned, added to the dialog, and on the current tab when there are tabs.
    template <typename W>
    W* Place(std::unique_ptr<W> widget, int32_t x, int32_t y, int32_t w, int32_t h);

    Frame* page_ = nullptr;
    Thumbnails* strip_ = nullptr;
    std::vector<std::unique_ptr<Widget>> owned_;
    std::vector<std::vector<Widget*>> tabs_;
    std::vector<RadioValue> radios_;
    int32_t current_tab_ = 0;
};
