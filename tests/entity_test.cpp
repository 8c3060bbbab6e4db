/*
 * Checks Entity's saving and loading through Icon, a minimal subclass that only sets the icon
 * index. An index of -1 gives no icon and no sprite. Saving index 12 writes the tag, four 0xFF
 * bytes, then 12 as a big-endian word, and a stream one byte short fails to load.
 */
#include "entity.h"

#include <gtest/gtest.h>

#include "world_fakes.h"

namespace {

class Icon : public Entity {
public:
    Icon(lua_State* L, int32_t index) : Entity(L) { icon_index_ = index; }
    void CacheLuaTriggers() override {}
    uint32_t GetTag() const override { return MakeTag("ICON"); }
    std::string GetName() const override { return "icon"; }
};

using EntityTest = world_fakes::GameTest;

TEST_F(EntityTest, SavesTriggerBitsThenIconIndex) {
    Icon none(L(), -1);
    EXPECT_EQ(none.GetIcon(), nullptr);
    EXPECT_EQ(none.GetSprite(), nullptr);
    Icon icon(L(), 12);
    const auto bytes = world_fakes::SaveToBytes(icon);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'I', 'C', 'O', 'N', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 12}));
    ASSERT_TRUE(world_fakes::LoadFromBytes(none, bytes));
    EXPECT_EQ(none.icon_index(), 12);
    EXPECT_FALSE(world_fakes::LoadFromBytes(none, {bytes.begin(), bytes.end() - 1}));
}

}  // namespace
