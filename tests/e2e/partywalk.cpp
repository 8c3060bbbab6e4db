#include "e2e/partywalk.h"

#include "e2e/screenwait.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

namespace e2e {
namespace {

// The box of Bran's coat: its width and height, and how far above his
// square's anchor its top lies. It is kept to the coat itself: a hero
// standing in front of him hides little of it, and no box of a square
// beside his holds any of it.
constexpr int kCoatW = 20, kCoatH = 20, kCoatAboveAnchor = 40;
// Fewer coat pixels than this are a glint, not Bran.
constexpr int kLeastCoat = 8;
// A ring reaches 6 pixels above and below its square's middle, the
// square's diamond 12.
constexpr int kAboveTheRing = 8;

// Counts over the map's view of one picture, any box in constant time.
class CoatCounts {
public:
    CoatCounts(const XwdImage& shot, int ox, int oy) : sum_((kW + 1) * (kH + 1), 0) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                sum_[Index(x + 1, y + 1)] = sum_[Index(x + 1, y)] + sum_[Index(x, y + 1)] - sum_[Index(x, y)] +
                                            IsBransCoat(shot.At(ox + kMapView.x + x, oy + kMapView.y + y));
    }
    // View coordinates, clipped to the view.
    int In(int x0, int y0, int x1, int y1) const {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, kW), y1 = std::min(y1, kH);
        if (x1 <= x0 || y1 <= y0) return 0;
        return sum_[Index(x1, y1)] - sum_[Index(x1, y0)] - sum_[Index(x0, y1)] + sum_[Index(x0, y0)];
    }

private:
    static constexpr int kW = kMapView.w, kH = kMapView.h;
    static int Index(int x, int y) { return y * (kW + 1) + x; }
    std::vector<int> sum_;
};

// The square, among `target` and those up to two squares from it, where
// the most of Bran's coat shows; its offset from `target` and how much
// showed. Heroes sent to one square take it and those beside it, or fall
// into line behind the first in a narrow way.
constexpr int kAround = 2;
struct Standing {
    int dx = 0, dy = 0, coat = 0;
};
Standing WhereBranStands(const XwdImage& shot, int ox, int oy, Point target) {
    Standing best;
    for (int dy = -kAround; dy <= kAround; ++dy)
        for (int dx = -kAround; dx <= kAround; ++dx) {
            const Point step = ScreenStep(dx, dy);
            const Point a{target.x + step.x, target.y + step.y};
            const int coat =
                shot.Count(ox + a.x - kCoatW / 2, oy + a.y - kCoatAboveAnchor, kCoatW, kCoatH, IsBransCoat);
            if (coat > best.coat) best = {dx, dy, coat};
        }
    return best;
}

bool Inside(const Box& b, Point p) { return p.x >= b.x && p.x < b.x + b.w && p.y >= b.y && p.y < b.y + b.h; }

