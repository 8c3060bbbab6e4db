/*
 * Tests SetConfigLine, which rewrites configuration text to set or remove one key in one section,
 * over a table of cases. Each result is compared with the expected text and is also read back with
 * the library's own configuration parser.
 */
#include "support/configtext.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

#include "harness/headless.h"

namespace {

// What the library's parser reads of the key in the text.
std::string LibraryReads(const std::string& text, const char* section, const char* key) {
    // Saves the library's current configuration so set_config_data can point it at the test text,
    // and pop_config_state restores it after the read.
    push_config_state();
    set_config_data(text.data(), static_cast<int>(text.size()));
    // '(none)' is what a missing key reads as, which the removal cases with a null value are
    // compared against.
    const std::string value = get_config_string(section, key, "(none)");
    pop_config_state();
    return value;
}

struct Case {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* value;  // null: removed
    const char* result;
};

// Every other line stays as it is, comments and unknown keys included, and
// the library reads back what was set.
TEST(ConfigTextTest, SetsOneKeyAndKeepsEveryOtherLine) {
    harness::InstallHeadless();
    const Case cases[] = {
        {"an empty file", "", "sound", "digi_card", "0", "[sound]\ndigi_card = 0\n"},
        {"a key replaced", "# mine\n[sound]\ndigi_card = 5\nmidi_card = 0\n", "sound", "digi_card", "0",
         "# mine\n[sound]\ndigi_card = 0\nmidi_card = 0\n"},
        {"names without regard to case, blanks around them", "[Sound]\n  DIGI_CARD=5  \n", "sound", "digi_card",
         "0", "[Sound]\ndigi_card = 0\n"},
        {"a new key ends its section", "[a]\nx = 1\n\n[b]\ny = 2\n", "a", "k", "3", "[a]\nx = 1\nk = 3\n\n[b]\ny = 2\n"},
        {"a new section ends the text", "[a]\nx = 1\n", "b", "k", "3", "[a]\nx = 1\n\n[b]\nk = 3\n"},
        {"the same key of another section", "[a]\nk = 1\n[b]\nk = 2\n", "b", "k", "3", "[a]\nk = 1\n[b]\nk = 3\n"},
        {"a comment that looks like the key", "[a]\n# k = 1\n", "a", "k", "3", "[a]\n# k = 1\nk = 3\n"},
        {"a last line without its end", "[a]\nk = 1", "a", "k", "3", "[a]\nk = 3\n"},
        {"the key in the second part of a section", "[a]\nx = 1\n[b]\n[a]\nk = 1\n", "a", "k", "3",
         "[a]\nx = 1\n[b]\n[a]\nk = 3\n"},
        {"a key removed", "[a]\nx = 1\nk = 1\n", "a", "k", nullptr, "[a]\nx = 1\n"},
        {"removing what is not there", "[a]\nx = 1\n", "a", "k", nullptr, "[a]\nx = 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null value removes the key; the table shows that a new key goes at the end of its
        // section's first part, before any blank line, and that a new section is appended after a
        // blank line.
        const std::string text = SetConfigLine(c.text, c.section, c.key, c.value);
        EXPECT_EQ(text, c.result);
        EXPECT_EQ(LibraryReads(text, c.section, c.key), c.value ? c.value : "(none)");
    }
}

}  // namespace
