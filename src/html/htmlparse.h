// Builds the node tree of an HTML page from the scanner's tokens.
//
// A page is one HTML element. An element whose end tag is missing runs on to
// the end of the enclosing content, so unclosed elements nest; an end tag
// closes the innermost open element whatever name it gives. Unknown tags are
// dropped, and known attributes inside them go to the element opened last.
#pragma once

#include <cstdint>
#include <memory>

#include "html/htmlnode.h"
#include "html/htmlscan.h"

// Open elements allowed at once: deep enough for pages that never close their
// paragraphs, shallow enough that walking and drawing the tree stays well
// within the stack.
constexpr int32_t kMaxHtmlNesting = 2500;

enum HtmlParseResult : int32_t {
    kHtmlParseAccepted = 0,
    kHtmlParseRejected = 1,  // a syntax error
    kHtmlParseTooDeep = 2,   // more than kMaxHtmlNesting open elements
};

// Reads tokens to the end of the input. On acceptance `root` receives the
// content of the HTML element as a plain container; otherwise it is left
// empty and everything built so far is freed.
int32_t ParseHtml(HtmlScanner* scanner, std::unique_ptr<HtmlNode>* root);

// Parses a copy of `text`; nullptr when the page does not parse.
std::unique_ptr<HtmlNode> ParseHtmlString(const char* text);
