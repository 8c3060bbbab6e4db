// Making characters and objects from scripts: on a square of the current map
// or another, carried, and refused with a script error (nothing made) for a
// record the database lacks, a map that does not exist or a square off the
// map.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chars/char.h"
#include "game/itemmngr.h"
#include "items/object.h"
#include "script/luabounds.h"
#include "script_world.h"
#include "map/worldmap.h"

namespace {

class CreationTest : public script_world::ScriptWorldTest {
protected:
    template <class T>
    T* Made(const char* global) {
        return dynamic_cast<T*>(HandleGlobal(global));
    }
    bool HasOccupant(int32_t x, int32_t y, const Entity* entity) {
        const auto& list = game_->Map()->Cell(x, y).occupants();
        return std::find(list.begin(), list.end(), entity) != list.end();
    }
    bool HasObject(int32_t x, int32_t y, const Entity* entity) {
        const auto& list = game_->Map()->Cell(x, y).objects();
        return std::find(list.begin(), list.end(), entity) != list.end();
    }

    // Character 0 of class Packer carries two things of template 0; thing 1
    // is loose; `classes` (chunk 16) defines the classes and the global
    // function `making`, which makes one of them into "made".
    //
    // Then makes it again and again, each time with more room for the
    // script state: it runs out of memory at every point of the making in
    // turn (its table, its class function, its starting things and their
    // classes, its hooks looked up, "oncreate", its handle). Each time the
    // script gets the memory error, and what stays in the world is either
    // nothing or all of it (a character with the things it carries, and no
    // thing of its apart); given room enough, all of it is made, its
    // scripts run whole ("oncreate" sets "whole").
    //
    // What a making allocates is all kept (the names of the hooks too, but
    // `remade`), so that the collection before a refusal finds nothing to
    // free and the memory runs out at a later point each time round; and
    // any allocation past the bound gets its collection.
    void SweepMemoryWhileMaking(const std::string& classes, const char* making, const std::string& remade) {
        CharacterRecord packer = world_records::Person("packer");
        packer.script = {kClassChunk, "Packer"};
        packer.inventory = {{99, kInventoryObjects, 0, {{{0, 0, 2}, 0}}, {}}};
        WriteCharacters({packer});
        std::vector<ObjectRecord> things;
        for (const char* name : {"Kept", "Loose"}) {
            things.push_back(world_records::Template(script_world::kMiscClassForTests, name));
            things.back().script = {kClassChunk, name};
        }
        WriteObjects(things, {}, false);
        std::string hooks = "Hooks = {";
        for (const char* name : {"think", "farthink", "onattack", "onhit", "ondeath", "say", "ongive", "ongiven",
                                 "onget", "description", "onappraise", "onevent", "onenterscope", "onleavescope",
                                 "onactivate", "ondeactivate", "onequip", "onunequip", "ontaken", "ondropped",
                                 "onuse"})
            if (name != remade) hooks += std::string(name) + " = 1, ";
        world_fakes::Chunks()[kClassChunk] = classes + hooks + "}\nmade = false";
        ASSERT_TRUE(RunScriptText(L(), world_fakes::Chunks()[kClassChunk], "=classes", nullptr));
        std::string error;
        ASSERT_TRUE(CallGlobal(making, &error)) << error;  // the class chunk runs
        Items().Delete(HandleGlobal("made"));
        ScriptLimits tight;
        tight.now = [] { return ScriptLimits::Clock::time_point(); };
        int unmade = 0;
        bool made_whole = false;
        for (size_t room = 0; room < (size_t{1} << 16) && !made_whole; room += 8) {
            lua_gc(L(), LUA_GCCOLLECT, 0);
            tight.memory_bytes = ScriptUsageOf(L()).bytes_now + room;
            SetScriptLimits(L(), tight);
            const bool ran = CallGlobal(making, &error);
            SetScriptLimits(L(), ScriptLimits());
            if (!ran) {
                EXPECT_EQ(error.rfind("not enough memory: scripts may hold", 0), 0u) << room << ": " << error;
            }
            const int32_t characters = Items().Characters().Count(), objects = Items().Objects().Count();
            if (characters + objects == 0) {
                EXPECT_FALSE(ran) << room;
                ++unmade;
                continue;
            }
            ScriptedObject* made = characters > 0 ? static_cast<ScriptedObject*>(Items().Characters().At(0))
                                                  : Items().Objects().At(0);
            if (ran) {
                EXPECT_EQ(HandleGlobal("made"), made) << room;
            }
            made_whole = ran && Whole(made);
            if (auto* character = dynamic_cast<Character*>(made)) {
                EXPECT_EQ(characters, 1) << room;
                EXPECT_EQ(objects, static_cast<int32_t>(character->carried().size())) << room;
                for (const Object* thing : character->carried()) made_whole = made_whole && Whole(thing);
            } else {
                EXPECT_EQ(objects, 1) << room;
            }
            Items().Delete(made);
            EXPECT_EQ(Items().Characters().Count() + Items().Objects().Count(), 0) << room;
        }
        EXPECT_TRUE(made_whole);
        EXPECT_GT(unmade, 10);
    }

private:
    static constexpr int32_t kClassChunk = 16;

