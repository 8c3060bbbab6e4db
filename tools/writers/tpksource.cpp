/*
 * Turns a line-by-line manifest into archive entries, each a datafile body. Manifest keeps a stack
 * of object lists: the bottom one is the current entry's, and each open "file ... end" adds a list
 * above it for that FILE object's children, the FILE itself waiting in files_. Properties are held
 * pending and go to the next object taken; objects are encoded from source files by their type, or
 * copied from a library datafile by import. Every failure throws a ManifestError located as
 * name:line.
 */
#include "writers/tpksource.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>

#include "support/adpcm.h"
#include "support/imagefile.h"
#include "support/volume.h"
#include "support/wholefile.h"

namespace {

using Bytes = std::vector<uint8_t>;

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ManifestError{where + ": " + what};
}

// The lines as std::getline gives them: without their '\n', and no empty
// line after a final one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        // A missing '\n' clamps to the end, so "a\n\nb" gives "a", "" and "b", and an empty text
        // gives no lines.
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// "BMP" becomes "BMP " and "DATA" stays; an empty name or one over four characters gives "", which
// callers refuse.
std::string PaddedType(const std::string& name) {
    std::string type = name;
    if (type.empty() || type.size() > 4) return "";
    type.resize(4, ' ');
    return type;
}

// Every source is read whole, so that a directory, a device or a pipe named
// in a manifest is refused rather than read without end.
Bytes ReadSource(const std::string& path, const std::string& where) {
    Bytes bytes;
    const WholeFile read = ReadWholeFile(path.c_str(), &bytes);
    if (read != WholeFile::kRead) Fail(where, "cannot read " + path + " (" + WholeFileProblem(read) + ")");
    return bytes;
}

std::string ReadSourceText(const std::string& path, const std::string& where) {
    const Bytes bytes = ReadSource(path, where);
    return std::string(bytes.begin(), bytes.end());
}

// Each of `height` lines must hold at least `width` characters; '#' sets a bit, anything else
// leaves it clear, and bits fill each byte from the top. With width 10 a row takes 2 bytes, and
// "#........#" gives 0x80 then 0x40. A short or missing row is reported at line next + 1, kept
// within the file's last line.
FontGlyph ReadGlyphRows(const std::vector<std::string>& lines, size_t* next, int width, int height,
                        const std::string& at) {
    FontGlyph glyph{width, height, {}};
    const int row_bytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        if (*next >= lines.size() || static_cast<int>(lines[*next].size()) < width)
            Fail(at + std::to_string(std::min(*next + 1, lines.size())), "glyph row too short");
        const std::string& line = lines[(*next)++];
        for (int b = 0; b < row_bytes; ++b) {
            uint8_t bits = 0;
            for (int x = b * 8; x < std::min(width, b * 8 + 8); ++x)
                if (line[static_cast<size_t>(x)] == '#') bits |= static_cast<uint8_t>(0x80 >> (x % 8));
            glyph.rows.push_back(bits);
        }
    }
    return glyph;
}

// The defaults when a line names no options: unpacked, no alpha, 16 bits.
struct ObjectOptions {
    bool packed = false;
    bool alpha = false;
    int depth = 16;
};

// Reads every remaining word, and a later depth overrides an earlier one. file and import keep
// only packed, so alpha and depth are accepted there and have no effect.
ObjectOptions ReadOptions(std::istringstream& words, const std::string& where) {
    ObjectOptions options;
    std::string word;
    while (words >> word) {
        if (word == "packed") {
            options.packed = true;
        } else if (word == "alpha") {
            options.alpha = true;
        } else if (word.rfind("depth=", 0) == 0) {
            const std::string depth = word.substr(6);
            if (depth != "8" && depth != "15" && depth != "16" && depth != "24" && depth != "32")
                Fail(where, "bad depth " + word);
            options.depth = std::stoi(depth);
        } else {
            Fail(where, "unknown option " + word);
        }
    }
    return options;
}

