#include "widgets/htmlview.h"

#include <algorithm>
#include <utility>

#include "maf/animplay.h"
#include "widgets/dialog.h"
#include "widgets/htmllayout.h"
#include "widgets/mousecur.h"
#include "widgets/scrollbar.h"
#include "widgets/surface.h"

static_assert(kHtmlScrollBarWidth == ScrollBar::kArrowSize, "the bar is as wide as its arrow buttons");

HtmlView::HtmlView() {
    SetFocusable(true);
    MakeScrollBar();
}

HtmlView::HtmlView(std::unique_ptr<HtmlPage> page, int32_t depth) : page_(std::move(page)), depth_(depth) {
    SetFocusable(true);
    MakeScrollBar();
}

HtmlView::~HtmlView() {
    DeleteEmbeddedViews();
    DropCursors();
    if (!IsAutoDelete()) delete scroll_bar_;
}

// Hidden until a page taller than the view needs it.
void HtmlView::MakeScrollBar() {
    scroll_bar_ = new ScrollBar(false, true);
    AddChild(scroll_bar_);
    scroll_bar_->Hide();
    UpdateLayout();
}

void HtmlView::UpdateLayout() {
    if (scroll_bar_)
        scroll_bar_->SetGeometry(GetX() + GetPageWidth(), GetY(), kHtmlScrollBarWidth, GetHeight());
    Widget::UpdateLayout();
}

int32_t HtmlView::SetURL(const char* url) {
    HtmlUrl parsed;
    if (!ParseHtmlUrl(url ? url : "", &parsed)) return kHtmlUnusableUrl;
    return Load(parsed);
}

// A started view drops its page as its end would and starts afresh, but
// keeps its pointers and, unlike a real end, never deletes itself.
int32_t HtmlView::Load(const HtmlUrl& url) {
    const bool started = IsStarted();
    if (started) ClosePage();
    const int32_t result = document_.Load(url);
    if (started) {
        choose_cursor_ = true;
        Widget::OnStart(0);
    }
    return result;
}

void HtmlView::SetTitle(const char* text) {
    title_ = text ? text : "";
    if (Dialog* owner = GetOwner()) owner->Broadcast(kMsgHtmlTitleChanged, owner->FindWidget(this));
}

void HtmlView::SetNormalCursor(std::unique_ptr<PlayableMultiAnim> cursor) {
    WithdrawMouseCursor(normal_cursor_.get(), GetDefaultMouseCursor());
    normal_cursor_ = std::move(cursor);
    choose_cursor_ = true;
}

void HtmlView::SetLinkCursor(std::unique_ptr<PlayableMultiAnim> cursor) {
    WithdrawMouseCursor(link_cursor_.get(), GetDefaultMouseCursor());
    link_cursor_ = std::move(cursor);
    choose_cursor_ = true;
}

void HtmlView::Up() { Scroll(HtmlScroll::kUp); }
void HtmlView::Down() { Scroll(HtmlScroll::kDown); }
void HtmlView::PageUp() { Scroll(HtmlScroll::kPageUp); }
void HtmlView::PageDown() { Scroll(HtmlScroll::kPageDown); }
void HtmlView::Home() { Scroll(HtmlScroll::kHome); }
void HtmlView::End() { Scroll(HtmlScroll::kEnd); }

void HtmlView::Scroll(HtmlScroll operation) {
    ScrollTo(ScrollHtmlPage(operation, scroll_y_, page_height_, GetHeight()));
}

// Embedded views ride along with the page, and the scroll bar follows
// (its message comes back here and finds the offset already taken).
void HtmlView::ScrollTo(int32_t offset) {
    const int32_t moved = offset - scroll_y_;
    scroll_y_ = offset;
    for (HtmlView* view : embedded_) view->SetY(view->GetY() - moved);
    if (scroll_bar_->GetPosition() != offset) scroll_bar_->SetPosition(offset);
    Redraw();
}