    // Calls a global function as the engine calls a hook.
    bool CallGlobal(const char* name, std::string* error) {
        ScriptStackGuard guard(L());
        lua_pushcfunction(L(), ScriptTraceback);
        lua_getglobal(L(), name);
        int status;
        {
            ScriptCall call(L());
            status = lua_pcall(L(), 0, 0, -2);
        }
        if (status != LUA_OK) *error = ScriptFailureMessage(L(), status);
        return status == LUA_OK;
    }
    bool Whole(const ScriptedObject* made) {
        ScriptStackGuard guard(L());
        made->PushTable(L());
        return lua_getfield(L(), -1, "whole") == LUA_TTABLE;
    }
};

TEST_F(CreationTest, CharactersAreMadeOnTheirSquare) {
    Run("here = CreateCharacter(3, 'TOWN', 4, 5)\n"
        "current = CreateCharacter(4, nil, 6, 7)\n"
        "away = CreateCharacter(5, 'CAVE', 1, 1)");
    auto* here = Made<Character>("here");
    auto* current = Made<Character>("current");
    auto* away = Made<Character>("away");
    ASSERT_TRUE(here && current && away) << "each comes back as a handle";
    EXPECT_EQ(Items().Characters().Count(), 3);
    EXPECT_EQ(here->database_index(), 3);
    EXPECT_EQ(Where(here), Spot(Town(), 4, 5));
    EXPECT_TRUE(HasOccupant(4, 5, here));
    EXPECT_EQ(Where(current), Spot(Town(), 6, 7));
    EXPECT_TRUE(HasOccupant(6, 7, current));
    EXPECT_EQ(Where(away), Spot(Cave(), 1, 1));
    EXPECT_FALSE(HasOccupant(1, 1, away)) << "another map's square is no cell of the current map";
    EXPECT_EQ(Items().NonPlayerCharacters().Count(), 3);
}

TEST_F(CreationTest, ObjectsAreMadeOnTheGroundOrCarried) {
    Character* carrier = NewCharacter(0);
    carrier->BeamTo(2, 2);
    SetGlobal("carrier", carrier);
    Run("ground = CreateObject(2, 'TOWN', 6, 7)\n"
        "current = CreateObject(3, nil, 6, 7)\n"
        "away = CreateObject(4, 'CAVE', 2, 3)\n"
        "first = CreateObject(9, carrier) second = CreateObject(9, carrier)");
    auto* ground = Made<Object>("ground");
    auto* current = Made<Object>("current");
    auto* away = Made<Object>("away");
    ASSERT_TRUE(ground && current && away);
    EXPECT_EQ(ground->template_id(), 2);
    EXPECT_EQ(Where(ground), Spot(Town(), 6, 7));
    EXPECT_TRUE(HasObject(6, 7, ground));
    EXPECT_TRUE(HasObject(6, 7, current));
    EXPECT_EQ(Where(away), Spot(Cave(), 2, 3));
    EXPECT_FALSE(HasObject(2, 3, away));
    // The second of a stackable template joins the first's stack.
    ASSERT_EQ(carrier->carried().size(), 1u);
    EXPECT_EQ(carrier->carried()[0], Made<Object>("second"));
    EXPECT_EQ(carrier->carried()[0]->quantity(), 2);
    EXPECT_EQ(carrier->carried()[0]->owner(), carrier);
}

TEST_F(CreationTest, ArgumentsThatNameNothingMakeNothing) {
    Character* carrier = NewCharacter(0);
    SetGlobal("carrier", carrier);
    Object* box = new Object(L(), Items(), 1);
    SetGlobal("box", box);
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"CreateCharacter(7, 'TOWN', 1, 1)", "bad argument #1 to 'CreateCharacter' (no such character record)"},
        {"CreateCharacter(-1, 'TOWN', 1, 1)", "(no such character record)"},
        {"CreateCharacter('hero', 'TOWN', 1, 1)", "(number expected, got string)"},
        {"CreateCharacter(0, 'MOON', 1, 1)", "bad argument #2 to 'CreateCharacter' (no such map)"},
        {"CreateCharacter(0, 'TOWN', 24, 1)", "bad argument #3 to 'CreateCharacter' (square off the map)"},
        {"CreateCharacter(0, nil, 1, -1)", "(square off the map)"},
        {"CreateCharacter(0, 'CAVE', -1, 1)", "(square off the map)"},
        {"CreateCharacter(0, 'CAVE', 6, 1)", "bad argument #3 to 'CreateCharacter' (square off the map)"},
        {"CreateCharacter(0, nil, 1)", "bad argument #4 to 'CreateCharacter' (number expected, got no value)"},
        {"CreateObject(10, nil, 1, 1)", "bad argument #1 to 'CreateObject' (no such object record)"},
        {"CreateObject(-5, carrier)", "(no such object record)"},
        {"CreateObject(0, box)", "bad argument #2 to 'CreateObject' (character expected, got table)"},
        {"CreateObject(0, {})", "(character expected, got table)"},
        {"CreateObject(0, 'MOON', 1, 1)", "bad argument #2 to 'CreateObject' (no such map)"},
        {"CreateObject(0, nil, 0, 24)", "bad argument #3 to 'CreateObject' (square off the map)"},
        {"CreateObject(0, 'CAVE', 100, 100)", "bad argument #3 to 'CreateObject' (square off the map)"},
    };
    for (const Case& c : cases) {
        const std::string error = RunFailing(c.call);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.call << "\n" << error;
    }
    EXPECT_EQ(Items().Characters().Count(), 1);
    EXPECT_EQ(Items().Objects().Count(), 1);
    EXPECT_TRUE(carrier->carried().empty());
}

