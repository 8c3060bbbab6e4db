/*
 * Carries out the commands that order the party about. ExecuteWorldCommand dispatches on the code:
 * each case either schedules one action on the first selected member, orders every selected member
 * in turn, or acts at once (taking, dropping, selecting, centring the view). Operands travel as
 * words that WordObject turns into world objects, checked by dynamic_cast, so a word naming
 * something of another kind gives null. Where a step can run hooks that change the world, WorldRef
 * handles are taken first and checked again before each use.
 */
#include "tamrel2/worldcmds.h"

#include <cstdint>
#include <vector>

#include "chars/char.h"
#include "host/dialog.h"
#include "game/game.h"
#include "map/isotile.h"
#include "game/itemmngr.h"
#include "map/dmi.h"
#include "items/object.h"
#include "items/spell.h"
#include "chars/party.h"
#include "world/playrmsg.h"
#include "host/screenseam.h"
#include "map/worldmap.h"

namespace {

// The selection is a mask with one bit per party slot, so slots from the 33rd on are never
// ordered.
constexpr int32_t kMaskBits = 32;

Character* CharacterIn(intptr_t word) { return dynamic_cast<Character*>(WordObject(word)); }
Object* ObjectIn(intptr_t word) { return dynamic_cast<Object*>(WordObject(word)); }

// The command's actor after a replacing command has cleared its queue.
Character* FirstSelectedFor(const Command& command) {
    Character* actor = Party::GetFirstSelected();
    if (actor && command.replace) actor->CancelScheduledActions();
    return actor;
}

// Every selected member, in party order, its queue cleared by a replacing
// command. A member that an earlier one's order took away is passed over.
template <class Order>
void OrderSelected(const Game& game, const Command& command, Order&& order) {
    const ReferringList<Character>& party = game.Items()->Party();
    const uint32_t mask = Party::GetSelection();
    // Collected before any order runs. E.g. mask 0b101 over three members orders slot 0, then slot
    // 2; a slot whose bit is set but which holds no member is skipped.
    std::vector<WorldRef<Character>> members;
    for (int32_t i = 0; i < party.Count() && i < kMaskBits; ++i)
        if (((mask >> i) & 1u) && party.At(i)) members.emplace_back(party.At(i));
    for (const WorldRef<Character>& ref : members) {
        Character* member = ref.Get();
        if (!member) continue;
        if (command.replace) member->CancelScheduledActions();
        order(*member);
    }
}

// The spell in c, aimed by its target kind: at nothing, at the character or
// object in b, or at the square (a, b). Another kind schedules nothing.
void ScheduleCast(const Command& command) {
    auto* spell = dynamic_cast<Spell*>(WordObject(command.c));
    if (!spell) return;
    ActionTarget target;
    target.spell = spell;
    // The same word b is the target object or character for some kinds and the square's y for
    // another.
    switch (spell->target_kind()) {
        case kSpellNoTarget: break;
        case kSpellCharacterTarget: target.character = CharacterIn(command.b); break;
        case kSpellSquareTarget:
            target.x = static_cast<int32_t>(command.a);
            target.y = static_cast<int32_t>(command.b);
            break;
        case kSpellObjectTarget: target.object = ObjectIn(command.b); break;
        // Returning before FirstSelectedFor means an unknown kind also leaves the actor's queued
        // actions untouched.
        default: return;
    }
    if (Character* actor = FirstSelectedFor(command)) actor->ScheduleAction(ScheduledKind::kCast, target);
}

void CenterOnSquare(int32_t x, int32_t y, bool refresh_sight) {
    // Without a screen nothing is centred; the view's origin is always recomputed.
    if (GameScreen* screen = CurrentGameScreen()) screen->CenterMapView(x, y, refresh_sight, true);
}

// The view's map becomes the character's (a full load when it is another)
// and the view is centred on it.
void CenterOnCharacter(const Game& game, const Character& character) {
    WorldMap* world = game.Map();
    const Position& at = character.position();
    const bool other_map = at.map != world->map_id();
    // Sight is refreshed only after a reload, when the view shows another map.
    if (other_map) world->LoadMap(at.map, false);
    CenterOnSquare(at.x, at.y, other_map);
}

// As many of a pile as the player takes: one of a single item, else what
// the quantity question answers (0: none).
int32_t QuantityToGet(const Object& object) {
    // A quantity below 2 is taken whole without asking.
    return object.quantity() < 2 ? 1 : QuantityQuestion(object, "Get", nullptr);
}

void TakeFromPile(Character& actor, Object* object) {
    const int32_t quantity = QuantityToGet(*object);
    // A cancelled question or an answer of 0 takes nothing.
    if (quantity > 0) actor.PerformGet(object, quantity);
}

void GetFromSquare(Character& actor) {
    const IsoTile* cell = CurrentCellAt(actor.position());
    // A square without a cell counts as empty.
    std::vector<Entity*> lying = cell ? cell->objects() : std::vector<Entity*>();
    if (lying.empty()) {
        ShowPlayerMessage("Nothing there");
        return;
    }
    if (lying.size() == 1) {
        // A single entity that is not an Object is left lying, silently.
        if (Object* object = dynamic_cast<Object*>(lying.front())) TakeFromPile(actor, object);
        return;
    }
    std::vector<Entity*> chosen;
    // A negative answer means the choice was cancelled.
    if (ChooseObjects(lying, "Check this line to take it", &chosen) < 0) return;
    // Each taking may run hooks that change the pile and the world.
    std::vector<WorldRef<Object>> refs;
    for (Entity* entity : chosen)
        if (Object* object = dynamic_cast<Object*>(entity)) refs.emplace_back(object);
    // The actor is checked before each take too, since a take may remove it from the world.
    const WorldRef<Character> self(&actor);
    for (const WorldRef<Object>& ref : refs)
        if (Object* object = ref.Get(); object && self.Get()) TakeFromPile(actor, object);
}

void Drop(const Command& command) {
    Object* object = ObjectIn(command.c);
    if (!object) return;
    // An owned object is dropped by its owner even when that one is not selected; a loose one by
    // the first selected member.
    Character* actor = object->owner() ? object->owner() : Party::GetFirstSelected();
    if (!actor) return;
    int32_t quantity = 1;
    // Only party members are asked how many; anyone else drops one.
    if (actor->party_flag() && object->quantity() > 1) quantity = QuantityQuestion(*object, "Drop", nullptr);
    const WorldRef<Character> self(actor);
    if (quantity > 0) actor->PerformDrop(object, quantity);
    // The item cells look again, whatever happened.
    if (Character* still = self.Get()) still->NoteChange();
}

void Select(Game& game, const Command& command) {
    // A selection made by hand leaves party mode 0.
    game.set_party_mode(0);
    const auto asked = static_cast<uint32_t>(command.b);
    // b carries the asked mask; the bits that RestrictSelectionToMap clears are the members the
    // player is told about.
    const uint32_t kept = Party::RestrictSelectionToMap(asked);
    if (kept != asked) ShowPlayerMessage("Some party members were deselected");
    Party::SetSelection(kept);
    const Character* first = Party::GetFirstSelected();
    // When the first selected member stands on another map, the view follows it there, loading
    // that map.
    if (first && first->position().map != game.Map()->map_id()) CenterOnCharacter(game, *first);
}

}  // namespace

