/*
 * Builds and shapes mono float waves at kRate: sources such as noise, smoothed random curves,
 * sine, saw, glides and plucked strings make new arrays, and most other functions take a Wave by
 * value and return the altered copy, so calls nest. Filters are biquads run sample by sample with
 * their own history; LowPass and HighPass cascade sections, and SweptBandPass retunes one filter
 * while keeping its state. Randomness comes only from the caller's Random, so the same seed and
 * order of calls give the same wave. Lengths may differ: Multiply zeroes past the shorter factor
 * and MixInto grows its target.
 */
#include "sfxgen/synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The correction that takes the corners off a naive sawtooth.
double PolyBlep(double phase, double step) {
    // Within one step after the wrap, t runs from 0 to 1 and the result from -1 to 0; before the
    // wrap it mirrors this. At phase 0 the saw gives 2·0-1-(-1) = 0, halfway across the jump.
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        const double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

// Negative durations give 0 samples; others round to the nearest sample.
size_t Samples(double seconds) { return static_cast<size_t>(std::lround(std::max(seconds, 0.0) * kRate)); }
double Seconds(size_t sample) { return static_cast<double>(sample) / kRate; }

double Random::Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(engine_);
}

Wave WhiteNoise(size_t length, Random& random) {
    Wave wave(length);
    for (float& value : wave) value = random.White();
    return wave;
}

Wave BrownNoise(size_t length, Random& random) {
    Wave wave(length);
    double level = 0.0;
    for (float& value : wave) {
        // The 0.998 leak keeps the random walk bounded, and the 20 Hz high-pass removes its slow
        // drift.
        level = level * 0.998 + random.White() * 0.06;
        value = static_cast<float>(level);
    }
    return HighPass(std::move(wave), 20.0);
}

Wave SmoothRandom(size_t length, double rate_hz, Random& random) {
    // One random point every stride samples; length/stride + 2 points make sure points[k + 1]
    // exists for the last sample, and cosine easing gives zero slope at each point, keeping values
    // in [-1, 1].
    const size_t stride = std::max<size_t>(1, Samples(1.0 / rate_hz));
    std::vector<double> points(length / stride + 2);
    for (double& point : points) point = random.Uniform(-1.0, 1.0);
    Wave wave(length);
    for (size_t i = 0; i < length; ++i) {
        const size_t k = i / stride;
        const double t = static_cast<double>(i % stride) / static_cast<double>(stride);
        const double eased = (1.0 - std::cos(t * kPi)) / 2.0;
        wave[i] = static_cast<float>(points[k] + (points[k + 1] - points[k]) * eased);
    }
    return wave;
}

Wave Sine(const Wave& hertz) {
    Wave wave(hertz.size());
    double phase = 0.0;
    for (size_t i = 0; i < hertz.size(); ++i) {
        // The sample is taken before the phase advances, so the first value is sin(0) = 0;
        // removing the whole part keeps the phase in [0, 1) and precise over long waves.
        wave[i] = static_cast<float>(std::sin(2.0 * kPi * phase));
        phase += hertz[i] / kRate;
        phase -= std::floor(phase);
    }
    return wave;
}

Wave Saw(const Wave& hertz) {
    Wave wave(hertz.size());
    double phase = 0.0;
    for (size_t i = 0; i < hertz.size(); ++i) {
        // Frequencies above half the rate are held at 0.5, and zero or negative ones at 1e-6, so
        // PolyBlep never divides by zero.
        const double step = std::clamp(static_cast<double>(hertz[i]) / kRate, 1e-6, 0.5);
        wave[i] = static_cast<float>(2.0 * phase - 1.0 - PolyBlep(phase, step));
        phase += step;
        phase -= std::floor(phase);
    }
    return wave;
}

Wave Constant(size_t length, float value) { return Wave(length, value); }

Wave Glide(size_t length, double from, double to) {
    Wave wave(length);
    for (size_t i = 0; i < length; ++i) {
        // An exponential glide: halfway from 95 to 55 Hz gives sqrt(95·55) ≈ 72.3 Hz; a single
        // sample holds from.
        const double t = length > 1 ? static_cast<double>(i) / static_cast<double>(length - 1) : 0.0;
        wave[i] = static_cast<float>(from * std::pow(to / from, t));
    }
    return wave;
}

Biquad Biquad::LowPass(double hertz, double q) {
    // w is the angle per sample and alpha sets the width from q; every coefficient is divided by
    // a0, so Run treats a0 as 1.
    const double w = 2.0 * kPi * hertz / kRate, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    Biquad f;
    f.b0_ = (1.0 - c) / 2.0 / a0;
    f.b1_ = (1.0 - c) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2.0 * c / a0;
    f.a2_ = (1.0 - alpha) / a0;
    return f;
}

Biquad Biquad::HighPass(double hertz, double q) {
    const double w = 2.0 * kPi * hertz / kRate, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    Biquad f;
    f.b0_ = (1.0 + c) / 2.0 / a0;
    f.b1_ = -(1.0 + c) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2.0 * c / a0;
    f.a2_ = (1.0 - alpha) / a0;
    return f;
}

