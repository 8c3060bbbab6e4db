// The tree of an HTML page and the interface through which it is drawn.
//
// The parser builds a tree of HtmlNode elements; whoever shows a page walks it
// with an HtmlRenderer. Plain HtmlNode objects are containers: the document
// root, the HTML element and the run of texts and elements inside every
// element.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Alignment of rules, paragraphs and headings.
enum HtmlAlign : int32_t {
    kHtmlAlignNone = 0,
    kHtmlAlignLeft = 1,
    kHtmlAlignRight = 2,
    kHtmlAlignCenter = 3,
    kHtmlAlignJustify = 4,
};

// Units of a rule's width.
enum HtmlWidthUnit : int32_t {
    kHtmlWidthPercent = 1,
    kHtmlWidthPixels = 2,
};

// Object types.
enum HtmlObjectType : int32_t {
    kHtmlObjectImage = 0,    // "image/png"
    kHtmlObjectHtml = 1,     // "text/html"
    kHtmlObjectUnknown = 2,  // shows its content instead
};

// Where a URL points: a file path, or the HTML text itself.
enum HtmlUrlKind : int32_t {
    kHtmlUrlFile = 0,
    kHtmlUrlString = 1,
};

struct HtmlUrl {
    int32_t kind = kHtmlUrlFile;
    std::string text;
};

// Reads "file://path", "string://text" (prefixes in any letter case) or a
// bare path. False for any other prefix before "://".
bool ParseHtmlUrl(std::string_view url, HtmlUrl* parsed);

// Compares two texts without regard to ASCII letter case.
bool HtmlEqualsNoCase(std::string_view text, std::string_view other);

// An r, g, b colour with components 0 to 255; r is -1 while unset.
struct HtmlColor {
    int32_t r = -1, g = -1, b = -1;
    bool IsSet() const { return r >= 0; }
};

// Receives a page as it is walked. Texts given as const char* are nullptr
// where the page gave none.
class HtmlRenderer {
public:
    virtual ~HtmlRenderer() = default;
    virtual void SetBackground(const char* image) = 0;
    virtual void SetBackgroundColor(int32_t r, int32_t g, int32_t b) = 0;
    virtual void SetTextColor(int32_t r, int32_t g, int32_t b) = 0;
    virtual void SetLinkColor(int32_t r, int32_t g, int32_t b) = 0;
    virtual void SetVisitedLinkColor(int32_t r, int32_t g, int32_t b) = 0;
    virtual void SetActiveLinkColor(int32_t r, int32_t g, int32_t b) = 0;
    virtual void SetTitle(const char* text) = 0;
    virtual void AddText(const char* text) = 0;
    virtual void LineBreak() = 0;
    virtual void HorizontalRule(int32_t align, int32_t unit, int32_t width, int32_t size,
                                int32_t shade) = 0;
    virtual void SetAlignment(int32_t align) = 0;
    virtual void Image(const char* source, const char* alternative) = 0;
    virtual void Object(const char* url) = 0;
    virtual void BeginFont() = 0;
    virtual void EndFont() = 0;
    virtual void BeginPre() = 0;
    virtual void EndPre() = 0;
    virtual void BeginLink(const char* name, int32_t url_kind, const char* url) = 0;
    virtual void EndLink() = 0;
    virtual void BeginHeading(int32_t level) = 0;
    virtual void EndHeading(int32_t level) = 0;
    virtual void BeginParagraph() = 0;
    virtual void EndParagraph() = 0;
    virtual void BeginBlockquote() = 0;
    virtual void EndBlockquote() = 0;
    virtual void BeginAddress() = 0;
    virtual void EndAddress() = 0;
};

// A node owns its children. The setters are the attributes of the page; a
// node ignores those that its element does not have.
class HtmlNode {
public:
    HtmlNode() = default;
    HtmlNode(const HtmlNode&) = delete;
    HtmlNode& operator=(const HtmlNode&) = delete;
    virtual ~HtmlNode();

    void Append(std::unique_ptr<HtmlNode> child);
    int32_t ChildCount() const { return static_cast<int32_t>(children_.size()); }
    HtmlNode* Child(int32_t index) const { return children_[index].get(); }

    // A plain node renders its children in order.
    virtual void Render(HtmlRenderer* renderer) const { RenderChildren(renderer); }

    virtual void SetBackground(int32_t /*url_kind*/, std::string_view /*text*/) {}
    virtual void SetBgColor(int32_t /*r*/, int32_t /*g*/, int32_t /*b*/) {}
    virtual void SetColor(int32_t /*r*/, int32_t /*g*/, int32_t /*b*/) {}
    virtual void SetLinkColor(int32_t /*r*/, int32_t /*g*/, int32_t /*b*/) {}
    virtual void SetActiveLinkColor(int32_t /*r*/, int32_t /*g*/, int32_t /*b*/) {}
    virtual void SetVisitedLinkColor(int32_t /*r*/, int32_t /*g*/, int32_t /*b*/) {}
    virtual void SetAlign(int32_t /*align*/) {}
    virtual void SetURL(int32_t /*url_kind*/, std::string_view /*text*/) {}
    virtual void SetSrc(std::string_view /*text*/) {}
    virtual void SetAlt(std::string_view /*text*/) {}
    virtual void SetData(std::string_view /*text*/) {}
    virtual void SetType(int32_t /*type*/) {}
    virtual void SetWidth(int32_t /*unit*/, int32_t /*value*/) {}
    virtual void SetSize(int32_t /*value*/) {}
    virtual void SetNoShade() {}
    virtual void SetName(std::string_view /*text*/) {}
    virtual void SetHttpEquiv(std::string_view /*text*/) {}
    virtual void SetContent(std::string_view /*text*/) {}

protected:
    void RenderChildren(HtmlRenderer* renderer) const;

private:
    std::vector<std::unique_ptr<HtmlNode>> children_;
};

