// Characters: every person or creature of the world, party members and
// others alike. A character is made from a record of the character database
// ("chars.idx", "chars.dat", "charsa.dat"): fixed values, dice for its
// statistics and skills, and random tables for its starting inventory, money
// and spells. Its inventory, affects and scheduled actions are parts of their
// own (inventory.h, affectlist.h, schedule.h) that the character forwards to.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "world/entnames.h"
#include "chars/affect.h"
#include "chars/charact.h"
#include "chars/charcodes.h"
#include "chars/charrec.h"
#include "chars/damage.h"
#include "world/entity.h"
#include "chars/figure.h"
#include "chars/viseffect.h"
#include "items/objrec.h"
#include "world/ownimage.h"
#include "map/path.h"
#include "world/position.h"
#include "world/swatch.h"

class AffectList;
class FightManager;
class Inventory;
class ScheduledActions;
class Game;
class IsoTile;
class ItemManager;
class Location;
class Object;
class PathFinder;
struct PathResult;
class WorldMap;

// The kind of a wound that no resistance lessens: bleeding. The other kinds
// are the damage kinds, 0 (physical) to 4, each with its resistance.
constexpr int32_t kUnresistedWound = -1;

// The bonus of a statistic's value: the first row of the table whose
// threshold is at most the value (raised to at least 1 first).
int32_t StatBonusOf(int32_t value);

class Character : public Entity, public StopWatchOwner {
public:
    // A character of record `index`, rolled and given its starting objects,
    // money and spells, then registered with `items` as a non-player
    // character; its class's chunk runs, its class is set and "oncreate"
    // fires.
    Character(lua_State* L, ItemManager& items, int32_t index);
    // A blank player character (database index -1, no sprites) for loading
    // a saved game; `items` adopts it.
    Character(lua_State* L, ItemManager& items);
    // Its carried objects go with it and it leaves its cell of the current
    // map. Characters that knew it as an enemy find it gone by themselves.
    ~Character() override;

    uint32_t GetTag() const override { return MakeTag("CHAR"); }
    void CacheLuaTriggers() override;
    // "%s%s%s": prefix, name, suffix.
    std::string GetName() const override;
    // "%s%s%s" for a count of 1, else "%d %s%s": the count, the name and the
    // plural suffix.
    std::string FormatCountedName(int32_t count) const;
    // Its own image when it has one, else its figure in the characters'
    // sprite cache.
    PlayableMultiAnim* GetSprite() override;
    // Its record of "charsa.dat".
    std::vector<uint8_t> LoadScriptRecord() const override;
    uint32_t CharacterFlags() const override;

    void Save(SaveStream& stream) override;
    // Fails on a wrong check word, a record the database lacks, a count the
    // stream cannot hold, a reference to nothing, a scheduled record of an
    // unknown kind, a visual effect of an unknown id, and a path that does
    // not load.
    void Load(LoadStream& stream) override;

    // Statistic i plus the bonuses of the equipped objects, at least 1; its
    // bonus; hit points and their maximum with the equipped objects' bonus.
    int32_t GetStat(int32_t i) const;
    int32_t GetStatBonus(int32_t i) const;
    int32_t GetHP() const;
    int32_t GetMaxHP() const;

    // Move the character and everything it carries.
    void SetMap(uint32_t map);
    void SetSquare(int32_t x, int32_t y);
    // Puts the character on (x, y) of `map` (0: the current map), taking it
    // off its cell and onto the new one where those lie on the current map.
    // On the current map a cell that does not admit it gives way to the
    // first neighbour that does (row by row from y - 1, the exit cells
    // passed over); with none, the cell stays.
    void BeamToMap(uint32_t map, int32_t x, int32_t y);
    // BeamToMap on the current map.
    void BeamTo(int32_t x, int32_t y);
    // Puts the character on the area's reference point of `map` (0: the
    // current map), or on the current map, when that is taken, on the first
    // free square of the rings around it that is no exit; the rings go on
    // while they meet the area (the first two always) and the map.
    void BeamToMapNear(uint32_t map, const Location& area);
    void BeamToNear(const Location& area);

