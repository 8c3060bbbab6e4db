#include "e2e/partywalk.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "e2e/screenwait.h"

namespace e2e {

std::string PlayWindow::ShotPath(const std::string& name) const { return sandbox->Path(name + ".xwd"); }

Rgb PlayWindow::At(const XwdImage& shot, Point p) const { return shot.At(x + p.x, y + p.y); }

int PlayWindow::Count(const XwdImage& shot, const Box& box, bool (*is)(const Rgb&)) const {
    return shot.Count(x + box.x, y + box.y, box.w, box.h, is);
}

double PlayWindow::Changed(const XwdImage& a, const XwdImage& b, const Box& box) const {
    return ChangedShare(a, b, x, y, box);
}

bool PlayWindow::Look(const std::string& name, XwdImage* shot) const {
    return ScreenshotInto(display, ShotPath(name), shot);
}

bool PlayWindow::Until(const std::string& name, const std::function<bool(const XwdImage&)>& shows, XwdImage* last,
                       int looks) const {
    return ScreenshotUntil(display, ShotPath(name), shows, looks, last);
}

void PlayWindow::Click(Point p) const {
    e2e::Click(display, x + p.x, y + p.y);
    MovePointer(kPointerRest);
}

void PlayWindow::MovePointer(Point p) const { e2e::MovePointer(display, x + p.x, y + p.y); }

bool IsBransCoat(const Rgb& c) { return c.b >= 60 && c.b > c.r + 40 && c.b > c.g + 25 && c.g > c.r; }

ColourCounts::ColourCounts(const PlayWindow& w, const XwdImage& shot, bool (*is)(const Rgb&))
    : sum_((kMapView.w + 1) * (kMapView.h + 1), 0) {
    const int stride = kMapView.w + 1;
    for (int y = 0; y < kMapView.h; ++y)
        for (int x = 0; x < kMapView.w; ++x)
            sum_[(y + 1) * stride + x + 1] = sum_[y * stride + x + 1] + sum_[(y + 1) * stride + x] -
                                             sum_[y * stride + x] + is(w.At(shot, {kMapView.x + x, kMapView.y + y}));
}

int ColourCounts::In(const Box& box) const {
    const int stride = kMapView.w + 1;
    const int x0 = std::max(box.x - kMapView.x, 0), y0 = std::max(box.y - kMapView.y, 0);
    const int x1 = std::min(box.x + box.w - kMapView.x, kMapView.w), y1 = std::min(box.y + box.h - kMapView.y, kMapView.h);
    if (x1 <= x0 || y1 <= y0) return 0;
    return sum_[y1 * stride + x1] - sum_[y0 * stride + x1] - sum_[y1 * stride + x0] + sum_[y0 * stride + x0];
}

namespace {

// The rings' colours as the screen shows them at 16 bits a pixel: the usual
// one and the one under the pointer.
struct RingColours {
    Rgb usual, hovered;
};
RingColours ColoursOf(Ring ring) {
    switch (ring) {
        case Ring::kParty: return {{198, 194, 198}, {255, 255, 255}};
        case Ring::kAllied: return {{0, 194, 0}, {0, 255, 0}};
        case Ring::kNeutral: return {{0, 130, 198}, {0, 195, 255}};
        case Ring::kHostile: return {{198, 0, 0}, {255, 0, 0}};
    }
    return {};
}

bool Within(Point p, const Box& box) { return p.x >= box.x && p.x < box.x + box.w && p.y >= box.y && p.y < box.y + box.h; }

// A figure's coat box, and how far its square's anchor lies below the box's
// top.
constexpr int kFigureW = 24, kFigureH = 34, kFigureAboveAnchor = 50;

Point BestCoatBox(const PlayWindow& w, const XwdImage& shot, const Box& search) {
    const ColourCounts coat(w, shot, IsBransCoat);
    Point best{-1, -1};
    int best_count = 8;
    const int x_from = std::max(search.x, kMapView.x) - kMapView.x, y_from = std::max(search.y, kMapView.y) - kMapView.y;
    const int x_to = std::min(search.x + search.w, kMapView.x + kMapView.w) - kMapView.x;
    const int y_to = std::min(search.y + search.h, kMapView.y + kMapView.h) - kMapView.y;
    for (int y = y_from; y + kFigureH <= y_to; y += 2)
        for (int x = x_from; x + kFigureW <= x_to; x += 2) {
            const int inner = coat.In({kMapView.x + x, kMapView.y + y, kFigureW, kFigureH});
            if (inner <= best_count) continue;
            // The blue of water fills the boxes around it too.
            const int around = coat.In({kMapView.x + x - 24, kMapView.y + y - 24, kFigureW + 48, kFigureH + 48}) - inner;
            if (around > inner / 2) continue;
            best_count = inner;
            best = {kMapView.x + x + kFigureW / 2, kMapView.y + y + kFigureAboveAnchor};
        }
    return best;
}

// The party's ring under the coat places Bran to the pixel; without it (a
// pelt or another hero over it) the coat's box does.
Point OnHisRing(const PlayWindow& w, const XwdImage& shot, Point coat) {
    const std::vector<Point> rings = FindRings(w, shot, Ring::kParty, {coat.x - 22, coat.y - 16, 44, 32});
    Point best = coat;
    int best_distance = 1 << 30;
    for (const Point& ring : rings) {
        const int d = std::abs(ring.x - coat.x) + std::abs(ring.y - coat.y);
        if (d < best_distance) best_distance = d, best = ring;
    }
    return best;
}

}  // namespace

bool IsRingOf(Ring ring, const Rgb& c) {
    const RingColours colours = ColoursOf(ring);
    return Near(c, colours.usual) || Near(c, colours.hovered);
}

std::vector<Point> FindRings(const PlayWindow& w, const XwdImage& shot, Ring ring, const Box& within) {
    const int x0 = std::max(within.x, kMapView.x), y0 = std::max(within.y, kMapView.y);
    const int x1 = std::min(within.x + within.w, kMapView.x + kMapView.w);
    const int y1 = std::min(within.y + within.h, kMapView.y + kMapView.h);
    if (x1 <= x0 || y1 <= y0) return {};
    const int bw = x1 - x0, bh = y1 - y0;
    std::vector<char> mask(bw * bh, 0), seen(bw * bh, 0);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) mask[y * bw + x] = IsRingOf(ring, w.At(shot, {x0 + x, y0 + y}));
    // Pieces of one ring, parted by what stands on it, lie within 2 pixels
    // of each other; the rings of neighbouring squares lie farther apart.
    constexpr int kGap = 2;
    std::vector<Point> rings;
    for (int start = 0; start < bw * bh; ++start) {
        if (!mask[start] || seen[start]) continue;
        int min_x = bw, max_x = -1, min_y = bh, max_y = -1, count = 0;
        std::vector<int> piece;
        std::deque<int> todo{start};
        seen[start] = 1;
        while (!todo.empty()) {
            const int at = todo.front();
            todo.pop_front();
            piece.push_back(at);
            const int ax = at % bw, ay = at / bw;
            ++count;
            min_x = std::min(min_x, ax), max_x = std::max(max_x, ax);
            min_y = std::min(min_y, ay), max_y = std::max(max_y, ay);
            for (int dy = -kGap; dy <= kGap; ++dy)
                for (int dx = -kGap; dx <= kGap; ++dx) {
                    const int nx = ax + dx, ny = ay + dy;
                    if (nx < 0 || ny < 0 || nx >= bw || ny >= bh) continue;
                    const int n = ny * bw + nx;
                    if (mask[n] && !seen[n]) seen[n] = 1, todo.push_back(n);
                }
        }
        const int width = max_x - min_x + 1;
        if (count < 8 || width < 12 || width > 30 || max_y - min_y > 16) continue;
        // A whole ring's ends lie evenly about its middle; where a figure
        // or a post hides one end, its lowest rows still do.
        int bottom_sum = 0, bottom_count = 0;
        for (int at : piece)
            if (at / bw >= max_y - 1) bottom_sum += at % bw, ++bottom_count;
        constexpr int kWholeRing = 22;
        const int middle = width >= kWholeRing || bottom_count == 0
                               ? (min_x + max_x) / 2
                               : (2 * bottom_sum + bottom_count) / (2 * bottom_count);
        rings.push_back({x0 + middle, y0 + max_y - 6});
    }
    return rings;
}

