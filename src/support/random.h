// The program's one random source: the dice, the script function Random and
// everything else that rolls draw from it. Start-up seeds it; tests replace
// it to script exact draws.
#pragma once

#include <cstdint>
#include <functional>

namespace RandomSource {

// The next draw: 0 to RAND_MAX. The C library's rand() unless replaced.
int32_t Draw();

// Seeds the C library's generator.
void Seed(uint32_t seed);

// Draws from `source` instead; an empty function goes back to rand().
void Replace(std::function<int32_t()> source);

}  // namespace RandomSource
