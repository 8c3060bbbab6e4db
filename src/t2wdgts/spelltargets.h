// The target kind of a spell of the world, for the cells and the command
// queue when no other source of target kinds is given to them.
#pragma once

#include <cstdint>

class Entity;

// 0 none, 1 a character, 2 a map square, 3 an object; -1 for anything that
// is not a spell.
int32_t WorldSpellTargetKind(const Entity* spell);
