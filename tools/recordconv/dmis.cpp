// Map-fixture sources: one JSON object per fixture record.
#include "recordconv/convert.h"
#include "recordconv/fields.h"
#include "writers/gamerecords.h"

namespace recordconv {

namespace {

// Fixture ids run from 0 up to this; RecordIds refuses any entry whose id would go past it.
constexpr int32_t kLargestDmiId = 9999;
constexpr size_t kFootprintSide = 3;

// Three rows of three squares, the row above the fixture first: '#' for a
// square the fixture is used from, '.' for one it is not.
int32_t ReadFootprint(const Node& rows) {
    if (rows.Size() != kFootprintSide) rows.Fail("must be three rows");
    int32_t mask = 0;
    for (size_t dy = 0; dy < kFootprintSide; ++dy) {
        const std::string row = rows[dy].Text();
        if (row.size() != kFootprintSide || row.find_first_not_of("#.") != std::string::npos)
            rows[dy].Fail("must be three of '#' and '.'");
        // Each '#' sets bit dx + 3 * dy. For rows ["..#", "#..", "..."], the first row's third
        // square sets bit 2 and the second row's first square sets bit 3, so the mask is 4 | 8 =
        // 12.
        for (size_t dx = 0; dx < kFootprintSide; ++dx)
            if (row[dx] == '#') mask |= 1 << (dx + kFootprintSide * dy);
    }
    // A footprint that is all '.' leaves the mask at 0, and that is refused.
    if (mask == 0) rows.Fail("must have at least one '#': a fixture nobody can reach is no use");
    return mask;
}

DmiSource ReadDmi(const Node& entry, RecordIds& ids) {
    DmiSource source;
    std::string key;
    source.id = ids.Next(entry, &key);
    source.record.footprint = ReadFootprint(entry["footprint"]);
    source.record.script = ReadScript(entry);
    entry.CheckAllRead();
    return source;
}

}  // namespace

std::vector<DmiSource> ReadDmis(const std::string& path) {
    const Document document = Document::Read(path);
    const Node root = document.Root();
    const Node records = root["fixtures"];
    root.CheckAllRead();
    std::vector<DmiSource> fixtures;
    RecordIds ids(kLargestDmiId);
    // One RecordIds serves the whole file, so keys are unique and ids rise across all fixtures.
    for (size_t i = 0; i < records.Size(); ++i) fixtures.push_back(ReadDmi(records[i], ids));
    document.CheckAllRead();
    return fixtures;
}

RecordDatabaseWriter DmiDatabase(const std::vector<DmiSource>& fixtures) {
    RecordDatabaseWriter writer;
    for (const DmiSource& source : fixtures) {
        while (static_cast<int32_t>(writer.Count()) < source.id) writer.Add({}, {});
        writer.Add(DmiRecordBytes(source.record), {});
    }
    return writer;
}

}  // namespace recordconv