    void LearnSpell(int32_t id);   // appended when not known
    void ForgetSpell(int32_t id);  // the others keep their order
    bool IsSpellKnown(int32_t id) const;

    // The "say" hook, with the text as plain lower-case 8-bit text.
    void Say(Character* other, const std::string& text);

    // Active while its map is the current one: "onactivate" sets the flag,
    // "ondeactivate" clears it. Only an active character hears its stop
    // watches.
    void CallOnActivate();
    void CallOnDeactivate();
    bool IsActive() const override { return active_ != 0; }
    // The "onevent" hook with a stop watch's identifier.
    void CallOnEvent(const std::string& identifier) override;

    // Once per tick: the affects' update, and when that finds the character
    // dead (reported once until its hit points rise above 0 again), its
    // death. Answers 0 when it leaves the world: the item manager deletes it.
    int32_t Tick() override;

    // The inventory (chars/inventory.h), which says what each of these does;
    // the character lends it its hands and its item manager.
    Inventory& inventory() { return *inventory_; }
    const Inventory& inventory() const { return *inventory_; }
    int32_t AddToInventory(Object* object, int32_t count, bool stack);
    int32_t RemoveFromInventory(Object* object, int32_t count);
    int32_t Equip(Object* object);
    int32_t Unequip(Object* object);
    int32_t IsEquipped(const Object* object) const;
    bool IsCarrying(const Object* object) const;
    Object* GetUsedWeapon() const;
    Object* GetEquippedAmmoFor(const Object* weapon) const;
    Object* FindAmmoFor(const Object* weapon) const;
    Object* FindCarriedObject(int32_t start, int32_t equipped_filter, int32_t class_mask) const;
    Object* GetSpareMeleeWeapon() const;
    Object* GetSpareRangedWeapon() const;
    int32_t AutoSwitchWeapon();
    void ForgetCarried(const Object* object);
    // Every carried object, first to last, unequipped and taken out of the
    // inventory, is left lying on the character's square (on its cell, when
    // that lies on the current map).
    void DropEverything();
    // A party member is told what an inventory result other than done
    // means: not enough hands, a weapon already equipped, too many of the
    // item class, or that `object` cannot be equipped.
    void ReportInventoryResult(int32_t result, const Object* object) const;
    // The words of that message, whoever the character is; empty for a
    // result that has none.
    std::string InventoryResultText(int32_t result, const Object* object) const;

    // Money: objects of the money templates, one per denomination (0
    // copper, 1 silver, 2 gold). GetMoney is the worth of that
    // denomination's coins in the smallest coin, of all three for -1, and 0
    // for any other denomination.
    int32_t GetMoney(int32_t denomination) const;
    // Adds `amount` coins of a denomination as one object of its template,
    // with stacking.
    void AddMoney(int32_t denomination, int32_t amount);
    // Takes `amount` coins of a denomination, the last carried first. False,
    // taking nothing, when there are not that many (or the amount is below 0).
    bool SubMoney(int32_t denomination, int32_t amount);

    // What the carried load does: weight times quantity of every carried
    // object and its contents; the weight the character carries without
    // penalty (at least 10); and the penalty of the excess, 0 or below.
    int32_t GetCarriedWeight() const;
    int32_t GetWeightAllowance() const;
    int32_t GetEncumbranceMod() const;
    // The penalty of being tired, 0 down to -100.
    int32_t GetExhaustionMod() const;
    // Speed from dexterity, equipment, affects and the penalties; at least
    // 1, and larger is slower.
    void RecomputeSpeed();

