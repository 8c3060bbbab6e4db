/*
 * Parses potion and spell records from bytes in their own field orders, filling *record and *used
 * only when every field fits.
 */
#include "items/spellrec.h"

#include <utility>

bool ParsePotionRecord(const uint8_t* bytes, size_t size, PotionRecord* record, size_t* used) {
    RecordReader in(bytes, size);
    PotionRecord parsed;
    for (int32_t& word : parsed.fixed) word = in.Word();
    parsed.script = ReadScriptHead(in);
    parsed.name = in.Text();
    parsed.icon = in.Word();
    // Checked once after every read: a record cut short answers false and leaves *record as it
    // was.
    if (!in.ok()) return false;
    *record = std::move(parsed);
    if (used) *used = in.position();
    return true;
}

bool ParseSpellRecord(const uint8_t* bytes, size_t size, SpellRecord* record, size_t* used) {
    RecordReader in(bytes, size);
    SpellRecord parsed;
    for (int32_t& word : parsed.fixed) word = in.Word();
    parsed.script = ReadScriptHead(in);
    // Icon before name here, the reverse of a potion.
    parsed.icon = in.Word();
    parsed.name = in.Text();
    if (!in.ok()) return false;
    *record = std::move(parsed);
    if (used) *used = in.position();
    return true;
}
