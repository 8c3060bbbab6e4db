// HtmlView: a widget that shows an HTML page. The page is laid out once, at
// the first draw after it was loaded; the view then draws the slice at its
// scroll offset, scrolls with the keys and the wheel, changes the mouse
// pointer over links, follows file links when pressed, and shows embedded
// pages as views of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "html/html.h"
#include "widgets/htmlpage.h"
#include "widgets/widget.h"

class PlayableMultiAnim;
class ScrollBar;

// The strip at the view's right edge that its scroll bar takes; the page is
// laid out in the rest. The bar's arrow buttons are squares as wide as the
// bar, and the skin's arrows are drawn for that size.
constexpr int32_t kHtmlScrollBarWidth = 7;

// The leading of pages of running text (the tips, the help pages): the
// 8 x 8 font's descenders fill its cell's last row, and two blank rows keep
// them off the next line's capitals.
constexpr int32_t kReadingLeading = 2;

class HtmlView : public Widget {
public:
    HtmlView();
    ~HtmlView() override;

    // Loads a page ("file://path", "string://text" or a bare path) and
    // answers the document's result (HtmlLoadResult). A started view lays the
    // page out again at its next draw, from the top.
    int32_t SetURL(const char* url);
    int32_t Load(const HtmlUrl& url);
    // The page's title. Setting it tells the dialog (kMsgHtmlTitleChanged,
    // c: the view's index in the dialog). A view shows no frame title, so
    // these stand in for the widget's.
    void SetTitle(const char* text);
    const char* GetTitle() const { return title_ ? title_->c_str() : nullptr; }
    // The pointers over the page and over a link (null: the dialogs'
    // default). The view keeps them until its dialog ends it.
    void SetNormalCursor(std::unique_ptr<PlayableMultiAnim> cursor);
    void SetLinkCursor(std::unique_ptr<PlayableMultiAnim> cursor);
    // Blank rows under every line of text, from the next layout on: a font
    // whose descenders reach its cell's last row needs them for reading
    // pages of running text.
    void SetLineLeading(int32_t pixels) { leading_ = pixels; }

    virtual void Up();
    virtual void Down();
    virtual void PageUp();
    virtual void PageDown();
    virtual void Home();
    virtual void End();

    int OnStart(int c) override;
    int OnEnd(int c) override;
    int Draw(int c) override;
    int OnLPress(int c) override;
    int OnChar(int c) override;
    int OnWheel(int c) override;
    int OnIdle(int c) override;
    int OnMessage(int msg, int c) override;
    void SetX(int32_t x) override;
    void SetY(int32_t y) override;
    // The scroll bar takes the strip at the right edge.
    void UpdateLayout() override;

    // The laid-out page (null before the first draw) and where it is shown.
    const HtmlPage* GetPage() const { return page_.get(); }
    int32_t GetPageWidth() const { return GetWidth() - kHtmlScrollBarWidth; }
    // The page's height, at least the view's.
    int32_t GetPageHeight() const { return page_height_; }
    int32_t GetScrollY() const { return scroll_y_; }
    // The link under the mouse (an index in GetPage()->links), or -1.
    int32_t GetHoverLink() const { return hover_.link(); }
    const std::vector<HtmlView*>& GetEmbeddedViews() const { return embedded_; }
    // Shown only while the page is taller than the view.
    ScrollBar* GetScrollBar() const { return scroll_bar_; }
    bool IsScrollBarShown() const;

private:
    // An embedded view showing a page its parent's layout made.
    HtmlView(std::unique_ptr<HtmlPage> page, int32_t depth);

    void MakeScrollBar();
    void FitScrollBar();
    void ShowScrollBarAsNeeded();
    void ShowPage();
    void MakeEmbeddedViews();
    void DeleteEmbeddedViews();
    void ClosePage();
    void DropCursors();
    void ScrollTo(int32_t offset);
    void Scroll(HtmlScroll operation);
    bool MouseOnPage(int32_t* x, int32_t* y) const;
    void FollowMouse();
    void ShowPointer(bool over_link);

    HtmlDocument document_;
    std::optional<std::string> title_;
    std::unique_ptr<HtmlPage> page_;
    bool page_shown_ = false;  // its title told and its embedded views made
    int32_t page_height_ = 0;
    int32_t scroll_y_ = 0;
    int32_t depth_ = 0;  // how deep this view is embedded
    int32_t mouse_x_ = -1, mouse_y_ = -1;  // on the page, when last seen
    HtmlHover hover_;
    std::vector<HtmlView*> embedded_;  // owned
    ScrollBar* scroll_bar_ = nullptr;   // owned unless the view deletes itself
    std::unique_ptr<PlayableMultiAnim> normal_cursor_, link_cursor_;
    bool choose_cursor_ = true;
    int32_t leading_ = 0;
};
