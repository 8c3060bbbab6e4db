/*
 * Turns the player's input into command records, held in a queue until the main loop pops them.
 * Post turns member, party and mask selections into a select record, carries out the default
 * action at once and hands the rest to Append, which records the Ctrl state and takes weak
 * references to the objects named. Pop drops a record whose objects have gone. The mode and hover
 * column pick an action from the table, which SetSubMode shows as the pointer and DefaultAction
 * performs. OnXChar matches keys using the modifiers latched at the press, and DialogProc wraps
 * the dialog entry to catch Escape.
 */
#include "support/inputlatch.h"
#include "t2wdgts/cmds.h"

#include <utility>

#include "support/host.h"
#include "world/entity.h"
#include "world/isosprit.h"
#include "world/scenaric.h"
#include "world/sprmngr.h"
#include "widgets/mousecur.h"
#include "t2wdgts/spelltargets.h"
#include "world/worldobj.h"

namespace {

// Rows: the pointer modes; columns: what lies under the mouse.
constexpr int32_t kDefaultActionTable[kCommandModeCount][kHoverColumnCount] = {
    {2, 1, 4, 4, 3, 6, 13, 0, 15, 15, 15, 15, 9},
    {2, 1, 3, 3, 3, 2, 13, 0, 15, 15, 15, 15, 9},
    {2, 1, 4, 4, 4, 2, 13, 0, 15, 15, 15, 15, 9},
    {2, 1, 5, 5, 5, 6, 13, 0, 15, 15, 15, 15, 9},
    {11, 7, 7, 7, 7, 11, 14, 12, 15, 15, 15, 15, 9},
    {8, 8, 8, 8, 8, 8, 13, 0, 15, 15, 15, 15, 8},
    {0, 8, 8, 8, 8, 0, 13, 0, 15, 15, 15, 15, 9},
    {0, 0, 0, 0, 0, 8, 8, 0, 15, 15, 15, 15, 9},
    {0, 0, 0, 0, 0, 9, 9, 0, 15, 15, 15, 15, 9},
    {10, 10, 10, 10, 10, 10, 10, 0, 15, 15, 15, 15, 10},
};

// The actions of the table.
enum Action : int32_t {
    // The values index kActionCursorTable and are the entries of kDefaultActionTable; kActionCount
    // sizes the cursor table.
    kNothing = 0,
    kSelectMember = 1,
    kGoThere = 2,
    kAttackIt = 3,
    kTalkToIt = 4,
    kNothingSelectAlike = 5,
    kNothingOverItem = 6,
    kGiveInHand = 7,
    kCastReadied = 8,
    kUseFixture = 9,
    kNothingReset = 10,
    kDropInHand = 11,
    kPutInHandIntoCell = 12,
    kTakeIntoHand = 13,
    kSwapHandAndCell = 14,
    kUseCellSpell = 15,
    kActionCount = 16,
};

// The same images as the mode icons: 31 select, 25 attack, 35 talk, 36 use.
constexpr int32_t kSelectCursor = 31;
// Indexed by action. Entries of kContextIconCursor (giving, casting, dropping, putting into a
// cell, swapping) show the context object's icon instead of a widget sprite. Example: kAttackIt
// (3) gives 25, the attack icon.
constexpr int32_t kActionCursorTable[kActionCount] = {
    31, 31, 31, 25, 35, 33, 26, kContextIconCursor, kContextIconCursor, 36, 27,
    kContextIconCursor, kContextIconCursor, 26, kContextIconCursor, 26,
};

// Select codes carry the member mask in b; this is every member.
constexpr uint32_t kAllMembers = 0xFFFFFFFFu;
// Only party positions 0 to 31 fit in a mask, so members beyond them are never selected by Post or
// by kSelectMember.
constexpr int32_t kMaskBits = 32;

// Target kinds as SpellKindOf reports them; -1 there means no spell. Any other kind makes casting
// and readying do nothing.
constexpr int32_t kSpellNoTarget = 0;
constexpr int32_t kSpellCharacter = 1;
constexpr int32_t kSpellSquare = 2;
constexpr int32_t kSpellObject = 3;

// Short names for the library flags, used by the binding table.
constexpr int32_t kCtrl = KB_CTRL_FLAG;
constexpr int32_t kAlt = KB_ALT_FLAG;

// Searched from the last: order decides nothing else.
KeyBinding key_bindings[kKeyBindingCount] = {
    {"Exit", kAlt, KEY_X, CommandCode::kExit, 1},
    {"Load", 0, KEY_F3, CommandCode::kLoad, 1},
    {"New", kAlt, KEY_N, CommandCode::kNew, 1},
    {"Save", 0, KEY_F2, CommandCode::kSave, 1},
    {"Get", kAlt, KEY_G, CommandCode::kGet, 1},
    {"Look", kAlt, KEY_L, CommandCode::kLook, 1},
    {"Info", 0, KEY_I, CommandCode::kInformation, 1},
    {"Options", 0, KEY_F10, CommandCode::kGameMenu, 1},
    {"Show minimap", 0, KEY_M, CommandCode::kMinimap, 1},
    {"West", 0, KEY_HOME, CommandCode::kWest, 1},
    {"South", 0, KEY_END, CommandCode::kSouth, 1},
    {"North", 0, KEY_PGUP, CommandCode::kNorth, 1},
    {"East", 0, KEY_PGDN, CommandCode::kEast, 1},
    {"Previous item", 0, KEY_MINUS_PAD, CommandCode::kPreviousItem, 1},
    {"Next item", 0, KEY_PLUS_PAD, CommandCode::kNextItem, 1},
    {"Stop", 0, KEY_S, CommandCode::kStop, 1},
    {"Toggle party mode", kAlt, KEY_P, CommandCode::kPartyMode, 1},
    {"Refresh display", kCtrl, KEY_R, CommandCode::kRefresh, 1},
    {"Screenshot", 0, KEY_PRTSCR, CommandCode::kScreenshot, 1},
    {"Show FPS", 0, KEY_F12, CommandCode::kShowFps, 1},
    {"Pause", 0, KEY_SPACE, CommandCode::kPause, 1},
    {"Skip", 0, KEY_ESC, CommandCode::kSkip, 1},
    {"Select party", 0, KEY_0, CommandCode::kSelectParty, 1},
    {"Add PC 1", kCtrl, KEY_1, SelectMemberCode(0), 1},
    {"Select PC 1", 0, KEY_1, SelectMemberCode(0), 1},
    {"Add PC 2", kCtrl, KEY_2, SelectMemberCode(1), 1},
    {"Select PC 2", 0, KEY_2, SelectMemberCode(1), 1},
    {"Add PC 3", kCtrl, KEY_3, SelectMemberCode(2), 1},
    {"Select PC 3", 0, KEY_3, SelectMemberCode(2), 1},
    {"Add PC 4", kCtrl, KEY_4, SelectMemberCode(3), 1},
    {"Select PC 4", 0, KEY_4, SelectMemberCode(3), 1},
    {"Add PC 5", kCtrl, KEY_5, SelectMemberCode(4), 1},
    {"Select PC 5", 0, KEY_5, SelectMemberCode(4), 1},
    {"Add PC 6", kCtrl, KEY_6, SelectMemberCode(5), 1},
    {"Select PC 6", 0, KEY_6, SelectMemberCode(5), 1},
    {"Debug impulse 0", kAlt, KEY_0, DebugImpulseCode(0), 1},
    {"Debug impulse 1", kAlt, KEY_1, DebugImpulseCode(1), 1},
    {"Debug impulse 2", kAlt, KEY_2, DebugImpulseCode(2), 1},
    {"Debug impulse 3", kAlt, KEY_3, DebugImpulseCode(3), 1},
    {"Debug impulse 4", kAlt, KEY_4, DebugImpulseCode(4), 1},
    {"Debug impulse 5", kAlt, KEY_5, DebugImpulseCode(5), 1},
    {"Debug impulse 6", kAlt, KEY_6, DebugImpulseCode(6), 1},
    {"Debug impulse 7", kAlt, KEY_7, DebugImpulseCode(7), 1},
    {"Debug impulse 8", kAlt, KEY_8, DebugImpulseCode(8), 1},
    {"Debug impulse 9", kAlt, KEY_9, DebugImpulseCode(9), 1},
};

// Changes every binding with the code, not just the first, so a member's Select and Add keys
// switch together.
void SetBindingsEnabled(CommandCode code, int32_t enabled) {
    for (int32_t i = kKeyBindingCount - 1; i >= 0; --i)
        if (key_bindings[i].code == code) key_bindings[i].enabled = enabled;
}

// Posting and key handling read the modifiers; a polled keyboard must be
// polled for them to be current.
void PollKeyboardIfNeeded() {
    if (keyboard_needs_poll()) poll_keyboard();
}

// While a key is handled: the modifiers held when it was pressed, which a
// slow frame may have seen released long since. -1 otherwise.
int key_press_shifts = -1;

// While OnXChar handles a key this returns the latched state, so a Ctrl released before a slow
// frame reaches the key still counts; at any other time the live key_shifts is read.
int HeldShifts() { return key_press_shifts >= 0 ? key_press_shifts : key_shifts; }
bool CtrlHeld() { return (HeldShifts() & KB_CTRL_FLAG) != 0; }
bool ShiftHeld() { return (HeldShifts() & KB_SHIFT_FLAG) != 0; }

// The mask travels in the intptr_t word b; Post's select-by-mask case casts it back to uint32_t.
intptr_t MaskWord(uint32_t mask) { return static_cast<intptr_t>(mask); }

// Escape is recognised either by its scancode in the high byte or by ASCII 27 in the low byte.
bool IsEscape(int c) { return (c >> 8) == KEY_ESC || (c & 0xff) == 27; }

}  // namespace

