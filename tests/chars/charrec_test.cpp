/*
 * Tests the byte format of a character record. FullRecord fills every part, CharacterRecordBytes
 * writes it, and ParseCharacterRecord reads it back. The tests check that parsing and rewriting
 * give the same bytes and that fields sit at fixed offsets. They also check that every shorter
 * buffer and every forged or negative count is refused, and that bytes after the record are not
 * consumed, as reported through the used count.
 */
#include "chars/charrec.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/byteorder.h"
#include "writers/gamerecords.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A record with something in every part: both kinds of inventory entry,
// spells, starting affects, every name.
CharacterRecord FullRecord() {
    CharacterRecord record;
    // Each fixed word holds 100 plus its index, so a value read back names its slot. Sprite kind
    // reads 107, and the first resistance, at byte 84, reads 121.
    for (int32_t i = 0; i < kCharFixedWords; ++i) record.fixed[static_cast<size_t>(i)] = 100 + i;
    record.script = {20, "Hero"};
    // The bonus is the third member, so stats[5] reads back 45.
    for (int32_t i = 0; i < kCharStatCount; ++i) record.stats[static_cast<size_t>(i)] = {2, 10, 40 + i};
    for (int32_t i = 0; i < kCharSkillCount; ++i) record.skills[static_cast<size_t>(i)] = {1, 10, i};
    // Five names, each written with its NUL: 4 + 2 + 4 + 3 + 3 bytes.
    record.names = {"wol", "f", "ves", "a ", "it"};
    InventoryEntry objects;
    objects.chance = 99;
    objects.mode = kInventoryPickOne;
    // Two choices; the second member of each count is the sides (4 in the first), and each
    // choice's own object id follows its count.
    objects.choices = {{{1, 4, 1}, 3}, {{0, 0, 5}, 7}};
    InventoryEntry coins;
    coins.chance = 49;
    coins.kind = 1;
    coins.coins = {3, 6, 10};
    record.inventory = {objects, coins};
    // The first spell entry is written as 99, a count of 3 and the three ids (20 bytes). The
    // second is -1, 1, 3 (12 bytes).
    record.spells = {{99, {0, 1, 2}}, {-1, {3}}};
    // Each affect takes 12 bytes. In the first, after its 4-byte type, 7 and 250 appear as single
    // bytes.
    record.affects = {{13, 7, 250, 0}, {5, 20, 0, 600}};
    record.red = 1;
    record.green = 2;
    record.blue = 3;
    record.attack = {0, 10, 2, 110, 12};
    return record;
}

// Little-endian 32-bit words, for comparing runs of the written record.
Bytes Words(std::initializer_list<int32_t> words) {
    Bytes bytes;
    for (int32_t word : words) AppendLE(bytes, static_cast<uint32_t>(word));
    return bytes;
}

TEST(CharacterRecord, ParsesWhatTheWriterWrites) {
    // Rewriting the parsed record gives the same bytes, so no field is lost in the round trip.
    const Bytes bytes = CharacterRecordBytes(FullRecord());
    CharacterRecord parsed;
    size_t used = 0;
    ASSERT_TRUE(ParseCharacterRecord(bytes.data(), bytes.size(), &parsed, &used));
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(CharacterRecordBytes(parsed), bytes);

    EXPECT_EQ(parsed.fixed[kCharSpriteKind], 107);
    EXPECT_EQ(parsed.fixed[kCharResistance0 + 4], 125);
    EXPECT_EQ(parsed.script.chunk, 20);
    EXPECT_EQ(parsed.script.class_name, "Hero");
    EXPECT_EQ(parsed.stats[5].bonus, 45);
    EXPECT_EQ(parsed.skills[23].bonus, 23);
    EXPECT_EQ(parsed.names.plural, "ves");
    ASSERT_EQ(parsed.inventory.size(), 2u);
    EXPECT_EQ(parsed.inventory[0].choices[1].object_id, 7);
    EXPECT_EQ(parsed.inventory[0].choices[0].count.sides, 4);
    EXPECT_EQ(parsed.inventory[1].coins.bonus, 10);
    ASSERT_EQ(parsed.spells.size(), 2u);
    EXPECT_EQ(parsed.spells[0].spell_ids, (std::vector<int32_t>{0, 1, 2}));
    ASSERT_EQ(parsed.affects.size(), 2u);
    EXPECT_EQ(parsed.affects[0].p2, 250);
    EXPECT_EQ(parsed.affects[1].duration, 600);
    EXPECT_EQ(parsed.blue, 3);
    EXPECT_EQ(parsed.attack.c, 110);
}

