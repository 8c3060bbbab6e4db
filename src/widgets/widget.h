// Widget: the base of every window element. Each widget is bound to one
// entry of its dialog's array of GUI entries; the library's dialog engine
// calls WidgetDialogProc for every entry, which hands each message to one
// virtual handler of the widget. A widget draws on its surface, a
// sub-bitmap over its rectangle of the GUI target (or of its parent's
// surface); its coordinates are absolute screen coordinates.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/host.h"
#include "widgets/skin.h"

class Dialog;
class Widget;

// The program's own GUI messages. The library's messages end below
// MSG_USER; these follow in this order (the gaps are numbers no message
// uses). A widget sends them to its parent through the owner dialog, or to
// the whole dialog when it has no parent. A message argument is a plain
// int, too small for a pointer: where the argument names the widget it is
// the widget's entry index in the dialog, which Dialog::WidgetAt turns
// back into the widget.
enum WidgetMessage : int {
    kMsgButtonActivated = MSG_USER,      // a push button was activated (c: its value)
    kMsgTabSelected = MSG_USER + 1,      // a tab strip's tab was chosen (c: the strip's entry)
    kMsgScrollBarMoved = MSG_USER + 2,   // a scroll bar's position changed (c: the bar's entry)
    kMsgHtmlTitleChanged = MSG_USER + 3, // an HTML view's title changed
    kMsgItemRightPress = MSG_USER + 4,   // right press on an item cell or the paper doll
    kMsgListItemActivated = MSG_USER + 6,  // a list's item was activated (c: the list's entry)
    kMsgParagraphSelected = MSG_USER + 7,  // a paragraph of a text view was chosen
    kMsgItemLeftPress = MSG_USER + 8,    // left press on an item cell, item grid or paper doll
    kMsgItemHover = MSG_USER + 9,        // an item cell reports what the mouse is over
};

// Frame styles.
enum FrameStyle : int32_t {
    kFrameNone = 0,
    kFrameFlatLight = 1,
    kFrameFlatDark = 2,
    kFrameRaised = 3,
    kFrameSunken = 4,
    kFrameRidge = 5,
    kFrameGroove = 6,
};

// Colour indices.
enum WidgetColour : int32_t {
    kColourBackground = 0,
    kColourText = 1,
    kColourDarkEdge = 2,
    kColourLightEdge = 3,
    kColourFocusedText = 4,
    kColourDisabledText = 5,
    kColourTitle = 6,
    kColourCount = 7,
};

// A tab strip attached to a page widget, as the page sees it. The tab strip
// widget implements this; the page tells it when it is attached or
// detached, and draws it after itself.
class ThumbnailStrip {
public:
    virtual ~ThumbnailStrip() = default;
    virtual Widget* StripWidget() = 0;
    virtual void Attach(Widget* page) = 0;
    virtual void Detach() = 0;
};

// Widgets show their tooltips and F1 help through the makers the host names;
// until start-up installs them there, no tooltips show and F1 shows no help.
// Idle ticks with the mouse still over a widget before its tooltip shows.
void SetTooltipDelay(int32_t ticks);
int32_t GetTooltipDelay();

// The procedure of every entry: the entry's dp is its widget.
int WidgetDialogProc(int msg, DIALOG* entry, int c);

class Widget {
public:
    Widget();
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // Places the children; nothing here.
    virtual void UpdateLayout() {}
    virtual void SetHelpText(const char* text);
    virtual const char* GetHelpText() const { return help_text_.c_str(); }
    virtual const char* GetHelp() const { return GetHelpText(); }
    virtual int32_t GetX() const { return x_; }
    virtual int32_t GetY() const { return y_; }
    virtual int32_t GetWidth() const { return width_; }
    virtual int32_t GetHeight() const { return height_; }
    // False while disabled; else whether the point is inside the rectangle.
    virtual bool HitTest(int32_t x, int32_t y) const;
    virtual void SetX(int32_t x);
    virtual void SetY(int32_t y);
    virtual void SetWidth(int32_t width);
    virtual void SetHeight(int32_t height);
    virtual void SetPos(int32_t x, int32_t y);
    virtual void SetSize(int32_t width, int32_t height);
    virtual void SetGeometry(int32_t x, int32_t y, int32_t width, int32_t height);
    // Binds the widget to its entry (null unbinds it): the entry takes the
    // rectangle and the kept flags, and the surface is built again.
    virtual void SetDialogEntry(DIALOG* entry);
    virtual void Enable();
    virtual void Disable();
    // A child is enabled as its parent is, whatever its own entry says.
    virtual bool IsEnabled() const;
    virtual void ShowTooltip();
    virtual void HideTooltip();