TEST_F(CreationTest, NilNamesNoMapWhenNoneIsCurrent) {
    game_->Map()->LoadMap(0, false);
    const std::string error = RunFailing("CreateCharacter(0, nil, 1, 1)");
    EXPECT_NE(error.find("bad argument #2 to 'CreateCharacter' (no current map)"), std::string::npos) << error;
    Run("away = CreateObject(0, 'CAVE', 5, 5)");
    EXPECT_NE(GlobalPointer("away"), nullptr) << "a named map needs no current one";
    // Its size comes from its file all the same.
    EXPECT_NE(RunFailing("CreateObject(0, 'CAVE', 6, 5)").find("(square off the map)"), std::string::npos);
    EXPECT_EQ(Items().Objects().Count(), 1);
    EXPECT_EQ(Items().Characters().Count(), 0);
}

TEST_F(CreationTest, RunningOutOfScriptMemoryWhileMakingACharacterLeavesNothingHalfMade) {
    SweepMemoryWhileMaking(
        "function Packer(self) self.notes = {} for i = 1, 20 do self.notes[i] = {i} end\n"
        "  self.oncreate = function(self) self.whole = {true} end end\n"
        "function Kept(self) self.marks = {1, 2, 3} self.oncreate = function(self) self.whole = {true} end end\n"
        "function MakeCharacter() made = CreateCharacter(0, 'TOWN', 4, 5) end\n",
        "MakeCharacter", "onevent");
}

TEST_F(CreationTest, RunningOutOfScriptMemoryWhileMakingAnObjectLeavesNothingHalfMade) {
    SweepMemoryWhileMaking(
        "function Loose(self) self.marks = {1, 2, 3} self.oncreate = function(self) self.whole = {true} end end\n"
        "function MakeObject() made = CreateObject(1, nil, 6, 7) end\n",
        "MakeObject", "onuse");
}

}  // namespace
