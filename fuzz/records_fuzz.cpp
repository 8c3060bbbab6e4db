// Character, object, potion and spell database records, and objects'
// description parts, from untrusted bytes. Input: one byte choosing the kind
// (0 character, 1 object, 2 description, 3 potion, 4 spell), then the record. A record that parses must write
// back as as many bytes as its fields took, and what is written must parse
// and write back unchanged (the writer drops only the reserved bytes and the
// high halves of 16-bit values).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "chars/charrec.h"
#include "items/objrec.h"
#include "items/spellrec.h"
#include "writers/gamerecords.h"

namespace {

template <class Record, class Parse, class Write>
void CheckRecord(const uint8_t* data, size_t size, Parse parse, Write write) {
    Record record;
    size_t used = 0;
    if (!parse(data, size, &record, &used)) return;
    const std::vector<uint8_t> written = write(record);
    if (used > size || written.size() != used) std::abort();
    Record again;
    size_t used_again = 0;
    if (!parse(written.data(), written.size(), &again, &used_again) || used_again != used) std::abort();
    if (write(again) != written) std::abort();
}

void Description(const uint8_t* data, size_t size) {
    size_t total = 0;
    for (const std::string& piece : ParseDescriptionPieces(data, size)) {
        if (piece.empty() || piece.find('\0') != std::string::npos) std::abort();
        total += piece.size() + 1;
    }
    if (total > size + 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    switch (data[0] % 5) {
        case 0:
            CheckRecord<CharacterRecord>(data + 1, size - 1, ParseCharacterRecord, CharacterRecordBytes);
            break;
        case 1:
            CheckRecord<ObjectRecord>(data + 1, size - 1, ParseObjectRecord, ObjectRecordBytes);
            break;
        case 3:
            CheckRecord<PotionRecord>(data + 1, size - 1, ParsePotionRecord, PotionRecordBytes);
            break;
        case 4:
            CheckRecord<SpellRecord>(data + 1, size - 1, ParseSpellRecord, SpellRecordBytes);
            break;
        default: Description(data + 1, size - 1); break;
    }
    return 0;
}