    // The affects (chars/affectlist.h), which says what each of these does;
    // the character's fixed block keeps their count.
    AffectList& affect_list() { return *affects_; }
    const AffectList& affect_list() const { return *affects_; }
    int32_t AddAffect(int32_t type, int32_t duration, uint8_t p1, uint8_t p2);
    int32_t AddAffect(const Affect& affect);
    int32_t RemoveAffect(int32_t index);
    int32_t FindAffect(int32_t type, int32_t start = 0) const;
    AffectModifiers AffectTotals() const;
    // One update: affects act and count down (a party member is told of the
    // ones that run out), bleeding wounds, the recovery timer counts up and
    // the speed is recomputed. Answers whether the character lives: its hit
    // points with the equipped objects' bonus above 0.
    bool UpdateAffects();
    // Takes hit points: `amount` lessened by the resistance of the damage
    // kind (none for kUnresistedWound), at least 1, down to where GetHP is 0
    // but no further. A physical wound splashes, and a hemophiliac's may
    // start it bleeding. Answers the hit points the wound was worth; 0 for an amount
    // of 0.
    int32_t Wound(int32_t kind, int32_t amount);
    // Visual effects: `front` before the figure and `back` behind it, each
    // unless -1, tinted by `colour` (0x00RRGGBB, -1 for none). They go when
    // their animations end, which the update sees to.
    void AddEffect(int32_t front, int32_t back, int32_t colour);
    // Removes the first effect of id `front` in front of the figure and the
    // first of id `back` behind it, each unless -1.
    void RemoveEffect(int32_t front, int32_t back);
    const VisualEffectList& front_effects() const { return front_effects_; }
    const VisualEffectList& back_effects() const { return back_effects_; }
    // Gives hit points: `amount` with the healing affects, at least 0, up to
    // the record's maximum (without equipment).
    void Heal(int32_t amount);
    // "ondeath" (kDefaultDeathFlags without the hook) answers the death
    // flags; a party member is told. The hook may delete the character, so
    // this runs only in the item manager's walk, where a deletion waits for
    // the walk's end.
    int32_t Die();

    // Actions: every change a character makes to the world. Each checks
    // that it may happen, asks the hooks, changes the world, tells the
    // player and sets the recovery timer; refusals are results (ActionResult
    // and the inventory's codes), never errors. Hooks may delete the
    // character or the objects: an action ends as soon as its character has
    // gone.

    // A step to (x, y) on the current map; without `perform` only whether it
    // could be taken (0) or is blocked (kMoveBlocked). A step taken tells the
    // scopes, lets the map take the character in (exploring, triggers,
    // exits), costs recovery by the cell's cost and the step's length, and
    // picks up what the options name.
    int32_t PerformMove(int32_t x, int32_t y, bool perform);
    // Takes `count` items (-1: all) of an object lying on the ground, when
    // the character's "onget" and the object's "ontaken" allow it: the
    // object keeps those items and comes into the inventory, and the rest
    // stays on the ground. An object that someone carries or a container
    // holds is not taken.
    int32_t PerformGet(Object* object, int32_t count);
    // Puts `count` items (-1: all) of a carried object on the character's
    // square, when the object's "ondropped" allows it: the object keeps
    // those items and goes, and the rest stays carried in its place.
    int32_t PerformDrop(Object* object, int32_t count);
    // The object's hook and then the character's must allow it; then the
    // inventory's answer, told to a party member.
    int32_t PerformEquip(Object* object);
    int32_t PerformUnequip(Object* object);
    // A cast of a known spell (else kSpellNotKnown) at the target its kind
    // asks for: none, `target.character`, the square (`target.x`,
    // `target.y`) or `target.object`. A character or square farther than
    // the spell's range, or on another map, is kOutOfReach; a spell whose
    // effort would take the caster's exhaustion past its maximum, or one
    // with a recovery cost while the caster recovers, is kNotReady. The
    // cast adds the effort to the exhaustion, runs "oncast" and costs the
    // spell's time in recovery.
    int32_t PerformCast(Spell* spell, const ActionTarget& target);
    // Whether the spell's target, as `target` names it, lies within its
    // range of where the character stands: always for spells without a
    // target or aimed at an object.
    bool IsInCastReach(const Spell& spell, const ActionTarget& target) const;
    // An attack on the target (chars/combat.h); `forced` passes over the
    // friendly check.
    int32_t PerformAttack(Character* target, bool forced);
    // The missile of a throw or a shot at `target` (Game::FireMissile); none
    // without a game.
    void FireMissileAt(Character& target, int32_t definition, int32_t short_range, int32_t max_range);
    // The whole object goes to the receiver when the giver's "ongive" and
    // the receiver's "ongiven" allow it; refused by the receiver, it comes
    // back (kGiftRefused).
    int32_t PerformGive(Object* object, Character* receiver);
    // The object's "onuse"; an answer of 0 uses one item up, when the
    // object is still carried: the object goes with that item, and the rest
    // of a stack stays carried in its place.
    int32_t PerformUse(Object* object);
    // A talk with the other character, in the talk dialog.
    int32_t PerformTalk(Character* other);
    // The fixture's "onuse" when it covers the character's square of the
    // same map; otherwise (or with no fixture) kOutOfReach.
    int32_t PerformUseFixture(Dmi* fixture);
    // What stepping onto the cell costs: its movement-cost byte, or
    // kStepImpossible for an exit cell unless `exit_allowed`, a blocked cell,
    // and an occupied one unless `occupied_allowed`.
    int32_t GetStepCost(const IsoTile& cell, bool occupied_allowed, bool exit_allowed) const;
    static constexpr int32_t kStepImpossible = 0x7FFFFFFF;

