// A started game over a scratch data directory: small sprite archives for
// the characters' and objects' caches, the character and object databases
// a test writes with the program's writers, and script chunks given as text.
// The item manager makes real characters and objects.
#pragma once

#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chars/char.h"
#include "chars/charrec.h"
#include "game/game.h"
#include "harness/savebytes.h"
#include "harness/mapworld.h"
#include "harness/savefile.h"
#include "harness/worldfakes.h"
#include "game/itemmngr.h"
#include "script/luastate.h"
#include "items/object.h"
#include "items/objrec.h"
#include "sprite_archives.h"
#include "map/worldmap.h"
#include "writers/gamerecords.h"
#include "writers/recordwriter.h"

namespace world_records {

// Items in the scratch sprite archives.
constexpr int kCharacterSprites = 5;  // the demonstration's figures 0-4
constexpr int kObjectSprites = 36;  // and its pictures 0-35

// An object template: no script, icon 1, map sprite 2, weight 1.
inline ObjectRecord Template(int32_t item_class, const std::string& name, const std::string& plural = "s") {
    ObjectRecord record;
    record.fixed[kObjClass] = item_class;
    record.fixed[kObjWeight] = 1;
    record.fixed[kObjSprite] = 2;
    record.fixed[kObjSound] = -1;
    record.icon = 1;
    record.names = {name, "", plural, "a ", "it"};
    if (IsWeaponClass(item_class)) record.damage = DamageRecord{0, 10, 1, 110, 9};
    return record;
}

// A character record: statistics and skills of fixed values (no dice),
// figure 1, two hands, no script.
inline CharacterRecord Person(const std::string& name) {
    CharacterRecord record;
    record.script = {-1, ""};
    record.fixed[kCharSpriteKind] = 1;
    record.fixed[kCharHands] = 2;
    record.fixed[kCharHitPoints] = 20;
    record.fixed[kCharMaxHitPoints] = 20;
    for (DiceRecord& stat : record.stats) stat = {0, 0, 50};
    record.names = {name, "", "", "", "he"};
    record.attack = {0, 10, 2, 110, 12};
    return record;
}

class WorldTest : public sprite_archives::SpriteArchiveTest {
protected:
    void SetUp() override {
        SpriteArchiveTest::SetUp();
        WriteSprites("chars.tpk", kCharacterSprites);
        WriteSprites("objs.tpk", kObjectSprites);
        chunks_.emplace(HostWith(&Host::script_chunks, world_fakes::FreshTextChunks()));
        world_fakes::TickLog().clear();
        world_fakes::DeletionLog().clear();
        game_ = world_fakes::StartGame();
        current_ = std::make_unique<CurrentGameScope>(game_.get());
    }
    void TearDown() override {
        // The world lets go of its sprites before the caches are emptied.
        game_.reset();
        current_.reset();
        chunks_.reset();
        SpriteArchiveTest::TearDown();
    }

    void WriteSprites(const std::string& name, int count) {
        std::vector<DatafileObject> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back(sprite_archives::ImageObject("RLE ", sprite_archives::Plain(16, 3, 3, i, 10, 10)));
        WriteArchive(name, entries);
    }

    // Writes "objs.*": record n is objects[n] with its description pieces;
    // ids from `first` on are empty records up to the money templates when
    // `with_money` is set.
    void WriteObjects(const std::vector<ObjectRecord>& objects,
                      const std::vector<std::vector<std::string>>& descriptions = {}, bool with_money = true) {
        RecordDatabaseWriter writer;
        for (size_t i = 0; i < objects.size(); ++i) {
            const std::vector<std::string> pieces = i < descriptions.size() ? descriptions[i] : std::vector<std::string>{};
            ASSERT_TRUE(writer.Add(ObjectRecordBytes(objects[i]), DescriptionBytes(pieces)));
        }
        if (with_money) {
            while (writer.Count() < static_cast<uint32_t>(kFirstMoneyTemplate)) ASSERT_TRUE(writer.Add({}, {}));
            const char* const names[] = {"copper coin", "silver coin", "gold coin"};
            for (int32_t d = 0; d < kMoneyDenominations; ++d) {
                ObjectRecord coin = Template(kMoneyClass, names[d]);
                coin.fixed[kObjFlags] = kObjStackable;
                coin.fixed[kObjValue] = kCoinValues[d];
                ASSERT_TRUE(writer.Add(ObjectRecordBytes(coin), DescriptionBytes({names[d]})));
            }
        }
        Write(writer, "objs");
    }

