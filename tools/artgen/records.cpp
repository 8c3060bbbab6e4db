/*
 * Checks that records in two JSON lists don't show the same picture unless one of them names the
 * other. Each list is read whole, and a parse error gives false rather than an exception. Then,
 * per file, records are grouped by field name and integer value, and each new record is compared
 * with every earlier one in its group. Each unshared pair prints one line to stderr.
 */
#include "records.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace art {

namespace {

// Filled from the entry, with "?" as the key when the entry has none.
struct Record {
    std::string key;
    std::string shares_with;
};

// Which picture: the archive and what the picture is for, and its number.
using Picture = std::pair<std::string, long long>;

bool ReadRecords(const std::string& path, const char* list, nlohmann::json* records) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "artgen: cannot read %s\n", path.c_str());
        return false;
    }
    // Parsing without exceptions gives a discarded value on malformed JSON, which the next line
    // tests.
    const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    if (root.is_discarded() || !root.contains(list) || !root[list].is_array()) {
        std::fprintf(stderr, "artgen: %s: no \"%s\" list\n", path.c_str(), list);
        return false;
    }
    *records = root[list];
    return true;
}

// Symmetric: it is enough that either record names the other's key.
bool Share(const Record& a, const Record& b) { return a.shares_with == b.key || b.shares_with == a.key; }

// Notes each record under every picture it names; a picture that an earlier
// record named too is a fault unless the two say they share it.
bool CheckFields(const std::string& path, const nlohmann::json& records, const char* archive,
                 const std::vector<const char*>& fields) {
    bool good = true;
    std::map<Picture, std::vector<Record>> users;
    for (const nlohmann::json& entry : records) {
        if (!entry.is_object()) continue;
        const Record record{entry.value("key", std::string("?")), entry.value("shares_pictures_with", std::string())};
        for (const char* field : fields) {
            // Missing and non-integer values, floating ones included, are not checked.
            if (!entry.contains(field) || !entry[field].is_number_integer()) continue;
            const Picture picture{field, entry[field].get<long long>()};
            // Example: A, B and C all show sprite 5 and none shares. B prints against A, then C
            // against A and against B, three lines in all.
            for (const Record& earlier : users[picture]) {
                if (Share(earlier, record)) continue;
                std::fprintf(stderr,
                             "artgen: %s: records \"%s\" and \"%s\" both show %s %lld of %s; draw each its own "
                             "or say \"shares_pictures_with\"\n",
                             path.c_str(), earlier.key.c_str(), record.key.c_str(), field, picture.second, archive);
                good = false;
            }
            // Added even after a fault, so later records are compared with it too.
            users[picture].push_back(record);
        }
    }
    return good;
}

}  // namespace

bool CheckRecordPictures(const std::string& records_directory) {
    const std::string objects_path = records_directory + "/objects.json";
    const std::string characters_path = records_directory + "/characters.json";
    nlohmann::json objects, characters;
    if (!ReadRecords(objects_path, "objects", &objects) || !ReadRecords(characters_path, "characters", &characters))
        return false;
    // Both checks run before the && so the faults of both files are printed.
    const bool objects_good = CheckFields(objects_path, objects, "objs.tpk", {"icon", "sprite"});
    const bool characters_good = CheckFields(characters_path, characters, "chars.tpk", {"sprite"});
    return objects_good && characters_good;
}

}  // namespace art
