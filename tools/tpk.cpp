// tpk: builds, lists and extracts the resource archives (.tpk).
//
//   tpk build MANIFEST ARCHIVE      build an archive from a manifest
//   tpk list ARCHIVE                list entries, objects and properties
//   tpk extract ARCHIVE ENTRY DIR   write entry ENTRY's objects' data to DIR
//
// Manifest lines (paths relative to the manifest; '#' starts a comment):
//   entry                           begin the next entry (numbered from 0)
//   property ID TEXT...             a property of the next object
//   object TYPE SOURCE [packed] [alpha] [depth=N]
//   file [packed]                   begin a nested datafile ("FILE" object)
//   end                             end the nested datafile
//   import DATAFILE [packed]        every object of an ordinary datafile of
//                                   the library (as its "dat" utility makes)
// TYPE: BMP and RLE (SOURCE an uncompressed BMP of 8, 24 or 32 bits, or a
// TGA; depth=N picks 8, 15, 16, 24 or 32 bits, 16 by default), FONT (a glyph
// text file, see docs/archive-format.md), SAMP (a .wav or .voc), AUD (a
// 16-bit .wav, stored as ADPCM), anything else (up to four characters) as
// the bytes of SOURCE.
#include <allegro.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/datafile.h"
#include "support/volume.h"
#include "support/wholefile.h"
#include "writers/dfwriter.h"
#include "writers/tpksource.h"

namespace {

using Bytes = std::vector<uint8_t>;

int Build(const std::string& manifest_path, const std::string& archive_path) {
    Bytes manifest;
    const WholeFile read = ReadWholeFile(manifest_path.c_str(), &manifest);
    if (read != WholeFile::kRead) {
        std::fprintf(stderr, "tpk: cannot read %s (%s)\n", manifest_path.c_str(), WholeFileProblem(read));
        return 1;
    }
    const size_t slash = manifest_path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "" : manifest_path.substr(0, slash + 1);
    try {
        const std::vector<Bytes> entries =
            BuildArchiveEntries(std::string(manifest.begin(), manifest.end()), directory, manifest_path);
        if (!WriteBytesToFile(archive_path, BuildVolume(entries))) {
            std::fprintf(stderr, "tpk: cannot write %s\n", archive_path.c_str());
            return 1;
        }
    } catch (const ManifestError& error) {
        std::fprintf(stderr, "tpk: %s\n", error.text.c_str());
        return 1;
    }
    return 0;
}

void PrintObjects(const std::vector<DatafileObject>& objects, int depth) {
    for (size_t i = 0; i < objects.size(); ++i) {
        const DatafileObject& object = objects[i];
        std::printf("%*s%zu %s %zu bytes", 2 + 2 * depth, "", i, TypeIdName(object.type).c_str(), object.data.size());
        for (const auto& [id, text] : object.properties) std::printf(" %s=%s", TypeIdName(id).c_str(), text.c_str());
        std::printf("\n");
        PrintObjects(object.children, depth + 1);
    }
}

bool ReadEntryObjects(const std::string& archive, int32_t n, std::vector<DatafileObject>* objects) {
    Bytes body;
    return ReadVolumeEntryBytes(archive.c_str(), n, &body) &&
           ParseDatafileBody(body.data(), body.size(), ChunkStyle::kArchive, objects);
}

int List(const std::string& archive) {
    const int32_t count = VolumeEntryCount(archive.c_str());
    if (count < 0) {
        std::fprintf(stderr, "tpk: %s is no archive\n", archive.c_str());
        return 1;
    }
    std::printf("%s: %d entries\n", archive.c_str(), count);
    int status = 0;
    for (int32_t n = 0; n < count; ++n) {
        VolumeEntry entry{};
        std::vector<DatafileObject> objects;
        const bool usable = ReadVolumeEntry(archive.c_str(), n, &entry);
        std::printf("entry %d: offset %d, size %d\n", n, entry.offset, entry.size);
        if (!usable || !ReadEntryObjects(archive, n, &objects)) {
            std::printf("  (unreadable)\n");
            status = 1;
            continue;
        }
        PrintObjects(objects, 0);
    }
    return status;
}

int Extract(const std::string& archive, int32_t n, const std::string& directory) {
    std::vector<DatafileObject> objects;
    if (!ReadEntryObjects(archive, n, &objects)) {
        std::fprintf(stderr, "tpk: %s has no readable entry %d\n", archive.c_str(), n);
        return 1;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        std::string type = TypeIdName(objects[i].type);
        while (!type.empty() && type.back() == ' ') type.pop_back();
        const std::string path = directory + "/" + std::to_string(n) + "-" + std::to_string(i) + "." + type;
        if (!WriteBytesToFile(path, objects[i].data)) {
            std::fprintf(stderr, "tpk: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

// A whole decimal entry number, or -1.
int32_t EntryNumber(const std::string& text) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    return text.empty() || *end != '\0' || n < 0 || n > INT32_MAX ? -1 : static_cast<int32_t>(n);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: tpk build MANIFEST ARCHIVE\n"
                 "       tpk list ARCHIVE\n"
                 "       tpk extract ARCHIVE ENTRY DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
    set_color_depth(16);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
    if (args.size() == 2 && args[0] == "list") return List(args[1]);
    if (args.size() == 4 && args[0] == "extract" && EntryNumber(args[2]) >= 0)
        return Extract(args[1], EntryNumber(args[2]), args[3]);
    return Usage();
}