class HtmlText : public HtmlNode {
public:
    explicit HtmlText(std::string_view text) : text_(text) {}
    const std::string& text() const { return text_; }
    void Render(HtmlRenderer* renderer) const override;

private:
    std::string text_;
};

class HtmlBreak : public HtmlNode {
public:
    void Render(HtmlRenderer* renderer) const override;
};

class HtmlRule : public HtmlNode {
public:
    void Render(HtmlRenderer* renderer) const override;
    void SetAlign(int32_t align) override;
    void SetWidth(int32_t unit, int32_t value) override;
    void SetSize(int32_t value) override { size_ = value; }
    void SetNoShade() override { shade_ = 0; }

private:
    int32_t align_ = kHtmlAlignNone;
    int32_t width_unit_ = 0;
    int32_t width_ = -1;
    int32_t shade_ = -1;
    int32_t size_ = -1;
};

class HtmlFont : public HtmlNode {
public:
    void Render(HtmlRenderer* renderer) const override;
    void SetColor(int32_t r, int32_t g, int32_t b) override { color_ = {r, g, b}; }

private:
    HtmlColor color_;
};

class HtmlParagraph : public HtmlNode {
public:
    void Render(HtmlRenderer* renderer) const override;
    void SetAlign(int32_t align) override { align_ = align; }
    void SetColor(int32_t r, int32_t g, int32_t b) override { color_ = {r, g, b}; }

private:
    int32_t align_ = kHtmlAlignNone;
    HtmlColor color_;
};

class HtmlAnchor : public HtmlNode {
public:
    void Render(HtmlRenderer* renderer) const override;
    void SetURL(int32_t url_kind, std::string_view text) override;
    void SetName(std::string_view text) override { name_ = std::string(text); }

private:
    int32_t url_kind_ = kHtmlUrlFile;
    std::optional<std::string> url_;
    std::optional<std::string> name_;
};

class HtmlHeading : public HtmlNode {
public:
    explicit HtmlHeading(int32_t level) : level_(level) {}
    void Render(HtmlRenderer* renderer) const override;
    void SetAlign(int32_t align) override { align_ = align; }

private:
    int32_t level_;
    int32_t align_ = kHtmlAlignNone;
};

class HtmlImage : public HtmlNode {
public:
    void Render(HtmlRenderer* renderer) const override;
    void SetSrc(std::string_view text) override { source_ = std::string(text); }
    void SetAlt(std::string_view text) override { alternative_ = std::string(text); }

private:
    std::optional<std::string> source_;
    std::optional<std::string> alternative_;
};

// Gives the renderer its text as the page's title; its content is not drawn.
class HtmlTitle : public HtmlNode {
public:
    void Render(HtmlRenderer* renderer) const override;
};

class HtmlPre : public HtmlNode {
public:
    void Render(HtmlRenderer* renderer) const override;
};

class HtmlObject : public HtmlNode {
public:
    void Render(HtmlRenderer* renderer) const override;
    void SetData(std::string_view text) override { data_ = std::string(text); }
    void SetType(int32_t type) override { type_ = type; }

private:
    int32_t type_ = kHtmlObjectUnknown;
    std::optional<std::string> data_;
};

class HtmlBody : public HtmlNode {
public:
    void Render(HtmlRenderer* renderer) const override;
    void SetBackground(int32_t url_kind, std::string_view text) override;
    void SetBgColor(int32_t r, int32_t g, int32_t b) override { background_color_ = {r, g, b}; }
    void SetColor(int32_t r, int32_t g, int32_t b) override { text_color_ = {r, g, b}; }
    void SetLinkColor(int32_t r, int32_t g, int32_t b) override { link_color_ = {r, g, b}; }
    void SetActiveLinkColor(int32_t r, int32_t g, int32_t b) override {
        active_link_color_ = {r, g, b};
    }
    void SetVisitedLinkColor(int32_t r, int32_t g, int32_t b) override {
        visited_link_color_ = {r, g, b};
    }

private:
    std::optional<std::string> background_;
    HtmlColor background_color_;
    HtmlColor text_color_;
    HtmlColor link_color_;
    HtmlColor active_link_color_;
    HtmlColor visited_link_color_;
};

class HtmlBlockquote : public HtmlNode {
public:
    void Render(HtmlRenderer* renderer) const override;
};

// Scripts and style sheets are kept out of the page.
class HtmlScript : public HtmlNode {
public:
    void Render(HtmlRenderer* /*renderer*/) const override {}
};

class HtmlStyle : public HtmlNode {
public:
    void Render(HtmlRenderer* /*renderer*/) const override {}
};

class HtmlMeta : public HtmlNode {
public:
    void SetName(std::string_view text) override { name_ = std::string(text); }
    void SetHttpEquiv(std::string_view text) override { http_equiv_ = std::string(text); }
    void SetContent(std::string_view text) override { content_ = std::string(text); }

private:
    std::optional<std::string> name_;
    std::optional<std::string> http_equiv_;
    std::optional<std::string> content_;
};

class HtmlAddress : public HtmlNode {
public:
    void Render(HtmlRenderer* renderer) const override;
};

// A node that carries a name; the parser does not build it.
class HtmlNamedNode : public HtmlNode {
public:
    explicit HtmlNamedNode(std::string_view name) : name_(name) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};
