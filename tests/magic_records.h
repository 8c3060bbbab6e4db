// Potion and spell databases for a test's data directory, written with the
// program's writers.
#pragma once

#include <string>
#include <vector>

#include "items/spellrec.h"
#include "messages_world.h"
#include "writers/gamerecords.h"
#include "writers/recordwriter.h"

namespace magic_records {

// A spell of class `class_name` in chunk 21: icon 1, no effort, the kind and
// range given.
inline SpellRecord SpellOf(const std::string& name, int32_t target_kind, int32_t range = 0, int32_t time = 10,
                           int32_t effort = 0) {
    SpellRecord record;
    record.fixed[kSpellEffort] = effort;
    record.fixed[kSpellTime] = time;
    record.fixed[kSpellTarget] = target_kind;
    record.fixed[kSpellRange] = range;
    record.script = {21, "Caster"};
    record.icon = 1;
    record.name = name;
    return record;
}

inline PotionRecord PotionOf(const std::string& name, int32_t ingredients) {
    PotionRecord record;
    record.fixed[kPotionIngredients] = ingredients;
    record.script = {21, "Drink"};
    record.icon = 1;
    record.name = name;
    return record;
}

// The class chunk: "oncast" keeps its arguments in cast_args, tables by
// their field label ("Bran,Mira", "Bran,4,5"); "ongulp" counts.
inline const char* kMagicChunk = R"(
    function Caster(self)
        self.oncast = function(self, ...)
            local text = ""
            for i = 1, select('#', ...) do
                local v = select(i, ...)
                if type(v) == "table" then v = v.label or "?" end
                text = text .. (i > 1 and "," or "") .. tostring(v)
            end
            cast_args = text
            casts = (casts or 0) + 1
        end
        self.onsave = function(self, stream) end
    end
    function Drink(self)
        self.ongulp = function(self, drinker) gulps = (gulps or 0) + 1 end
    end)";

class MagicWorldTest : public world_records::MessagesWorldTest {
protected:
    void SetUp() override {
        MessagesWorldTest::SetUp();
        world_fakes::Chunks()[21] = kMagicChunk;
    }
    void WriteSpells(const std::vector<SpellRecord>& spells) {
        RecordDatabaseWriter writer;
        for (const SpellRecord& spell : spells)
            ASSERT_TRUE(writer.Add(SpellRecordBytes(spell), TextBytes(spell.name + " described")));
        Write(writer, "spells");
    }
    void WritePotions(const std::vector<PotionRecord>& potions) {
        RecordDatabaseWriter writer;
        for (const PotionRecord& potion : potions)
            ASSERT_TRUE(writer.Add(PotionRecordBytes(potion), TextBytes(potion.name + " described")));
        for (const char* suffix : {".idx", ".dat"}) written_.push_back(std::string("potions") + suffix);
        ASSERT_TRUE(writer.WriteShared((directory_ + "potions.idx").c_str(), (directory_ + "potions.dat").c_str()));
    }
    // Gives the object's table a label that "oncast" reports it by.
    void Label(ScriptedObject* object, const char* label) {
        object->PushTable(L());
        lua_pushstring(L(), label);
        lua_setfield(L(), -2, "label");
        lua_pop(L(), 1);
    }
    std::string Global(const char* name) {
        lua_getglobal(L(), name);
        const char* text = lua_tostring(L(), -1);
        std::string value = text ? text : "";
        lua_pop(L(), 1);
        return value;
    }
};

}  // namespace magic_records
