// An HTML page, loaded from a file or from text in memory.
//
// A page that does not parse is not an error: the document then holds its
// text as plain lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "html/htmlnode.h"

enum HtmlLoadResult : int32_t {
    kHtmlLoaded = 0,
    kHtmlUnknownKind = 2,  // neither a file nor a string
    kHtmlUnusableUrl = 3,  // another prefix before "://"
    kHtmlFileMissing = 4,  // the file cannot be opened
};

class HtmlDocument {
public:
    HtmlDocument() = default;
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;
    virtual ~HtmlDocument() = default;

    // Loads the page that a URL names ("file://path", "string://text" or a
    // bare path).
    int32_t SetURL(const char* url);
    // Loads a page; only a successful load replaces the current one.
    int32_t Load(const HtmlUrl& url);
    // Walks the page; nothing happens before a page is loaded.
    void Render(HtmlRenderer* renderer) const;
    const HtmlNode* root() const { return root_.get(); }

private:
    std::unique_ptr<HtmlNode> root_;
};

// The tree of the rest of an open file, or its lines, each with its line end
// and a break before every line but the first. Null when the file cannot be
// read whole (not a regular file, larger than the whole-file limit).
std::unique_ptr<HtmlNode> ReadHtmlFile(FILE* file);
// The tree of a page held in memory, or its non-empty lines with a break
// between them.
std::unique_ptr<HtmlNode> ReadHtmlString(const char* text);
