/*
 * Tests object records by building them with the writer ObjectRecordBytes and parsing them back
 * with ParseObjectRecord. The writer serves as the reference layout: a parsed record must consume
 * exactly the written bytes and must write back to the same bytes. Other tests pin the byte
 * offsets of fields, refuse every truncated prefix, and split NUL-terminated description pieces.
 */
#include "items/objrec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byteorder.h"
#include "writers/gamerecords.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each fixed word is filled with 200 + its index, so a word read back shows where it came from.
// For example, the fumble range word is expected to be 236 and the sound word 232.
ObjectRecord Record(int32_t item_class, bool with_light) {
    ObjectRecord record;
    for (int32_t i = 0; i < kObjFixedWords; ++i) record.fixed[static_cast<size_t>(i)] = 200 + i;
    // The class is set after the fill, so its word is the only fixed word that does not hold 200 +
    // index.
    record.fixed[kObjClass] = item_class;
    record.script = {21, "Torch"};
    record.icon = 7;
    record.names = {"torch", "", "es", "a ", "it"};
    // The round-trip test expects damage exactly for the classes up to 5, and none for 6, 15, 18
    // or 19.
    if (IsWeaponClass(item_class)) record.damage = DamageRecord{1, 20, 1, 120, 14};
    if (with_light) record.light = LightRecord{255, 176, 96, 1, 8, 1};
    return record;
}

TEST(ObjectRecord, ParsesWhatTheWriterWritesForEveryShape) {
    for (const int32_t item_class : {0, 5, 6, 15, 18, 19}) {
        for (const bool light : {false, true}) {
            // Class times two plus the light flag gives each pair its own trace number; for
            // example, class 5 with light traces 11.
            SCOPED_TRACE(item_class * 2 + light);
            const Bytes bytes = ObjectRecordBytes(Record(item_class, light));
            ObjectRecord parsed;
            size_t used = 0;
            ASSERT_TRUE(ParseObjectRecord(bytes.data(), bytes.size(), &parsed, &used));
            // The parser must report using every written byte, no fewer.
            EXPECT_EQ(used, bytes.size());
            EXPECT_EQ(ObjectRecordBytes(parsed), bytes);
            EXPECT_EQ(parsed.damage.has_value(), item_class <= 5);
            EXPECT_EQ(parsed.light.has_value(), light);
            EXPECT_EQ(parsed.fixed[kObjFumbleRange], 236);
            EXPECT_EQ(parsed.names.plural, "es");
        }
    }
}

TEST(ObjectRecord, FieldsSitAtTheirOffsets) {
    const Bytes bytes = ObjectRecordBytes(Record(0, true));
    // Fixed words are 4-byte little-endian, so word i starts at byte 4 i.
    EXPECT_EQ(ReadLE32(&bytes[4 * kObjSound]), 232u);
    // The fixed words end at byte 148. The script's chunk number follows them, then its
    // NUL-terminated name at byte 152.
    EXPECT_EQ(ReadLE32(&bytes[148]), 21u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[152])), "Torch");
    // "Torch" plus its NUL is 6 bytes.
    const size_t icon = 152 + 6;
    EXPECT_EQ(ReadLE32(&bytes[icon]), 7u);
    // Past the icon word come the five names, each NUL-terminated: 6 + 1 + 3 + 3 + 3 bytes. That
    // places damage at 158 + 4 + 17 = 179.
    const size_t damage = icon + 4 + 6 + 1 + 3 + 3 + 3;
    EXPECT_EQ(ReadLE32(&bytes[damage]), 1u);
    EXPECT_EQ(ReadLE32(&bytes[damage + 12]), 120u);
    // The five 4-byte damage words take 20 bytes, so the light flag follows at damage + 20.
    EXPECT_EQ(ReadLE32(&bytes[damage + 20]), 1u);  // light present
    EXPECT_EQ(ReadLE32(&bytes[damage + 24]), 255u);
    // The record ends with the light flag word and 24 bytes of light words.
    EXPECT_EQ(bytes.size(), damage + 20 + 4 + 24);
}

// Class 2 carries both damage and light, so the cuts land in every section of the record.
TEST(ObjectRecord, EveryTruncationIsRefused) {
    const Bytes bytes = ObjectRecordBytes(Record(2, true));
    ObjectRecord parsed;
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(ParseObjectRecord(bytes.data(), size, &parsed)) << size;
}

TEST(ObjectRecord, DescriptionPieces) {
    struct Case {
        std::string bytes;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {std::string("first\0second\0\0", 14), {"first", "second"}},
        {std::string("\0", 1), {}},
        {std::string(), {}},
        {std::string("only\0\0after\0\0", 13), {"only"}},
        {std::string("cut\0short", 9), {"cut", "short"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // A piece runs to its NUL, and an empty piece ends the list even when bytes follow. A last
        // piece with no NUL still counts, as in "cut\0short".
        EXPECT_EQ(ParseDescriptionPieces(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.pieces);
    }
    // Each piece is written with its NUL, then one more NUL ends the list.
    const Bytes written = DescriptionBytes({"a", "bc"});
    EXPECT_EQ(written, (Bytes{'a', 0, 'b', 'c', 0, 0}));
}

}  // namespace
