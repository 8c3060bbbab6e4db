// Dirty rectangles and the screen updaters.
//
// Everything is drawn into a back buffer; drawing code reports each changed
// area with AddDirtyRect, and once per frame the current Screen presents the
// buffer. The double-buffered updater copies only the changed areas, after
// rebuilding the list as non-overlapping rectangles so no pixel goes twice,
// unless copying the whole buffer once would be cheaper.
#pragma once

#include <cstdint>

struct BITMAP;

struct DirtyRect {
    int32_t x, y, w, h;
};

// Empties the list and builds the tables for the current graphics mode
// (the size and line layout of the library's screen bitmap).
void InitDirtyRects();
namespace dirty_rects_detail {
// Set once the list has become the whole screen, until it is next emptied.
extern bool whole_screen_listed;
void Collect(int32_t x, int32_t y, int32_t w, int32_t h);
}  // namespace dirty_rects_detail

// Appends a rectangle, clipped to the screen; an empty one is dropped. Once
// the rectangles reported since the list was last emptied show that one
// copy of the whole screen is cheaper (DirtyRectsCostMoreThanFullCopy, judged
// every few rectangles), the list becomes the whole screen and further
// rectangles are not collected. A busy frame reports hundreds of rectangles
// after that point, so the test for it is made where they are reported.
inline void AddDirtyRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!dirty_rects_detail::whole_screen_listed) dirty_rects_detail::Collect(x, y, w, h);
}
// Replaces the list by non-overlapping rectangles covering the same pixels.
void OptimizeDirtyRects();
void ClearDirtyRects();
void ShutdownDirtyRects();

int32_t DirtyRectCount();
const DirtyRect* DirtyRects();

// What the dirty rectangles cost besides their pixels, counted in bytes of
// pixel data that take as long to copy. Many small rectangles cost more in
// these overheads than in pixels, so past some point one copy of the whole
// screen is cheaper.
struct CopyCosts {
    int32_t per_line;       // each line copied: finding it in both bitmaps, starting a copy
    int32_t per_rectangle;  // each rectangle copied: the blit call, the sweep that made it
    int32_t per_report;     // each rectangle reported: adding and sorting it
};
// Fitted to bench/dirtyrct_bench's figures for rectangles really copied
// against one full copy, at 16 and 32 bits (blits between memory bitmaps,
// where a byte of a full copy takes 0.04 ns at 16 bits and 0.08 ns at 32):
// with these the cut-off picks the cheaper way in every case measured, a
// few large to 500 small to large rectangles.
constexpr CopyCosts kMeasuredCopyCosts = {20, 500, 1500};
void SetCopyCosts(const CopyCosts& costs);

// True when copying the list, once optimised, is expected to cost more than
// one copy of a whole screen of `width` x `height` pixels of
// `bytes_per_pixel`. Judged from the list as reported, so that deciding
// costs nothing: the optimiser alone can take longer than a full copy.
bool DirtyRectsCostMoreThanFullCopy(int32_t width, int32_t height, int bytes_per_pixel);

// The object that presents the back buffer. Constructing one makes it the
// current screen; destroying it clears that.
class Screen {
public:
    Screen(int32_t width, int32_t height);
    virtual ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    virtual bool IsValid() const = 0;
    virtual void Update() = 0;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // What everything is drawn into.
    BITMAP* Bitmap() const { return bitmap_; }

protected:
    BITMAP* bitmap_ = nullptr;

private:
    int32_t width_;
    int32_t height_;
};

Screen* CurrentScreen();

// Whether the updater draws the mouse sprite into the frame it copies. The
// mouse cursor unit says so when it shows or hides the pointer.
void SetUpdaterPointerShown(bool shown);

// A memory back buffer whose dirty rectangles are copied to the display.
class DirtyRectScreen : public Screen {
public:
    // `target` is where frames go; null means the library's screen.
    DirtyRectScreen(int32_t width, int32_t height, BITMAP* target = nullptr);
    ~DirtyRectScreen() override;

    bool IsValid() const override;
    void Update() override;

private:
    struct PointerArea {
        int32_t x = 0, y = 0, w = 0, h = 0;
    };

    BITMAP* Target() const;
    void EnsureSaveUnder(const BITMAP* sprite);
    void CopyDirtyAreas(BITMAP* target, const PointerArea& pointer);
    void CopyWhole(BITMAP* target);

    BITMAP* target_;
    BITMAP* save_under_ = nullptr;
    PointerArea last_pointer_;
};

// Two video pages shown in turn; the drawing bitmap is the hidden one.
class PageFlipScreen : public Screen {
public:
    PageFlipScreen(int32_t width, int32_t height);
    ~PageFlipScreen() override;

    bool IsValid() const override;
    void Update() override;

private:
    BITMAP* shown_ = nullptr;
};
