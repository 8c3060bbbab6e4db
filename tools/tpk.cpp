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
// TYPE: BMP and RLE (SOURCE an image the library reads: .bmp .pcx .tga
// .lbm; depth=N picks 8, 15, 16, 24 or 32 bits, 16 by default), FONT (a glyph
// text file, see docs/archive-format.md), SAMP (a .wav or .voc), AUD (a
// 16-bit .wav, stored as ADPCM), anything else (up to four characters) as
// the bytes of SOURCE.
#include <allegro.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/adpcm.h"
#include "support/datafile.h"
#include "writers/dfwriter.h"
#include "support/volume.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct ManifestError {
    std::string text;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ManifestError{where + ": " + what};
}

std::string PaddedType(const std::string& name) {
    std::string type = name;
    if (type.empty() || type.size() > 4) return "";
    type.resize(4, ' ');
    return type;
}

Bytes ReadFileBytes(const std::string& path, const std::string& where) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(where, "cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a font object's words can hold.
constexpr int kLargestCodePoint = 0x10FFFF;
constexpr int kLargestGlyphSide = 0xFFFF;
// Image objects store their sides, sample objects their rate, in 16 bits.
constexpr int kLargestImageSide = 0xFFFF;
constexpr int kLargestSampleRate = 0xFFFF;

// Glyph text: "height H", then per glyph "glyph CODE WIDTH" and H rows of
// WIDTH characters, '#' for a set pixel and '.' for a clear one. Consecutive
// code points form one range.
std::vector<FontRange> ReadGlyphFile(const std::string& path, const std::string& where) {
    std::ifstream in(path);
    if (!in) Fail(where, "cannot read " + path);
    std::vector<FontRange> ranges;
    int height = 0, line_number = 0;
    std::string line;
    // Comments and blank lines may sit between glyphs, never inside one
    // (a row may well begin with '#').
    auto next_line = [&](bool skip_comments) {
        while (std::getline(in, line)) {
            ++line_number;
            if (!skip_comments || (!line.empty() && line[0] != '#')) return true;
        }
        return false;
    };
    const std::string at = path + ":";
    while (next_line(true)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "height") {
            if (!(words >> height) || height <= 0 || height > kLargestGlyphSide) Fail(at + std::to_string(line_number), "bad height");
            continue;
        }
        int code = 0, width = 0;
        if (keyword != "glyph" || !(words >> code >> width) || width <= 0 || width > kLargestGlyphSide ||
            height <= 0)
            Fail(at + std::to_string(line_number), "expected: glyph CODE WIDTH (after height)");
        if (code < 0 || code > kLargestCodePoint) Fail(at + std::to_string(line_number), "bad code point");
        FontGlyph glyph{width, height, {}};
        const int row_bytes = (width + 7) / 8;
        for (int y = 0; y < height; ++y) {
            if (!next_line(false) || static_cast<int>(line.size()) < width)
                Fail(at + std::to_string(line_number), "glyph row too short");
            for (int b = 0; b < row_bytes; ++b) {
                uint8_t bits = 0;
                for (int x = b * 8; x < std::min(width, b * 8 + 8); ++x)
                    if (line[static_cast<size_t>(x)] == '#') bits |= static_cast<uint8_t>(0x80 >> (x % 8));
                glyph.rows.push_back(bits);
            }
        }
        if (ranges.empty() || ranges.back().begin + static_cast<int>(ranges.back().glyphs.size()) != code)
            ranges.push_back(FontRange{code, {}});
        ranges.back().glyphs.push_back(glyph);
    }
    if (ranges.empty()) Fail(path, "no glyphs");
    return ranges;
}

BITMAP* ReadImage(const std::string& path, int depth, const std::string& where) {
    PALETTE palette;
    set_color_conversion(COLORCONV_NONE);
    BITMAP* loaded = load_bitmap(path.c_str(), palette);
    if (!loaded) Fail(where, "cannot read image " + path);
    if (loaded->w > kLargestImageSide || loaded->h > kLargestImageSide) {
        destroy_bitmap(loaded);
        Fail(where, "image wider or taller than 65535 pixels");
    }
    if (bitmap_color_depth(loaded) == depth) return loaded;
    select_palette(palette);
    BITMAP* converted = create_bitmap_ex(depth, loaded->w, loaded->h);
    blit(loaded, converted, 0, 0, 0, 0, loaded->w, loaded->h);
    destroy_bitmap(loaded);
    return converted;
}

struct ObjectOptions {
    bool packed = false;
    bool alpha = false;
    int depth = 16;
};

ObjectOptions ReadOptions(std::istringstream& words, const std::string& where) {
    ObjectOptions options;
    std::string word;
    while (words >> word) {
        if (word == "packed") {
            options.packed = true;
        } else if (word == "alpha") {
            options.alpha = true;
        } else if (word.rfind("depth=", 0) == 0) {
            options.depth = std::atoi(word.c_str() + 6);
            if (options.depth != 8 && options.depth != 15 && options.depth != 16 && options.depth != 24 &&
                options.depth != 32)
                Fail(where, "bad depth " + word);
        } else {
            Fail(where, "unknown option " + word);
        }
    }
    return options;
}