Biquad Biquad::BandPass(double hertz, double q) {
    const double w = 2.0 * kPi * hertz / kRate, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    Biquad f;
    // This form peaks at gain 1 at the centre frequency, whatever q is.
    f.b0_ = alpha / a0;
    f.b1_ = 0.0;
    f.b2_ = -alpha / a0;
    f.a1_ = -2.0 * c / a0;
    f.a2_ = (1.0 - alpha) / a0;
    return f;
}

float Biquad::Run(float x) {
    // Direct form: two past inputs and two past outputs are shifted along on each call.
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
}

// Only the coefficients are copied and the history is kept, so a swept filter changes pitch
// without restarting.
void Biquad::Retune(const Biquad& other) {
    b0_ = other.b0_;
    b1_ = other.b1_;
    b2_ = other.b2_;
    a1_ = other.a1_;
    a2_ = other.a2_;
}

// The filter arrives by value, so the caller's copy and its history are untouched.
Wave Filter(Wave wave, Biquad filter) {
    for (float& value : wave) value = filter.Run(value);
    return wave;
}

// Each section is a fresh filter, so the slope steepens with sections; zero sections leave the
// wave unchanged.
Wave LowPass(Wave wave, double hertz, int sections) {
    for (int i = 0; i < sections; ++i) wave = Filter(std::move(wave), Biquad::LowPass(hertz));
    return wave;
}

Wave HighPass(Wave wave, double hertz, int sections) {
    for (int i = 0; i < sections; ++i) wave = Filter(std::move(wave), Biquad::HighPass(hertz));
    return wave;
}

Wave BandPass(Wave wave, double hertz, double q) { return Filter(std::move(wave), Biquad::BandPass(hertz, q)); }

Wave SweptBandPass(const Wave& wave, const Wave& hertz, double q) {
    Wave out(wave.size());
    // The hertz curve is held at its last value when it is shorter than the wave.
    Biquad filter = Biquad::BandPass(hertz.empty() ? 1000.0 : hertz[0], q);
    for (size_t i = 0; i < wave.size(); ++i) {
        // Retuning every few samples is smooth enough and much cheaper.
        if (i % 16 == 0) filter.Retune(Biquad::BandPass(hertz[std::min(i, hertz.size() - 1)], q));
        out[i] = filter.Run(wave[i]);
    }
    return out;
}

// A linear rise over the attack, then exp(-t/tau) from 1, so one tau after the attack the level is
// 1/e ≈ 0.37; a zero attack skips the rise.
Wave Decay(size_t length, double tau_seconds, double attack_seconds) {
    Wave wave(length);
    const size_t attack = Samples(attack_seconds);
    for (size_t i = 0; i < length; ++i) {
        if (i < attack) {
            wave[i] = static_cast<float>(static_cast<double>(i) / static_cast<double>(attack));
        } else {
            wave[i] = static_cast<float>(std::exp(-Seconds(i - attack) / tau_seconds));
        }
    }
    return wave;
}

Wave Envelope(size_t length, const std::vector<std::pair<double, double>>& points) {
    Wave wave(length);
    for (size_t i = 0; i < length; ++i) {
        const double t = Seconds(i);
        double level = points.empty() ? 0.0 : points.front().second;
        for (size_t k = 0; k < points.size(); ++k) {
            if (t < points[k].first) break;
            level = points[k].second;
            if (k + 1 < points.size() && t < points[k + 1].first) {
                const double span = points[k + 1].first - points[k].first;
                level += (points[k + 1].second - points[k].second) * (t - points[k].first) / span;
            }
        }
        wave[i] = static_cast<float>(level);
    }
    return wave;
}

Wave Multiply(Wave a, const Wave& b) {
    // The result keeps a's length.
    for (size_t i = 0; i < a.size(); ++i) a[i] *= i < b.size() ? b[i] : 0.0f;
    return a;
}

Wave Scale(Wave wave, double gain) {
    for (float& value : wave) value = static_cast<float>(value * gain);
    return wave;
}

void MixInto(Wave& into, const Wave& part, double gain, double at_seconds) {
    // The target is grown with zeros to reach the part's end, and overlapping parts add, so sums
    // may exceed 1.
    const size_t at = Samples(at_seconds);
    if (into.size() < at + part.size()) into.resize(at + part.size(), 0.0f);
    for (size_t i = 0; i < part.size(); ++i) into[at + i] += static_cast<float>(part[i] * gain);
}

Wave SoftClip(Wave wave, double drive) {
    // Dividing by tanh(drive) keeps ±1 at ±1; with drive 2.5, 0.5 becomes tanh(1.25)/tanh(2.5) ≈
    // 0.86.
    const double reach = std::tanh(drive);
    for (float& value : wave) value = static_cast<float>(std::tanh(value * drive) / reach);
    return wave;
}