// Out-of-range modes or columns give kNothing instead of reading outside the table. Example:
// kModeAttack (1) with kHoverHostile (4) gives 3, kAttackIt.
int32_t DefaultActionOf(int32_t mode, int32_t column) {
    if (mode < 0 || mode >= kCommandModeCount || column < 0 || column >= kHoverColumnCount) return kNothing;
    return kDefaultActionTable[mode][column];
}

// Unknown actions fall back to the select pointer.
int32_t ActionCursorSprite(int32_t action) {
    return action >= 0 && action < kActionCount ? kActionCursorTable[action] : kSelectCursor;
}

// No bounds check: the index must be 0 to kKeyBindingCount - 1.
const KeyBinding& GetKeyBinding(int32_t index) { return key_bindings[index]; }
void EnableCommand(CommandCode code) { SetBindingsEnabled(code, 1); }
void DisableCommand(CommandCode code) { SetBindingsEnabled(code, 0); }

Commands::Commands(SpellTargets* spells) : spells_(spells) { SetGeometry(0, 0, 1, 1); }

// Balances the reference that HoldIconOf took on the context's icon.
Commands::~Commands() { ReleaseHeldIcon(); }

// ---- The queue ---------------------------------------------------------------

int32_t Commands::Post(CommandCode code, intptr_t a, intptr_t b, intptr_t c) {
    // Polled first so that ShiftHeld and CtrlHeld below see current modifiers.
    PollKeyboardIfNeeded();
    switch (code) {
        // Shift adds the current selection to the mask, which is then reposted as kSelect.
        // Example: mask 0b0100 with Shift and selection 0b0001 gives 0b0101.
        case CommandCode::kSelectByMask: {
            uint32_t mask = static_cast<uint32_t>(b);
            if (ShiftHeld()) mask |= Selection();
            return Post(CommandCode::kSelect, 0, MaskWord(mask), 0);
        }
        // The whole party is a mask with every bit set, passed on even for positions the party
        // lacks.
        case CommandCode::kSelectParty:
            return Post(CommandCode::kSelectByMask, 0, MaskWord(kAllMembers), 0);
        // Performed at once, never queued; the result is the index of whatever it posted, or -1.
        case CommandCode::kDefaultAction:
            return DefaultAction();
        default:
            break;
    }
    // Member codes are read as offsets from kSelectMember. Example: offset 2 in a party of 4 gives
    // mask 1 << 2 = 4, or 5 with Ctrl held and member 0 selected. Offsets outside the party or the
    // mask are queued as they are.
    const int32_t member = static_cast<int32_t>(code) - static_cast<int32_t>(CommandCode::kSelectMember);
    // Without a party the size is 0, so no code counts as a member code.
    const int32_t party_size = TheHost().party ? TheHost().party->Size() : 0;
    if (member >= 0 && member < party_size && member < kMaskBits) {
        // The "Add" keys are the member keys with Ctrl: the member joins the
        // selection instead of replacing it.
        uint32_t mask = 1u << member;
        if (CtrlHeld()) mask |= Selection();
        return Post(CommandCode::kSelectByMask, 0, MaskWord(mask), 0);
    }
    return Append(code, a, b, c);
}