int HtmlView::OnMessage(int msg, int c) {
    const Dialog* owner = GetOwner();
    if (msg != kMsgScrollBarMoved || !owner || owner->WidgetAt(c) != scroll_bar_) return Widget::OnMessage(msg, c);
    if (scroll_bar_->GetPosition() != scroll_y_) ScrollTo(scroll_bar_->GetPosition());
    return D_O_K;
}

int HtmlView::OnStart(int c) {
    choose_cursor_ = true;
    return Widget::OnStart(c);
}

// The base may delete an auto-delete view, so it comes last.
int HtmlView::OnEnd(int c) {
    ClosePage();
    DropCursors();
    return Widget::OnEnd(c);
}

void HtmlView::ClosePage() {
    DeleteEmbeddedViews();
    page_.reset();
    page_shown_ = false;
    page_height_ = 0;
    scroll_y_ = 0;
    mouse_x_ = mouse_y_ = -1;
    hover_.Forget();
}

// The pointer must never be a definition that is gone.
void HtmlView::DropCursors() {
    WithdrawMouseCursor(normal_cursor_.get(), GetDefaultMouseCursor());
    WithdrawMouseCursor(link_cursor_.get(), GetDefaultMouseCursor());
    normal_cursor_.reset();
    link_cursor_.reset();
}

int HtmlView::Draw(int c) {
    if (!page_)
        page_ = LayoutHtmlPage(document_, {GetFont(), GetPageWidth(), kHtmlEmbedSide - kHtmlScrollBarWidth, leading_},
                               depth_);
    if (!page_shown_) ShowPage();
    ShowScrollBarAsNeeded();
    Widget::Draw(c);
    BITMAP* surface = GetSurface();
    if (!surface || GetPageWidth() <= 0) return D_O_K;
    if (!GetSkin(kSkinPattern)) rectfill(surface, 0, 0, GetWidth() - 1, GetHeight() - 1, GetColour(kColourBackground));
    SetSurfaceClip(surface, 0, 0, GetPageWidth() - 1, GetHeight() - 1);
    DrawHtmlPage(surface, *page_, 0, -scroll_y_);
    ResetSurfaceClip(surface);
    if (Dialog* owner = GetOwner()) {
        if (IsScrollBarShown()) owner->SendMessage(scroll_bar_, MSG_DRAW, 0);
        for (HtmlView* view : embedded_) owner->SendMessage(view, MSG_DRAW, 0);
    }
    return D_O_K;
}

// What a newly laid-out page brings besides its drawing: its height, its
// title and its embedded views.
void HtmlView::ShowPage() {
    page_shown_ = true;
    page_height_ = std::max(page_->height, GetHeight());
    FitScrollBar();
    MakeEmbeddedViews();
    if (page_->title) SetTitle(page_->title->c_str());
}

// The bar spans every pixel row of the page, a view's height at a time,
// from the top.
void HtmlView::FitScrollBar() {
    scroll_bar_->SetRange(0, page_height_ - 1);
    scroll_bar_->SetPage(GetHeight());
    if (scroll_bar_->GetPosition() != 0) scroll_bar_->SetPosition(0);
}

bool HtmlView::IsScrollBarShown() const {
    const DIALOG* entry = scroll_bar_->GetEntry();
    return entry && !(entry->flags & D_HIDDEN);
}

// A page no taller than the view shows no bar; showing the view shows its
// children, the bar too, so this is checked at every draw.
void HtmlView::ShowScrollBarAsNeeded() {
    const bool needed = page_->height > GetHeight();
    if (needed == IsScrollBarShown()) return;
    if (needed) scroll_bar_->Show();
    else scroll_bar_->Hide();
}

