#include "world/entity.h"

#include <gtest/gtest.h>

#include "world/sprmngr.h"
#include "world_records.h"

namespace {

class Icon : public Entity {
public:
    Icon(lua_State* L, int32_t index) : Entity(L) { SetIconIndex(index); }
    void CacheLuaTriggers() override {}
    uint32_t GetTag() const override { return MakeTag("ICON"); }
    std::string GetName() const override { return "icon"; }
};

using EntityTest = world_records::WorldTest;

TEST_F(EntityTest, SavesTriggerBitsThenIconIndex) {
    Icon none(L(), -1);
    EXPECT_EQ(none.GetIcon(), nullptr);
    EXPECT_EQ(none.GetSprite(), nullptr);
    EXPECT_TRUE(none.LoadScriptRecord().empty());
    Icon icon(L(), 12);
    const auto bytes = harness::SaveToBytes(icon);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'I', 'C', 'O', 'N', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 12}));
    ASSERT_TRUE(harness::LoadFromBytes(none, bytes));
    EXPECT_EQ(none.icon_index(), 12);
    EXPECT_FALSE(harness::LoadFromBytes(none, {bytes.begin(), bytes.end() - 1}));
}

// An entity holds one reference on its icon in the objects' cache, moved by
// loading and let go when it goes.
TEST_F(EntityTest, HoldsOneReferenceOnItsIcon) {
    {
        Icon icon(L(), 3);
        EXPECT_EQ(ObjectSprites().GetRefCount(3), 1);
        Icon other(L(), 5);
        ASSERT_TRUE(harness::LoadFromBytes(other, harness::SaveToBytes(icon)));
        EXPECT_EQ(ObjectSprites().GetRefCount(3), 2);
        EXPECT_EQ(ObjectSprites().GetRefCount(5), 0);
    }
    EXPECT_EQ(ObjectSprites().GetRefCount(3), 0);
}

// A saved icon index that the archive does not hold fails the load rather
// than the program.
TEST_F(EntityTest, IconIndexBeyondTheArchiveFailsTheLoad) {
    Icon icon(L(), 3);
    std::vector<uint8_t> bytes = harness::SaveToBytes(icon);
    bytes.back() = world_records::kObjectSprites;
    EXPECT_FALSE(harness::LoadFromBytes(icon, bytes));
    EXPECT_EQ(icon.icon_index(), 3);
    bytes.back() = world_records::kObjectSprites - 1;
    EXPECT_TRUE(harness::LoadFromBytes(icon, bytes));
}

}  // namespace