// The replace flag is read here, so a translated record carries the Ctrl
// state of the moment it is made.
int32_t Commands::Append(CommandCode code, intptr_t a, intptr_t b, intptr_t c) {
    Queued queued;
    queued.record = Command{code, CtrlHeld() ? 0 : 1, a, b, c};
    // Only a cast looks up the target kind of the spell named in c, and ObjectWordsOf gets it
    // along with the code; other codes pass -1.
    const int32_t spell_kind =
        code == CommandCode::kCast ? SpellKindOf(dynamic_cast<const Entity*>(WordObject(c))) : -1;
    // A bit mask over a, b and c: bit i set means word i names a world object.
    queued.object_words = ObjectWordsOf(code, spell_kind);
    const intptr_t words[3] = {a, b, c};
    for (int32_t i = 0; i < 3; ++i) {
        const uint32_t bit = 1u << i;
        if (!(queued.object_words & bit)) continue;
        // A zero word names nothing, so its bit is cleared and StillValid cannot reject the record
        // for it.
        if (words[i])
            queued.objects[i] = WorldRef<const WorldObject>(WordObject(words[i]));
        else
            queued.object_words &= ~bit;  // none named: nothing to outlive
    }
    queue_.push_back(std::move(queued));
    // The index of the new record counted from the oldest one still queued.
    return Count() - 1;
}