// The byte layout itself, not only writer and parser agreeing with each other.
TEST(CharacterRecord, FieldsSitAtTheirOffsets) {
    const Bytes bytes = CharacterRecordBytes(FullRecord());
    EXPECT_EQ(ReadLE32(&bytes[28]), 107u);   // sprite kind
    EXPECT_EQ(ReadLE32(&bytes[32]), 2u);     // affect count, from the list
    EXPECT_EQ(ReadLE32(&bytes[36]), 2u);     // inventory entries
    EXPECT_EQ(ReadLE32(&bytes[40]), 2u);     // spell entries
    EXPECT_EQ(ReadLE32(&bytes[84]), 121u);   // first resistance
    EXPECT_EQ(ReadLE32(&bytes[104]), 20u);   // script chunk
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[108])), "Hero");
    // "Hero" with its NUL is 5 bytes, so the stats start at 113.
    const size_t stats = 108 + 5;
    EXPECT_EQ(ReadLE32(&bytes[stats]), 2u);
    EXPECT_EQ(ReadLE32(&bytes[stats + 8]), 40u);
    // Stats take 72 bytes and skills 288, at three words an entry.
    const size_t names = stats + 72 + 288;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[names])), "wol");
    // wol f ves "a " it, each with its NUL.
    const size_t inventory = names + 4 + 2 + 4 + 3 + 3;
    // The first inventory entry opens with chance 99. Its two choices then take 16 bytes each,
    // hence the 32 skipped before the coin entry.
    EXPECT_EQ(Bytes(bytes.begin() + inventory, bytes.begin() + inventory + 16), Words({99, 0, 2, 1}));
    const size_t coins = inventory + 16 + 32;
    // The coin entry: chance 49, kind 1, then the 3, 6, 10 triple.
    EXPECT_EQ(Bytes(bytes.begin() + coins, bytes.begin() + coins + 20), Words({49, 1, 3, 6, 10}));
    const size_t spells = coins + 20;
    EXPECT_EQ(Bytes(bytes.begin() + spells, bytes.begin() + spells + 20), Words({99, 3, 0, 1, 2}));
    // The affects follow the 12-byte second spell entry.
    const size_t affects = spells + 20 + 12;
    EXPECT_EQ(Bytes(bytes.begin() + affects, bytes.begin() + affects + 12), (Bytes{13, 0, 0, 0, 7, 250, 0, 0, 0, 0, 0, 0}));
    // After the two 12-byte affects come 12 more bytes and then 20 to end the record.
    EXPECT_EQ(bytes.size(), affects + 24 + 12 + 20);
}

// A record cut anywhere ends inside a field: every shorter record is refused.
TEST(CharacterRecord, EveryTruncationIsRefused) {
    const Bytes bytes = CharacterRecordBytes(FullRecord());
    CharacterRecord parsed;
    // Every size from 0 up to one byte short must fail; only the full length parses.
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(ParseCharacterRecord(bytes.data(), size, &parsed)) << size;
    EXPECT_TRUE(ParseCharacterRecord(bytes.data(), bytes.size(), &parsed));
}

// Counts are bounded by the bytes the record holds; nothing is built for
// entries the record cannot hold.
TEST(CharacterRecord, CountsBeyondTheRecordOrNegativeAreRefused) {
    struct Case {
        size_t offset;
        int32_t value;
    };
    const Bytes good = CharacterRecordBytes(FullRecord());
    // The first inventory entry; its word at +8 is the choice count, 2 in the good record.
    const size_t inventory = 108 + 5 + 72 + 288 + 16;
    // Affect, inventory and spell counts, and a choice count, are each set far beyond what the
    // remaining bytes could hold, or negative; each must be refused.
    for (const Case& c : {Case{32, 0x7FFFFFFF}, Case{36, 0x7FFFFFFF}, Case{40, 1 << 24}, Case{32, -1}, Case{36, -2},
                          Case{inventory + 8, 0x7FFFFFFF}, Case{inventory + 8, -1}}) {
        SCOPED_TRACE(c.offset);
        Bytes bytes = good;
        WriteLE32(&bytes[c.offset], static_cast<uint32_t>(c.value));
        CharacterRecord parsed;
        EXPECT_FALSE(ParseCharacterRecord(bytes.data(), bytes.size(), &parsed));
    }
}

// With three extra bytes after the record, parsing still succeeds, and used stops at the record's
// end so a caller can go on from there.
TEST(CharacterRecord, TrailingBytesAreLeftAlone) {
    Bytes bytes = CharacterRecordBytes(FullRecord());
    const size_t size = bytes.size();
    bytes.insert(bytes.end(), {1, 2, 3});
    CharacterRecord parsed;
    size_t used = 0;
    ASSERT_TRUE(ParseCharacterRecord(bytes.data(), bytes.size(), &parsed, &used));
    EXPECT_EQ(used, size);
}

}  // namespace
