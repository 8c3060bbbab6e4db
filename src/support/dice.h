// Tabletop dice over the program's one random source.
//
// Every roll draws from Random(), which is the C library's rand() unless a
// test has put a source of its own in place; start-up seeds it with srand.
// Rolls draw in a fixed order, so a seeded or scripted source gives the same
// results on every run.
#pragma once

#include <cstdint>
#include <functional>

// N dice of S sides plus a bonus, as stored in data files.
struct DiceRecord {
    int32_t count;
    int32_t sides;
    int32_t bonus;
};

// The next draw of the random source: 0 to RAND_MAX.
int32_t Random();

// Seeds the standard source.
void SeedRandom(uint32_t seed);

// Draws from `source` instead (tests script exact rolls with it); an empty
// function goes back to the standard source.
void SetRandomSource(std::function<int32_t()> source);

// count + the sum of count draws modulo sides: each die gives 1 to sides.
// No dice give 0; dice of 0 sides give count and draw nothing.
int32_t RollDice(int32_t count, int32_t sides);

// count + bonus + the dice, as RollDice.
int32_t RollDice(DiceRecord dice);

// 1 to 100, rolled again and added while the roll is 96 to 100.
int32_t RollOpenEndedPercent();