bool Commands::StillValid(const Queued& queued) const {
    // A single referenced object that has gone invalidates the whole record.
    for (int32_t i = 0; i < 3; ++i)
        if ((queued.object_words & (1u << i)) && !queued.objects[i].Get()) return false;
    return true;
}

std::unique_ptr<Command> Commands::Pop() {
    auto record = std::make_unique<Command>();
    // An empty queue gives a default record, the same as a dropped one, so the caller never gets
    // null and cannot tell the two apart.
    if (queue_.empty()) return record;
    Queued oldest = std::move(queue_.front());
    queue_.pop_front();
    // A stale record is removed either way: it is consumed, not retried.
    if (StillValid(oldest)) *record = oldest.record;
    return record;
}

// ---- What the queue asks of others ---------------------------------------------

int32_t Commands::SpellKindOf(const Entity* spell) const {
    if (!spell) return -1;
    // With no SpellTargets given, the world's own lookup decides.
    return spells_ ? spells_->TargetKind(spell) : WorldSpellTargetKind(spell);
}

int32_t Commands::PartyIndexOf(const Entity* character) const {
    return character && TheHost().party ? TheHost().party->IndexOf(character) : -1;
}

// 0 without a party, so Shift and Ctrl additions then add nothing.
uint32_t Commands::Selection() const { return TheHost().party ? TheHost().party->GetSelection() : 0; }

// ---- Mode, pointer and the default action --------------------------------------

void Commands::SetMode(int32_t mode, Entity* context) {
    mode_ = mode;
    context_ = context;
    // context_ is only used after DropVanishedContext has checked this reference.
    context_ref_ = WorldRef<const WorldObject>(context);
    HoldIconOf(context);
    if (TheHost().mode_icons) TheHost().mode_icons->SelectModeIcon(mode);
}

void Commands::DropVanishedContext() {
    // A context that was set but has since gone brings back select mode with no context, which
    // also releases the held icon.
    if (context_ && !context_ref_.Get()) SetMode(kModeSelect, nullptr);
}

void Commands::SetSubMode(int32_t column) {
    DropVanishedContext();
    column_ = column;
    PlayableMultiAnim* cursor = CursorOf(DefaultActionOf(mode_, column_));
    // Set only when the cursor changes.
    if (cursor != GetMouseCursor()) SetMouseCursor(cursor);
}

// An object without a loaded icon shows the select pointer.
PlayableMultiAnim* Commands::CursorOf(int32_t action) const {
    const int32_t sprite = ActionCursorSprite(action);
    if (sprite != kContextIconCursor) return WidgetSprites().Get(sprite);
    // The icon referenced by HoldIconOf; with none held, or an empty sprite slot, the select
    // pointer shows.
    IsoSprite* icon = held_icon_ >= 0 ? ObjectSprites().Get(held_icon_) : nullptr;
    return icon ? icon : WidgetSprites().Get(kSelectCursor);
}

// The context may leave the world, and its icon with it, before the next
// frame finds it gone; the pointer must not show a freed definition
// meanwhile.
void Commands::HoldIconOf(const Entity* context) {
    const int32_t index = context ? context->icon_index() : -1;
    // Same icon: nothing changes and the count is not taken twice.
    if (index == held_icon_) return;
    // A context with no icon, or whose icon is not loaded, holds none (-1).
    const bool loaded = index >= 0 && ObjectSprites().Get(index);
    if (loaded) ObjectSprites().AddRef(index);
    ReleaseHeldIcon();
    held_icon_ = loaded ? index : -1;
}

