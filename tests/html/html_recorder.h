// A renderer that writes what it is told as one line of text, so that a page
// reads as a compact tree: elements with content open with "{" and close with
// "}", texts are quoted, missing texts show as "-".
#pragma once

#include <string>
#include <typeinfo>

#include "html/htmlnode.h"

namespace htmltest {

class RecordingRenderer : public HtmlRenderer {
public:
    const std::string& log() const { return log_; }

    void SetBackground(const char* image) override { Add("bg-image(" + Text(image) + ")"); }
    void SetBackgroundColor(int32_t r, int32_t g, int32_t b) override { Add("bgcolor" + Rgb(r, g, b)); }
    void SetTextColor(int32_t r, int32_t g, int32_t b) override { Add("color" + Rgb(r, g, b)); }
    void SetLinkColor(int32_t r, int32_t g, int32_t b) override { Add("link" + Rgb(r, g, b)); }
    void SetVisitedLinkColor(int32_t r, int32_t g, int32_t b) override { Add("vlink" + Rgb(r, g, b)); }
    void SetActiveLinkColor(int32_t r, int32_t g, int32_t b) override { Add("alink" + Rgb(r, g, b)); }
    void SetTitle(const char* text) override { Add("title(" + Text(text) + ")"); }
    void AddText(const char* text) override { Add("\"" + Text(text) + "\""); }
    void LineBreak() override { Add("BR"); }
    void HorizontalRule(int32_t align, int32_t unit, int32_t width, int32_t size,
                        int32_t shade) override {
        Add("HR(" + Join({align, unit, width, size, shade}) + ")");
    }
    void SetAlignment(int32_t align) override { Add("align(" + std::to_string(align) + ")"); }
    void Image(const char* source, const char* alternative) override {
        Add("IMG(" + Text(source) + "," + Text(alternative) + ")");
    }
    void Object(const char* url) override { Add("OBJECT(" + Text(url) + ")"); }
    void BeginFont() override { Add("FONT{"); }
    void EndFont() override { Add("}"); }
    void BeginPre() override { Add("PRE{"); }
    void EndPre() override { Add("}"); }
    void BeginLink(const char* name, int32_t url_kind, const char* url) override {
        Add("A(" + Text(name) + "," + std::to_string(url_kind) + "," + Text(url) + "){");
    }
    void EndLink() override { Add("}"); }
    void BeginHeading(int32_t level) override { Add("H" + std::to_string(level) + "{"); }
    void EndHeading(int32_t level) override { Add("}" + std::to_string(level)); }
    void BeginParagraph() override { Add("P{"); }
    void EndParagraph() override { Add("}"); }
    void BeginBlockquote() override { Add("BLOCKQUOTE{"); }
    void EndBlockquote() override { Add("}"); }
    void BeginAddress() override { Add("ADDRESS{"); }
    void EndAddress() override { Add("}"); }

private:
    static std::string Text(const char* text) { return text ? text : "-"; }
    static std::string Rgb(int32_t r, int32_t g, int32_t b) { return "(" + Join({r, g, b}) + ")"; }
    static std::string Join(std::initializer_list<int32_t> numbers) {
        std::string joined;
        for (int32_t n : numbers) joined += (joined.empty() ? "" : ",") + std::to_string(n);
        return joined;
    }
    void Add(const std::string& item) { log_ += (log_.empty() ? "" : " ") + item; }

    std::string log_;
};

// What a tree draws.
inline std::string RenderLog(const HtmlNode& node) {
    RecordingRenderer renderer;
    node.Render(&renderer);
    return renderer.log();
}

// The classes of a tree's nodes, nested as the tree is, so that trees can be
// compared where drawing would hide a difference.
inline std::string Shape(const HtmlNode& node) {
    std::string shape = typeid(node).name();
    shape += "(";
    for (int32_t i = 0; i < node.ChildCount(); ++i) shape += Shape(*node.Child(i));
    return shape + ")";
}

}  // namespace htmltest
