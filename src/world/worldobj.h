// The base of everything the item manager holds: characters, objects,
// potions, spells, missiles, effects and map fixtures.
#pragma once

#include <cstdint>
#include <memory>

#include "support/persistent.h"

// Character flags the item manager rebuilds its character lists from.
constexpr uint32_t kWorldPlayerFlag = 1;
constexpr uint32_t kWorldPartyFlag = 2;

class WorldObject : public Persistent {
public:
    WorldObject() = default;
    // A registered object is the item manager's to delete (ItemManager::Delete);
    // deleting one by hand is a program error and fatal.
    ~WorldObject() override;
    WorldObject(const WorldObject&) = delete;
    WorldObject& operator=(const WorldObject&) = delete;

    // One game tick. 0 says the object has finished (a character that left
    // the world, a missile that landed, an effect that ran out); the item
    // manager then deletes characters, missiles and effects after the walk.
    virtual int32_t Tick() { return 1; }

    // Characters: kWorldPlayerFlag and kWorldPartyFlag.
    virtual uint32_t CharacterFlags() const { return 0; }

    // Finished or deleted during a walk: every walk skips it, and the item
    // manager deletes it once the walk is over.
    bool dead() const { return dead_; }
    // Held by one of the item manager's owning lists.
    bool registered() const { return registered_; }

private:
    friend class ItemManager;
    template <class T>
    friend class WorldRef;

    // Expires when the object is destroyed: what a WorldRef keeps to tell a
    // live object from freed memory.
    std::weak_ptr<const void> LifeToken() const;

    bool dead_ = false;
    bool registered_ = false;
    mutable std::shared_ptr<const char> life_;  // made on the first request
};
