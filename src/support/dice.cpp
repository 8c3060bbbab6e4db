/*
 * Rolls dice from RandomSource in a fixed order, summing in uint32_t so overflow wraps.
 */
#include "support/dice.h"

#include "support/random.h"

int32_t RollDice(int32_t count, int32_t sides) {
    // Wrapping sums: absurd dice must not be undefined behaviour.
    uint32_t total = static_cast<uint32_t>(count);
    if (sides == 0) return count;
    // Draws modulo sides give 0 to sides-1; count added beforehand lifts each die to 1 to sides,
    // so 2d6 is 2 plus two such draws.
    for (int32_t i = 0; i < count; ++i) total += static_cast<uint32_t>(RandomSource::Draw() % sides);
    return static_cast<int32_t>(total);
}

int32_t RollDice(DiceRecord dice) {
    return static_cast<int32_t>(static_cast<uint32_t>(RollDice(dice.count, dice.sides)) +
                                static_cast<uint32_t>(dice.bonus));
}

int32_t RollOpenEndedPercent() {
    int32_t total = 0;
    int32_t roll = 0;
    // Rolls of 97 then 40 give 137.
    do {
        roll = RandomSource::Draw() % 100 + 1;
        total += roll;
    } while (roll > 95);
    return total;
}