    // Scheduled actions (chars/schedule.h, which says what the queue's own
    // operations do): a queue of orders run once per think. The head walks
    // the character along a found path until its target is within reach,
    // then acts.
    ScheduledActions& schedule() { return *schedule_; }
    const ScheduledActions& schedule() const { return *schedule_; }
    void ScheduleAction(ScheduledKind kind, const ActionTarget& target);
    void CancelScheduledActions();
    void PopScheduledAction();
    void RetargetScheduledWalk(int32_t x, int32_t y);
    // One think's worth of the queue: a step of the walk under way, or
    // finished records dropped and the head searched a way for or carried
    // out. Nothing while the recovery timer runs.
    void PerformScheduledActions();
    // The "think" hook, and when it allows it (or there is none) the
    // scheduled actions; for characters away from the current map the
    // "farthink" hook alone.
    void CallThink();
    void CallFarThink();
    const std::deque<ScheduledAction>& scheduled_actions() const;
    // The walk under way, or null.
    const Path* path() const;
    // How its figure shows: facing its last step, walking while it walks.
    const FigurePose& figure() const { return figure_; }
    // Walks the path from now on, its first step at once; a first step that
    // fails ends the walk and cancels the queue.
    void StartWalking(std::unique_ptr<Path> path);
    // Walks the path instead of the walk under way (none, or nothing left
    // to walk: it stops walking), leaving the queue as it is. A ready
    // character takes the first step at once and answers the move's result,
    // a refused step ending the walk; a busy one answers kNotReady and
    // walks from its first think after the recovery.
    int32_t FollowPath(std::unique_ptr<Path> path);
    // Ends the walk under way; the queue stays.
    void StopMoving();
    // Sets out on the way the head order needs into its reach (of kind
    // `kind`), as the path finder answered it: answers true when no way is
    // needed and the order acts now. A partial way retargets a walk to the
    // nearest square reached; no way at all cancels every order. Each order
    // finds its own way (its target's band, a map fixture's squares) and
    // hands it here.
    bool WalkIntoReach(PathResult way, ScheduledKind kind);

    // The party (its list is the item manager's; the party flag follows
    // it). Joining is refused to a seventh member.
    void JoinParty();
    void LeaveParty();
    // Joins or leaves, and the portraits follow.
    void ToggleParty();
    // Moves the character between the player and non-player characters.
    void SetPC(bool player);

