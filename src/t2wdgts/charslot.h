// CharSlot: one of the party's portraits down the left edge of the in-game
// screen. A toggle button, sunken while its member is selected, that shows
// the member's figure, a health bar and glass over both; a click selects
// the member (Shift adds it), a right click asks for the member's
// information, a double click centres the view on the member. An empty slot
// shows the screen's background and takes no clicks.
//
// The slot keeps the member through a reference that knows when the
// character has gone, so a member deleted before the party refresh rebinds
// the slots leaves an empty slot, never a stale pointer.
#pragma once

#include <allegro.h>

#include <cstdint>

#include "chars/char.h"
#include "host/command.h"
#include "world/worldref.h"
#include "support/persistent.h"
#include "widgets/toggle.h"

class Game;


// The health bar picture for hit points out of a maximum: 0 with none left,
// 14 at full health, at least 1 while any is left. Hit points below 0 count
// as 0 and above the maximum as the maximum; a maximum of 0 or less shows 0.
int32_t HealthImageOf(int32_t hp, int32_t max_hp);

class CharSlot : public Persistent, public ToggleButton {
public:
    // A slot of the game's party, bound to the character (null: an empty
    // slot); its clicks go to the game's queue. Place it with SetGeometry;
    // the slot pictures are 50 x 50.
    CharSlot(Game& game, Character* character);
    ~CharSlot() override;

    // Binds the character (null empties the slot) and redraws.
    void SetCharacter(Character* character);
    // Null when empty or when the character has gone.
    Character* GetCharacter() const { return character_.Get(); }
    int32_t cached_hp() const { return cached_hp_; }
    int32_t cached_max_hp() const { return cached_max_hp_; }

    // The frame, the fifteen health bars and the glass, from the widget
    // archive; once at start-up, freed at shutdown. A missing picture is
    // fatal.
    static void LoadImages();
    static void FreeImages();

    int Draw(int c) override;
    // The member's name.
    void ShowTooltip() override;
    // Never takes the keyboard focus.
    int OnWantFocus(int c) override;
    // Select the member (2204), its information (19), centre on it (2401).
    int OnLPress(int c) override;
    int OnRPress(int c) override;
    int OnDoubleClick(int c) override;
    // Redraws when the member's hit points or maximum changed since drawn.
    int OnIdle(int c) override;

    // With a member: 0 and its party position; without: 1. Then the hit
    // points and maximum last drawn and the checked state. The party must be
    // loaded first; a position the party lacks fails the load.
    void Save(SaveStream& stream) override;
    void Load(LoadStream& stream) override;
    uint32_t GetTag() const override { return MakeTag("CSLT"); }

private:
    void DrawFace(BITMAP* surface, Character* character) const;
    void DrawHealth(BITMAP* surface, Character* character);
    int32_t PartyIndex(const Character* character) const;
    void Post(CommandCode code, intptr_t a, intptr_t b, intptr_t c) const;

    Game& game_;

    WorldRef<Character> character_;
    int32_t cached_hp_ = -1;
    int32_t cached_max_hp_ = -1;
};
