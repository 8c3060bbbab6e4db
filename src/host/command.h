// A queued player command: widgets, keys and the map view post them, the main
// loop executes one per game tick. a, b and c may carry world objects, each
// as its WorldObject pointer (ObjectWord), and the code says which do.
#pragma once

#include <cstdint>

class WorldObject;

// The command codes. Some are bound to keys or buttons but executed by
// nothing (load, new, save, look, the four map directions, the item
// browsing keys and the debug impulses): their records are dropped.
enum class CommandCode : int32_t {
    kNone = 0,  // the queue was empty
    kExit = 1,
    kLoad = 2,
    kNew = 3,
    kSave = 4,
    kGet = 5,
    kDrop = 6,
    kCast = 8,
    kTalk = 9,
    kLook = 10,
    kGameMenu = 16,  // the "Options" key and button
    kMinimap = 17,
    kPause = 18,
    kInformation = 19,
    kUseFixture = 20,
    kSkip = 21,  // fast-forward through a scripted scene
    kPartyMode = 100,
    kGive = 200,
    kEndGame = 300,
    kWest = 1000,
    kNorth = 1001,
    kSouth = 1002,
    kEast = 1003,
    kSelect = 2000,         // b: the party-member mask to select
    kDefaultAction = 2200,  // a left click: what it means depends on the mode
    kSelectByMask = 2204,   // b: the party-member mask
    kSelectParty = 2300,
    kSelectMember = 2301,  // 2301 + the member's party position, 0 to 5
    kCenterOnSquare = 2400,
    kCenterOnCharacter = 2401,
    kAttack = 3002,
    kWalkTo = 3004,
    kStop = 3005,
    kPreviousItem = 4000,
    kNextItem = 4001,
    kRefresh = 6000,
    kScreenshot = 6001,
    kShowFps = 6002,
    kDebugImpulse = 32000,  // 32000 + the impulse, 0 to 9
};

// The select code of party position 0 to 5.
constexpr CommandCode SelectMemberCode(int32_t position) {
    return static_cast<CommandCode>(static_cast<int32_t>(CommandCode::kSelectMember) + position);
}

// The code of debug impulse 0 to 9.
constexpr CommandCode DebugImpulseCode(int32_t impulse) {
    return static_cast<CommandCode>(static_cast<int32_t>(CommandCode::kDebugImpulse) + impulse);
}

struct Command {
    CommandCode code = CommandCode::kNone;
    int32_t replace = 0;  // 1: posted without Ctrl; replaces the actor's queue
    intptr_t a = 0;
    intptr_t b = 0;
    intptr_t c = 0;
};

// A world object as a command word and back. Posters hand every object over
// as its WorldObject base, so that the queue and the executor can read it
// back whatever its class.
inline intptr_t ObjectWord(const WorldObject* object) { return reinterpret_cast<intptr_t>(object); }
inline WorldObject* WordObject(intptr_t word) { return reinterpret_cast<WorldObject*>(word); }

// Which words of a command name world objects, by code. A cast names its
// spell in c, and in b the target character or object when the spell's
// target kind (0 none, 1 character, 2 map square, 3 object) is 1 or 3; for a
// square, a and b are its coordinates.
constexpr uint32_t kNoObjectWords = 0;
constexpr uint32_t kObjectInA = 1;
constexpr uint32_t kObjectInB = 2;
constexpr uint32_t kObjectInC = 4;
constexpr uint32_t ObjectWordsOf(CommandCode code, int32_t spell_target_kind) {
    switch (code) {
        case CommandCode::kCast:
            return kObjectInC | (spell_target_kind == 1 || spell_target_kind == 3 ? kObjectInB : 0);
        case CommandCode::kGive:
            return kObjectInB | kObjectInC;  // the object, the character it goes to
        case CommandCode::kDrop:
        case CommandCode::kTalk:
        case CommandCode::kInformation:
        case CommandCode::kUseFixture:
        case CommandCode::kCenterOnCharacter:
        case CommandCode::kAttack:
            return kObjectInC;
        default:
            return kNoObjectWords;
    }
}