// The last '.' or '/' decides, so "sounds.x/boom" has no extension and "BOOM.WAV" gives "wav".
std::string LowerExtension(const std::string& path) {
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// A .wav or .voc file's bytes through the library's readers, from memory.
SAMPLE* DecodeSample(Bytes bytes, const std::string& path) {
    const std::string extension = LowerExtension(path);
    // Any other extension gives nullptr, which EncodeSample reports as an unreadable sample.
    if (extension != "wav" && extension != "voc") return nullptr;
    PACKFILE* stream = OpenMemoryStream(std::move(bytes));
    if (!stream) return nullptr;
    SAMPLE* sample = extension == "wav" ? load_wav_pf(stream) : load_voc_pf(stream);
    pack_fclose(stream);
    return sample;
}

// Once loaded, the sample is destroyed before each failure and after encoding; an empty result
// from the encoder is refused.
Bytes EncodeSample(const std::string& type, const std::string& path, const std::string& where) {
    SAMPLE* sample = DecodeSample(ReadSource(path, where), path);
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

// The type arrives padded to four characters, so it is compared as "BMP " and "AUD "; any other
// type is the file's bytes as they are.
Bytes EncodeSource(const std::string& type, const std::string& path, const ObjectOptions& options,
                   const std::string& where) {
    if (type == "BMP " || type == "RLE ") {
        BITMAP* image = DecodeSourceImage(ReadSource(path, where), options.depth, path, where);
        Bytes data = type == "BMP " ? EncodeBitmapObject(image, options.alpha) : EncodeRleObject(image, options.alpha);
        destroy_bitmap(image);
        return data;
    }
    if (type == "FONT") return EncodeFontObject(ParseGlyphText(ReadSourceText(path, where), path));
    if (type == "SAMP" || type == "AUD ") return EncodeSample(type, path, where);
    return ReadSource(path, where);
}

// The manifest parser: a stack of object lists, the outermost being the
// current entry's.
class Manifest {
public:
    explicit Manifest(std::string directory) : directory_(std::move(directory)) {}

    // A blank line, or one whose first word starts with '#', is skipped; entry closes the current
    // entry and opens the next.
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
        // Every keyword but entry needs an entry open, that is, a stack that is not empty.
        if (stack_.empty()) Fail(where, "expected entry first");
        if (keyword == "property") return AddProperty(words, where);
        if (keyword == "object") return AddObject(words, where);
        if (keyword == "import") return Import(words, where);
        if (keyword == "file") return BeginFile(words, where);
        if (keyword == "end") return EndFile(where);
        Fail(where, "unknown keyword " + keyword);
    }

    // The end of the manifest closes the last entry; an open file or a property left pending fails
    // instead.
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

    // Called only with the stack at one list or none, so back() is the entry's own list; it is
    // encoded with entries_.size() + 1, its position counted from 1.
    void FlushEntry() {
        if (stack_.empty()) return;
        entries_.push_back(EncodeDatafileBody(stack_.back(), ChunkStyle::kArchive,
                                              static_cast<uint32_t>(entries_.size() + 1)));
        stack_.clear();
    }

    // The swap moves the pending properties into the object and leaves the pending list empty for
    // the next one.
    DatafileObject Take(uint32_t type) {
        DatafileObject object;
        object.type = type;
        object.properties.swap(pending_properties_);
        return object;
    }

    // The FILE object waits in files_ until its end, while a new list on the stack gathers its
    // children.
    void BeginFile(std::istringstream& words, const std::string& where) {
        DatafileObject file = Take(MakeTypeId("FILE"));
        file.packed = ReadOptions(words, where).packed;
        files_.push_back(file);
        stack_.push_back({});
    }

    // The inner list becomes the file's children and the file joins the enclosing list, so nested
    // files end up inside their parents.
    void EndFile(const std::string& where) {
        if (stack_.size() < 2) Fail(where, "end without file");
        RequireNoPendingProperties(where);
        DatafileObject file = files_.back();
        files_.pop_back();
        file.children = stack_.back();
        stack_.pop_back();
        stack_.back().push_back(file);
    }

    // The id is padded to four characters and the text is the rest of the line after leading
    // spaces, possibly empty: "property NAME red sword" gives NAME with "red sword".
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
        // The source path is directory_ with the name appended directly, with no separator added
        // between them.
        object.data = EncodeSource(type, directory_ + source, options, where);
        object.packed = options.packed;
        stack_.back().push_back(object);
    }

    // Every object of an ordinary library datafile, as it is.
    void Import(std::istringstream& words, const std::string& where) {
        std::string source;
        if (!(words >> source)) Fail(where, "expected: import DATAFILE [packed]");
        const bool packed = ReadOptions(words, where).packed;
        // Pending properties would have no single object to belong to, so they are refused here.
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

}  // namespace

// Comments and blank lines may sit between glyphs, never inside one (a row
// may well begin with '#').
std::vector<FontRange> ParseGlyphText(const std::string& text, const std::string& name) {
    const std::vector<std::string> lines = Lines(text);
    const std::string at = name + ":";
    std::vector<FontRange> ranges;
    int height = 0;
    // next is the index of the line to read and number its 1-based line number; ReadGlyphRows
    // moves next past the glyph's rows.
    for (size_t next = 0; next < lines.size();) {
        const size_t number = ++next;
        const std::string& line = lines[number - 1];
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        // A height line holds for the glyphs after it and may change between them.
        if (keyword == "height") {
            if (!(words >> height) || height <= 0 || height > kLargestGlyphSide)
                Fail(at + std::to_string(number), "bad height");
            continue;
        }
        int code = 0, width = 0;
        if (keyword != "glyph" || !(words >> code >> width) || width <= 0 || width > kLargestGlyphSide ||
            height <= 0)
            Fail(at + std::to_string(number), "expected: glyph CODE WIDTH (after height)");
        if (code < 0 || code > kLargestCodePoint) Fail(at + std::to_string(number), "bad code point");
        FontGlyph glyph = ReadGlyphRows(lines, &next, width, height, at);
        // A code that follows the last range's end extends it, anything else starts a new range:
        // codes 65, 66 and 70 give a range at 65 of two glyphs and one at 70 of one.
        if (ranges.empty() || ranges.back().begin + static_cast<int>(ranges.back().glyphs.size()) != code)
            ranges.push_back(FontRange{code, {}});
        ranges.back().glyphs.push_back(std::move(glyph));
    }
    if (ranges.empty()) Fail(name, "no glyphs");
    return ranges;
}

BITMAP* DecodeSourceImage(const std::vector<uint8_t>& bytes, int depth, const std::string& path,
                          const std::string& where) {
    // Colour conversion is off while loading so the image keeps the file's own depth, and the old
    // setting comes back at once.
    PALETTE palette;
    const int old_conversion = get_color_conversion();
    set_color_conversion(COLORCONV_NONE);
    BITMAP* loaded = DecodeImage(bytes, palette);
    set_color_conversion(old_conversion);
    if (!loaded) Fail(where, "cannot read image " + path);
    if (loaded->w > kLargestImageSide || loaded->h > kLargestImageSide) {
        destroy_bitmap(loaded);
        Fail(where, "image wider or taller than 65535 pixels");
    }
    if (bitmap_color_depth(loaded) == depth) return loaded;
    // For another depth the file's palette is selected so that blit converts paletted colours with
    // it; the caller owns whichever bitmap is returned.
    select_palette(palette);
    BITMAP* converted = create_bitmap_ex(depth, loaded->w, loaded->h);
    if (converted) blit(loaded, converted, 0, 0, 0, 0, loaded->w, loaded->h);
    destroy_bitmap(loaded);
    if (!converted) Fail(where, "out of memory for image " + path);
    return converted;
}

std::vector<std::vector<uint8_t>> BuildArchiveEntries(const std::string& text, const std::string& directory,
                                                      const std::string& name) {
    Manifest manifest(directory);
    const std::vector<std::string> lines = Lines(text);
    // Each line is located as name:N, counting from 1.
    for (size_t i = 0; i < lines.size(); ++i) manifest.Line(lines[i], name + ":" + std::to_string(i + 1));
    return manifest.Finish(name);
}
