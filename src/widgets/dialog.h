// Dialog: one window, an array of GUI entries run by the library's dialog
// engine, each entry a widget. A dialog runs step by step (Open, Update,
// Close) or modally (Run, which stops game time), routes messages to single
// widgets or to all, moves the focus, and can be frozen so that its widgets
// ignore input for a while. Open dialogs form a stack; the top one gets the
// idle message.
#pragma once

#include <allegro.h>

#include <cstdint>

#include "support/host.h"
#include "widgets/mousecur.h"

class PlayableMultiAnim;
class Widget;

class Dialog {
public:
    // Entries, the terminator included: at most kCapacity - 1 widgets.
    static constexpr int32_t kCapacity = 512;

    Dialog();
    // Deletes no widget: their creators do, or they delete themselves when
    // they end.
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Resets the idle counter and sends the idle message to the top
    // dialog's widgets, so that their tooltips hide.
    virtual void Idle();
    // Starts the dialog with the focus on the widget (null: none).
    virtual void Open(Widget* focus);
    // One step of the dialog, then the screen update; 0 once it has closed.
    virtual int Update();
    // Calls the widget's handler directly. A widget of another dialog (or
    // none) gets the program's own messages as a broadcast; the library's
    // messages, meant for that widget alone, go nowhere.
    virtual int SendMessage(Widget* widget, int msg, int c);
    // Every entry that is shown gets the message (start and end reach the
    // hidden ones too); answers the results ORed.
    virtual int Broadcast(int msg, int c);
    // Offers the focus; true when the widget has it now.
    virtual bool SetFocus(Widget* widget);

    // Appends the widget and then its children; false (and nothing added)
    // when the array is full.
    bool AddWidget(Widget* widget);
    // Removes the widget's children and then the widget; the engine's
    // indices follow the entries that move down. A widget not here changes
    // nothing.
    void RemoveWidget(Widget* widget);
    int32_t FindWidget(const Widget* widget) const;

    // Ends the dialog and answers the widget that closed it (null: Escape
    // or none).
    Widget* Close();
    // Open, Update until closed, Close, with game time stopped meanwhile.
    Widget* Run(Widget* focus);

    // While frozen, widgets drop input messages. Freeze and Thaw pair up.
    void Freeze();
    void Thaw();
    bool IsFrozen() const { return frozen_ != 0; }
    int32_t FrozenCount() const { return frozen_; }

    void SetSaveUnder(bool enabled) { save_under_enabled_ = enabled; }
    Widget* GetClosedBy() const { return closed_by_; }
    int32_t GetCount() const { return count_; }
    DIALOG* GetEntries() const { return entries_; }
    // The engine's player while open, else null.
    DIALOG_PLAYER* GetPlayer() const { return player_; }
    Widget* WidgetAt(int32_t index) const;

protected:
    // A bitmap the dialog frees when it is destroyed.
    void SetExtraBitmap(BITMAP* bitmap);

private:
    int32_t EntryAt(int x, int y) const;
    void WriteEntry(int32_t index, Widget* widget);
    void BindFrom(int32_t first);
    void TakeSaveUnder();
    void RestoreSaveUnder();

    DIALOG* entries_;
    DIALOG_PLAYER* player_ = nullptr;
    int32_t count_ = 0;
    KeptMouseCursor saved_cursor_;
    int32_t frozen_ = 0;
    BITMAP* save_under_ = nullptr;
    BITMAP* extra_bitmap_ = nullptr;
    bool save_under_enabled_ = true;
    Widget* closed_by_ = nullptr;
};

// The stack of open dialogs.
int32_t OpenDialogCount();
Dialog* TopDialog();

// The size of the screen dialogs run on: the screen updater's (the
// library's screen before there is one).
int32_t DialogScreenWidth();
int32_t DialogScreenHeight();

// Whether each update waits for the vertical retrace.
void SetDialogVsync(bool wait);
// The pointer that dialogs show while open, as the host names it (null: the
// library's arrow). Before every update step dialogs also call the host's
// dialog update hook, when it names one.
PlayableMultiAnim* GetDefaultMouseCursor();
