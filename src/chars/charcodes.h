// The codes a character answers with and is called by: its hooks by trigger
// bit, what the inventory and the actions answer, and the bits of the death
// flags. Kept apart so that whoever only names a code needs no character.
#pragma once

#include <cstdint>

// The characters' hooks, by trigger bit.
enum CharacterHook : uint32_t {
    kCharThink = 1,                       // none: 0 skips this tick's scheduled actions
    kCharFarThink = 2,                    // none: instead of "think" away from the current map
    kCharOnAttack = 4,                    // "ll" attacker, weapon
    kCharOnHit = 8,                       // "lli" attacker, weapon, damage: the damage dealt
    kCharOnDeath = 16,                    // none: the death flags (5 without the hook)
    kCharSay = 32,                        // "ls" the other character, the text
    kCharOnGive = 64,                     // "ll" receiver, object: 0 refuses
    kCharOnGiven = 128,                   // "ll" giver, object: 0 refuses
    kCharOnGet = 256,                     // "l" object: 0 refuses
    kCharOnGroupAttacked = 512,           // "ll" attacker, victim
    kCharOnProtectedAttacked = 1024,      // "ll" attacker, victim
    kCharDescription = 2048,              // none: a text
    kCharOnAppraise = 4096,               // object, level: a text and perhaps a level
    kCharOnEvent = 8192,                  // "s" id
    kCharOnEnterScope = 16384,            // "sl" location id, mover
    kCharOnLeaveScope = 32768,            // "sl" location id, mover
    kCharOnActivate = 0x10000,            // none
    kCharOnDeactivate = 0x20000,          // none
    kCharOnEquip = 0x40000,               // "l" object: 0 refuses
    kCharOnUnequip = 0x80000,             // "l" object: 0 refuses
};

// What the inventory's operations answer (and the actions pass on).
enum InventoryResult : int32_t {
    kInventoryDone = 0,
    kNotEnoughHands = 1,
    kWeaponAlreadyEquipped = 2,
    kClassLimitReached = 3,  // as many of its item class as may be equipped
    kCannotBeEquipped = 5,
    kNotCarried = 6,
};

// The bits of the death flags that "ondeath" answers.
constexpr int32_t kDeathLeavesWorld = 1;
constexpr int32_t kDeathDropsObjects = 4;  // on its square, before it leaves
constexpr int32_t kDefaultDeathFlags = kDeathLeavesWorld | kDeathDropsObjects;

// What an action answers besides the inventory's own results, which
// equip, unequip, drop and give pass on.
enum ActionResult : int32_t {
    kActionDone = 0,  // or nothing to do, or refused by a hook
    kMoveBlocked = 7,
    kNotReady = 8,  // the recovery timer still runs
    kSpellNotKnown = 9,
    kOutOfReach = 10,
    kNoAmmunition = 11,
    kGiftRefused = 12,
};
