/*
 * Checks TextPrefixLength, which answers how many leading bytes form well-formed UTF-8 without a
 * NUL. Each case gives the bytes and the expected length, which is the offset of the first refused
 * byte. Control characters other than NUL count as text; overlong forms, surrogates, code points
 * past U+10FFFF, lead bytes 0xF8 to 0xFF, lone continuation bytes and sequences cut short all end
 * the prefix at their first byte.
 */
#include "support/textcheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
    const char* name;
    std::string bytes;
    size_t text_length;
};

size_t TextLength(const std::string& bytes) {
    // The size is passed explicitly, so an embedded NUL reaches the check rather than ending the
    // string.
    return TextPrefixLength(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(TextCheckTest, WellFormedUtf8WithoutNulIsText) {
    // A sequence cut short stops the length before its lead byte: "xy" plus three of four bytes
    // gives 2.
    const TextCase cases[] = {
        {"empty", "", 0},
        {"ASCII with control characters", "a = 1\r\n\t\x01\x7f", 10},
        {"two, three and four bytes", "\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80", 9},
        {"the last code point", "\xF4\x8F\xBF\xBF", 4},
        {"the smallest forms of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", 9},
        {"NUL", std::string("ab\0c", 4), 2},
        {"a lone continuation byte", "ab\x80", 2},
        {"Latin-1", "caf\xE9 au lait", 3},
        {"overlong two bytes", "x\xC1\xBF", 1},
        {"overlong three bytes", "x\xE0\x9F\xBF", 1},
        {"overlong four bytes", "x\xF0\x8F\xBF\xBF", 1},
        {"a surrogate", "x\xED\xA0\x80", 1},
        {"beyond U+10FFFF", "x\xF4\x90\x80\x80", 1},
        {"a five-byte form", "x\xF8\x88\x80\x80\x80", 1},
        {"0xFD and five continuation bytes", "# \xFD\x80\x80\x80\x80\x80", 2},
        {"0xFE and 0xFF", "x\xFE\xFF", 1},
        {"a continuation missing inside", "x\xE2\x82y", 1},
        {"cut short at the end", "xy\xF0\x9F\x98", 2},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextLength(c.bytes), c.text_length);
    }
}

}  // namespace