bool ExecuteWorldCommand(Game& game, const Command& command) {
    switch (command.code) {
        case CommandCode::kGet:
            if (Character* actor = Party::GetFirstSelected()) GetFromSquare(*actor);
            return true;
        case CommandCode::kDrop:
            Drop(command);
            return true;
        case CommandCode::kCast:
            ScheduleCast(command);
            return true;
        case CommandCode::kTalk:
            if (Character* actor = FirstSelectedFor(command)) {
                ActionTarget target;
                target.character = CharacterIn(command.c);
                actor->ScheduleAction(ScheduledKind::kTalk, target);
            }
            return true;
        case CommandCode::kUseFixture:
            if (Character* actor = FirstSelectedFor(command)) {
                ActionTarget target;
                target.fixture = dynamic_cast<Dmi*>(WordObject(command.c));
                actor->ScheduleAction(ScheduledKind::kUseFixture, target);
            }
            return true;
        case CommandCode::kPartyMode:
            // A toggle: from mode 0 the whole party is selected, from any other mode it goes back
            // to 0.
            if (game.party_mode() == 0)
                game.SelectWholeParty();
            else
                game.set_party_mode(0);
            return true;
        case CommandCode::kGive:
            if (Character* actor = FirstSelectedFor(command)) {
                ActionTarget target;
                target.object = ObjectIn(command.b);
                // b names the object given, c the one who receives it.
                target.character = CharacterIn(command.c);
                actor->ScheduleAction(ScheduledKind::kGive, target);
            }
            return true;
        case CommandCode::kSelect:
            Select(game, command);
            return true;
        case CommandCode::kCenterOnSquare:
            CenterOnSquare(static_cast<int32_t>(command.a), static_cast<int32_t>(command.b), false);
            return true;
        case CommandCode::kCenterOnCharacter:
            if (const Character* character = CharacterIn(command.c)) CenterOnCharacter(game, *character);
            return true;
        case CommandCode::kAttack:
            // Every selected member attacks the one character in c.
            OrderSelected(game, command, [&command](Character& member) {
                ActionTarget target;
                target.character = CharacterIn(command.c);
                member.ScheduleAction(ScheduledKind::kAttack, target);
            });
            return true;
        case CommandCode::kWalkTo:
            OrderSelected(game, command, [&command](Character& member) {
                ActionTarget target;
                target.x = static_cast<int32_t>(command.a);
                target.y = static_cast<int32_t>(command.b);
                member.ScheduleAction(ScheduledKind::kGoTo, target);
            });
            return true;
        case CommandCode::kStop:
            // Stop clears the queues whether or not replace is set.
            OrderSelected(game, command, [](Character& member) { member.CancelScheduledActions(); });
            return true;
        default:
            // Any other code is left to the caller.
            return false;
    }
}