Wave Pluck(size_t length, double hertz, double damping, Random& random) {
    // A noise-filled delay line of about kRate/hertz samples, at least 2; each pass averages
    // neighbours and scales by damping, so high partials fade first.
    const size_t period = std::max<size_t>(2, static_cast<size_t>(std::lround(kRate / hertz)));
    std::vector<float> line(period);
    for (float& value : line) value = random.White();
    Wave wave(length);
    size_t at = 0;
    for (size_t i = 0; i < length; ++i) {
        const size_t next = (at + 1) % period;
        const float out = line[at];
        line[at] = static_cast<float>(damping * 0.5 * (line[at] + line[next]));
        wave[i] = out;
        at = next;
    }
    return wave;
}

Wave Reverb(Wave wave, double wet, double decay_seconds) {
    // Four parallel combs, then two allpass stages in series; the comb feedback
    // 0.001^(delay/decay) makes each comb fall 60 dB over decay_seconds, e.g. 0.0297 s against 0.6
    // s gives ≈ 0.71.
    const double comb_seconds[] = {0.0297, 0.0371, 0.0411, 0.0437};
    const double allpass_seconds[] = {0.0050, 0.0017};
    const size_t tail = Samples(decay_seconds);
    // The wave is lengthened by decay_seconds so the tail is not cut off.
    wave.resize(wave.size() + tail, 0.0f);
    Wave echo(wave.size(), 0.0f);
    for (double seconds : comb_seconds) {
        const size_t delay = Samples(seconds);
        const double feedback = std::pow(0.001, seconds / decay_seconds);
        std::vector<float> line(delay, 0.0f);
        for (size_t i = 0; i < wave.size(); ++i) {
            const float out = line[i % delay];
            line[i % delay] = static_cast<float>(wave[i] + out * feedback);
            echo[i] += out * 0.25f;
        }
    }
    for (double seconds : allpass_seconds) {
        const size_t delay = Samples(seconds);
        std::vector<float> line(delay, 0.0f);
        size_t at = 0;
        for (float& value : echo) {
            // An allpass with gain 0.5 smears the comb echoes without colouring them.
            const float delayed = line[at];
            const float input = value + delayed * 0.5f;
            line[at] = input;
            at = (at + 1) % delay;
            value = delayed - input * 0.5f;
        }
    }
    // Crossfades dry and wet by wet, over the lengthened wave.
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<float>(wave[i] * (1.0 - wet) + echo[i] * wet);
    return wave;
}

Wave Normalize(Wave wave, double peak) {
    float loudest = 0.0f;
    for (float value : wave) loudest = std::max(loudest, std::fabs(value));
    // A silent wave is returned unchanged, so there is no division by zero.
    return loudest > 0.0f ? Scale(std::move(wave), peak / loudest) : wave;
}

Wave FadeEnds(Wave wave, double in_seconds, double out_seconds) {
    const size_t in = std::min(Samples(in_seconds), wave.size());
    const size_t out = std::min(Samples(out_seconds), wave.size());
    // The fade-in starts at exactly 0, and the fade-out reaches 0 on the last sample.
    for (size_t i = 0; i < in; ++i) wave[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i) wave[wave.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    return wave;
}

Wave MakeLoop(Wave wave, double overlap_seconds) {
    // The overlap is capped at half the wave. The tail after length is crossfaded into the head
    // with equal-power sine and cosine curves; at i = 0 the head takes wave[length], the sample
    // that followed the loop's end, so the wrap is continuous and the loop is shorter by overlap.
    const size_t overlap = std::min(Samples(overlap_seconds), wave.size() / 2);
    const size_t length = wave.size() - overlap;
    Wave loop(wave.begin(), wave.begin() + static_cast<std::ptrdiff_t>(length));
    for (size_t i = 0; i < overlap; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(overlap);
        loop[i] = static_cast<float>(wave[i] * std::sin(t * kPi / 2) + wave[length + i] * std::cos(t * kPi / 2));
    }
    return loop;
}

Wave StartAtQuietPoint(Wave loop) {
    const size_t window = 64;
    // Waves shorter than two windows are returned as they are.
    if (loop.size() < 2 * window) return loop;
    const size_t n = loop.size();
    double energy = 0.0;
    for (size_t i = 0; i < window; ++i) energy += std::fabs(loop[i]);
    double quietest = energy;
    size_t start = 0;
    // A sliding sum of |x| over 64 samples, wrapping past the end because the wave loops, finds
    // the quietest window start.
    for (size_t i = 1; i < n; ++i) {
        energy += std::fabs(loop[(i + window - 1) % n]) - std::fabs(loop[i - 1]);
        if (energy < quietest) {
            quietest = energy;
            start = i;
        }
    }
    // The zero crossing nearest the window's middle.
    size_t best = start;
    // Each sign change picks the smaller-magnitude sample of its pair; scanning stops at the first
    // crossing in the second half, and with no crossing the window start is kept.
    for (size_t i = start; i < start + window; ++i)
        if ((loop[i % n] < 0) != (loop[(i + 1) % n] < 0)) {
            best = std::fabs(loop[i % n]) < std::fabs(loop[(i + 1) % n]) ? i : i + 1;
            if (i >= start + window / 2) break;
        }
    // Rotating changes only where the loop begins, since its end already runs into its start.
    std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(best % n), loop.end());
    return loop;
}

}  // namespace synth