    // The fixed block, copied from the record.
    int32_t Word(CharacterField word) const { return fixed_[word]; }
    void SetWord(CharacterField word, int32_t value) { fixed_[word] = value; }
    int32_t database_index() const { return database_index_; }
    int32_t guild() const { return fixed_[kCharGuild]; }
    int32_t sight_radius() const { return fixed_[kCharSightRadius]; }
    bool light_flag() const { return fixed_[kCharLightFlag] != 0; }
    int32_t distortion() const { return fixed_[kCharDistortion]; }
    int32_t sprite_kind() const { return fixed_[kCharSpriteKind]; }
    int32_t hands() const { return fixed_[kCharHands]; }
    int32_t resistance(int32_t kind) const { return fixed_[kCharResistance0 + kind]; }
    int32_t stat(int32_t i) const { return stats_[static_cast<size_t>(i)]; }
    int32_t skill(int32_t i) const { return skills_[static_cast<size_t>(i)]; }
    const Damage& natural_attack() const { return natural_attack_; }

    const std::vector<Object*>& carried() const;
    bool equipped(size_t i) const;
    int32_t hit_points() const { return fixed_[kCharHitPoints]; }
    int32_t max_hit_points() const { return fixed_[kCharMaxHitPoints]; }
    int32_t hands_in_use() const;
    int32_t change_counter() const;
    void NoteChange();
    const std::vector<int32_t>& known_spells() const { return known_spells_; }
    const std::vector<Affect>& affects() const;

    const std::string& name() const { return names_.name; }
    const std::string& gender() const { return names_.gender; }
    int32_t name_length() const { return name_length_; }

    Position& position() { return position_; }
    const Position& position() const { return position_; }

    // Negative while busy: the updates count it up to 0.
    int32_t recovery() const { return recovery_; }
    void set_recovery(int32_t recovery) { recovery_ = recovery; }
    int32_t speed() const { return speed_; }
    bool party_flag() const { return party_flag_ != 0; }
    // The colour its words are shown in, as 0xRRGGBB.
    int32_t text_rgb() const { return (text_red_ & 255) << 16 | (text_green_ & 255) << 8 | (text_blue_ & 255); }
    // The item manager of the game it belongs to.
    ItemManager& items() const { return *items_; }
    bool player_flag() const { return player_flag_ != 0; }
    void set_party_flag(bool on) { party_flag_ = on ? 1 : 0; }
    void set_player_flag(bool on) { player_flag_ = on ? 1 : 0; }
    int32_t text_red() const { return text_red_; }
    int32_t text_green() const { return text_green_; }
    int32_t text_blue() const { return text_blue_; }

    // Fight groups it belongs to and protects (chars/fightmngr.h), kept in
    // step with the manager's side: joining a group that is not in use is
    // refused (false), joining twice joins once, and leaving moves the last
    // entry of its list into the hole.
    const std::vector<int32_t>& member_of() const { return member_of_; }
    const std::vector<int32_t>& protected_groups() const { return protected_; }
    bool JoinFightGroup(FightManager& fights, int32_t group);
    void LeaveFightGroup(FightManager& fights, int32_t group);
    bool ProtectFightGroup(FightManager& fights, int32_t group);
    void StopProtectingFightGroup(FightManager& fights, int32_t group);
    // Leaves every group of the running game's manager (it keeps its own
    // lists): it is leaving the world.
    void LeaveAllFightGroups();
    // An attack on this character: the running game's manager tells its
    // groups and their protectors (FightManager::NotifyAttacked); outside a
    // game it only learns its attacker.
    void NotifyAttackedBy(Character* attacker);
    // The characters it knows as enemies, in the order they became known
    // (the last is the last attacker); one that has gone (died and left the
    // world, or was deleted) is no longer among them.
    std::vector<Character*> known_enemies() const;
    bool KnowsAsEnemy(const Character* other) const;
    // Appended when not known yet; never the character itself.
    void AddKnownEnemy(Character* enemy);
    // The last known enemy moves into the hole.
    void ForgetEnemy(const Character* enemy);
    void SetKnownEnemies(const std::vector<Character*>& enemies);

private:
    // Reads record `index`: all of it, or (reloading after a saved game) only
    // the script chunk and class.
    void LoadFromDatabase(int32_t index, bool reload);
    // What the destructor undoes: its sprites, its cell, its stop watches,
    // its fight groups and what it carries.
    void LeaveTheWorld();
    void TakeRecord(const CharacterRecord& record);
    void RollStatsAndSkills(const CharacterRecord& record);
    void TakeStartingInventory(const CharacterRecord& record);
    void TakeInventoryEntry(const InventoryEntry& entry);
    void GiveObjects(const InventoryChoice& choice);
    void TakeStartingSpells(const CharacterRecord& record);
    void SetSpriteKind(int32_t kind);
    void RecomputeNameLength();