// Where the pointer rests to scroll the view right or left (+1, -1, 0) and
// down or up: on the window's edges, beside Bran rather than over him.
Point ScrollPlace(int right, int down, Point bran) {
    const int x = right > 0 ? 639 : right < 0 ? 0 : std::clamp(bran.x, 100, 540);
    const int y = down > 0 ? 479 : down < 0 ? 0 : std::clamp(bran.y, 40, 440);
    return {x, y};
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

bool IsBransCoat(const Rgb& c) { return c.r >= 6 && c.b >= 60 && c.b > c.r + 40 && c.b > c.g + 25 && c.g > c.r; }

Point FindBran(const XwdImage& shot, int ox, int oy) {
    const CoatCounts counts(shot, ox, oy);
    Point best{-1, -1};
    int best_count = kLeastCoat;
    for (int y = 0; y + kCoatH <= kMapView.h; y += 2)
        for (int x = 0; x + kCoatW <= kMapView.w; x += 2) {
            const int inner = counts.In(x, y, x + kCoatW, y + kCoatH);
            if (inner <= best_count) continue;
            // The blue of water fills the boxes around it too.
            const int around = counts.In(x - 24, y - 24, x + kCoatW + 24, y + kCoatH + 24) - inner;
            if (around > inner / 2) continue;
            best_count = inner;
            best = {kMapView.x + x + kCoatW / 2, kMapView.y + y + kCoatAboveAnchor};
        }
    return best;
}

Point ViewShift(const XwdImage& before, const XwdImage& after, int ox, int oy, Point near) {
    constexpr int kStep = 4, kReach = 6, kSample = 8, kLeastSamples = 150;
    Point best{0, 0};
    double best_share = -1;
    const auto on_step = [](int v) { return (v >= 0 ? v : v - (kStep - 1)) / kStep * kStep; };
    for (int dy = on_step(near.y - kReach); dy <= near.y + kReach; dy += kStep)
        for (int dx = on_step(near.x - kReach); dx <= near.x + kReach; dx += kStep) {
            int count = 0, total = 0;
            for (int y = kMapView.y; y < kMapView.y + kMapView.h; y += kSample)
                for (int x = kMapView.x; x < kMapView.x + kMapView.w; x += kSample) {
                    if (!Inside(kMapView, {x + dx, y + dy})) continue;
                    const Rgb ground = before.At(ox + x + dx, oy + y + dy);
                    if (ground.r + ground.g + ground.b < 60) continue;
                    ++total;
                    count += Near(after.At(ox + x, oy + y), ground);
                }
            const double share = total > kLeastSamples ? static_cast<double>(count) / total : 0;
            if (share > best_share) {
                best_share = share;
                best = {dx, dy};
            }
        }
    return best;
}

PartyWalk::PartyWalk(const std::string& display, const Sandbox& sandbox, int ox, int oy, Point square, Point at)
    : display_(display), sandbox_(sandbox), ox_(ox), oy_(oy), square_(square), at_(at) {}

Point PartyWalk::OnScreen(Point square) const {
    const Point step = ScreenStep(square.x - square_.x, square.y - square_.y);
    return {at_.x + step.x, at_.y + step.y};
}

std::string PartyWalk::ShotPath(const std::string& name) const { return sandbox_.Path(name + ".xwd"); }

void PartyWalk::Click(Point p) const {
    e2e::Click(display_, ox_ + p.x, oy_ + p.y);
    MovePointer(display_, ox_ + kRestingPlace.x, oy_ + kRestingPlace.y);
}

// A click on the ring round a hero's feet chooses that hero: the click
// goes to the square's upper part, above the ring of whoever stands there
// and still inside the square's diamond.
void PartyWalk::ClickSquare(Point square) const {
    const Point anchor = OnScreen(square);
    Click({anchor.x, anchor.y - kAboveTheRing});
}

bool PartyWalk::Until(const std::string& name, const PictureTest& shows, XwdImage* last, int looks) const {
    return ScreenshotUntil(display_, ShotPath(name), shows, looks, last);
}

void PartyWalk::Reanchor(Point square, Point anchor) {
    const double across = (at_.x - anchor.x) / 24.0, down = (at_.y - anchor.y) / 12.0;
    square_ = {square.x + static_cast<int>(std::lround((across + down) / 2)),
               square.y + static_cast<int>(std::lround((down - across) / 2))};
}

bool PartyWalk::FindBranAgain(const XwdImage& shot) {
    const Point seen = FindBran(shot, ox_, oy_);
    if (seen.x < 0) return false;
    // Back from the window to squares: (dx - dy) * 24 across, (dx + dy) * 12 down.
    const double across = (seen.x - at_.x) / 24.0, down = (seen.y - at_.y) / 12.0;
    const Point guess{square_.x + static_cast<int>(std::lround((across + down) / 2)),
                      square_.y + static_cast<int>(std::lround((down - across) / 2))};
    const Point guessed_at = OnScreen(guess);
    const Standing stands = WhereBranStands(shot, ox_, oy_, guessed_at);
    if (stands.coat < kLeastCoat) return false;
    const Point step = ScreenStep(stands.dx, stands.dy);
    at_ = {guessed_at.x + step.x, guessed_at.y + step.y};
    square_ = {guess.x + stands.dx, guess.y + stands.dy};
    return true;
}

namespace {

// Where Bran stands, he stands still: a hero held up behind the others in
// a narrow way, or slowed by mud, stays a while on a square before walking
// on, longer than a picture or two takes on a busy machine.
class StillWatch {
public:
    // Whether Bran, found at `now`, has been found within a pixel or two of
    // it for long enough.
    bool Still(Point now) {
        const auto time = std::chrono::steady_clock::now();
        const bool same = now.x >= 0 && std::abs(now.x - last_.x) <= 2 && std::abs(now.y - last_.y) <= 2;
        if (!same) since_ = time;
        last_ = now;
        return same && time - since_ >= kStillFor;
    }

private:
    static constexpr std::chrono::milliseconds kStillFor{1500};
    Point last_{-1, -1};
    std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
};

}  // namespace

// Where Bran stands once still follows from where he stood before, the view
// not having moved.
bool PartyWalk::WaitUntilBranStandsStill(const std::string& name, XwdImage* shot) {
    StillWatch watch;
    return Until(name, [&](const XwdImage& s) { return watch.Still(FindBran(s, ox_, oy_)); }, shot) &&
           FindBranAgain(*shot);
}

bool PartyWalk::BringBranNear(Point want, const std::string& name) {
    constexpr int kMostLooks = 100, kStuckLooks = 4;
    XwdImage start, shot;
    if (!WaitUntilBranStandsStill(name, &start)) return false;
    const Point found_at_start = FindBran(start, ox_, oy_);
    Point seen = found_at_start, resting{-1, -1};
    int stuck = 0;
    for (int look = 0; look < kMostLooks && stuck < kStuckLooks; ++look) {
        const int right = std::abs(seen.x - want.x) > 24 ? Sign(seen.x - want.x) : 0;
        const int down = std::abs(seen.y - want.y) > 12 ? Sign(seen.y - want.y) : 0;
        if (!right && !down) break;
        const Point place = ScrollPlace(right, down, seen);
        if (place.x != resting.x || place.y != resting.y) {
            MovePointer(display_, ox_ + place.x, oy_ + place.y);
            resting = place;
        }
        if (!ScreenshotInto(display_, ShotPath(name), &shot)) return false;
        const Point now = FindBran(shot, ox_, oy_);
        if (now.x < 0) break;
        // At the map's edge the view scrolls no further.
        stuck = now.x == seen.x && now.y == seen.y ? stuck + 1 : 0;
        seen = now;
    }
    MovePointer(display_, ox_ + kRestingPlace.x, oy_ + kRestingPlace.y);
    if (resting.x < 0) return true;
    // Once the pointer is off the edges the view stands still: two pictures
    // in a row moved as far from the first (the figures may go on moving).
    Point shift{-1000, -1000};
    if (!Until(
            name,
            [&](const XwdImage& s) {
                const Point now = FindBran(s, ox_, oy_);
                if (now.x < 0) return false;
                const Point moved =
                    ViewShift(start, s, ox_, oy_, {found_at_start.x - now.x, found_at_start.y - now.y});
                const bool still = moved.x == shift.x && moved.y == shift.y;
                shift = moved;
                return still;
            },
            &shot))
        return false;
    at_ = {at_.x - shift.x, at_.y - shift.y};
    return Inside(kMapView, at_);
}

bool PartyWalk::WalkTo(Point square, const std::string& name, Arrival arrival, int looks) {
    const Point target = OnScreen(square);
    const int around = arrival == Arrival::kOnTheSquare ? 0 : kAround;
    ClickSquare(square);
    XwdImage shot;
    StillWatch watch;
    const bool arrived = Until(
        name,
        [&](const XwdImage& s) {
            const bool still = watch.Still(FindBran(s, ox_, oy_));
            const Standing at = WhereBranStands(s, ox_, oy_, target);
            return still && at.coat >= kLeastCoat && std::abs(at.dx) <= around && std::abs(at.dy) <= around;
        },
        &shot, looks);
    if (!arrived) return false;
    const Standing at = WhereBranStands(shot, ox_, oy_, target);
    const Point step = ScreenStep(at.dx, at.dy);
    at_ = {target.x + step.x, target.y + step.y};
    square_ = {square.x + at.dx, square.y + at.dy};
    ++walks_;
    return true;
}

bool PartyWalk::WalkAlong(Point square, int longest, Point leg_start, const std::string& name,
                          std::string* failed) {
    constexpr int kMostLegs = 12;
    for (int leg = 1; leg <= kMostLegs; ++leg) {
        const int dx = square.x - square_.x, dy = square.y - square_.y;
        const int squares = std::max(std::abs(dx), std::abs(dy));
        if (squares <= kAround) return true;
        const int n = std::min(longest, squares);
        const Point next{square_.x + dx * n / squares, square_.y + dy * n / squares};
        const std::string leg_name = name + "-" + std::to_string(leg);
        if (!BringBranNear(leg_start, leg_name + "-scrolled")) {
            if (failed) *failed = leg_name + ": Bran lost from sight while the view scrolled";
            return false;
        }
        if (!WalkTo(next, leg_name + "-walked")) {
            if (failed) *failed = leg_name + ": Bran did not come to the square clicked";
            return false;
        }
    }
    if (failed) *failed = name + ": too many legs";
    return false;
}

bool WaitForAnotherMap(const std::string& display, const std::string& path, int ox, int oy,
                       const XwdImage& before, XwdImage* after, int looks) {
    return ScreenshotUntil(
        display, path, [&](const XwdImage& s) { return ChangedShare(before, s, ox, oy, kMapView) > 0.5; }, looks,
        after);
}

// ---- Led by what shows -----------------------------------------------------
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
    MovePointer(kRestingPlace);
}

