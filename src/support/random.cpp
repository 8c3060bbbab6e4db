/*
 * Keeps an optional replacement function in unit-local state; Draw calls it when it is set and
 * rand() otherwise.
 */
#include "support/random.h"

#include <cstdlib>
#include <utility>

namespace RandomSource {
namespace {

std::function<int32_t()> replacement;

}  // namespace

int32_t Draw() { return replacement ? replacement() : std::rand(); }

void Seed(uint32_t seed) { std::srand(seed); }

void Replace(std::function<int32_t()> source) { replacement = std::move(source); }

}  // namespace RandomSource
