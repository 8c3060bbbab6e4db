#include "support/dirtyrct.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>
#include <vector>


namespace {

std::vector<DirtyRect> dirty_list;
CopyCosts copy_costs = kMeasuredCopyCosts;
// For each screen line, the first line below it where the line addresses
// stop increasing: a band must not cross it, or one blit would span memory
// that is not one picture.
std::vector<int32_t> segment_limit;
int32_t clip_width = 0;
int32_t clip_height = 0;

Screen* current_screen = nullptr;
bool pointer_shown = false;

// What the list as reported adds up to, kept as rectangles come in.
// Once that shows one copy of the whole screen to be cheaper, further
// rectangles change nothing and are not collected (whole_screen_listed).
struct ReportedTotals {
    int64_t count = 0;
    int64_t area = 0;
    int64_t lines = 0;
};
ReportedTotals reported;
constexpr int64_t kJudgeEvery = 16;
int screen_bytes_per_pixel = 2;

bool CostsMoreThanFullCopy(int32_t width, int32_t height, int bytes_per_pixel);

void RecountReported() {
    reported = ReportedTotals{};
    for (const DirtyRect& r : dirty_list) {
        ++reported.count;
        reported.area += int64_t{r.w} * r.h;
        reported.lines += r.h;
    }
}

void AppendRect(std::vector<DirtyRect>& list, const DirtyRect& rect) { list.push_back(rect); }

// The rectangles that cover the current band, kept in order of x so that
// their intervals merge in one pass.
std::vector<DirtyRect> band_members;

void AdmitToBand(const DirtyRect& rect) {
    const auto place = std::upper_bound(band_members.begin(), band_members.end(), rect,
                                        [](const DirtyRect& a, const DirtyRect& b) { return a.x < b.x; });
    band_members.insert(place, rect);
}

// The band starting at `top` ends at the first line where a rectangle
// starts or ends, or where the line table says the memory breaks.
int32_t BandBottom(int32_t top, int32_t next_start) {
    int32_t bottom = std::min(segment_limit[top], next_start);
    for (const DirtyRect& r : band_members) bottom = std::min(bottom, r.y + r.h);
    return bottom;
}

// One rectangle per run of overlapping or touching x-intervals.
void EmitBand(int32_t top, int32_t bottom, std::vector<DirtyRect>& out) {
    int32_t left = band_members.front().x, right = left;
    for (const DirtyRect& r : band_members) {
        if (r.x > right) {
            AppendRect(out, {left, top, right - left, bottom - top});
            left = r.x;
        }
        right = std::max(right, r.x + r.w);
    }
    AppendRect(out, {left, top, right - left, bottom - top});
}

bool SameSize(const BITMAP* a, const BITMAP* b) { return a->w == b->w && a->h == b->h; }

int BytesPerPixel(BITMAP* bitmap) { return (bitmap_color_depth(bitmap) + 7) / 8; }

}  // namespace

namespace dirty_rects_detail {
bool whole_screen_listed = false;
}  // namespace dirty_rects_detail

using dirty_rects_detail::whole_screen_listed;

void InitDirtyRects() {
    ClearDirtyRects();
    screen_bytes_per_pixel = screen ? (bitmap_color_depth(screen) + 7) / 8 : 2;
    clip_width = screen ? screen->w : 0;
    clip_height = screen ? screen->h : 0;
    segment_limit.assign(clip_height, clip_height);
    for (int32_t y = clip_height - 2; y >= 0; --y) {
        const bool breaks_below = screen->line[y + 1] <= screen->line[y];
        segment_limit[y] = breaks_below ? y + 1 : segment_limit[y + 1];
    }
    band_members.reserve(64);
}

void dirty_rects_detail::Collect(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + w, clip_width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + h, clip_height);
    if (right <= left || bottom <= top) return;
    AppendRect(dirty_list, {static_cast<int32_t>(left), static_cast<int32_t>(top),
                            static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)});
    ++reported.count;
    reported.area += (right - left) * (bottom - top);
    reported.lines += bottom - top;
    // Judged every few rectangles, so that judging costs less than
    // collecting; a full copy found cheaper a few rectangles late is as good.
    if ((reported.count & (kJudgeEvery - 1)) != 0 ||
        !CostsMoreThanFullCopy(clip_width, clip_height, screen_bytes_per_pixel))
        return;
    // The list still covers everything reported, now in one rectangle.
    whole_screen_listed = true;
    dirty_list.assign(1, DirtyRect{0, 0, clip_width, clip_height});
}

