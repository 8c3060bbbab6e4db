/*
 * Parses one binary character record through RecordReader in a fixed order: the fixed words,
 * script head, stat and skill dice, names, the three lists, the colour words and the natural
 * attack. Each list's length comes from a fixed word read earlier. That length passes through
 * Count with the least byte size of one entry, so a count that the remaining bytes cannot hold
 * fails the record. Nothing is written out until the reader reports success.
 */
#include "chars/charrec.h"

namespace {

constexpr size_t kLeastInventoryEntry = 16;
constexpr size_t kChoiceSize = 16;
constexpr size_t kLeastSpellEntry = 8;
constexpr size_t kSpellIdSize = 4;

InventoryEntry ReadInventoryEntry(RecordReader& in) {
    InventoryEntry entry;
    entry.chance = in.Word();
    entry.kind = in.Word();
    // Any kind but objects reads only the coin dice, leaving mode and choices empty.
    if (entry.kind != kInventoryObjects) {
        entry.coins = in.Dice();
        return entry;
    }
    const int32_t choices = in.Word();
    entry.mode = in.Word();
    for (int32_t i = in.Count(choices, kChoiceSize); i > 0; --i) {
        InventoryChoice choice;
        choice.count = in.Dice();
        choice.object_id = in.Word();
        entry.choices.push_back(choice);
    }
    return entry;
}

SpellEntry ReadSpellEntry(RecordReader& in) {
    SpellEntry entry;
    entry.chance = in.Word();
    const int32_t ids = in.Word();
    for (int32_t i = in.Count(ids, kSpellIdSize); i > 0; --i) entry.spell_ids.push_back(in.Word());
    return entry;
}

Affect ReadAffect(RecordReader& in) {
    Affect affect;
    affect.type = in.Word();
    const uint32_t parameters = static_cast<uint32_t>(in.Word());
    // The low byte gives p1 and the next byte gives p2, so 0x0A05 gives p1 5 and p2 10; the upper
    // two bytes are dropped.
    affect.p1 = static_cast<uint8_t>(parameters);
    affect.p2 = static_cast<uint8_t>(parameters >> 8);
    affect.duration = in.Word();
    return affect;
}

}  // namespace

bool ParseCharacterRecord(const uint8_t* bytes, size_t size, CharacterRecord* record, size_t* used) {
    RecordReader in(bytes, size);
    CharacterRecord parsed;
    for (int32_t& word : parsed.fixed) word = in.Word();
    parsed.script = ReadScriptHead(in);
    for (DiceRecord& stat : parsed.stats) stat = in.Dice();
    for (DiceRecord& skill : parsed.skills) skill = in.Dice();
    parsed.names = ReadRecordNames(in);
    for (int32_t i = in.Count(parsed.fixed[kCharInventoryEntryCount], kLeastInventoryEntry); i > 0; --i)
        parsed.inventory.push_back(ReadInventoryEntry(in));
    for (int32_t i = in.Count(parsed.fixed[kCharSpellEntryCount], kLeastSpellEntry); i > 0; --i)
        parsed.spells.push_back(ReadSpellEntry(in));
    for (int32_t i = in.Count(parsed.fixed[kCharAffectCount], kAffectRecordSize); i > 0; --i)
        parsed.affects.push_back(ReadAffect(in));
    parsed.red = in.Word();
    parsed.green = in.Word();
    parsed.blue = in.Word();
    parsed.attack = ReadDamageRecord(in);
    // Reads go on after a failure, so this one ok check covers them all; on failure *record is
    // left as it was.
    if (!in.ok()) return false;
    *record = std::move(parsed);
    if (used) *used = in.position();
    return true;
}
