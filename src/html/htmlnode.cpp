/*
 * Implements the HTML tree's nodes. Each node renders by calling the renderer's begin and end
 * hooks around its children, which follow in append order. Helpers compare names without case and
 * split a URL into a kind and a text. Optional strings reach the renderer as null when absent, and
 * colours and alignments only when they are set. Text, break, rule and image nodes still render
 * any children after their own output, while a title renders only its text and never its children.
 */
#include "html/htmlnode.h"

namespace {

// ASCII only: page texts are UTF-8, whose other bytes must not fold.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const char* TextOrNull(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

void SetTextColorIfSet(HtmlRenderer* renderer, const HtmlColor& color) {
    if (color.IsSet()) renderer->SetTextColor(color.r, color.g, color.b);
}

void SetAlignmentIfSet(HtmlRenderer* renderer, int32_t align) {
    if (align != kHtmlAlignNone) renderer->SetAlignment(align);
}

// The first text run among the children of `node`'s first child, which is
// where the parser puts a title's text; empty when there is none.
const char* TitleText(const HtmlNode& node) {
    // A title without children gives an empty title. The text returned points into the child's
    // string, so it is valid only while that node lives.
    if (node.ChildCount() == 0) return "";
    const HtmlNode* content = node.Child(0);
    for (int32_t i = 0; i < content->ChildCount(); ++i)
        if (auto* text = dynamic_cast<const HtmlText*>(content->Child(i))) return text->text().c_str();
    return "";
}

}  // namespace

