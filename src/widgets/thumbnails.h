// Thumbnails: a tab strip of overlapping, slanted tabs above a page widget.
// Choosing a tab tells the strip's parent with kMsgTabSelected. The page
// draws the strip after itself, so that the current tab, drawn last, joins
// the page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/widget.h"

class Thumbnails : public Widget, public ThumbnailStrip {
public:
    static constexpr int32_t kMinTabWidth = 48;
    static constexpr int32_t kMaxTabWidth = 128;
    // Each tab is wider than its share of the strip by this much, so that
    // neighbours overlap.
    static constexpr int32_t kOverlap = 24;
    // What the hit map holds where no tab lies.
    static constexpr int32_t kNoTab = 255;

    Thumbnails();
    ~Thumbnails() override;

    void Add(const char* name, int32_t data);
    // The same tab stays current unless it is the one removed, which passes
    // the choice to the tab before it.
    void Remove(int32_t index);
    void Select(int32_t index);

    int32_t GetCount() const { return static_cast<int32_t>(names_.size()); }
    int32_t GetCurrent() const { return current_; }
    const char* GetName(int32_t index) const;
    int32_t GetData(int32_t index) const;
    int32_t GetTabWidth() const { return tab_width_; }
    int32_t GetTopWidth() const { return top_width_; }
    int32_t GetSpacing() const { return spacing_; }
    Widget* GetPage() const { return page_; }
    // The tab drawn at a point of the strip (strip coordinates) at the last
    // draw, or -1.
    int32_t TabAt(int32_t x, int32_t y) const;

    // ThumbnailStrip: the page's AttachThumbnails and DetachThumbnails call
    // these.
    Widget* StripWidget() override { return this; }
    void Attach(Widget* page) override;
    void Detach() override;

    // Keeps the pixel by which the strip overlaps an attached page.
    void SetHeight(int32_t height) override;
    // The strip's outline: its top row is shorter by half the height at
    // each end.
    bool HitTest(int32_t x, int32_t y) const override;
    int OnStart(int c) override;
    int OnEnd(int c) override;
    int Draw(int c) override;
    int OnLPress(int c) override;
    int OnChar(int c) override;
    int OnKey(int c) override;

private:
    void ComputeGeometry(bool bounded);
    void DestroyHitMap();
    void DrawTab(BITMAP* s, int32_t index, int32_t colour, bool patterned);
    void DrawTabEdges(BITMAP* s, int32_t x0, bool patterned);
    void DrawBottomLine(BITMAP* s, bool patterned);
    // Selects the tab `step` away, wrapping around the ends.
    void SelectBeside(int32_t step);

    int32_t current_ = 0;
    int32_t tab_width_ = kMinTabWidth;
    int32_t top_width_ = 38;
    int32_t spacing_ = 42;
    int32_t min_tab_width_ = kMinTabWidth;
    int32_t max_tab_width_ = kMaxTabWidth;
    std::vector<std::string> names_;
    std::vector<int32_t> data_;
    BITMAP* hit_map_ = nullptr;
    Widget* page_ = nullptr;
};