void OptimizeDirtyRects() {
    std::vector<DirtyRect> pending;
    pending.swap(dirty_list);
    std::sort(pending.begin(), pending.end(),
              [](const DirtyRect& a, const DirtyRect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    dirty_list.reserve(pending.size() * 2);
    band_members.clear();
    size_t next = 0;
    int32_t top = 0;
    while (next < pending.size() || !band_members.empty()) {
        if (band_members.empty()) top = std::max(top, pending[next].y);
        if (top >= clip_height) break;
        for (; next < pending.size() && pending[next].y <= top; ++next) AdmitToBand(pending[next]);
        const int32_t next_start = next < pending.size() ? pending[next].y : clip_height;
        const int32_t bottom = BandBottom(top, next_start);
        EmitBand(top, bottom, dirty_list);
        band_members.erase(std::remove_if(band_members.begin(), band_members.end(),
                                          [bottom](const DirtyRect& r) { return r.y + r.h <= bottom; }),
                           band_members.end());
        top = bottom;
    }
    RecountReported();
}

void ClearDirtyRects() {
    dirty_list.clear();
    reported = ReportedTotals{};
    whole_screen_listed = false;
}

void ShutdownDirtyRects() {
    std::vector<DirtyRect>().swap(dirty_list);
    std::vector<int32_t>().swap(segment_limit);
    std::vector<DirtyRect>().swap(band_members);
    clip_width = clip_height = 0;
}

int32_t DirtyRectCount() { return static_cast<int32_t>(dirty_list.size()); }
const DirtyRect* DirtyRects() { return dirty_list.data(); }

void SetCopyCosts(const CopyCosts& costs) { copy_costs = costs; }

bool DirtyRectsCostMoreThanFullCopy(int32_t width, int32_t height, int bytes_per_pixel) {
    return whole_screen_listed || CostsMoreThanFullCopy(width, height, bytes_per_pixel);
}

namespace {

bool CostsMoreThanFullCopy(int32_t width, int32_t height, int bytes_per_pixel) {
    const double screen_area = static_cast<double>(width) * height;
    if (reported.count == 0 || screen_area <= 0) return false;
    const int64_t area = reported.area, lines = reported.lines;
    const double count = static_cast<double>(reported.count);
    // The optimiser cuts a rectangle wherever another one starts or ends
    // beside it: n rectangles have up to 2n such edges among the screen's
    // lines, so past its first line each line of a rectangle starts a new
    // piece with odds of about 2n / height.
    const double cut_odds = std::min(1.0, 2.0 * count / height);
    const double pieces = count + (static_cast<double>(lines) - count) * cut_odds;
    const double copies = static_cast<double>(area) * bytes_per_pixel +
                          static_cast<double>(lines) * copy_costs.per_line + pieces * copy_costs.per_rectangle;
    const double reports = count * copy_costs.per_report;
    const double full = screen_area * bytes_per_pixel + static_cast<double>(height) * copy_costs.per_line +
                        copy_costs.per_rectangle + copy_costs.per_report;
    if (copies + reports <= full) return false;
    // Rectangles overlap: spread at random with a total area A, they cover
    // about S (1 - e^(-A/S)) of a screen of area S, and their lines and
    // pieces shrink alike.
    const double reported_share = static_cast<double>(area) / screen_area;
    const double covered_share = -std::expm1(-reported_share) / reported_share;
    return covered_share * copies + reports > full;
}

}  // namespace

Screen::Screen(int32_t width, int32_t height) : width_(width), height_(height) { current_screen = this; }

Screen::~Screen() {
    if (current_screen == this) current_screen = nullptr;
}

Screen* CurrentScreen() { return current_screen; }

void SetUpdaterPointerShown(bool shown) { pointer_shown = shown; }

DirtyRectScreen::DirtyRectScreen(int32_t width, int32_t height, BITMAP* target)
    : Screen(width, height), target_(target) {
    bitmap_ = create_bitmap(width, height);
}

DirtyRectScreen::~DirtyRectScreen() {
    if (save_under_) destroy_bitmap(save_under_);
    if (bitmap_) destroy_bitmap(bitmap_);
}

bool DirtyRectScreen::IsValid() const { return bitmap_ != nullptr; }

BITMAP* DirtyRectScreen::Target() const { return target_ ? target_ : screen; }

void DirtyRectScreen::EnsureSaveUnder(const BITMAP* sprite) {
    if (!sprite) return;
    if (save_under_ && save_under_->w >= sprite->w && save_under_->h >= sprite->h) return;
    const int w = std::max(sprite->w, save_under_ ? save_under_->w : 0);
    const int h = std::max(sprite->h, save_under_ ? save_under_->h : 0);
    if (save_under_) destroy_bitmap(save_under_);
    save_under_ = create_bitmap_ex(bitmap_color_depth(bitmap_), w, h);
}

void DirtyRectScreen::CopyDirtyAreas(BITMAP* target, const PointerArea& pointer) {
    OptimizeDirtyRects();
    blit(bitmap_, target, last_pointer_.x, last_pointer_.y, last_pointer_.x, last_pointer_.y, last_pointer_.w,
         last_pointer_.h);
    blit(bitmap_, target, pointer.x, pointer.y, pointer.x, pointer.y, pointer.w, pointer.h);
    for (const DirtyRect& r : dirty_list) blit(bitmap_, target, r.x, r.y, r.x, r.y, r.w, r.h);
    ClearDirtyRects();
}

void DirtyRectScreen::CopyWhole(BITMAP* target) {
    if (SameSize(bitmap_, target)) {
        blit(bitmap_, target, 0, 0, 0, 0, bitmap_->w, bitmap_->h);
    } else if (BITMAP* stretched = create_bitmap_ex(bitmap_color_depth(bitmap_), target->w, target->h)) {
        stretch_blit(bitmap_, stretched, 0, 0, bitmap_->w, bitmap_->h, 0, 0, target->w, target->h);
        blit(stretched, target, 0, 0, 0, 0, target->w, target->h);
        destroy_bitmap(stretched);
    }
}

void DirtyRectScreen::Update() {
    BITMAP* target = Target();
    if (!bitmap_ || !target) return;
    const bool full_copy = bitmap_color_depth(target) == 8 || !SameSize(bitmap_, target);
    BITMAP* sprite = mouse_sprite;
    EnsureSaveUnder(sprite);
    PointerArea pointer;
    if (sprite && save_under_) pointer = {gui_mouse_x() - mouse_x_focus, gui_mouse_y() - mouse_y_focus, sprite->w, sprite->h};
    if (!full_copy && pointer.w > 0) {
        blit(bitmap_, save_under_, pointer.x, pointer.y, 0, 0, pointer.w, pointer.h);
        if (pointer_shown) draw_sprite(bitmap_, sprite, pointer.x, pointer.y);
    }
    // The library's pointer is hidden before the display is locked: hiding
    // it takes the timer's lock, which the pointer's timer holds while it
    // waits for the display, so the other order can lock up for good.
    scare_mouse();
    acquire_bitmap(target);
    if (full_copy) {
        CopyWhole(target);
    } else if (DirtyRectsCostMoreThanFullCopy(bitmap_->w, bitmap_->h, BytesPerPixel(bitmap_))) {
        // The pointer drawn into the buffer goes along with everything else.
        CopyWhole(target);
        ClearDirtyRects();
    } else {
        CopyDirtyAreas(target, pointer);
    }
    release_bitmap(target);
    unscare_mouse();
    if (!full_copy && pointer.w > 0) blit(save_under_, bitmap_, 0, 0, pointer.x, pointer.y, pointer.w, pointer.h);
    last_pointer_ = pointer;
}

PageFlipScreen::PageFlipScreen(int32_t width, int32_t height) : Screen(width, height) {
    // The library crashes asked for video memory while no mode is set.
    if (!gfx_driver) return;
    bitmap_ = create_video_bitmap(width, height);
    shown_ = create_video_bitmap(width, height);
}

PageFlipScreen::~PageFlipScreen() {
    if (shown_) destroy_bitmap(shown_);
    if (bitmap_) destroy_bitmap(bitmap_);
}

bool PageFlipScreen::IsValid() const { return bitmap_ && shown_; }

void PageFlipScreen::Update() {
    if (!IsValid()) return;
    show_video_bitmap(bitmap_);
    std::swap(bitmap_, shown_);
}