// Each embedded page becomes a view of its own, which takes the page over.
// A dialog that is full gets no more views; their pages stay blank.
void HtmlView::MakeEmbeddedViews() {
    Dialog* owner = GetOwner();
    for (HtmlEmbed& embed : page_->embeds) {
        auto* view = new HtmlView(std::move(embed.page), depth_ + 1);
        view->SetFont(GetFont());
        view->SetGeometry(GetX() + embed.rect.x0, GetY() + embed.rect.y0 - scroll_y_, kHtmlEmbedSide,
                          kHtmlEmbedSide);
        if (owner && !owner->AddWidget(view)) {
            delete view;
            continue;
        }
        embedded_.push_back(view);
        AddChild(view);
        if (owner) owner->SendMessage(view, MSG_START, 0);
    }
}

void HtmlView::DeleteEmbeddedViews() {
    std::vector<HtmlView*> views;
    views.swap(embedded_);
    for (HtmlView* view : views) {
        if (Dialog* owner = GetOwner()) owner->RemoveWidget(view);
        delete view;
    }
}

int HtmlView::OnChar(int c) {
    switch (c >> 8) {
        case KEY_UP: Up(); break;
        case KEY_DOWN: Down(); break;
        case KEY_PGUP: PageUp(); break;
        case KEY_PGDN: PageDown(); break;
        case KEY_HOME: Home(); break;
        case KEY_END: End(); break;
        default: return Widget::OnChar(c);
    }
    return D_USED_CHAR;
}

int HtmlView::OnWheel(int c) {
    if (c > 0) Up();
    if (c < 0) Down();
    return D_O_K;
}

// Only a file link leads anywhere; the link is copied first, as loading
// drops the page that holds it.
int HtmlView::OnLPress(int c) {
    int32_t x = 0, y = 0;
    if (!page_ || !MouseOnPage(&x, &y)) return Widget::OnLPress(c);
    const int32_t area = page_->LinkAreaAt(x, y);
    if (area < 0) return Widget::OnLPress(c);
    const HtmlUrl link = page_->links[page_->link_areas[area].link];
    if (link.kind == kHtmlUrlFile) Load(link);
    return D_O_K;
}

int HtmlView::OnIdle(int c) {
    if (page_) FollowMouse();
    return Widget::OnIdle(c);
}

// The mouse in page coordinates, when it is over the part of the view that
// shows the page.
bool HtmlView::MouseOnPage(int32_t* x, int32_t* y) const {
    const int32_t mx = gui_mouse_x() - GetX(), my = gui_mouse_y() - GetY();
    if (mx < 0 || mx >= GetPageWidth() || my < 0 || my >= GetHeight()) return false;
    *x = mx;
    *y = my + scroll_y_;
    return true;
}

// Off the page the mouse is over no link, even where the page's hidden
// parts would lie.
void HtmlView::FollowMouse() {
    int32_t x = -1, y = -1;
    const bool on_page = MouseOnPage(&x, &y);
    if (!on_page) x = y = -1;
    if (x == mouse_x_ && y == mouse_y_ && !choose_cursor_) return;
    mouse_x_ = x;
    mouse_y_ = y;
    bool changed = false;
    if (on_page) {
        changed = hover_.MoveTo(*page_, x, y);
    } else if (hover_.link() >= 0) {
        hover_.Forget();
        changed = true;
    }
    if (changed || choose_cursor_) ShowPointer(hover_.link() >= 0);
    choose_cursor_ = false;
}

void HtmlView::ShowPointer(bool over_link) {
    PlayableMultiAnim* normal = normal_cursor_ ? normal_cursor_.get() : GetDefaultMouseCursor();
    SetMouseCursor(over_link && link_cursor_ ? link_cursor_.get() : normal);
}

void HtmlView::SetX(int32_t x) {
    const int32_t moved = x - GetX();
    Widget::SetX(x);
    for (HtmlView* view : embedded_) view->SetX(view->GetX() + moved);
}

void HtmlView::SetY(int32_t y) {
    const int32_t moved = y - GetY();
    Widget::SetY(y);
    for (HtmlView* view : embedded_) view->SetY(view->GetY() + moved);
}
