// The data files a fuzz target's world needs, written once per run into a
// scratch directory that the file manager searches: small sprite archives
// for the characters', objects' and effects' caches, character and object
// databases whose records use every part of their formats, and a map-fixture
// database. Script chunks
// come as text. The seeds of the targets that load saved worlds were saved
// over these very files.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game.h"
#include "harness/headless.h"
#include "script/luachunks.h"
#include "maf/sprite.h"
#include "items/objrec.h"
#include "support/filemngr.h"
#include "support/host.h"
#include "support/volume.h"
#include "writers/dfwriter.h"
#include "writers/gamerecords.h"
#include "writers/recordwriter.h"

namespace world_files {

constexpr int kSpriteItems = 8;

// The object templates: a sword, a burning torch with a light, a stackable
// arrow, a ring equipped when added, a chest.
enum ObjectTemplate : int32_t { kSword, kTorch, kArrows, kRing, kChest };
// The characters: a hero of class "Hero", a creature of no class.
enum CharacterRecordId : int32_t { kHero, kCreature };

inline std::vector<uint8_t> SpriteArchive() {
    std::vector<std::vector<uint8_t>> entries;
    for (int i = 0; i < kSpriteItems; ++i) {
        BITMAP* image = create_bitmap_ex(16, 2, 2);
        clear_to_color(image, makecol_depth(16, 40 * i, 0, 0));
        DatafileObject object;
        object.type = MakeTypeId("RLE ");
        object.data = EncodeRleObject(image, false);
        destroy_bitmap(image);
        entries.push_back(EncodeDatafileBody({object}, ChunkStyle::kArchive));
    }
    return BuildVolume(entries);
}

inline ObjectRecord Template(int32_t item_class, const char* name, int32_t flags) {
    ObjectRecord record;
    record.fixed[kObjClass] = item_class;
    record.fixed[kObjFlags] = flags;
    record.fixed[kObjWeight] = 2;
    record.fixed[kObjSprite] = 2;
    record.fixed[kObjSound] = -1;
    record.icon = 1;
    record.names = {name, "", "s", "a ", "it"};
    if (IsWeaponClass(item_class)) record.damage = DamageRecord{0, 10, 1, 110, 9};
    return record;
}

inline RecordDatabaseWriter Objects() {
    ObjectRecord torch = Template(15, "torch", kObjEquippable | kObjBurns | kObjStackable);
    torch.fixed[kObjCharges] = 100;
    torch.fixed[kObjMaxCharges] = 100;
    torch.light = LightRecord{255, 160, 80, 1, 8, 0};
    ObjectRecord chest = Template(kContainerClass, "chest", kObjContainerFlag);
    chest.fixed[kObjMaxContents] = 4;
    chest.fixed[kObjMaxContentWeight] = 100;
    RecordDatabaseWriter writer;
    const ObjectRecord templates[] = {Template(0, "sword", kObjEquippable), torch,
                                      Template(17, "arrow", kObjStackable),
                                      Template(13, "ring", kObjEquippable | kObjAutoEquip), chest};
    for (const ObjectRecord& record : templates) writer.Add(ObjectRecordBytes(record), DescriptionBytes({"Seen."}));
    return writer;
}

inline RecordDatabaseWriter Characters() {
    CharacterRecord hero;
    hero.script = {20, "Hero"};
    hero.fixed[kCharSpriteKind] = 1;
    hero.fixed[kCharHands] = 2;
    for (DiceRecord& stat : hero.stats) stat = {0, 0, 50};
    hero.names = {"Bran", " the bold", "", "", "he"};
    hero.attack = {0, 10, 2, 110, 12};
    CharacterRecord creature = hero;
    creature.script = {-1, ""};
    creature.names = {"wol", "f", "ves", "a ", "it"};
    RecordDatabaseWriter writer;
    for (const CharacterRecord& record : {hero, creature})
        writer.Add(CharacterRecordBytes(record), TextBytes(record.names.name));
    return writer;
}

// The map fixtures: a lever of class "Lever" covering its own square, a well
// of no class covering all nine.
enum DmiRecordId : int32_t { kLever, kWell };

inline RecordDatabaseWriter Dmis() {
    RecordDatabaseWriter writer;
    writer.Add(DmiRecordBytes(DmiRecord{kFootprintOwnSquare, {21, "Lever"}}));
    writer.Add(DmiRecordBytes(DmiRecord{kFootprintAll, {-1, ""}}));
    return writer;
}

// Two spells and a potion of no class: their saved records name them.
inline RecordDatabaseWriter Spells() {
    RecordDatabaseWriter writer;
    for (int32_t kind : {0, 2}) {
        SpellRecord spell;
        spell.fixed[kSpellTarget] = kind;
        spell.fixed[kSpellRange] = 4;
        spell.icon = 1;
        spell.name = kind == 0 ? "Light" : "Fireball";
        writer.Add(SpellRecordBytes(spell), TextBytes("Bright."));
    }
    return writer;
}

inline RecordDatabaseWriter Potions() {
    PotionRecord potion;
    potion.fixed[kPotionIngredients] = 8;
    potion.icon = 1;
    potion.name = "potion of healing";
    RecordDatabaseWriter writer;
    writer.Add(PotionRecordBytes(potion), TextBytes("Red."));
    return writer;
}

// The "Hero" class reads nothing of its saved data, so that whatever the
// chunk holds loads.
inline const char kHeroChunk[] =
    "function Hero(self) self.onload = function(self, stream) end; self.onget = function() return 1 end end";
// Nor does the "Lever" class.
inline const char kLeverChunk[] =
    "function Lever(self) self.onload = function(self, stream) end; self.onuse = function() end end";

inline std::string& ScratchDirectory() {
    static std::string directory;
    return directory;
}

inline void RemoveWorldFiles() {
    for (const char* name : {"chars.tpk", "objs.tpk", "misc.tpk", "objs.idx", "objs.dat", "objsa.dat", "chars.idx",
                             "chars.dat", "charsa.dat", "dmis.idx", "dmis.dat", "dmisa.dat", "spells.idx",
                             "spells.dat", "spellsa.dat", "potions.idx", "potions.dat", "save.sav"})
        std::remove((ScratchDirectory() + name).c_str());
    rmdir(ScratchDirectory().c_str());
}

// Writes the files and starts the file manager on them; the scratch
// directory's path, with its slash. The files go when the program ends.
inline std::string WriteWorldFiles() {
    harness::InstallHeadless(16);
    InitSprites(16);
    char pattern[] = "/tmp/world_files_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    const std::string directory = std::string(pattern) + "/";
    ScratchDirectory() = directory;
    std::atexit(RemoveWorldFiles);
    const std::vector<uint8_t> sprites = SpriteArchive();
    const bool written = WriteBytesToFile(directory + "chars.tpk", sprites) &&
                         WriteBytesToFile(directory + "objs.tpk", sprites) &&
                         WriteBytesToFile(directory + "misc.tpk", sprites) &&
                         Objects().Write((directory + "objs.idx").c_str(), (directory + "objs.dat").c_str(),
                                         (directory + "objsa.dat").c_str()) &&
                         Characters().Write((directory + "chars.idx").c_str(), (directory + "chars.dat").c_str(),
                                            (directory + "charsa.dat").c_str()) &&
                         Dmis().Write((directory + "dmis.idx").c_str(), (directory + "dmis.dat").c_str(),
                                      (directory + "dmisa.dat").c_str()) &&
                         Spells().Write((directory + "spells.idx").c_str(), (directory + "spells.dat").c_str(),
                                        (directory + "spellsa.dat").c_str()) &&
                         Potions().WriteShared((directory + "potions.idx").c_str(), (directory + "potions.dat").c_str());
    if (!written) std::abort();
    FileManager::InitWithBase(nullptr, directory.c_str());
    // Installed until the process ends, as the files stay.
    static const HostScope* const chunks = new HostScope(HostWith(&Host::script_chunks, [](int32_t n, std::string* text) {
        *text = n == 20 ? kHeroChunk : n == 21 ? kLeverChunk : "";
        return true;
    }));
    (void)chunks;
    return directory;
}

}  // namespace world_files