Point FindBran(const PlayWindow& w, const XwdImage& shot) {
    const Point coat = BestCoatBox(w, shot, kMapView);
    return coat.x < 0 ? coat : OnHisRing(w, shot, coat);
}

Point FindBranNear(const PlayWindow& w, const XwdImage& shot, Point near, int reach) {
    const Box search{near.x - reach - kFigureW / 2, near.y - reach - kFigureAboveAnchor, 2 * reach + kFigureW,
                     2 * reach + kFigureAboveAnchor};
    const Point coat = BestCoatBox(w, shot, search);
    return coat.x < 0 ? coat : OnHisRing(w, shot, coat);
}

Point ViewShift(const PlayWindow& w, const XwdImage& before, const XwdImage& after, Point near) {
    Point best{0, 0};
    double best_share = -1;
    for (int dy = near.y - 12; dy <= near.y + 12; ++dy)
        for (int dx = near.x - 12; dx <= near.x + 12; ++dx) {
            int count = 0, total = 0;
            for (int y = kMapView.y; y < kMapView.y + kMapView.h; y += 8)
                for (int x = kMapView.x; x < kMapView.x + kMapView.w; x += 8) {
                    const Point there{x + dx, y + dy};
                    if (!Within(there, kMapView)) continue;
                    const Rgb ground = w.At(before, there);
                    // The black beyond what has been explored agrees with itself anywhere.
                    if (ground.r + ground.g + ground.b < 60) continue;
                    ++total;
                    count += Near(w.At(after, {x, y}), ground);
                }
            const double share = total > 300 ? static_cast<double>(count) / total : 0;
            if (share > best_share) best_share = share, best = {dx, dy};
        }
    return best;
}