    // Writes "chars.*": record n is characters[n], each described by its name.
    void WriteCharacters(const std::vector<CharacterRecord>& characters) {
        RecordDatabaseWriter writer;
        for (const CharacterRecord& record : characters)
            ASSERT_TRUE(writer.Add(CharacterRecordBytes(record), TextBytes(record.names.name)));
        Write(writer, "chars");
    }

    // Writes "dmis.*": record n is fixtures[n].
    void WriteDmis(const std::vector<DmiRecord>& fixtures) {
        RecordDatabaseWriter writer;
        for (const DmiRecord& record : fixtures) ASSERT_TRUE(writer.Add(DmiRecordBytes(record), {}));
        Write(writer, "dmis");
    }

    void Write(const RecordDatabaseWriter& writer, const std::string& base) {
        for (const char* suffix : {".idx", ".dat", "a.dat"}) written_.push_back(base + suffix);
        ASSERT_TRUE(writer.Write((directory_ + base + ".idx").c_str(), (directory_ + base + ".dat").c_str(),
                                 (directory_ + base + "a.dat").c_str()));
    }

    // Saves through a file in the data directory (the scripts' chunks need
    // one); a save that fails is a test failure.
    std::vector<uint8_t> Save(Persistent& object) {
        NoteScratch();
        bool ok = false;
        std::vector<uint8_t> bytes = harness::SaveThroughFile(object, directory_ + "scratch.sav", &ok);
        EXPECT_TRUE(ok);
        return bytes;
    }
    bool Load(Persistent& object, const std::vector<uint8_t>& bytes, size_t size) {
        NoteScratch();
        return harness::LoadThroughFile(object, directory_ + "scratch.sav", bytes.data(), size);
    }
    bool Load(Persistent& object, const std::vector<uint8_t>& bytes) { return Load(object, bytes, bytes.size()); }
    void NoteScratch() {
        if (std::find(written_.begin(), written_.end(), "scratch.sav") == written_.end())
            written_.push_back("scratch.sav");
    }

    // Makes a blank map of that size, with no floors, the current map.
    void LoadBlankMap(const char* id, int32_t width, int32_t height) {
        ASSERT_TRUE(WriteBytesToFile(directory_ + "maps.tpk",
                                     harness::MapsArchive({{id, MakeBlankMap(width, height)}})));
        written_.push_back("maps.tpk");
        game_->Map()->LoadMap(FourCharacterId(id), false);
        ASSERT_EQ(game_->Map()->map_id(), FourCharacterId(id));
    }

    Object* NewObject(int32_t template_id) { return new Object(L(), Items(), template_id); }
    // A map fixture of record `record`, given to the item manager as the map
    // gives those it places.
    Dmi* NewDmi(int32_t record, uint32_t map, int32_t x, int32_t y, int32_t layer) {
        auto* fixture = new Dmi(L(), *game_->Scripts(), record, map, x, y, layer);
        Items().AddDmi(fixture);
        return fixture;
    }
    Character* NewCharacter(int32_t index) { return new Character(L(), Items(), index); }

    lua_State* L() const { return game_->ScriptState(); }
    ItemManager& Items() const { return *game_->Items(); }

    void Run(const std::string& text) {
        std::string error;
        ASSERT_TRUE(RunScriptText(L(), text, "=test", &error)) << error;
    }

    std::optional<HostScope> chunks_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<CurrentGameScope> current_;
};

}  // namespace world_records
