// A started game for the slot widgets: a party of two, a queue that records
// what is posted, and spells and potions that are entities with names.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "harness/postedcmds.h"
#include "host/cmdqueue.h"
#include "host/host.h"
#include "world/entity.h"
#include "harness/headless.h"
#include "world_fakes.h"

namespace slot_fixture {

using harness::MakeRecordingQueue;
using harness::Posted;
using harness::PostedLog;


// A spell or potion with a name and nothing else.
template <class Base>
class NamedThing : public Base {
public:
    NamedThing(lua_State* L, std::string name) : Base(L, nullptr), name_(std::move(name)) {}
    void CacheLuaTriggers() override {}
    std::string GetName() const override { return name_; }

private:
    std::string name_;
};

class SlotTest : public world_fakes::GameTest {
protected:
    void SetUp() override {
        harness::InstallHeadless(16);
        queue_host_.emplace(HostWith(&Host::make_command_queue, MakeRecordingQueue));
        world_fakes::GameTest::SetUp();
        PostedLog().clear();
        for (int i = 0; i < 2; ++i) members_[i] = MakeFakeCharacter(i, kWorldPlayerFlag | kWorldPartyFlag);
        stranger_ = MakeFakeCharacter(9);
    }
    void TearDown() override {
        world_fakes::GameTest::TearDown();
        queue_host_.reset();
    }

    Spell* NewSpell(const std::string& name) {
        auto* spell = new NamedThing<Spell>(L(), name);
        Items().AddSpell(spell);
        return spell;
    }
    Potion* NewPotion(const std::string& name) {
        auto* potion = new NamedThing<Potion>(L(), name);
        Items().AddPotion(potion);
        return potion;
    }

    world_fakes::FakeCharacter* members_[2] = {};
    world_fakes::FakeCharacter* stranger_ = nullptr;
    std::optional<HostScope> queue_host_;
};

}  // namespace slot_fixture