bool HtmlEqualsNoCase(std::string_view text, std::string_view other) {
    // Sizes must match exactly. "ABC" equals "abc", while bytes outside A to Z compare as they
    // are.
    if (text.size() != other.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (AsciiLower(text[i]) != AsciiLower(other[i])) return false;
    return true;
}

bool ParseHtmlUrl(std::string_view url, HtmlUrl* parsed) {
    constexpr std::string_view kFile = "file://", kString = "string://";
    if (url.find("://") == std::string_view::npos) {
        *parsed = {kHtmlUrlFile, std::string(url)};
        return true;
    }
    if (HtmlEqualsNoCase(url.substr(0, kFile.size()), kFile)) {
        *parsed = {kHtmlUrlFile, std::string(url.substr(kFile.size()))};
        return true;
    }
    if (HtmlEqualsNoCase(url.substr(0, kString.size()), kString)) {
        *parsed = {kHtmlUrlString, std::string(url.substr(kString.size()))};
        return true;
    }
    return false;
}

// Tears the subtree down without recursion, so that no page is too deep to
// free.
HtmlNode::~HtmlNode() {
    // The children move out to a local stack. Each popped node's children are pushed and its own
    // list is cleared, so its destructor finds nothing to walk when it runs.
    std::vector<std::unique_ptr<HtmlNode>> doomed = std::move(children_);
    while (!doomed.empty()) {
        std::unique_ptr<HtmlNode> node = std::move(doomed.back());
        doomed.pop_back();
        for (auto& child : node->children_) doomed.push_back(std::move(child));
        node->children_.clear();
    }
}

// Append order is render order.
void HtmlNode::Append(std::unique_ptr<HtmlNode> child) { children_.push_back(std::move(child)); }

void HtmlNode::RenderChildren(HtmlRenderer* renderer) const {
    for (const auto& child : children_) child->Render(renderer);
}

void HtmlText::Render(HtmlRenderer* renderer) const {
    renderer->AddText(text_.c_str());
    RenderChildren(renderer);
}

void HtmlBreak::Render(HtmlRenderer* renderer) const {
    renderer->LineBreak();
    RenderChildren(renderer);
}

void HtmlRule::Render(HtmlRenderer* renderer) const {
    renderer->HorizontalRule(align_, width_unit_, width_, size_, shade_);
    RenderChildren(renderer);
}

// A rule cannot be justified.
void HtmlRule::SetAlign(int32_t align) {
    // Justify is ignored, keeping the previous alignment.
    if (align != kHtmlAlignJustify) align_ = align;
}

void HtmlRule::SetWidth(int32_t unit, int32_t value) {
    width_unit_ = unit;
    width_ = value;
}

void HtmlFont::Render(HtmlRenderer* renderer) const {
    renderer->BeginFont();
    SetTextColorIfSet(renderer, color_);
    RenderChildren(renderer);
    renderer->EndFont();
}

void HtmlParagraph::Render(HtmlRenderer* renderer) const {
    renderer->BeginParagraph();
    SetTextColorIfSet(renderer, color_);
    // The colour is set before the alignment, both after BeginParagraph and before the children.
    SetAlignmentIfSet(renderer, align_);
    RenderChildren(renderer);
    renderer->EndParagraph();
}

void HtmlAnchor::Render(HtmlRenderer* renderer) const {
    // The name and the URL each pass as null when unset, and the URL kind passes as stored.
    renderer->BeginLink(TextOrNull(name_), url_kind_, TextOrNull(url_));
    RenderChildren(renderer);
    renderer->EndLink();
}

void HtmlAnchor::SetURL(int32_t url_kind, std::string_view text) {
    url_kind_ = url_kind;
    url_ = std::string(text);
}

void HtmlHeading::Render(HtmlRenderer* renderer) const {
    renderer->BeginHeading(level_);
    SetAlignmentIfSet(renderer, align_);
    RenderChildren(renderer);
    renderer->EndHeading(level_);
}

void HtmlImage::Render(HtmlRenderer* renderer) const {
    renderer->Image(TextOrNull(source_), TextOrNull(alternative_));
    RenderChildren(renderer);
}

void HtmlTitle::Render(HtmlRenderer* renderer) const { renderer->SetTitle(TitleText(*this)); }

void HtmlPre::Render(HtmlRenderer* renderer) const {
    renderer->BeginPre();
    RenderChildren(renderer);
    renderer->EndPre();
}

void HtmlObject::Render(HtmlRenderer* renderer) const {
    // Image objects become an image with no alternative text, and HTML objects pass their data to
    // Object. Any other type renders its children instead.
    switch (type_) {
        case kHtmlObjectImage:
            renderer->Image(TextOrNull(data_), nullptr);
            break;
        case kHtmlObjectHtml:
            renderer->Object(TextOrNull(data_));
            break;
        default:
            RenderChildren(renderer);
            break;
    }
}

void HtmlBody::Render(HtmlRenderer* renderer) const {
    // The background image comes first, then each colour that is set: background, text, link,
    // visited link, active link.
    if (background_) renderer->SetBackground(background_->c_str());
    const HtmlColor& bg = background_color_;
    if (bg.IsSet()) renderer->SetBackgroundColor(bg.r, bg.g, bg.b);
    SetTextColorIfSet(renderer, text_color_);
    const HtmlColor& link = link_color_;
    if (link.IsSet()) renderer->SetLinkColor(link.r, link.g, link.b);
    const HtmlColor& visited = visited_link_color_;
    if (visited.IsSet()) renderer->SetVisitedLinkColor(visited.r, visited.g, visited.b);
    const HtmlColor& active = active_link_color_;
    if (active.IsSet()) renderer->SetActiveLinkColor(active.r, active.g, active.b);
    RenderChildren(renderer);
}

// Only the location is kept: the body's background is always an image file.
void HtmlBody::SetBackground(int32_t /*url_kind*/, std::string_view text) {
    background_ = std::string(text);
}

void HtmlBlockquote::Render(HtmlRenderer* renderer) const {
    // Blockquote and address only wrap their children in matching begin and end calls.
    renderer->BeginBlockquote();
    RenderChildren(renderer);
    renderer->EndBlockquote();
}

void HtmlAddress::Render(HtmlRenderer* renderer) const {
    renderer->BeginAddress();
    RenderChildren(renderer);
    renderer->EndAddress();
}
