// Objects: every item of the world (weapons, armour, rings, lights,
// ammunition, containers, money). Each is made from a template, a record of
// the object database ("objs.idx", "objs.dat", "objsa.dat"), and carries its
// own state: the quantity of a stack, charges, how much of its description
// is known, who carries it or what holds it, its contents, and whether it is
// active (lit, sounding).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "world/entnames.h"
#include "chars/damage.h"
#include "world/entity.h"
#include "map/lightsrc.h"
#include "items/objrec.h"
#include "world/ownimage.h"
#include "world/position.h"

class Character;
class Game;
class ItemManager;
class Sound;

// The objects' hooks, by trigger bit.
enum ObjectHook : uint32_t {
    kObjectOnHit = 1,         // "lli" attacker, target, damage: the damage dealt
    kObjectOnTaken = 2,       // "l" character: 0 refuses
    kObjectOnDropped = 4,     // "l" character: 0 refuses
    kObjectOnUse = 8,         // "l", "ll" or "lii": 0 consumes one item
    kObjectDescription = 16,  // "l" character: a text
    kObjectOnEquip = 32,      // "l" character: 0 refuses
    kObjectOnUnequip = 64,    // "l" character: 0 refuses
};

// What AddItem and RemoveItem answer.
enum ContainerResult : int32_t {
    kContainerDone = 0,
    kNotAContainer = 1,
    kContainerFull = 2,      // as many items as it takes
    kContainerTooHeavy = 3,  // the item would bring it to its weight limit
    kNotInContainer = 4,
    kContainerInItself = 5,  // the item is the container or holds it
};

class Object : public Entity {
public:
    // An object of template `template_id`, registered with `items`; its
    // class's chunk runs, its class is set and "oncreate" fires.
    Object(lua_State* L, ItemManager& items, int32_t template_id);
    // A blank object (template -1) for loading a saved game; `items` adopts it.
    Object(lua_State* L, ItemManager& items);
    // Leaves its carrier, its container, its cell of the current map and
    // its light; its contents go too.
    ~Object() override;

    uint32_t GetTag() const override { return MakeTag("OBJ "); }
    void CacheLuaTriggers() override;
    // "%s%s%s" (prefix, name, suffix) for one item, "%d %s%s" (quantity,
    // name, plural suffix) for a stack.
    std::string GetName() const override;
    PlayableMultiAnim* GetIcon() override;
    PlayableMultiAnim* GetSprite() override;
    // Its record of "objsa.dat": the description pieces.
    std::vector<uint8_t> LoadScriptRecord() const override;

    // Burning, once per tick: an active object that burns its charges loses
    // one (a stack splits one off first), and goes out when none are left.
    int32_t Tick() override;

    void Save(SaveStream& stream) override;
    // Fails on a wrong check word, a template the database lacks, a sprite
    // or sound its archive lacks, a quantity below 1, and references that do
    // not agree: contents that are no objects, lie in another container, are
    // carried or hold their container; a carrier that did not claim it.
    void Load(LoadStream& stream) override;

    // Leaves this object with `count` items and answers a new object holding
    // the rest, which knows of them what this one knows (see
    // CopyStateFrom) and joins the carrier's inventory (without stacking),
    // the same container, or this object's square (its cell, when that lies
    // on the current map): this object, with its identity and its script
    // data, goes on with the items it keeps (taken, dropped, equipped,
    // burning, recharged, filled), and the rest stays where it was. A count
    // that is not below the quantity, or below 1, splits nothing and answers
    // this object.
    Object* Split(int32_t count);

    // Description pieces 0 to `level` joined by blanks; -1 is the knowledge
    // level.
    std::string GetDescription(int32_t level = -1) const;
    // The "description" hook's text for `reader`, else GetDescription().
    std::string DescriptionFor(Character* reader);
    // Raises the knowledge level; never lowers it.
    void SetKnowledgeLevel(int32_t level);
    // What `appraiser` learns: its "onappraise" hook (this object, the
    // knowledge level) answers a text and may answer a new level; without
    // it, an appraiser of a guild reads the level from the class and guild
    // table. The knowledge level rises to that level; the answer is the
    // description, then the hook's text after the byte 1 and a blank.
    std::string Appraise(Character* appraiser);

    // Charges added or taken, at most up to the maximum or down to 0; a
    // stack first splits one item off to take the change. Unlimited charges
    // (-1) and an amount below 1 change nothing.
    int32_t Recharge(int32_t amount);
    int32_t Discharge(int32_t amount);

    // Containers (item class 18). A stack first splits one container off.
    int32_t AddItem(Object* item);
    int32_t RemoveItem(Object* item);
    int32_t RemoveItemAt(int32_t index);
    // Weight times quantity of the contents and their own contents.
    int32_t GetContainedWeight() const;
    // Weight times quantity and the contents'.
    int32_t GetTotalWeight() const;
    // Whether `object` is this one or lies anywhere inside it.
    bool Holds(const Object* object) const;

