// Tabletop dice over the program's one random source (support/random.h).
//
// Rolls draw in a fixed order, so a seeded or scripted source gives the same
// results on every run.
#pragma once

#include <cstdint>

// N dice of S sides plus a bonus, as stored in data files.
struct DiceRecord {
    int32_t count;
    int32_t sides;
    int32_t bonus;
};

// count + the sum of count draws modulo sides: each die gives 1 to sides.
// No dice give 0; dice of 0 sides give count and draw nothing.
int32_t RollDice(int32_t count, int32_t sides);

// count + bonus + the dice, as RollDice.
int32_t RollDice(DiceRecord dice);

// 1 to 100, rolled again and added while the roll is 96 to 100.
int32_t RollOpenEndedPercent();
