// The demonstration game's sound effects: how each is made, how it is
// stored, and its entry in "sfx.tpk".
#pragma once

#include <string>
#include <vector>

#include "sfxgen/synth.h"

namespace sfx {

enum class Storage {
    kSample8,          // "SAMP", 8 bits
    kSample16,         // "SAMP", 16 bits
    kPackedSample16,   // "SAMP", 16 bits, LZSS-packed chunk
    kAdpcm,            // "AUD ", IMA ADPCM
};

struct Recipe {
    const char* name;
    Storage storage;
    synth::Wave (*make)();
};

// Entry n of "sfx.tpk" is recipe n; thunder must be entry 6.
const std::vector<Recipe>& Recipes();

synth::Wave Footstep();
synth::Wave Door();
synth::Wave SwordHit();
synth::Wave Bow();
synth::Wave Spell();
synth::Wave Scream();
synth::Wave Thunder();
synth::Wave Wind();
synth::Wave Waterfall();

}  // namespace sfx