Bytes EncodeSource(const std::string& type, const std::string& path, const ObjectOptions& options,
                   const std::string& where) {
    if (type == "BMP " || type == "RLE ") {
        BITMAP* image = ReadImage(path, options.depth, where);
        Bytes data = type == "BMP " ? EncodeBitmapObject(image, options.alpha) : EncodeRleObject(image, options.alpha);
        destroy_bitmap(image);
        return data;
    }
    if (type == "FONT") return EncodeFontObject(ReadGlyphFile(path, where));
    if (type == "SAMP" || type == "AUD ") {
        SAMPLE* sample = load_sample(path.c_str());
        if (!sample) Fail(where, "cannot read sample " + path);
        if (sample->freq > kLargestSampleRate) {
            destroy_sample(sample);
            Fail(where, "sample rate above 65535 Hz");
        }
        Bytes data = type == "SAMP" ? EncodeSampleObject(sample) : EncodeAudSample(sample);
        destroy_sample(sample);
        if (data.empty()) Fail(where, "AUD needs a 16-bit sample");
        return data;
    }
    return ReadFileBytes(path, where);
}

// The manifest parser: a stack of object lists, the outermost being the
// current entry's.
class Manifest {
public:
    explicit Manifest(std::string directory) : directory_(std::move(directory)) {}

    void Line(const std::string& text, const std::string& where) {
        std::istringstream words(text);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#') return;
        if (keyword == "entry") {
            if (stack_.size() > 1) Fail(where, "entry inside a nested file");
            RequireNoPendingProperties(where);
            FlushEntry();
            stack_.push_back({});
            return;
        }
        if (stack_.empty()) Fail(where, "expected entry first");
        if (keyword == "property") return AddProperty(words, where);
        if (keyword == "object") return AddObject(words, where);
        if (keyword == "import") return Import(words, where);
        if (keyword == "file") {
            DatafileObject file = Take(MakeTypeId("FILE"));
            file.packed = ReadOptions(words, where).packed;
            files_.push_back(file);
            stack_.push_back({});
            return;
        }
        if (keyword == "end") {
            if (stack_.size() < 2) Fail(where, "end without file");
            RequireNoPendingProperties(where);
            DatafileObject file = files_.back();
            files_.pop_back();
            file.children = stack_.back();
            stack_.pop_back();
            stack_.back().push_back(file);
            return;
        }
        Fail(where, "unknown keyword " + keyword);
    }

    std::vector<Bytes> Finish(const std::string& where) {
        if (stack_.size() > 1) Fail(where, "file without end");
        RequireNoPendingProperties(where);
        FlushEntry();
        return entries_;
    }

private:
    // Properties belong to the next object of the same list.
    void RequireNoPendingProperties(const std::string& where) const {
        if (!pending_properties_.empty()) Fail(where, "property without an object");
    }

    void FlushEntry() {
        if (stack_.empty()) return;
        entries_.push_back(EncodeDatafileBody(stack_.back(), ChunkStyle::kArchive,
                                              static_cast<uint32_t>(entries_.size() + 1)));
        stack_.clear();
    }

    DatafileObject Take(uint32_t type) {
        DatafileObject object;
        object.type = type;
        object.properties.swap(pending_properties_);
        return object;
    }

    void AddProperty(std::istringstream& words, const std::string& where) {
        std::string id, text;
        if (!(words >> id) || PaddedType(id).empty()) Fail(where, "expected: property ID TEXT");
        std::getline(words >> std::ws, text);
        pending_properties_.push_back({MakeTypeId(PaddedType(id).c_str()), text});
    }

    void AddObject(std::istringstream& words, const std::string& where) {
        std::string type_name, source;
        if (!(words >> type_name >> source) || PaddedType(type_name).empty())
            Fail(where, "expected: object TYPE SOURCE [options]");
        const std::string type = PaddedType(type_name);
        if (type == "FILE") Fail(where, "use file ... end for nested datafiles");
        const ObjectOptions options = ReadOptions(words, where);
        DatafileObject object = Take(MakeTypeId(type.c_str()));
        object.data = EncodeSource(type, directory_ + source, options, where);
        object.packed = options.packed;
        stack_.back().push_back(object);
    }

    // Every object of an ordinary library datafile, as it is.
    void Import(std::istringstream& words, const std::string& where) {
        std::string source;
        if (!(words >> source)) Fail(where, "expected: import DATAFILE [packed]");
        const bool packed = ReadOptions(words, where).packed;
        if (!pending_properties_.empty()) Fail(where, "properties before import");
        std::vector<DatafileObject> objects;
        if (!ReadLibraryDatafile(directory_ + source, &objects)) Fail(where, "cannot read datafile " + source);
        for (DatafileObject& object : objects) {
            object.packed = packed;
            stack_.back().push_back(object);
        }
    }

    std::string directory_;
    std::vector<std::vector<DatafileObject>> stack_;
    std::vector<DatafileObject> files_;
    std::vector<std::pair<uint32_t, std::string>> pending_properties_;
    std::vector<Bytes> entries_;
};

int Build(const std::string& manifest_path, const std::string& archive_path) {
    std::ifstream in(manifest_path);
    if (!in) {
        std::fprintf(stderr, "tpk: cannot read %s\n", manifest_path.c_str());
        return 1;
    }
    const size_t slash = manifest_path.find_last_of('/');
    Manifest manifest(slash == std::string::npos ? "" : manifest_path.substr(0, slash + 1));
    try {
        std::string line;
        int number = 0;
        while (std::getline(in, line)) manifest.Line(line, manifest_path + ":" + std::to_string(++number));
        if (!WriteBytesToFile(archive_path, BuildVolume(manifest.Finish(manifest_path)))) {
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
