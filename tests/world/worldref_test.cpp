/*
 * Tests WorldRef, a reference to a world object that answers null once the item manager has
 * deleted the object. This holds even for a deletion that is still deferred inside a walk.
 * Separately made references all see the one deletion. A reference to a destroyed object does not
 * name a new object made afterwards.
 */
#include "world/worldref.h"

#include <gtest/gtest.h>

#include "world_fakes.h"

namespace {

using world_fakes::FakeList;
using WorldRefTest = world_fakes::GameTest;

TEST_F(WorldRefTest, NamesTheObjectUntilTheManagerDeletesIt) {
    WorldObject* object = Make(FakeList::kObjects)->AsWorldObject();
    const WorldRef<WorldObject> first(object);
    const WorldRef<WorldObject> second(object);
    EXPECT_EQ(first.Get(), object);
    EXPECT_TRUE(second.Is(object));
    Items().Delete(object);
    EXPECT_EQ(first.Get(), nullptr) << "the object is not read once it has gone";
    EXPECT_EQ(second.Get(), nullptr) << "every reference sees the one deletion";
    EXPECT_FALSE(first.Is(object));
    // A reference that named an object stays non-empty after the object goes; only a default
    // reference is Empty.
    EXPECT_FALSE(first.Empty());
}

TEST_F(WorldRefTest, AnObjectDeletedDuringAWalkHasGoneThoughStillThere) {
    WorldObject* object = Make(FakeList::kMissiles)->AsWorldObject();
    const WorldRef<WorldObject> ref(object);
    Items().Walk(Items().Missiles(), WalkOrder::kFirstToLast, [&](WorldObject* member) {
        Items().Delete(member);
        // The member is still registered, yet the reference already answers null.
        EXPECT_TRUE(member->registered()) << "deletion waits for the walk's end";
        EXPECT_EQ(ref.Get(), nullptr);
    });
    EXPECT_EQ(ref.Get(), nullptr);
}

// A new object at the address of a destroyed one is not the one named.
TEST_F(WorldRefTest, AnotherObjectIsNotNamedByTheReferenceOfAGoneOne) {
    WorldRef<WorldObject> ref;
    const WorldObject* gone = nullptr;
    {
        world_fakes::FakeWorldObject unregistered(L(), FakeList::kObjects);
        // The reference is assigned over a default one, and the unregistered fake is destroyed
        // when the scope ends.
        ref = WorldRef<WorldObject>(&unregistered);
        gone = &unregistered;
    }
    WorldObject* next = Make(FakeList::kObjects)->AsWorldObject();
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(ref.Is(next));
    // Is answers false even for the gone object's own address.
    EXPECT_FALSE(ref.Is(gone));
    const WorldRef<WorldObject> none;
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(none.Get(), nullptr);
    // An empty reference does not match null.
    EXPECT_FALSE(none.Is(nullptr));
}

}  // namespace