    void SyncAffectCount();
    // Affects act and count down; the bleeding of the walk.
    int64_t RunAffects();
    // Leaves the world after a death with these flags, as far as the
    // character itself can: drops what it carries (kDeathDropsObjects),
    // leaves its cell and the party, and "ondeactivate" fires. The item
    // manager deletes it.
    void LeaveWorld(int32_t flags);

    void LoadEnemies(LoadStream& stream);
    // Joins again, in the running game's manager, the groups its loaded lists
    // name; fails on a group not in use or named twice.
    void RejoinFightGroups(LoadStream& stream);
    void LoadEffectsAndPath(LoadStream& stream);

    // Actions and the queue.
    bool StandsOnCurrentMap() const;
    void UpdateFigure();
    void AutoTake();
    void StepBack(WorldMap& world, int32_t x, int32_t y, int32_t old_x, int32_t old_y);
    void RunOnCast(Spell& spell, const ActionTarget& target);
    bool IsScheduledFinished(const ScheduledAction& action) const;
    void DropFinishedScheduled();
    int32_t WalkPath();
    void ActOnHead();
    PathResult FindWayForHead(const ScheduledAction& head, PathFinder& paths) const;
    PathResult FindWayToCast(const ScheduledAction& head, PathFinder& paths) const;
    PathResult FindWayToFixture(const ScheduledAction& head, PathFinder& paths) const;
    void StrikeScheduled(const ScheduledAction& order);

    ItemManager* items_;
    int32_t record_length_ = 0;
    int32_t database_index_ = -1;
    std::array<int32_t, kCharFixedWords> fixed_{};
    std::array<int32_t, kCharStatCount> stats_{};
    std::array<int32_t, kCharSkillCount> skills_{};
    Damage natural_attack_;

    std::unique_ptr<Inventory> inventory_;
    std::unique_ptr<AffectList> affects_;
    VisualEffectList back_effects_;
    VisualEffectList front_effects_;
    std::vector<int32_t> known_spells_;
    // Its death has been reported, and is not again until it lives again. A
    // loaded character's is not: one killed after its update and saved
    // before the next still has its death to report.
    bool death_reported_ = false;

    EntityNames names_;
    int32_t name_length_ = 0;

    Position position_;
    int32_t pixel_x_ = 0;
    int32_t pixel_y_ = 0;
    int32_t offset_x_ = 0;
    int32_t offset_y_ = 0;
    int32_t subpixel_x_ = 0;
    int32_t subpixel_y_ = 0;

    int32_t recovery_ = -1;
    int32_t speed_ = 0;
    std::unique_ptr<ScheduledActions> schedule_;
    FigurePose figure_;
    // A step was taken and its recovery still runs.
    bool stepping_ = false;
    std::vector<int32_t> member_of_;
    std::vector<int32_t> protected_;
    std::vector<WorldRef<Character>> known_enemies_;
    int32_t party_flag_ = 0;
    int32_t player_flag_ = 1;
    int32_t text_red_ = 0;
    int32_t text_green_ = 0;
    int32_t text_blue_ = 0;
    // The activation flag: the record's further word after the text colour.
    int32_t active_ = 0;
    OwnImage own_sprite_;
    // The figure this character holds a reference on in the characters'
    // sprite cache.
    int32_t referenced_kind_ = -1;
};

// A new character of record `index` in `game`, beamed to (x, y) of `map`
// (0: the game's current map).
Character* MakeCharacter(Game& game, int32_t index, uint32_t map, int32_t x, int32_t y);

// Whether the character database holds record `index` and it parses: what
// must hold before a record that comes from outside (a script, a saved game)
// is made into a character, since making one from a bad record is fatal.
bool IsCharacterRecord(int32_t index);