    // Handlers, one per GUI message; each answers the library's result bits.
    virtual int OnStart(int c);
    virtual int OnEnd(int c);
    virtual int Draw(int c);
    virtual int OnClick(int c);
    virtual int OnDoubleClick(int c);
    virtual int OnLPress(int c);
    virtual int OnLRelease(int c);
    virtual int OnMPress(int c);
    virtual int OnMRelease(int c);
    virtual int OnRPress(int c);
    virtual int OnRRelease(int c);
    virtual int OnKey(int c);
    virtual int OnChar(int c);
    virtual int OnUChar(int c);
    virtual int OnXChar(int c);
    virtual int OnWantFocus(int c);
    virtual int OnGotFocus(int c);
    virtual int OnLostFocus(int c);
    virtual int OnGotMouse(int c);
    virtual int OnLostMouse(int c);
    virtual int OnIdle(int c);
    virtual int OnRadio(int c);
    virtual int OnWheel(int c);
    // The program's own messages and any the library adds later.
    virtual int OnMessage(int msg, int c);
    // The library asks every widget under the mouse whether it takes the
    // mouse; D_DONTWANTMOUSE lets the mouse reach what lies below.
    virtual int OnWantMouse(int c);

    // Marks the widget and every descendant for drawing.
    void Redraw();
    // Show marks the widget and its descendants for drawing; Hide marks
    // nothing (the caller redraws what lies below). Both keep the state
    // across re-binding.
    void Show();
    void Hide();
    void SetKey(int key);
    void SetTitle(const char* title);  // null: none
    void SetTooltip(const char* text);  // null: none
    void SetAutoDelete(bool auto_delete);
    void AddChild(Widget* child);
    void RemoveChild(Widget* child);
    void SetParent(Widget* parent);
    // Adds every child to the dialog, the last first.
    void SetOwner(Dialog* owner);
    void AttachThumbnails(ThumbnailStrip* strip);
    void DetachThumbnails();

    void SetStyle(int32_t style) { style_ = style; }
    int32_t GetStyle() const { return style_; }
    void SetBorderWidth(int32_t width) { border_width_ = width; }
    int32_t GetBorderWidth() const { return border_width_; }
    void SetFill(bool fill) { fill_ = fill; }
    void SetFocusHighlight(bool highlight) { focus_highlight_ = highlight; }
    void SetFocusable(bool focusable) { focusable_ = focusable; }
    void SetClipToParent(bool clip) { clip_to_parent_ = clip; }
    void SetColour(int32_t index, int32_t colour) { colours_[index] = colour; }
    int32_t GetColour(int32_t index) const { return colours_[index]; }
    void SetFont(FONT* f) { font_ = f; }
    FONT* GetFont() const { return font_; }

    Dialog* GetOwner() const { return owner_; }
    DIALOG* GetEntry() const { return entry_; }
    Widget* GetParent() const { return parent_; }
    const std::vector<Widget*>& GetChildren() const { return children_; }
    BITMAP* GetSurface() const { return surface_; }
    const char* GetTitle() const { return title_ ? title_->c_str() : nullptr; }
    const char* GetTooltip() const { return tooltip_text_ ? tooltip_text_->c_str() : nullptr; }
    Widget* GetTooltipWidget() const { return tooltip_; }
    bool IsTooltipShown() const { return tooltip_shown_; }
    bool IsStarted() const { return started_; }
    bool IsAutoDelete() const { return auto_delete_; }
    ThumbnailStrip* GetThumbnails() const { return thumbnails_; }
    // Whether the widget or an ancestor has the keyboard focus.
    bool HasFocus() const;
    // The text colour subclasses draw in: disabled, focused or plain.
    int32_t TextColour() const;

protected:
    // For a widget whose tooltip another widget shows on its behalf: it
    // takes that widget's state as its own, so its idle handling hides the
    // tooltip at the next input.
    void MirrorTooltipShown(bool shown) { tooltip_shown_ = shown; }
    // Sends one of the program's messages to the parent through the owner
    // dialog (to the whole dialog without a parent); D_O_K outside a dialog.
    int NotifyParent(int msg, int c);
    // The widget's entry index in its dialog, -1 outside one.
    int32_t EntryIndex() const;
    // Gives the widget a bitmap of its own as its surface, which it then
    // keeps through rebuilding and destroys at the end.
    void AdoptSurface(BITMAP* bitmap);
    BITMAP* GetSkin(SkinSlot slot) const { return skin_[slot]; }

private:
    void SyncEntry();
    void RebuildSurface();
    void ReleaseSurface();
    BITMAP* SurfaceBase() const;
    void DrawPatternBackground(int32_t title_offset);
    void DrawFrameEdges(int32_t title_offset, bool translucent);
    void DrawTitle(int32_t title_offset, bool with_pattern);

    int32_t x_ = 0, y_ = 0, width_ = 64, height_ = 32;
    int32_t colours_[kColourCount];
    std::string help_text_;
    BITMAP* surface_ = nullptr;
    bool owns_surface_ = false;
    bool clip_to_parent_ = true;
    FONT* font_;
    Dialog* owner_ = nullptr;
    DIALOG* entry_ = nullptr;
    bool focusable_ = false;
    int saved_flags_ = 0;
    Widget* tooltip_ = nullptr;
    std::optional<std::string> tooltip_text_;
    bool tooltip_shown_ = false;
    bool auto_delete_ = false;
    bool started_ = false;
    int32_t style_ = kFrameNone;
    int32_t border_width_ = 1;
    bool fill_ = true;
    bool focus_highlight_ = false;
    std::optional<std::string> title_;
    BITMAP* skin_[kSkinSlotCount];
    Widget* parent_ = nullptr;
    std::vector<Widget*> children_;
    ThumbnailStrip* thumbnails_ = nullptr;
};
