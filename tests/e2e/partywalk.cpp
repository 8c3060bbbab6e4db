#include "e2e/partywalk.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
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

}  // namespace e2e
