// Pictures and lines made from others: a smooth curve through pixel points,
// sampled about once a pixel, the pale blue tint of a picture and the
// coloured halo around an animation's pictures. Nothing here draws on the
// screen or keeps state between calls; what a call makes is the caller's.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <memory>

class IsoSprite;
class MultiAnim;

// A point of a curve being made: where it is, and the direction the curve
// passes it in, 16.16 on the library's 256-unit circle in screen
// coordinates (64 points straight down).
struct CurvePoint {
    int32_t x;
    int32_t y;
    fixed angle;
};

struct CurveSample {
    int32_t x;
    int32_t y;
};

// The handle length of the curve's segments, as a share of their length.
constexpr fixed kCurveTension = 0x666;

// The curve through `count` points: the number of its samples, and the
// samples in `*result` (a malloc'd array the caller frees; null for fewer
// than two points). It begins one sample past the first point and ends on
// the last.
int32_t MakeSmoothCurve(int32_t count, const CurveSample* points, CurveSample** result);

// Over `count` records whose first and last are spare: fills those two
// from their neighbours, then the direction of every inner one, from the
// record before it to the record after it.
void ComputeCurveTangents(int32_t count, CurvePoint* points);

// Samples the segments between the inner records into `*result` (set to
// null first, then to a realloc'd array); the number of samples.
int32_t SampleCurve(int32_t count, const CurvePoint* points, fixed tension, CurveSample** result);

// The four control points (x, y pairs) of the segment from p to q.
void ComputeCurveControlPoints(const CurvePoint& p, const CurvePoint& q, int32_t control[8], fixed tension);

// The tint's strength for a luminance 0-255: the tangent of (128 - L) on
// the 256-unit circle, scaled by 128 about 128 and held to 0-255, so that it
// repeats every 128 levels.
int32_t TintLevel(int32_t luminance);

// The library's blender for 15-, 16- and 24-bit drawing (24 serving 32 as
// well): the sprite's pixel `y` at the current colour depth pulled towards a
// pale blue by its tint level; `x` and `n` are not used.
unsigned long TintBlender(unsigned long x, unsigned long y, unsigned long n);

// The pale blue copy of the animation's first frame, alone, with its hot
// spot and no sequences. Its transparent pixels stay transparent; at 32 bits
// the rest keeps the alpha of an alpha image and is opaque otherwise. The
// tint's blender stays installed: whoever draws lit pictures next installs
// its own. A source without frames gives an animation without frames.
std::unique_ptr<IsoSprite> MakeTintedSprite(const MultiAnim& source);

// A copy of the whole animation with a halo of (red, green, blue) at `alpha`
// reaching `radius` pixels around every visible pixel of each frame, cut at
// the frame's border; the pictures themselves are opaque. Every sequence is
// copied step by step, each step naming the frame (or sub-sequence) its
// source step names.
std::unique_ptr<IsoSprite> MakeHaloSprite(const MultiAnim& source, int red, int green, int blue, int alpha,
                                          int radius);
