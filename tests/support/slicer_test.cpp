/*
 * Checks SliceText, which breaks text at delimiters into lines no wider than a pixel limit in a
 * font, and flags with `wrapped` each line that ended because the next word did not fit. It also
 * checks FormatString, Fatal's message and exit, and the on-off log file. The operator== and
 * PrintTo below let EXPECT_EQ compare and print vectors of SlicedLine. Every Fatal case runs in a
 * child process through EXPECT_EXIT, so its exit code and standard error can be checked.
 */
#include "support/slicer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "harness/headless.h"
#include "harness/sanitizers.h"

// Only text and wrapped are compared, the two fields every case sets.
bool operator==(const SlicedLine& a, const SlicedLine& b) {
    return a.text == b.text && a.wrapped == b.wrapped;
}

// googletest calls PrintTo to show a SlicedLine when a comparison fails.
void PrintTo(const SlicedLine& line, std::ostream* os) {
    *os << "{\"" << line.text << "\", " << line.wrapped << "}";
}

namespace {

class SliceTextTest : public ::testing::Test {
protected:
    void SetUp() override { harness::InstallHeadless(); }
};

struct SliceCase {
    const char* name;
    const char* text;
    int max_width;  // the library's font is 8 pixels a character
    std::vector<SlicedLine> expected;
};

TEST_F(SliceTextTest, Cases) {
    // Each line comes back with one trailing delimiter, and runs of delimiters collapse to one. In
    // "exact fit joins", "ab cd" is 5 characters, exactly 40 pixels, and stays on one line, so the
    // trailing space is not measured. A first word wider than the limit yields an empty flagged
    // line and then the word alone. The \x01 byte forces a break and is itself dropped.
    const SliceCase cases[] = {
        {"empty", "", 100, {}},
        {"only delimiters", "    ", 100, {}},
        {"one word", "one", 100, {{"one ", 0}}},
        {"fits on one line", "one two", 100, {{"one two ", 0}}},
        // "one " is 32 pixels; "two" then needs 32 + 24 = 56 > 40.
        {"wraps", "one two three", 40, {{"one ", 1}, {"two ", 1}, {"three ", 0}}},
        {"exact fit joins", "ab cd", 40, {{"ab cd ", 0}}},
        {"first word too wide", "abcdefghijk x", 40, {{"", 1}, {"abcdefghijk ", 1}, {"x ", 0}}},
        {"forced break", "one\x01 two three", 1000, {{"one ", 0}, {"two three ", 0}}},
        {"forced break inside word", "a\x01" "b c", 1000, {{"ab ", 0}, {"c ", 0}}},
        {"runs of delimiters", "  a   b  ", 1000, {{"a b ", 0}}},
        {"utf-8 words", "\xc3\xa9t\xc3\xa9 \xc3\xa0", 1000, {{"\xc3\xa9t\xc3\xa9 \xc3\xa0 ", 0}}},
    };
    for (const SliceCase& c : cases) {
        // The trace names the failing case in the report.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SliceText(c.text, c.max_width, " ", font), c.expected);
    }
}

TEST_F(SliceTextTest, LastLineNeverFlagged) {
    // 48 pixels is six characters, so these words take several lines.
    const auto lines = SliceText("alpha beta gamma delta epsilon", 48, " ", font);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().wrapped, 0);
}

TEST_F(SliceTextTest, VeryLongLineIsKeptWhole) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "word ";
    // A width of 1 << 30 never wraps, so all 15000 bytes must come back as one line.
    const auto lines = SliceText(text.c_str(), 1 << 30, " ", font);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.size(), text.size());
}

TEST(FormatStringTest, FormatsAndGrows) {
    EXPECT_EQ(FormatString("%s (%d): %s", "src/x", 12, "y"), "src/x (12): y");
    const std::string big(5000, 'z');
    EXPECT_EQ(FormatString("%s!", big.c_str()), big + "!");
}

TEST(FatalTest, WritesErrorAndExitsWithOne) {
    // The pattern is a regular expression, hence the escaped parentheses; it pins the "Error: "
    // prefix and the newline.
    EXPECT_EXIT(Fatal("%s (%d): File not found: %s", "src/support/filemngr", 7, "misc.tpk"),
                ::testing::ExitedWithCode(1),
                "^Error: src/support/filemngr \\(7\\): File not found: misc.tpk\n");
}

// The headless library is installed inside the child process, so the message must still reach
// standard error with it running.
TEST(FatalTest, UnderTheLibraryStillWritesStandardError) {
    EXPECT_EXIT(
        {
            harness::InstallHeadless();
            Fatal("%s (%d): Unexpected error", "src/init", 3);
        },
        ::testing::ExitedWithCode(1), "Error: src/init \\(3\\): Unexpected error\n");
}

// What the game leaves to exit handlers and destructors (sprites, dialogs)
// needs the graphics library, which may be gone or hung by then.
struct SaysWhenDestroyed {
    // This prints only if the destructor runs, and StrEq below compares the whole of standard
    // error, so any such output fails the test.
    ~SaysWhenDestroyed() { std::fputs("destructor ran\n", stderr); }
};

TEST(FatalTest, NoExitHandlerOrDestructorRunsAfterTheMessage) {
    EXPECT_EXIT(
        {
            static SaysWhenDestroyed kept;
            (void)kept;
            std::atexit([] { std::fputs("exit handler ran\n", stderr); });
            Fatal("%s (%d): Error reading file: %s", "src/world/isosprit", 9, "maps.tpk");
        },
        ::testing::ExitedWithCode(1),
        ::testing::StrEq("Error: src/world/isosprit (9): Error reading file: maps.tpk\n"));
}

TEST(FatalTest, FailedAllocationIsNotEnoughMemory) {
#ifdef UNDER_ADDRESS_SANITIZER
    // Under AddressSanitizer its own allocator handles the failed allocation, so this case is
    // skipped there.
    GTEST_SKIP() << "the sanitizer's allocator reports huge allocations itself";
#else
    // After MakeOutOfMemoryFatal, a failed allocation exits with a "Not enough memory" error
    // naming the slicer source and any line number.
    EXPECT_EXIT(
        {
            MakeOutOfMemoryFatal();
            std::vector<char> huge;
            huge.reserve(huge.max_size() / 2);
            // Kept where the optimiser cannot see, so that an optimised
            // build may not leave the unused allocation out.
            char* volatile kept = huge.data();
            static_cast<void>(kept);
        },
        ::testing::ExitedWithCode(1), "^Error: src/support/slicer \\([0-9]+\\): Not enough memory\n");
#endif
}

TEST(LogTest, AppendsAndCanBeTurnedOff) {
    const std::string path = ::testing::TempDir() + "tamrel_log_test.txt";
    // A file left from an earlier run would add to the expected text, so it is removed first.
    std::remove(path.c_str());
    SetLogFile(path.c_str());
    Log("a=%d\n", 1);
    Log("b=%d\n", 2);
    // Turning the log off must drop later calls, so "never" may not appear in the file.
    SetLogFile(nullptr);
    Log("never\n");
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char buffer[64] = {};
    // At most 63 bytes are read into the zeroed buffer; n bounds the string so only what was read
    // is compared.
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, n), "a=1\nb=2\n");
    std::remove(path.c_str());
}

}  // namespace
