#include "widgets/dialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/dirtyrct.h"
#include "support/endsignal.h"
#include "support/framepace.h"
#include "support/gametimer.h"
#include "support/host.h"
#include "support/inputlatch.h"
#include "support/slicer.h"
#include "widgets/mousecur.h"
#include "widgets/widget.h"

namespace {

constexpr char kUnit[] = "src/widgets/dialog";

std::vector<Dialog*> open_dialogs;
bool wait_for_vsync = false;

// An engine index that pointed at the removed entry points nowhere; one
// above it follows its entry down.
void FollowRemoval(int* index, int32_t removed) {
    if (*index == removed) *index = -1;
    else if (*index > removed) --*index;
}

}  // namespace

Dialog::Dialog() : entries_(new DIALOG[kCapacity]()) {}

Dialog::~Dialog() {
    open_dialogs.erase(std::remove(open_dialogs.begin(), open_dialogs.end(), this), open_dialogs.end());
    if (save_under_) destroy_bitmap(save_under_);
    if (extra_bitmap_) destroy_bitmap(extra_bitmap_);
    delete[] entries_;
}

void Dialog::SetExtraBitmap(BITMAP* bitmap) {
    if (extra_bitmap_) destroy_bitmap(extra_bitmap_);
    extra_bitmap_ = bitmap;
}

Widget* Dialog::WidgetAt(int32_t index) const {
    return index >= 0 && index < count_ ? static_cast<Widget*>(entries_[index].dp) : nullptr;
}

int32_t Dialog::FindWidget(const Widget* widget) const {
    for (int32_t i = 0; i < count_; ++i)
        if (entries_[i].dp == widget) return i;
    return -1;
}

void Dialog::WriteEntry(int32_t index, Widget* widget) {
    entries_[index] = DIALOG{};
    entries_[index].proc = WidgetDialogProc;
    entries_[index].dp = widget;
}

// Entries before `first` have not moved, so their widgets stay bound.
void Dialog::BindFrom(int32_t first) {
    for (int32_t i = first; i < count_; ++i) WidgetAt(i)->SetDialogEntry(&entries_[i]);
}

bool Dialog::AddWidget(Widget* widget) {
    if (count_ >= kCapacity - 1) return false;
    WriteEntry(count_, widget);
    ++count_;
    entries_[count_] = DIALOG{};
    BindFrom(count_ - 1);
    widget->SetOwner(this);
    return true;
}

void Dialog::RemoveWidget(Widget* widget) {
    const std::vector<Widget*> children = widget->GetChildren();
    for (Widget* child : children) RemoveWidget(child);
    const int32_t index = FindWidget(widget);
    if (index < 0) return;
    if (player_) {
        FollowRemoval(&player_->mouse_obj, index);
        FollowRemoval(&player_->focus_obj, index);
        FollowRemoval(&player_->obj, index);
    }
    // The terminator moves down with the rest.
    std::memmove(&entries_[index], &entries_[index + 1], sizeof(DIALOG) * static_cast<size_t>(count_ - index));
    --count_;
    widget->SetDialogEntry(nullptr);
    BindFrom(index);
}

void Dialog::Idle() {
    Dialog* top = TopDialog();
    if (!top) return;
    GameTimer::ResetIdleTicks();
    int nowhere = -1;
    dialog_message(top->entries_, MSG_IDLE, 0, &nowhere);
}

void Dialog::TakeSaveUnder() {
    BITMAP* target = gui_get_screen();
    if (!target) return;
    const Screen* updater = CurrentScreen();
    const int w = updater ? updater->Width() : target->w;
    const int h = updater ? updater->Height() : target->h;
    save_under_ = create_bitmap_ex(bitmap_color_depth(target), w, h);
    if (!save_under_) return;
    scare_mouse();
    blit(target, save_under_, 0, 0, 0, 0, w, h);
    unscare_mouse();
}

// Both the GUI target and the display get the copy back, so that nothing
// needs to be marked dirty.
void Dialog::RestoreSaveUnder() {
    BITMAP* target = gui_get_screen();
    scare_mouse();
    if (target) blit(save_under_, target, 0, 0, 0, 0, save_under_->w, save_under_->h);
    if (screen && screen != target) blit(save_under_, screen, 0, 0, 0, 0, save_under_->w, save_under_->h);
    unscare_mouse();
    destroy_bitmap(save_under_);
    save_under_ = nullptr;
}

