// A started game for the slot widgets: a party of two, a queue that records
// what is posted, and spells and potions that are entities with names.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cmdqueue.h"
#include "entity.h"
#include "harness/headless.h"
#include "world_fakes.h"

namespace slot_fixture {

struct Posted {
    CommandCode code;
    intptr_t a, b, c;
    bool operator==(const Posted& other) const {
        return code == other.code && a == other.a && b == other.b && c == other.c;
    }
};
inline void PrintTo(const Posted& p, std::ostream* os) {
    *os << static_cast<int>(p.code) << "(" << p.a << ", " << p.b << ", " << p.c << ")";
}
inline std::vector<Posted>& PostedLog() {
    static std::vector<Posted> log;
    return log;
}

class RecordingQueue : public CommandQueue {
public:
    int32_t Post(CommandCode code, intptr_t a, intptr_t b, intptr_t c) override {
        PostedLog().push_back({code, a, b, c});
        return 0;
    }
    std::unique_ptr<Command> Pop() override { return std::make_unique<Command>(); }
    void SetSubMode(int32_t) override {}
};
inline std::unique_ptr<CommandQueue> MakeRecordingQueue() { return std::make_unique<RecordingQueue>(); }

// A spell or potion: an entity with a name and nothing else.
class NamedThing : public Entity {
public:
    NamedThing(lua_State* L, std::string name) : Entity(L), name_(std::move(name)) {}
    void CacheLuaTriggers() override {}
    uint32_t GetTag() const override { return MakeTag("THNG"); }
    std::string GetName() const override { return name_; }

private:
    std::string name_;
};

class SlotTest : public world_fakes::GameTest {
protected:
    void SetUp() override {
        harness::InstallHeadless(16);
        SetCommandQueueMaker(MakeRecordingQueue);
        world_fakes::GameTest::SetUp();
        PostedLog().clear();
        for (int i = 0; i < 2; ++i) members_[i] = MakeFakeCharacter(i, kWorldPlayerFlag | kWorldPartyFlag);
        stranger_ = MakeFakeCharacter(9);
    }
    void TearDown() override {
        world_fakes::GameTest::TearDown();
        SetCommandQueueMaker(nullptr);
    }

    NamedThing* NewSpell(const std::string& name) {
        auto* spell = new NamedThing(L(), name);
        Items().AddSpell(spell);
        return spell;
    }
    NamedThing* NewPotion(const std::string& name) {
        auto* potion = new NamedThing(L(), name);
        Items().AddPotion(potion);
        return potion;
    }

    world_fakes::FakeCharacter* members_[2] = {};
    world_fakes::FakeCharacter* stranger_ = nullptr;
};

}  // namespace slot_fixture
