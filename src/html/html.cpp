/*
 * Turns HTML from a file or memory into a node tree, falling back to plain lines when the parse
 * gives no tree. HtmlDocument loads a page by URL and renders it. Files and strings split into
 * lines differently: file lines keep their line ends and the empty lines, while string lines drop
 * both.
 */
#include "html/html.h"

#include <optional>
#include <string>
#include <string_view>

#include "html/htmlparse.h"
#include "html/htmlscan.h"
#include "support/filemngr.h"
#include "support/wholefile.h"

namespace {

// Lines as a file shows them: each keeps its line end, and no line is cut,
// however long it is.
std::unique_ptr<HtmlNode> PlainFileText(std::string_view page) {
    auto root = std::make_unique<HtmlNode>();
    size_t start = 0;
    while (start < page.size()) {
        const size_t newline = page.find('\n', start);
        // The end includes the newline, so "a\n\nb" gives three texts, "a\n", "\n" and "b", with a
        // break before the second and the third.
        const size_t end = newline == std::string_view::npos ? page.size() : newline + 1;
        if (start > 0) root->Append(std::make_unique<HtmlBreak>());
        root->Append(std::make_unique<HtmlText>(page.substr(start, end - start)));
        start = end;
    }
    return root;
}

// The pieces between line feeds; empty lines disappear.
std::unique_ptr<HtmlNode> PlainStringText(std::string_view page) {
    auto root = std::make_unique<HtmlNode>();
    size_t start = 0;
    while (start < page.size()) {
        size_t end = page.find('\n', start);
        if (end == std::string_view::npos) end = page.size();
        // Zero-length pieces are skipped and breaks go only between texts, so "a\n\nb" gives "a",
        // a break, then "b".
        if (end > start) {
            if (root->ChildCount() > 0) root->Append(std::make_unique<HtmlBreak>());
            root->Append(std::make_unique<HtmlText>(page.substr(start, end - start)));
        }
        start = end + 1;
    }
    return root;
}

std::unique_ptr<HtmlNode> Parse(HtmlScanner* scanner) {
    std::unique_ptr<HtmlNode> root;
    ParseHtml(scanner, &root);
    return root;
}

}  // namespace

std::unique_ptr<HtmlNode> ReadHtmlFile(FILE* file) {
    std::optional<HtmlScanner> scanner = HtmlScanner::FromFile(file);
    if (!scanner) return nullptr;
    std::unique_ptr<HtmlNode> root = Parse(&*scanner);
    // The fallback uses the text the scanner read whole.
    return root ? std::move(root) : PlainFileText(scanner->page());
}

std::unique_ptr<HtmlNode> ReadHtmlString(const char* text) {
    std::unique_ptr<HtmlNode> root = ParseHtmlString(text);
    return root ? std::move(root) : PlainStringText(text);
}

int32_t HtmlDocument::SetURL(const char* url) {
    HtmlUrl parsed;
    if (!ParseHtmlUrl(url, &parsed)) return kHtmlUnusableUrl;
    return Load(parsed);
}

int32_t HtmlDocument::Load(const HtmlUrl& url) {
    if (url.kind == kHtmlUrlString) {
        // A string URL always loads, replacing the current page.
        root_ = ReadHtmlString(url.text.c_str());
        return kHtmlLoaded;
    }
    if (url.kind != kHtmlUrlFile) return kHtmlUnknownKind;
    const FilePtr file(FileManager::OpenFile(url.text.c_str(), "rt", 0, 0));
    if (!file) return kHtmlFileMissing;
    // A directory, a device or an oversized file opens but cannot be read.
    std::unique_ptr<HtmlNode> root = ReadHtmlFile(file.get());
    // A failed read leaves root_ unchanged.
    if (!root) return kHtmlFileMissing;
    root_ = std::move(root);
    return kHtmlLoaded;
}

void HtmlDocument::Render(HtmlRenderer* renderer) const {
    // With no page loaded the renderer gets no calls.
    if (root_) root_->Render(renderer);
}