void Commands::ReleaseHeldIcon() {
    if (held_icon_ < 0) return;
    // The icon is replaced on the pointer by the select sprite before its reference is dropped.
    WithdrawMouseCursor(ObjectSprites().Get(held_icon_), WidgetSprites().Get(kSelectCursor));
    ObjectSprites().Release(held_icon_);
    held_icon_ = -1;
}

int32_t Commands::DefaultAction() {
    DropVanishedContext();
    bool keeps_mode = false;
    // The mode returns to select after each action unless the action keeps it. Example: giving an
    // item empties the hand, while readying a spell keeps the new spell mode.
    const int32_t index = PerformAction(DefaultActionOf(mode_, column_), &keeps_mode);
    if (!keeps_mode) SetMode(kModeSelect, nullptr);
    return index;
}

// An action whose target is missing does nothing.
int32_t Commands::PerformAction(int32_t action, bool* keeps_mode) {
    const Entity* hovered = TheHost().map_hover ? TheHost().map_hover->HoveredCharacter() : nullptr;
    // A cell of -1 means none under the mouse or no quick slots, so a cell of 0 or more implies
    // that quick_slots exists.
    const int32_t cell = TheHost().quick_slots ? TheHost().quick_slots->CellUnderMouse() : -1;
    switch (action) {
        case kSelectMember: {
            const int32_t index = PartyIndexOf(hovered);
            // A hovered non-member (index -1) or a position beyond the mask does nothing.
            if (index < 0 || index >= kMaskBits) return -1;
            return Post(CommandCode::kSelectByMask, 0, MaskWord(1u << index), 0);
        }
        case kGoThere:
            if (!TheHost().map_hover) return -1;
            // Tile coordinates go in a and b.
            return Post(CommandCode::kWalkTo, TheHost().map_hover->HoveredTileX(), TheHost().map_hover->HoveredTileY(), 0);
        case kAttackIt:
            return hovered ? Post(CommandCode::kAttack, 0, 0, ObjectWord(hovered)) : -1;
        case kTalkToIt:
            return hovered ? Post(CommandCode::kTalk, 0, 0, ObjectWord(hovered)) : -1;
        case kGiveInHand:
            if (!hovered || !context_) return -1;
            // The item in the hand goes in b, the recipient in c.
            return Post(CommandCode::kGive, 0, ObjectWord(context_), ObjectWord(hovered));
        case kCastReadied:
            return CastContextSpell();
        case kUseFixture: {
            const ScriptedObject* fixture = TheHost().map_hover ? TheHost().map_hover->HoveredFixture() : nullptr;
            return fixture ? Post(CommandCode::kUseFixture, 0, 0, ObjectWord(fixture)) : -1;
        }
        case kDropInHand:
            return context_ ? Post(CommandCode::kDrop, 0, 0, ObjectWord(context_)) : -1;
        case kPutInHandIntoCell:
            if (cell < 0) return KeepEverything(keeps_mode);
            // The cell takes the hand's item and its return value is not kept; the hand then
            // empties, as the mode returns to select.
            TheHost().quick_slots->SetItem(cell, context_);
            return -1;
        case kTakeIntoHand:
            return TakeIntoHand(cell, nullptr, keeps_mode);
        case kSwapHandAndCell:
            // Swapping puts the hand's item in the cell; taking passes null, which empties the
            // cell into the hand.
            return TakeIntoHand(cell, context_, keeps_mode);
        case kUseCellSpell:
            return UseSpellIn(cell, keeps_mode);
        default:
            return -1;
    }
}

int32_t Commands::CastContextSpell() {
    const Entity* hovered = TheHost().map_hover ? TheHost().map_hover->HoveredCharacter() : nullptr;
    // Only character and square spells are cast from the hand; any other kind does nothing here.
    switch (SpellKindOf(context_)) {
        case kSpellCharacter:
            if (!hovered) return -1;
            // The target goes in b, the spell in c.
            return Post(CommandCode::kCast, 0, ObjectWord(hovered), ObjectWord(context_));
        case kSpellSquare:
            if (!TheHost().map_hover) return -1;
            return Post(CommandCode::kCast, TheHost().map_hover->HoveredTileX(), TheHost().map_hover->HoveredTileY(),
                        ObjectWord(context_));
        default:
            return -1;
    }
}

// A cell action without a cell (nobody selected, so no quick slots shown)
// leaves the hand, the readied spell and the mode as they were.
int32_t Commands::KeepEverything(bool* keeps_mode) {
    *keeps_mode = true;
    return -1;
}