namespace {

// Where the pointer rests to scroll the view so that `bran` comes toward
// `area`: the window's left or right edge, its top or bottom, or a corner.
Point ScrollPlace(const Box& area, Point bran) {
    const int x = bran.x >= area.x + area.w ? 639 : bran.x < area.x ? 0 : 320;
    const int y = bran.y >= area.y + area.h ? 479 : bran.y < area.y ? 0 : 240;
    return {x, y};
}

}  // namespace

bool BringBranInto(const PlayWindow& w, const Box& area, const std::string& name, Point* bran) {
    XwdImage start, shot;
    if (!w.Look(name, &start)) return false;
    Point seen = *bran, resting{-1, -1};
    for (int look = 0; look < 100 && !Within(seen, area); ++look) {
        const Point place = ScrollPlace(area, seen);
        if (place.x != resting.x || place.y != resting.y) {
            w.MovePointer(place);
            resting = place;
        }
        if (!w.Look(name, &shot)) return false;
        seen = FindBran(w, shot);
        if (seen.x < 0) break;
    }
    w.MovePointer(kPointerRest);
    if (resting.x < 0) return true;
    // Once the pointer is off the edges the view stands still: two pictures
    // in a row moved as far from the first (the figures on it may go on
    // moving).
    Point shift{-1000, -1000};
    if (!w.Until(
            name,
            [&](const XwdImage& s) {
                const Point seen_now = FindBran(w, s);
                if (seen_now.x < 0) return false;
                const Point moved = ViewShift(w, start, s, {bran->x - seen_now.x, bran->y - seen_now.y});
                const bool still = moved.x == shift.x && moved.y == shift.y;
                shift = moved;
                shot = s;
                return still;
            },
            nullptr))
        return false;
    const Point moved_with_the_view{bran->x - shift.x, bran->y - shift.y};
    const Point found = FindBranNear(w, shot, moved_with_the_view, 16);
    *bran = found.x >= 0 ? found : moved_with_the_view;
    return Within(*bran, kMapView);
}

bool WalkLeg(const PlayWindow& w, Point step, int squares, const std::string& name, Point* bran) {
    const Point target = Plus(*bran, step, squares);
    w.Click(target);
    Point last{-1, -1};
    // Bran stands still when he shows twice in a row on the same spot near
    // the square clicked, within a square and a half of it.
    constexpr int kNearTarget = 40;
    const bool arrived = w.Until(
        name,
        [&](const XwdImage& s) {
            const Point now = FindBranNear(w, s, target, kNearTarget);
            const bool still = now.x >= 0 && std::abs(now.x - last.x) <= 1 && std::abs(now.y - last.y) <= 1;
            last = now;
            return still;
        },
        nullptr, 150);
    if (!arrived) return false;
    *bran = last;
    return true;
}

double DarkShare(const PlayWindow& w, const XwdImage& shot, const Box& box) {
    int dark = 0, total = 0;
    for (int y = box.y; y < box.y + box.h; y += 4)
        for (int x = box.x; x < box.x + box.w; x += 4) {
            const Rgb c = w.At(shot, {x, y});
            dark += c.r + c.g + c.b < 150;
            ++total;
        }
    return total ? static_cast<double>(dark) / total : 0;
}

bool MemberChosen(const PlayWindow& w, const XwdImage& shot, int member) {
    const Box portrait{10, 10 + 54 * member, 54, 54};
    return w.Count(shot, portrait, [](const Rgb& c) { return Near(c, {255, 226, 66}); }) > 30;
}

}  // namespace e2e
