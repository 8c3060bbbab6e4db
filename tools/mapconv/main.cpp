// mapconv: the demonstration game's maps, from Tiled to "maps.tpk".
//
//   mapconv ARCHIVE MAP.tmj...
//
// Converts each Tiled map (docs/maps-in-tiled.md) and writes the archive:
// the index in the order the maps are given, then the maps as entries 1, 2,
// ... A mistake in a source is reported with its file and JSON path, and
// nothing is written.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "mapconv/convert.h"
#include "mapconv/source.h"
#include "writers/mapwriter.h"
#include "writers/recordwriter.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mapconv ARCHIVE MAP.tmj...\n");
        return 2;
    }
    std::vector<MapIndexRecord> index;
    std::vector<std::vector<uint8_t>> maps;
    std::set<uint32_t> ids;
    try {
        for (int i = 2; i < argc; ++i) {
            const mapconv::ConvertedMap converted = mapconv::ConvertTiledMap(argv[i]);
            if (!ids.insert(converted.id).second)
                throw mapconv::SourceError{std::string(argv[i]) + ": $: a second map with the id " +
                                           FourCharacterText(converted.id)};
            index.push_back({converted.id, static_cast<int32_t>(maps.size() + 1)});
            maps.push_back(EncodeMapFile(converted.map));
        }
    } catch (const mapconv::SourceError& error) {
        std::fprintf(stderr, "mapconv: %s\n", error.text.c_str());
        return 1;
    }
    if (!WriteWholeFile(argv[1], BuildMapsArchive(index, maps))) {
        std::fprintf(stderr, "mapconv: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