// The cell gets `into_cell` and the hand what the cell held. Without a cell
// (no member selected) the hand stays as it is.
int32_t Commands::TakeIntoHand(int32_t cell, Entity* into_cell, bool* keeps_mode) {
    if (cell < 0) return KeepEverything(keeps_mode);
    *keeps_mode = true;
    Entity* previous = TheHost().quick_slots->SetItem(cell, into_cell);
    // The hand becomes what the cell held; an empty cell leaves item-in-hand mode with a null
    // context.
    SetMode(kModeItemInHand, previous);
    return -1;
}

// A spell without a target is cast at once; one with a target is readied.
int32_t Commands::UseSpellIn(int32_t cell, bool* keeps_mode) {
    if (cell < 0) return KeepEverything(keeps_mode);
    // quick_slots exists here because cell is 0 or more.
    Entity* spell = TheHost().quick_slots->ObjectIn(cell);
    int32_t readied_mode = -1;
    switch (SpellKindOf(spell)) {
        case kSpellNoTarget:
            // An instant spell is posted at once, and with keeps_mode left false the mode then
            // returns to select.
            return Post(CommandCode::kCast, 0, 0, ObjectWord(spell));
        case kSpellCharacter: readied_mode = kModeCharacterSpell; break;
        case kSpellSquare: readied_mode = kModeSquareSpell; break;
        case kSpellObject: readied_mode = kModeObjectSpell; break;
        // A cell without a spell (-1) changes nothing here, but the mode still returns to select.
        default: return -1;
    }
    SetMode(readied_mode, spell);
    *keeps_mode = true;
    return -1;
}

// ---- Widget ------------------------------------------------------------------

int Commands::Draw(int) { return D_O_K; }

int Commands::OnXChar(int c) {
    PollKeyboardIfNeeded();
    const int32_t scancode = c >> 8;
    // The modifiers latched for this key stand in for the live ones until it is handled, then
    // reset to -1.
    key_press_shifts = InputLatch::ShiftsOfKey(scancode, key_shifts);
    // Shift is masked off, so Shift+1 matches Select PC 1, and Post's Shift check then adds member
    // 0 to the selection.
    const int32_t held = key_press_shifts & (KB_CTRL_FLAG | KB_ALT_FLAG);
    int result = D_O_K;
    for (int32_t i = kKeyBindingCount - 1; i >= 0; --i) {
        const KeyBinding& binding = key_bindings[i];
        // Modifiers must match exactly, so Ctrl+1 matches only Add PC 1; the first match from the
        // end wins and uses the key.
        if (binding.enabled && binding.modifiers == held && binding.scancode == scancode) {
            Post(binding.code, 0, 0, 0);
            result = D_USED_CHAR;
            break;
        }
    }
    key_press_shifts = -1;
    return result;
}

int Commands::OnMessage(int msg, int c) {
    // Posted as a default action, which Post carries out at once; the message still reaches the
    // base widget.
    if (msg == kMsgItemLeftPress) Post(CommandCode::kDefaultAction, 0, 0, 0);
    return Widget::OnMessage(msg, c);
}

void Commands::SetDialogEntry(DIALOG* entry) {
    Widget::SetDialogEntry(entry);
    // Installs the wrapper only once: when the entry already runs DialogProc, saved_proc_ is kept,
    // so the wrapper never calls itself.
    if (!entry || entry->proc == DialogProc) return;
    saved_proc_ = entry->proc;
    entry->proc = DialogProc;
}

// The library closes a dialog on an Escape that no entry used. The in-game
// screen is not a modal box to be dismissed: whether the skip key is
// withheld, the screen frozen or no scene running, Escape never ends it.
int Commands::DialogProc(int msg, DIALOG* entry, int c) {
    // Recovers this Commands from the entry's dp, read as a Widget pointer.
    auto* self = static_cast<Commands*>(static_cast<Widget*>(entry->dp));
    // A pending scenaric control is entered by Escape, and the key is used before the saved
    // procedure sees it.
    if (msg == MSG_XCHAR && (c >> 8) == KEY_ESC && IsScenaricControlPending()) {
        EnterScenaricControl();
        return D_USED_CHAR;
    }
    const int result = self->saved_proc_ ? self->saved_proc_(msg, entry, c) : D_O_K;
    // Every Escape that reaches here is marked used, keeping the other result bits from the saved
    // procedure.
    if (msg == MSG_XCHAR && IsEscape(c)) return result | D_USED_CHAR;
    return result;
}
