// recordconv: the demonstration game's character, object and missile
// databases from their JSON sources.
//
//   recordconv SOURCE_DIR GAME_DIR
//
// reads SOURCE_DIR/objects.json, spells.json, potions.json, characters.json,
// dmis.json and missiles.json and writes "objs.idx", "objs.dat", "objsa.dat",
// "spells.idx", "spells.dat", "spellsa.dat", "potions.idx", "potions.dat",
// "chars.idx", "chars.dat", "charsa.dat", "dmis.idx", "dmis.dat",
// "dmisa.dat", "misls.idx" and "misls.dat" into
// GAME_DIR. A mistake in a source is reported with its
// file and JSON path, and nothing is written.
#include <cstdio>
#include <string>

#include "recordconv/convert.h"

namespace {

bool WriteDatabase(const RecordDatabaseWriter& writer, const std::string& game, const std::string& name,
                   bool second = true) {
    const std::string base = game + "/" + name;
    const std::string second_path = base + "a.dat";
    if (writer.Write((base + ".idx").c_str(), (base + ".dat").c_str(), second ? second_path.c_str() : nullptr))
        return true;
    std::fprintf(stderr, "recordconv: cannot write %s.idx, .dat or a.dat\n", base.c_str());
    return false;
}

// The potions' descriptions share their data file.
bool WritePotions(const RecordDatabaseWriter& writer, const std::string& game) {
    const std::string base = game + "/potions";
    if (writer.WriteShared((base + ".idx").c_str(), (base + ".dat").c_str())) return true;
    std::fprintf(stderr, "recordconv: cannot write %s.idx or .dat\n", base.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: recordconv SOURCE_DIR GAME_DIR\n");
        return 2;
    }
    const std::string sources = argv[1];
    const std::string game = argv[2];
    try {
        const recordconv::ObjectTable objects = recordconv::ReadObjects(sources + "/objects.json");
        const auto spells = recordconv::ReadSpells(sources + "/spells.json");
        const auto potions = recordconv::ReadPotions(sources + "/potions.json", objects);
        const auto characters = recordconv::ReadCharacters(sources + "/characters.json", objects, spells.ids);
        const auto missiles = recordconv::ReadMissiles(sources + "/missiles.json");
        recordconv::CheckMissilesNamed(objects, missiles, sources + "/objects.json");
        const RecordDatabaseWriter objs = recordconv::ObjectDatabase(objects);
        const RecordDatabaseWriter chars = recordconv::CharacterDatabase(characters);
        const RecordDatabaseWriter dmis = recordconv::DmiDatabase(recordconv::ReadDmis(sources + "/dmis.json"));
        const RecordDatabaseWriter misls = recordconv::MissileDatabase(missiles);
        const bool written = WriteDatabase(objs, game, "objs") &&
                             WriteDatabase(recordconv::SpellDatabase(spells), game, "spells") &&
                             WritePotions(recordconv::PotionDatabase(potions), game) &&
                             WriteDatabase(chars, game, "chars") && WriteDatabase(dmis, game, "dmis") &&
                             WriteDatabase(misls, game, "misls", false);
        return written ? 0 : 1;
    } catch (const recordconv::SourceError& error) {
        std::fprintf(stderr, "recordconv: %s\n", error.text.c_str());
        return 1;
    }
}
