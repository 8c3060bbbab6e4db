// The synthesiser's building blocks: noise, oscillators, filters and
// envelopes over mono waves of floats at one sample rate. Every random
// source is seeded, so the same recipe always makes the same sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace synth {

constexpr int kRate = 22050;
using Wave = std::vector<float>;

// Length in samples of a duration in seconds.
size_t Samples(double seconds);
double Seconds(size_t sample);

class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    // Uniform in [low, high).
    double Uniform(double low, double high);
    // Uniform in [-1, 1).
    float White() { return static_cast<float>(Uniform(-1.0, 1.0)); }

private:
    std::mt19937 engine_;
};

Wave WhiteNoise(size_t length, Random& random);
// Integrated white noise with a slow leak: most of its power lies low.
Wave BrownNoise(size_t length, Random& random);
// A smooth random curve in [-1, 1] through a new random point every
// 1 / rate_hz seconds, eased between the points.
Wave SmoothRandom(size_t length, double rate_hz, Random& random);

// A sine whose frequency follows `hertz` (one value a sample).
Wave Sine(const Wave& hertz);
// A band-limited sawtooth whose frequency follows `hertz`.
Wave Saw(const Wave& hertz);
// A constant curve.
Wave Constant(size_t length, float value);
// A curve that glides exponentially from `from` to `to` over its length.
Wave Glide(size_t length, double from, double to);

// Second-order filter sections after the usual cookbook formulas.
class Biquad {
public:
    static Biquad LowPass(double hertz, double q = 0.7071);
    static Biquad HighPass(double hertz, double q = 0.7071);
    // Unit gain at the centre.
    static Biquad BandPass(double hertz, double q);
    float Run(float x);
    void Retune(const Biquad& other);  // new coefficients, same memory

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

Wave Filter(Wave wave, Biquad filter);
Wave LowPass(Wave wave, double hertz, int sections = 1);
Wave HighPass(Wave wave, double hertz, int sections = 1);
Wave BandPass(Wave wave, double hertz, double q);
// A band-pass whose centre follows `hertz`, one value a sample.
Wave SweptBandPass(const Wave& wave, const Wave& hertz, double q);

// exp(-t / tau) from t = 0, after an optional linear attack.
Wave Decay(size_t length, double tau_seconds, double attack_seconds = 0.0);
// Straight lines through (seconds, level) points; level 0 before the first
// point's level holds from the start and after the last to the end.
Wave Envelope(size_t length, const std::vector<std::pair<double, double>>& points);

Wave Multiply(Wave a, const Wave& b);
Wave Scale(Wave wave, double gain);
// Adds `part` times `gain` into `into` from `at_seconds`, growing it when needed.
void MixInto(Wave& into, const Wave& part, double gain = 1.0, double at_seconds = 0.0);
// tanh saturation with the given drive, scaled back to the input's reach.
Wave SoftClip(Wave wave, double drive);
// A plucked string (Karplus-Strong) of the given pitch and decay.
Wave Pluck(size_t length, double hertz, double damping, Random& random);
// A small room: parallel combs then all-passes; `wet` of the result is echo.
Wave Reverb(Wave wave, double wet, double decay_seconds);

// Scales so that the loudest sample reaches `peak`.
Wave Normalize(Wave wave, double peak);
// Short linear fades at both ends against clicks.
Wave FadeEnds(Wave wave, double in_seconds, double out_seconds);
// Folds the last `overlap_seconds` into the start with an equal-power fade,
// so the wave plays on from its end into its start without a seam.
Wave MakeLoop(Wave wave, double overlap_seconds);
// Turns a loop so that it starts at a zero crossing in its quietest spot.
// IMA ADPCM starts decoding from silence with its smallest step, so a loop
// stored that way would click at every turn if it began anywhere loud.
Wave StartAtQuietPoint(Wave loop);

}  // namespace synth
