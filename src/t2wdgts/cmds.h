// The command queue of the in-game screen: an invisible widget through which
// everything the player does in a game (clicks, buttons, mode icons, keys)
// becomes a command record for the main loop, one record per game tick.
//
// It also holds the pointer mode (what a left click means: select, attack,
// talk, an item in the hand, a readied spell, use) and the context object
// of the mode, turns a click into a command through the default-action
// table by the mode and what lies under the mouse, shows that action as the
// mouse cursor, owns the key bindings, and lets Escape skip a scripted scene
// while the screen is frozen.
//
// A record that names world objects keeps safe references to them; when one of
// them has been deleted (or waits for deletion) by the time the record is
// popped, the record is dropped and the pop gives an empty record in its
// place.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <deque>
#include <memory>

#include "host/cmdqueue.h"
#include "host/command.h"
#include "t2wdgts/cmdseams.h"
#include "widgets/widget.h"
#include "world/worldref.h"

class Entity;
class PlayableMultiAnim;
class WorldObject;

// Pointer modes, the rows of the default-action table. Select-alike and
// reset are rows that no control sets.
enum CommandMode : int32_t {
    kModeSelect = 0,
    kModeAttack = 1,
    kModeTalk = 2,
    kModeSelectAlike = 3,
    kModeItemInHand = 4,    // context: the item
    kModeSquareSpell = 5,   // context: a readied spell aimed at a map square
    kModeCharacterSpell = 6,  // context: a readied spell aimed at a character
    kModeObjectSpell = 7,   // context: a readied spell aimed at an object
    kModeUse = 8,
    kModeReset = 9,
    kCommandModeCount = 10,
};

// What lies under the mouse, the columns of the table. Column 5 is reported
// by nothing.
enum HoverColumn : int32_t {
    kHoverGround = 0,
    kHoverPartyMember = 1,
    kHoverAllied = 2,
    kHoverNeutral = 3,
    kHoverHostile = 4,
    kHoverUnused = 5,
    kHoverItemCell = 6,
    kHoverEmptyCell = 7,
    kHoverCharacterSpellCell = 8,
    kHoverObjectSpellCell = 9,
    kHoverSquareSpellCell = 10,
    kHoverInstantSpellCell = 11,
    kHoverMapFixture = 12,
    kHoverColumnCount = 13,
};

// The action of a mode and column, 0 to 15; 0 (nothing) outside the table.
int32_t DefaultActionOf(int32_t mode, int32_t column);
// The widgets.tpk sprite that shows an action as the pointer, or
// kContextIconCursor: the icon of the mode's context object.
constexpr int32_t kContextIconCursor = -1;
int32_t ActionCursorSprite(int32_t action);

class Commands : public Widget, public CommandQueue {
public:
    // An empty queue, select mode, ground column, no context; 1 x 1 at (0, 0).
    // It reads the party, what lies under the mouse, the quick slots and the
    // mode icons through the host, and asks `spells` (when given, not owned)
    // the target kinds of spells.
    explicit Commands(SpellTargets* spells = nullptr);
    ~Commands() override;

    // Selections by mask, by member and of the whole party become a select
    // record; a default action is carried out at once; anything else is
    // queued with the replace flag set unless Ctrl is held.
    int32_t Post(CommandCode code, intptr_t a, intptr_t b, intptr_t c) override;
    std::unique_ptr<Command> Pop() override;
    // Stores the column and shows its action as the pointer.
    void SetSubMode(int32_t column) override;
    // Stores the mode and its context object and checks the mode's icon.
    // The context's icon, which the pointer may show, stays loaded until the
    // context changes, and is then withdrawn from the pointer and from every
    // dialog keeping it.
    void SetMode(int32_t mode, Entity* context);
    // Select mode with nothing in the hand: for a screen that closes, so
    // that nothing of its game stays on the pointer.
    void EmptyHand() { SetMode(kModeSelect, nullptr); }

    int32_t Count() const { return static_cast<int32_t>(queue_.size()); }
    int32_t GetMode() const { return mode_; }
    int32_t GetColumn() const { return column_; }
    Entity* GetContext() const { return context_; }

    // Invisible.
    int Draw(int c) override;
    // Key bindings: the last enabled binding whose key and Ctrl and Alt state
    // match posts its command and uses the key.
    int OnXChar(int c) override;
    // A left press on an item cell is a click: the default action.
    int OnMessage(int msg, int c) override;
    // The entry's procedure becomes DialogProc, which keeps the one it
    // displaced and passes messages on to it.
    void SetDialogEntry(DIALOG* entry) override;
    // While a script holds scenaric control, Escape skips the scene; this
    // comes before the widget's own handlers, which a frozen screen mutes.
    // No Escape closes the screen.
    static int DialogProc(int msg, DIALOG* entry, int c);

private:
    struct Queued {
        Command record;
        uint32_t object_words = kNoObjectWords;
        WorldRef<const WorldObject> objects[3];
    };

    int32_t Append(CommandCode code, intptr_t a, intptr_t b, intptr_t c);
    bool StillValid(const Queued& queued) const;
    int32_t SpellKindOf(const Entity* spell) const;
    int32_t PartyIndexOf(const Entity* character) const;
    uint32_t Selection() const;
    // The default action of the current mode and column.
    int32_t DefaultAction();
    int32_t PerformAction(int32_t action, bool* keeps_mode);
    int32_t CastContextSpell();
    int32_t KeepEverything(bool* keeps_mode);
    int32_t TakeIntoHand(int32_t cell, Entity* into_cell, bool* keeps_mode);
    int32_t UseSpellIn(int32_t cell, bool* keeps_mode);
    // The item in the hand or the readied spell went out of the world.
    void DropVanishedContext();
    PlayableMultiAnim* CursorOf(int32_t action) const;
    void HoldIconOf(const Entity* context);
    void ReleaseHeldIcon();

    std::deque<Queued> queue_;
    int32_t mode_ = kModeSelect;
    int32_t column_ = kHoverGround;
    Entity* context_ = nullptr;
    WorldRef<const WorldObject> context_ref_;  // the same, to tell when it has gone
    int32_t held_icon_ = -1;  // the context's icon, referenced in the object sprites
    DIALOG_PROC saved_proc_ = nullptr;
    SpellTargets* spells_;
};

// The key bindings: 45 in a fixed order, searched from the last. The
// modifiers are the library's KB_CTRL_FLAG and KB_ALT_FLAG; Shift is never
// looked at.
struct KeyBinding {
    const char* name;
    int32_t modifiers;
    int32_t scancode;
    CommandCode code;
    int32_t enabled;
};
constexpr int32_t kKeyBindingCount = 45;
const KeyBinding& GetKeyBinding(int32_t index);
// Every binding of the code (the "Select" and "Add" keys of a member share
// theirs) takes its key back or gives it up. Bindings live as long as the
// program, across games.
void EnableCommand(CommandCode code);
void DisableCommand(CommandCode code);