void Dialog::Open(Widget* focus) {
    Idle();
    open_dialogs.push_back(this);
    if (save_under_enabled_) TakeSaveUnder();
    saved_cursor_.Keep(GetMouseCursor());
    SetMouseCursor(GetDefaultMouseCursor());
    player_ = init_dialog(entries_, focus ? FindWidget(focus) : -1);
    if (!player_) Fatal("%s (%d): Not enough memory", kUnit, __LINE__);
    // The engine clips its target to the graphics mode's size, which is
    // nothing while no mode is set; the target keeps its whole area.
    if (BITMAP* target = gui_get_screen()) set_clip_rect(target, 0, 0, target->w - 1, target->h - 1);
}

int Dialog::Update() {
    if (!player_) return 0;
    if (const DialogUpdateHook hook = TheHost().dialog_update) hook();
    InputLatch::Advance([this](int x, int y) { return player_->mouse_obj == EntryAt(x, y); }, !player_->click_wait);
    const int running = update_dialog(player_);
    if (wait_for_vsync && gfx_driver) vsync();
    if (Screen* updater = CurrentScreen()) updater->Update();
    return running;
}

// As the engine looks for it: the last shown, enabled entry at (x, y) that
// does not refuse the mouse.
int32_t Dialog::EntryAt(int x, int y) const {
    int32_t found = -1;
    for (int32_t i = 0; i < count_; ++i) {
        DIALOG& entry = entries_[i];
        if (entry.flags & (D_HIDDEN | D_DISABLED)) continue;
        if (x < entry.x || y < entry.y || x >= entry.x + entry.w || y >= entry.y + entry.h) continue;
        if (!(object_message(&entry, MSG_WANTMOUSE, 0) & D_DONTWANTMOUSE)) found = i;
    }
    return found;
}

Widget* Dialog::Close() {
    open_dialogs.erase(std::remove(open_dialogs.begin(), open_dialogs.end(), this), open_dialogs.end());
    if (save_under_) RestoreSaveUnder();
    const int closing = player_ ? shutdown_dialog(player_) : -1;
    player_ = nullptr;
    SetMouseCursor(saved_cursor_.Get());
    closed_by_ = WidgetAt(closing);
    return closed_by_;
}

Widget* Dialog::Run(Widget* focus) {
    GameTimer::Suspend();
    Open(focus);
    FramePacer pacer;
    // An ending signal closes it as if nothing had been chosen.
    while (!CaughtEndingSignal() && Update()) pacer.RestBeforeDrawing();
    Close();
    GameTimer::Resume();
    return closed_by_;
}

int Dialog::SendMessage(Widget* widget, int msg, int c) {
    if (!widget) return Broadcast(msg, c);
    const int32_t index = FindWidget(widget);
    if (index < 0) return msg >= MSG_USER ? Broadcast(msg, c) : D_O_K;
    return entries_[index].proc(msg, &entries_[index], c);
}

// The library's own broadcast reaches hidden entries with the program's
// messages too; this one keeps them out of everything but start and end.
int Dialog::Broadcast(int msg, int c) {
    const bool reaches_hidden = msg == MSG_START || msg == MSG_END;
    int result = D_O_K;
    for (int32_t i = 0; i < count_; ++i) {
        if (!reaches_hidden && (entries_[i].flags & D_HIDDEN)) continue;
        result |= object_message(&entries_[i], msg, c);
    }
    return result;
}

// The engine answers D_O_K also when the widget refused the focus or is
// hidden or disabled; what counts is where the focus is afterwards.
bool Dialog::SetFocus(Widget* widget) {
    if (!player_) return false;
    const int32_t index = FindWidget(widget);
    offer_focus(entries_, index, &player_->focus_obj, FALSE);
    return index >= 0 && player_->focus_obj == index;
}

void Dialog::Freeze() {
    ++frozen_;
    scare_mouse();
}

void Dialog::Thaw() {
    if (frozen_ == 0) return;
    --frozen_;
    unscare_mouse();
}

int32_t DialogScreenWidth() {
    const Screen* updater = CurrentScreen();
    return updater ? updater->Width() : SCREEN_W;
}

int32_t DialogScreenHeight() {
    const Screen* updater = CurrentScreen();
    return updater ? updater->Height() : SCREEN_H;
}

int32_t OpenDialogCount() { return static_cast<int32_t>(open_dialogs.size()); }
Dialog* TopDialog() { return open_dialogs.empty() ? nullptr : open_dialogs.back(); }
void SetDialogVsync(bool wait) { wait_for_vsync = wait; }
PlayableMultiAnim* GetDefaultMouseCursor() { return TheHost().default_mouse_cursor; }
