#include "map/sprfx.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "support/slicer.h"

namespace {

// The library's itofix shifts a signed value, which is undefined for a
// negative one; this is its value without the shift.
fixed ToFixed(int32_t value) { return static_cast<fixed>(static_cast<uint32_t>(value) << 16); }

// A segment's per-segment sample buffers hold this many points.
constexpr int32_t kMostSegmentSamples = 256;

// The length from q to p in units of 64 pixels across, a pixel down
// counting twice.
fixed SegmentLength(const CurvePoint& p, const CurvePoint& q) {
    const fixed dx = ToFixed(p.x - q.x) / 64;
    const fixed dy = ToFixed(p.y - q.y) / 32;
    return fixsqrt(fixmul(dx, dx) + fixmul(dy, dy));
}

}  // namespace

int32_t MakeSmoothCurve(int32_t count, const CurveSample* points, CurveSample** result) {
    *result = nullptr;
    if (count < 2) return 0;
    std::vector<CurvePoint> records(static_cast<size_t>(count) + 2);
    for (int32_t i = 0; i < count; ++i) records[i + 1] = {points[i].x, points[i].y, 0};
    ComputeCurveTangents(count + 2, records.data());
    return SampleCurve(count + 2, records.data(), kCurveTension, result);
}

void ComputeCurveTangents(int32_t count, CurvePoint* p) {
    p[0].x = p[1].x - (p[2].x - p[1].x) / 8;
    p[0].y = p[1].y - (p[2].y - p[1].y) / 8;
    p[count - 1].x = p[count - 2].x - (p[count - 3].x - p[count - 2].x) / 8;
    p[count - 1].y = p[count - 2].y - (p[count - 3].y - p[count - 2].y) / 8;
    if (count - 1 <= 1) return;
    for (int32_t i = 1; i <= count - 2; ++i)
        p[i].angle = fixatan2(ToFixed(p[i + 1].y - p[i - 1].y), ToFixed(p[i + 1].x - p[i - 1].x));
}

void ComputeCurveControlPoints(const CurvePoint& p, const CurvePoint& q, int32_t control[8], fixed tension) {
    const fixed handle = fixmul(256 * SegmentLength(p, q), tension);
    control[0] = p.x;
    control[1] = p.y;
    control[2] = p.x + fixtoi(fixmul(fixcos(p.angle), handle));
    control[3] = p.y + fixtoi(fixmul(fixsin(p.angle), handle));
    control[4] = q.x - fixtoi(fixmul(fixcos(q.angle), handle));
    control[5] = q.y - fixtoi(fixmul(fixsin(q.angle), handle));
    control[6] = q.x;
    control[7] = q.y;
}

int32_t SampleCurve(int32_t count, const CurvePoint* p, fixed tension, CurveSample** result) {
    *result = nullptr;
    int32_t total = 0;
    int xs[kMostSegmentSamples], ys[kMostSegmentSamples];
    for (int32_t i = 1; i <= count - 3; ++i) {
        const int32_t samples =
            std::clamp((fixtoi(256 * SegmentLength(p[i], p[i + 1])) + 3) / 4, 1, kMostSegmentSamples);
        auto* grown = static_cast<CurveSample*>(
            std::realloc(*result, sizeof(CurveSample) * static_cast<size_t>(total + samples + 1)));
        if (!grown) Fatal("%s (%d): Not enough memory", "src/map/sprfx", __LINE__);
        *result = grown;
        int32_t control[8];
        ComputeCurveControlPoints(p[i], p[i + 1], control, tension);
        calc_spline(control, samples, xs, ys);
        for (int32_t k = 1; k < samples; ++k) (*result)[total++] = {xs[k], ys[k]};
    }
    return total;
}

int32_t TintLevel(int32_t luminance) {
    return std::clamp(128 + fixtoi(fixmul(fixtan(ToFixed(128 - luminance)), ToFixed(128))), 0, 255);
}

unsigned long TintBlender(unsigned long, unsigned long y, unsigned long) {
    const int pixel = static_cast<int>(y);
    const int r = getr(pixel), g = getg(pixel), b = getb(pixel);
    const int c = TintLevel((299 * r + 587 * g + 114 * b) / 1000);
    return static_cast<unsigned long>(makecol((r + c / 2 + 96) / 2, (g + c / 4 + 164) / 2, (b + 255) / 2));
}