void PlayWindow::MovePointer(Point p) const { e2e::MovePointer(display, x + p.x, y + p.y); }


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

bool WithinBox(Point p, const Box& box) { return p.x >= box.x && p.x < box.x + box.w && p.y >= box.y && p.y < box.y + box.h; }

// A figure's coat box, and how far its square's anchor lies below the box's
// top.
constexpr int kCoatBoxW = 24, kCoatBoxH = 34, kCoatBoxAboveAnchor = 50;

Point BestCoatBox(const PlayWindow& w, const XwdImage& shot, const Box& search) {
    const ColourCounts coat(w, shot, IsBransCoat);
    Point best{-1, -1};
    int best_count = 8;
    const int x_from = std::max(search.x, kMapView.x) - kMapView.x, y_from = std::max(search.y, kMapView.y) - kMapView.y;
    const int x_to = std::min(search.x + search.w, kMapView.x + kMapView.w) - kMapView.x;
    const int y_to = std::min(search.y + search.h, kMapView.y + kMapView.h) - kMapView.y;
    for (int y = y_from; y + kCoatBoxH <= y_to; y += 2)
        for (int x = x_from; x + kCoatBoxW <= x_to; x += 2) {
            const int inner = coat.In({kMapView.x + x, kMapView.y + y, kCoatBoxW, kCoatBoxH});
            if (inner <= best_count) continue;
            // The blue of water fills the boxes around it too.
            const int around = coat.In({kMapView.x + x - 24, kMapView.y + y - 24, kCoatBoxW + 48, kCoatBoxH + 48}) - inner;
            if (around > inner / 2) continue;
            best_count = inner;
            best = {kMapView.x + x + kCoatBoxW / 2, kMapView.y + y + kCoatBoxAboveAnchor};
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

Point BranOnScreen(const PlayWindow& w, const XwdImage& shot) {
    const Point coat = BestCoatBox(w, shot, kMapView);
    return coat.x < 0 ? coat : OnHisRing(w, shot, coat);
}

Point BranOnScreenNear(const PlayWindow& w, const XwdImage& shot, Point near, int reach) {
    const Box search{near.x - reach - kCoatBoxW / 2, near.y - reach - kCoatBoxAboveAnchor, 2 * reach + kCoatBoxW,
                     2 * reach + kCoatBoxAboveAnchor};
    const Point coat = BestCoatBox(w, shot, search);
    return coat.x < 0 ? coat : OnHisRing(w, shot, coat);
}

Point ViewMoved(const PlayWindow& w, const XwdImage& before, const XwdImage& after, Point near) {
    Point best{0, 0};
    double best_share = -1;
    for (int dy = near.y - 12; dy <= near.y + 12; ++dy)
        for (int dx = near.x - 12; dx <= near.x + 12; ++dx) {
            int count = 0, total = 0;
            for (int y = kMapView.y; y < kMapView.y + kMapView.h; y += 8)
                for (int x = kMapView.x; x < kMapView.x + kMapView.w; x += 8) {
                    const Point there{x + dx, y + dy};
                    if (!WithinBox(there, kMapView)) continue;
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
Point ScrollPlaceToward(const Box& area, Point bran) {
    const int x = bran.x >= area.x + area.w ? 639 : bran.x < area.x ? 0 : 320;
    const int y = bran.y >= area.y + area.h ? 479 : bran.y < area.y ? 0 : 240;
    return {x, y};
}

}  // namespace

bool BringBranInto(const PlayWindow& w, const Box& area, const std::string& name, Point* bran) {
    XwdImage start, shot;
    if (!w.Look(name, &start)) return false;
    Point seen = *bran, resting{-1, -1};
    for (int look = 0; look < 100 && !WithinBox(seen, area); ++look) {
        const Point place = ScrollPlaceToward(area, seen);
        if (place.x != resting.x || place.y != resting.y) {
            w.MovePointer(place);
            resting = place;
        }
        if (!w.Look(name, &shot)) return false;
        seen = BranOnScreen(w, shot);
        if (seen.x < 0) break;
    }
    w.MovePointer(kRestingPlace);
    if (resting.x < 0) return true;
    // Once the pointer is off the edges the view stands still: two pictures
    // in a row moved as far from the first (the figures on it may go on
    // moving).
    Point shift{-1000, -1000};
    if (!w.Until(
            name,
            [&](const XwdImage& s) {
                const Point seen_now = BranOnScreen(w, s);
                if (seen_now.x < 0) return false;
                const Point moved = ViewMoved(w, start, s, {bran->x - seen_now.x, bran->y - seen_now.y});
                const bool still = moved.x == shift.x && moved.y == shift.y;
                shift = moved;
                shot = s;
                return still;
            },
            nullptr))
        return false;
    const Point moved_with_the_view{bran->x - shift.x, bran->y - shift.y};
    const Point found = BranOnScreenNear(w, shot, moved_with_the_view, 16);
    *bran = found.x >= 0 ? found : moved_with_the_view;
    return WithinBox(*bran, kMapView);
}

bool WalkLeg(const PlayWindow& w, Point step, int squares, const std::string& name, Point* bran) {
    const Point target = Plus(*bran, step, squares);
    w.Click(target);
    Point last{-1, -1};
    // Bran stands still when he shows twice in a row on the same spot near
    // the square clicked, within a square and a half of it. Rain streaks
    // over his coat and ring may move where he shows by a pixel or two; a
    // step moves him a good part of a square.
    constexpr int kNearTarget = 40, kSameSpot = 3;
    const bool arrived = w.Until(
        name,
        [&](const XwdImage& s) {
            const Point now = BranOnScreenNear(w, s, target, kNearTarget);
            const bool still =
                now.x >= 0 && std::abs(now.x - last.x) <= kSameSpot && std::abs(now.y - last.y) <= kSameSpot;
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
