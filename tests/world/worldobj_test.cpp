/*
 * Tests the life token that a world object hands out as a weak_ptr, and IsAlive, which checks an
 * object against such a token. An object stays alive until the item manager deletes it. A deletion
 * inside a walk ends aliveness at once, though the token expires only after the walk.
 */
#include "world/worldobj.h"

#include <gtest/gtest.h>

#include "world_fakes.h"

namespace {

using world_fakes::FakeList;
using LifeTokenTest = world_fakes::GameTest;

TEST_F(LifeTokenTest, ALiveObjectIsAliveUntilTheManagerDeletesIt) {
    WorldObject* object = Make(FakeList::kObjects)->AsWorldObject();
    const std::weak_ptr<const void> token = object->LifeToken();
    EXPECT_TRUE(IsAlive(object, token));
    // Every call answers a token sharing one owner, so neither token orders before the other.
    EXPECT_FALSE(object->LifeToken().owner_before(token) || token.owner_before(object->LifeToken()))
        << "one token per object";
    Items().Delete(object);
    EXPECT_TRUE(token.expired());
    EXPECT_FALSE(IsAlive(object, token)) << "the object is not read once its token has expired";
}

TEST_F(LifeTokenTest, AnObjectDeletedDuringAWalkIsNoLongerAliveThoughStillThere) {
    WorldObject* object = Make(FakeList::kMissiles)->AsWorldObject();
    const std::weak_ptr<const void> token = object->LifeToken();
    Items().Walk(Items().Missiles(), WalkOrder::kFirstToLast, [&](WorldObject* member) {
        Items().Delete(member);
        // Inside the walk the deletion is deferred: the token still holds, but IsAlive already
        // answers false.
        EXPECT_FALSE(token.expired());
        EXPECT_FALSE(IsAlive(object, token));
    });
    EXPECT_TRUE(token.expired());
}

TEST_F(LifeTokenTest, AnotherObjectIsNotAliveUnderAnExpiredToken) {
    std::weak_ptr<const void> token;
    {
        world_fakes::FakeWorldObject unregistered(L(), FakeList::kObjects);
        // The fake is never given to the manager; leaving the scope destroys it and expires its
        // token.
        token = unregistered.LifeToken();
    }
    WorldObject* next = Make(FakeList::kObjects)->AsWorldObject();
    EXPECT_FALSE(IsAlive(next, token));
    // A null object is not alive, even under a live token.
    EXPECT_FALSE(IsAlive(nullptr, next->LifeToken()));
}

}  // namespace
