// The vocabulary of character actions: what a character does to the world
// (Character::Perform...), what each answers, and the records of the queue
// of actions a character has scheduled to do once it is within reach.
#pragma once

#include <cstdint>

#include "chars/charcodes.h"
#include "world/worldref.h"

class Character;
class Dmi;
class Object;
class Spell;

// The actions, by the codes the world's commands and scripts know them by.
enum class ActionCode : int32_t {
    kMove = 1,
    kGet = 2,
    kDrop = 3,
    kEquip = 4,
    kUnequip = 5,
    kCast = 6,
    kAttack = 7,
    kGive = 8,
    kUse = 9,
    kTalk = 10,
    kUseFixture = 11,
};

// What a scheduled record is for.
enum class ScheduledKind : int32_t {
    kGoTo = 0,
    kAttack = 1,
    kGive = 2,
    kCast = 3,
    kTalk = 4,
    kNothing = 5,
    kUseFixture = 6,
};

// What an order names: a square, a character, an object, a spell, a map
// fixture. Each kind of record reads only its own.
struct ActionTarget {
    int32_t x = 0;
    int32_t y = 0;
    Character* character = nullptr;
    Object* object = nullptr;
    Spell* spell = nullptr;
    Dmi* fixture = nullptr;
};

constexpr int32_t kNoDelayBudget = -1;

// One record of a character's queue. A walk (kGoTo) has a delay budget: while
// it is above 0 the record acts only one think in about four, and a record
// whose budget reaches 0 is finished.
struct ScheduledAction {
    ScheduledKind kind = ScheduledKind::kNothing;
    int32_t delay_budget = kNoDelayBudget;
    int32_t x = 0;
    int32_t y = 0;
    WorldRef<Character> target;
    WorldRef<Object> object;
    WorldRef<Spell> spell;
    WorldRef<Dmi> fixture;
};
