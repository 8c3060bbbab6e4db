#include "sfxgen/recipes.h"

#include <cmath>

namespace sfx {

using namespace synth;

namespace {

// One footfall: a low thump of the body's weight and a short dull burst of
// the sole meeting the ground.
Wave Footfall(Random& random, double weight) {
    const size_t length = Samples(0.16);
    Wave thump = Multiply(Sine(Glide(length, 95.0, 55.0)), Decay(length, 0.03, 0.002));
    Wave sole = Multiply(LowPass(WhiteNoise(length, random), 700.0, 2), Decay(length, 0.022, 0.001));
    Wave fall;
    MixInto(fall, thump, 0.7 * weight);
    MixInto(fall, sole, 1.6 * weight);
    return fall;
}

// Grit crunching under a sole: sparse clicks through a bright band.
Wave Grit(Random& random, double seconds, double clicks_per_second) {
    const size_t length = Samples(seconds);
    Wave clicks(length, 0.0f);
    for (size_t i = 0; i < length; ++i)
        if (random.Uniform(0.0, 1.0) < clicks_per_second / kRate) clicks[i] = random.White();
    return Multiply(BandPass(clicks, 3200.0, 1.2), Decay(length, seconds / 3.0));
}

// A wooden body ringing after an impulse: a few damped resonances.
Wave Knock(double seconds, const std::vector<double>& modes, double q) {
    const size_t length = Samples(seconds);
    Wave impulse(length, 0.0f);
    impulse[0] = 1.0f;
    Wave knock;
    double gain = 1.0;
    for (double hertz : modes) {
        MixInto(knock, BandPass(impulse, hertz, q), gain);
        gain *= 0.6;
    }
    return knock;
}

// The friction of a hinge: stick-slip pulses at a wandering rate, heard
// through the resonances of the door's wood.
Wave Creak(Random& random, double seconds) {
    const size_t length = Samples(seconds);
    Wave wander = SmoothRandom(length, 6.0, random);
    Wave pulses(length, 0.0f);
    double phase = 0.0;
    for (size_t i = 0; i < length; ++i) {
        const double t = Seconds(i) / seconds;
        const double rate = 120.0 + 110.0 * std::sin(3.14159 * t) + 60.0 * wander[i];
        phase += rate * (1.0 + 0.25 * random.White()) / kRate;
        if (phase >= 1.0) {
            phase -= 1.0;
            pulses[i] = static_cast<float>(random.Uniform(0.5, 1.0));
        }
    }
    Wave body;
    const double modes[][3] = {{620.0, 14.0, 1.0}, {1180.0, 12.0, 0.8}, {2250.0, 9.0, 0.5}, {3500.0, 7.0, 0.3}};
    for (const auto& mode : modes) MixInto(body, BandPass(pulses, mode[0], mode[1]), mode[2]);
    body = Multiply(body, Envelope(length, {{0.0, 0.0}, {0.12, 1.0}, {seconds * 0.7, 0.9}, {seconds, 0.0}}));
    return Normalize(std::move(body), 1.0);
}

// A struck blade: the modes of a thin bar and two of its plate-like
// neighbours, each a close pair that beats, the higher ones dying sooner.
Wave Clang(Random& random, double fundamental, double seconds) {
    const size_t length = Samples(seconds);
    const double partials[][3] = {{1.0, 0.45, 0.55},  {1.58, 0.25, 0.40}, {2.756, 0.50, 0.38},
                                  {3.90, 0.25, 0.25}, {5.404, 0.35, 0.22}, {8.933, 0.20, 0.12}};
    Wave clang;
    for (const auto& partial : partials) {
        const double hertz = fundamental * partial[0] * random.Uniform(0.995, 1.005);
        if (hertz > kRate / 2 * 0.9) continue;
        for (double detune : {1.0, 1.004}) {
            Wave tone = Multiply(Sine(Constant(length, static_cast<float>(hertz * detune))),
                                 Decay(length, partial[2], 0.0005));
            MixInto(clang, tone, partial[1] * 0.5);
        }
    }
    clang = Multiply(clang, Envelope(length, {{0.0, 1.0}, {seconds * 0.6, 1.0}, {seconds, 0.0}}));
    const size_t hit = Samples(0.08);
    MixInto(clang, Multiply(HighPass(WhiteNoise(hit, random), 3000.0, 2), Decay(hit, 0.012)), 0.7);
    return clang;
}

}  // namespace

// A boot on a dirt track: heel, then the ball of the foot with a little
// crunch of grit, 60 ms apart.
Wave Footstep() {
    Random random(11);
    Wave step;
    MixInto(step, Footfall(random, 1.0));
    MixInto(step, Footfall(random, 0.6), 1.0, 0.06);
    MixInto(step, Grit(random, 0.12, 900.0), 0.35, 0.05);
    return FadeEnds(Normalize(std::move(step), 0.9), 0.001, 0.02);
}

// A heavy wooden door: the hinge creaks open, then it swings shut with a
// thud, the boards ringing, and the latch clicks.
Wave Door() {
    Random random(23);
    Wave door;
    MixInto(door, Creak(random, 1.0), 0.5);
    const size_t thud = Samples(0.4);
    MixInto(door, Multiply(Sine(Glide(thud, 80.0, 50.0)), Decay(thud, 0.09, 0.003)), 0.9, 1.1);
    MixInto(door, Multiply(LowPass(WhiteNoise(thud, random), 450.0, 2), Decay(thud, 0.05, 0.002)), 1.2, 1.1);
    MixInto(door, Knock(0.5, {210.0, 395.0, 760.0}, 18.0), 0.35, 1.1);
    const size_t click = Samples(0.03);
    MixInto(door, Multiply(HighPass(WhiteNoise(click, random), 3500.0, 2), Decay(click, 0.004)), 0.35, 1.18);
    return FadeEnds(Normalize(Reverb(std::move(door), 0.15, 0.6), 0.9), 0.005, 0.05);
}

// Two blades meeting: a sharp metallic hit and a ringing clang, touching
// twice in quick succession.
Wave SwordHit() {
    Random random(37);
    Wave hit;
    MixInto(hit, Clang(random, 930.0, 1.4));
    MixInto(hit, Clang(random, 1040.0, 1.2), 0.5, 0.04);
    return FadeEnds(Normalize(Reverb(std::move(hit), 0.12, 0.5), 0.9), 0.0005, 0.1);
}

// A bow loosed: the string's low twang and the limbs' knock, then the arrow
// hissing away, its pitch falling as it goes.
Wave Bow() {
    Random random(41);
    const size_t twang = Samples(0.35);
    Wave bow;
    MixInto(bow, Multiply(Pluck(twang, 105.0, 0.996, random), Decay(twang, 0.09)), 0.8);
    MixInto(bow, Multiply(LowPass(WhiteNoise(Samples(0.05), random), 300.0), Decay(Samples(0.05), 0.012)), 0.6);
    const size_t flight = Samples(0.45);
    Wave whoosh = SweptBandPass(WhiteNoise(flight, random), Glide(flight, 2600.0, 650.0), 2.0);
    whoosh = Multiply(whoosh, Envelope(flight, {{0.0, 0.0}, {0.08, 1.0}, {0.45, 0.0}}));
    MixInto(bow, whoosh, 1.4, 0.03);
    return FadeEnds(Normalize(std::move(bow), 0.9), 0.001, 0.03);
}

// A spell cast: a bright chord gliding up an octave with a slow vibrato,
// sparkles scattered over it, all in a little hall.
Wave Spell() {
    Random random(53);
    const size_t length = Samples(1.4);
    Wave vibrato = Sine(Constant(length, 6.0f));
    Wave spell;
    for (double base : {220.0, 277.2, 329.6, 440.0}) {
        Wave pitch = Glide(length, base, base * 2.0);
        for (size_t i = 0; i < length; ++i) pitch[i] *= 1.0f + 0.012f * vibrato[i];
        MixInto(spell, LowPass(Saw(pitch), 2500.0), 0.18);
        MixInto(spell, Sine(pitch), 0.25);
    }
    spell = Multiply(spell, Envelope(length, {{0.0, 0.0}, {0.18, 1.0}, {0.9, 0.8}, {1.4, 0.0}}));
    for (int i = 0; i < 45; ++i) {
        const size_t sparkle = Samples(0.25);
        const double hertz = random.Uniform(2000.0, 6000.0);
        Wave tone = Multiply(Sine(Constant(sparkle, static_cast<float>(hertz))),
                             Decay(sparkle, random.Uniform(0.03, 0.1), 0.002));
        MixInto(spell, tone, random.Uniform(0.05, 0.15), random.Uniform(0.1, 1.2));
    }
    return FadeEnds(Normalize(Reverb(std::move(spell), 0.3, 1.0), 0.85), 0.005, 0.1);
}

// A person screaming "aah": a strained voice, rising sharply and then
// breaking downwards, shaped by the formants of an open mouth.
Wave Scream() {
    Random random(67);
    const double seconds = 1.3;
    const size_t length = Samples(seconds);
    Wave jitter = SmoothRandom(length, 28.0, random);
    Wave shimmer = SmoothRandom(length, 40.0, random);
    Wave vibrato = Sine(Constant(length, 6.5f));
    Wave contour = Envelope(length, {{0.0, 430.0}, {0.15, 720.0}, {0.85, 690.0}, {1.3, 400.0}});
    Wave pitch(length);
    for (size_t i = 0; i < length; ++i)
        pitch[i] = contour[i] * (1.0f + 0.015f * vibrato[i] + 0.03f * jitter[i]);
    Wave voice = Saw(pitch);
    for (size_t i = 0; i < length; ++i) voice[i] *= 1.0f + 0.3f * shimmer[i];
    MixInto(voice, HighPass(WhiteNoise(length, random), 1500.0), 0.2);
    Wave mouth;
    const double formants[][3] = {{980.0, 5.0, 1.0}, {1500.0, 6.0, 0.75}, {2900.0, 8.0, 0.5}, {3800.0, 9.0, 0.3}};
    for (const auto& formant : formants) MixInto(mouth, BandPass(voice, formant[0], formant[1]), formant[2]);
    mouth = SoftClip(Normalize(std::move(mouth), 1.0), 2.5);
    mouth = Multiply(mouth, Envelope(length, {{0.0, 0.0}, {0.06, 1.0}, {0.9, 0.85}, {1.3, 0.0}}));
    return FadeEnds(Normalize(Reverb(std::move(mouth), 0.15, 0.7), 0.9), 0.002, 0.05);
}

// Thunder close by: a sharp crack of several strokes, then a deep rumble
// that rolls on in swells for seconds.
Wave Thunder() {
    Random random(79);
    const size_t length = Samples(5.0);
    Wave thunder;
    const size_t crack = Samples(0.6);
    MixInto(thunder, Multiply(HighPass(WhiteNoise(crack, random), 400.0), Decay(crack, 0.09, 0.002)), 1.0);
    for (int i = 0; i < 6; ++i) {
        const size_t stroke = Samples(0.15);
        Wave burst = Multiply(HighPass(WhiteNoise(stroke, random), 900.0), Decay(stroke, random.Uniform(0.01, 0.04)));
        MixInto(thunder, burst, random.Uniform(0.4, 0.9), random.Uniform(0.0, 0.25));
    }
    Wave rumble = Normalize(LowPass(BrownNoise(length, random), 140.0, 2), 1.0);
    MixInto(rumble, Normalize(LowPass(BrownNoise(length, random), 55.0, 2), 1.0), 0.8);
    // The rolling that small speakers carry too.
    MixInto(rumble, Normalize(BandPass(WhiteNoise(length, random), 250.0, 0.9), 1.0), 0.35);
    rumble = Normalize(std::move(rumble), 1.0);
    Wave swells = SmoothRandom(length, 1.4, random);
    for (size_t i = 0; i < length; ++i) swells[i] = 1.0f + 0.6f * swells[i];
    rumble = Multiply(Multiply(rumble, swells), Decay(length, 1.5, 0.35));
    MixInto(thunder, rumble, 1.4, 0.05);
    return FadeEnds(Normalize(std::move(thunder), 0.97), 0.0005, 0.5);
}

// Wind over open land: noise through a slowly wandering resonance that
// howls in the gusts, over a soft broad rush. Loops without a seam.
Wave Wind() {
    Random random(89);
    const double seconds = 7.0;
    const size_t length = Samples(seconds);
    Wave noise = LowPass(WhiteNoise(length, random), 2000.0);
    Wave centre = SmoothRandom(length, 0.5, random);
    for (float& hertz : centre) hertz = 520.0f + 280.0f * hertz;
    Wave wind = SweptBandPass(noise, centre, 5.0);
    Wave whistle = SmoothRandom(length, 0.4, random);
    for (float& hertz : whistle) hertz = 1500.0f + 300.0f * hertz;
    MixInto(wind, SweptBandPass(noise, whistle, 12.0), 0.25);
    MixInto(wind, LowPass(WhiteNoise(length, random), 700.0, 2), 0.35);
    Wave gusts = SmoothRandom(length, 0.35, random);
    for (float& level : gusts) level = 0.55f + 0.45f * level;
    return Normalize(StartAtQuietPoint(MakeLoop(Multiply(std::move(wind), gusts), 1.0)), 0.7);
}

// Water falling onto rocks: a loud broad roar, a deep rumble under it, and
// countless small bubbles and splashes. Loops without a seam.
Wave Waterfall() {
    Random random(97);
    const double seconds = 5.5;
    const size_t length = Samples(seconds);
    Wave water = Normalize(HighPass(LowPass(WhiteNoise(length, random), 3500.0, 2), 200.0), 1.0);
    MixInto(water, Normalize(LowPass(BrownNoise(length, random), 250.0, 2), 1.0), 0.5);
    MixInto(water, Normalize(HighPass(WhiteNoise(length, random), 2500.0, 2), 1.0), 0.25);
    Wave flutter = SmoothRandom(length, 7.0, random);
    for (float& level : flutter) level = 1.0f + 0.12f * level;
    water = Multiply(Normalize(std::move(water), 1.0), flutter);
    const int bubbles = static_cast<int>(seconds * 70);
    for (int i = 0; i < bubbles; ++i) {
        const size_t bubble = Samples(random.Uniform(0.02, 0.045));
        const double hertz = random.Uniform(500.0, 1600.0);
        Wave tone = Multiply(Sine(Glide(bubble, hertz, hertz * 1.6)), Decay(bubble, 0.012, 0.001));
        MixInto(water, tone, random.Uniform(0.04, 0.14), random.Uniform(0.0, seconds - 0.05));
    }
    water.resize(length);
    return Normalize(StartAtQuietPoint(MakeLoop(std::move(water), 0.5)), 0.7);
}

const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes = {
        {"footstep", Storage::kSample8, Footstep},
        {"door", Storage::kPackedSample16, Door},
        {"sword hit", Storage::kPackedSample16, SwordHit},
        {"bow", Storage::kSample16, Bow},
        {"spell", Storage::kPackedSample16, Spell},
        {"scream", Storage::kSample16, Scream},
        {"thunder", Storage::kAdpcm, Thunder},
        {"wind", Storage::kAdpcm, Wind},
        {"waterfall", Storage::kAdpcm, Waterfall},
    };
    return recipes;
}

}  // namespace sfx
