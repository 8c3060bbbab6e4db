// Making characters and objects from scripts: on a square of the current map
// or another, carried, and refused with a script error (nothing made) for a
// record the database lacks, a map that does not exist or a square off the
// map.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "chars/char.h"
#include "game/itemmngr.h"
#include "items/object.h"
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

}  // namespace