    // The inventory tells an object it has been equipped or unequipped. An
    // object with charges becomes the one item equipped (a stack splits the
    // rest off), becomes active, starts its sound and lights its light.
    void OnEquipped();
    void OnUnequipped();

    // Its fixed block, the template's words.
    int32_t Word(ObjectField word) const { return fixed_[word]; }
    void SetWord(ObjectField word, int32_t value) { fixed_[word] = value; }
    int32_t template_id() const { return template_id_; }
    int32_t item_class() const { return fixed_[kObjClass]; }
    int32_t flags() const { return fixed_[kObjFlags]; }
    bool HasFlag(int32_t flag) const { return (fixed_[kObjFlags] & flag) != 0; }
    int32_t charges() const { return fixed_[kObjCharges]; }
    int32_t quantity() const { return quantity_; }
    void set_quantity(int32_t quantity) { quantity_ = quantity; }
    int32_t knowledge_level() const { return knowledge_level_; }
    bool active() const { return active_; }
    // Its sound while it is active, or null.
    Sound* sound() const { return sound_; }
    const std::string& name() const { return names_.name; }
    const std::string& gender() const { return names_.gender; }
    int32_t name_length() const { return name_length_; }
    const Damage* damage() const { return damage_.get(); }
    LightSource* light() const { return light_.get(); }
    // A new default light (off) in place of the one it had, which goes:
    // a script's handle to the old light names nothing from then on.
    LightSource* CreateLight();
    // Its light goes, as above; nothing happens without one.
    void DestroyLight();
    bool always_lit() const { return always_lit_ != 0; }

    // The carrier: set by the carrier's inventory.
    Character* owner() const { return owner_; }
    void set_owner(Character* owner) { owner_ = owner; }
    // The container that holds it, or null.
    Object* container() const { return container_; }
    const std::vector<Object*>& contents() const { return contents_; }

    Position& position() { return position_; }
    const Position& position() const { return position_; }

private:
    // Reads the template's record: all of it, or (reloading after a saved
    // game) only the script chunk and class.
    void LoadFromDatabase(int32_t template_id, bool reload);
    // What the destructor undoes: its sound, its carrier and container, its
    // cell, its contents, its sprites and its light.
    void LeaveTheWorld();
    void TakeRecord(const ObjectRecord& record);
    // Every change of its light goes through here, so that the old light is
    // never left behind as a live handle.
    void ReplaceLight(std::unique_ptr<LightSource> light);
    void TakeSpriteReferences();
    void ReleaseSpriteReferences();
    void Activate();
    void Deactivate();
    // Its sound (when it has one) plays, heard from its position, for as
    // long as it is active.
    void AttachSound();
    void DetachSound();
    // One item of a stack to change alone; this object when it is one item.
    Object* SplitOneOff();
    // A new object of this template holding `quantity` items of this stack,
    // placed nowhere, with this object's state.
    Object* NewPartOfStack(int32_t quantity);
    void CopyStateFrom(const Object& original);
    void ChangeCharges(int32_t by);
    void RecomputeNameLength();
    void LeaveCarrierAndContainer();

    void LoadContents(LoadStream& stream);

    ItemManager* items_;
    int32_t template_id_ = -1;
    std::array<int32_t, kObjFixedWords> fixed_{};
    std::unique_ptr<LightSource> light_;
    int32_t always_lit_ = 0;
    EntityNames names_;
    int32_t knowledge_level_ = 0;
    Position position_;
    std::vector<Object*> contents_;
    Object* container_ = nullptr;
    int32_t name_length_ = 0;
    Character* owner_ = nullptr;
    bool active_ = false;
    Sound* sound_ = nullptr;
    int32_t quantity_ = 1;
    OwnImage own_icon_;
    std::unique_ptr<Damage> damage_;
    // The sprite references this object holds in the objects' cache.
    int32_t referenced_sprite_ = -1;
};

// Whether the object database holds record `id` and it parses (an empty
// record does not): what must hold before a template that comes from outside
// is made into an object, since making one from a bad record is fatal.
bool IsObjectRecord(int32_t id);

// Factories of a game's objects. A new object of template `record` at (x, y)
// of `map`, on that cell when the map is the game's current one and the
// square lies on it.
Object* CreateObjectAt(Game& game, int32_t record, uint32_t map, int32_t x, int32_t y);
// A new object of template `record` in the carrier's inventory, stacked with
// what it carries of the same template when it stacks.
Object* CreateObjectCarried(Game& game, int32_t record, Character& carrier);
