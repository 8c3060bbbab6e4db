// Tooltip: the note shown over a widget when the mouse rests on it. It lies
// centred on the mouse, kept on the screen, hides the pointer while it
// shows, and lets every input through to the widget below. Open tooltips
// are registered so that the game can draw them above the map each frame.
#pragma once

#include <cstdint>
#include <string>

#include "widgets/message.h"

class Tooltip : public Message {
public:
    static constexpr int32_t kStartWidth = 180;
    static constexpr int32_t kShownWidth = 280;

    explicit Tooltip(const char* text);
    ~Tooltip() override;

    const std::string& GetText() const { return text_; }

    // Lays the text out and centres the tooltip on the point it was placed
    // at, saves the screen under it and registers it.
    int OnStart(int c) override;
    // Puts back the screen under it and shows the pointer again.
    int OnEnd(int c) override;
    // Input goes to the widget below, which then looks at its tooltip again.
    int OnClick(int c) override;
    int OnDoubleClick(int c) override;
    int OnLPress(int c) override;
    int OnLRelease(int c) override;
    int OnMPress(int c) override;
    int OnMRelease(int c) override;
    int OnRPress(int c) override;
    int OnRRelease(int c) override;
    int OnKey(int c) override;
    int OnChar(int c) override;
    int OnUChar(int c) override;
    int OnWantFocus(int c) override;
    int OnWantMouse(int c) override;
    // A tooltip has no tooltip of its own.
    void ShowTooltip() override {}
    void HideTooltip() override {}

private:
    int PassOn(int msg, int c);
    void Unregister();

    BITMAP* save_under_ = nullptr;
    std::string text_;
    bool mouse_hidden_ = false;
};

// Marks every open tooltip for drawing; the game's draw calls it once a
// frame so that tooltips stay above the map view.
void RedrawAllTooltips();
int32_t OpenTooltipCount();

// The tooltip maker that start-up installs into the widgets.
Widget* MakeTooltip(const char* text);
