// The tools' JSON reader: every mistake names the file and the JSON path,
// and a member that no reader looked at is refused.
#include "writers/jsonsource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "harness/scratchfile.h"

namespace {

using jsonsource::Document;
using jsonsource::Node;
using jsonsource::SourceError;
using nlohmann::json;

// The message of the SourceError `read` throws, or "" when it throws none.
std::string ErrorOf(const std::function<void()>& read) {
    // Only SourceError is caught; any other exception leaves the function and fails the test, and
    // a read that throws nothing yields "".
    try {
        read();
    } catch (const SourceError& error) {
        return error.text;
    }
    return "";
}

// Shared by every test. "big" is 2^32, one past the unsigned 32-bit range; "huge" is 2^64 - 1,
// which nlohmann::json keeps as an unsigned 64-bit number beyond any signed 64-bit range, so a
// range check must report it without wrapping.
const json kSource = json::parse(R"({
    "name": "gate", "weight": 2.5, "count": 3, "big": 4294967296, "huge": 18446744073709551615,
    "open": true, "light": {"radius": 2, "colour": [255, 200, 0]},
    "rooms": [{"id": 1, "size": 4}, {"id": 2, "size": 5}]
})");

TEST(JsonSourceTest, AMistakeNamesTheFileAndThePath) {
    struct Case {
        const char* what;
        std::function<void(const Node&)> read;
        const char* message;
    };
    // Paths start at $, with .member for object members and [n] for array elements; "renamed"
    // shows Renamed replacing the path that a later message carries.
    const Case cases[] = {
        {"missing member", [](const Node& n) { n["light"]["range"]; }, "gate.json: $.light: needs the member \"range\""},
        {"element past the end", [](const Node& n) { n["light"]["colour"][size_t{3}]; },
         "gate.json: $.light.colour: has no element 3"},
        {"text as a number", [](const Node& n) { n["name"].Number(); }, "gate.json: $.name: must be a number"},
        {"fraction as a whole number", [](const Node& n) { n["weight"].Integer(); },
         "gate.json: $.weight: must be a whole number"},
        {"out of range", [](const Node& n) { n["rooms"][size_t{1}]["size"].IntegerIn(0, 4); },
         "gate.json: $.rooms[1].size: must be from 0 to 4, not 5"},
        {"too large for a word", [](const Node& n) { n["big"].Word(); },
         "gate.json: $.big: must be from -2147483648 to 2147483647, not 4294967296"},
        {"too large for any integer", [](const Node& n) { n["huge"].IntegerIn(0, 10); },
         "gate.json: $.huge: must be from 0 to 10, not 18446744073709551615"},
        {"number as text", [](const Node& n) { n["count"].Text(); }, "gate.json: $.count: must be text"},
        {"number as a flag", [](const Node& n) { n["count"].Flag(); }, "gate.json: $.count: must be true or false"},
        {"member of an array", [](const Node& n) { n["rooms"].Has("id"); }, "gate.json: $.rooms: must be an object"},
        {"size of an object", [](const Node& n) { n["light"].Size(); }, "gate.json: $.light: must be an array"},
        {"unread member", [](const Node& n) { n["light"]["radius"]; n["light"].CheckAllRead(); },
         "gate.json: $.light: unknown field \"colour\""},
        {"renamed", [](const Node& n) { n["count"].Renamed("$.things[\"count\"]").Text(); },
         "gate.json: $.things[\"count\"]: must be text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Document for each case, so no reads from an earlier case carry over.
        const Document document(kSource, "gate.json");
        EXPECT_EQ(ErrorOf([&] { c.read(document.Root()); }), c.message);
    }
}

TEST(JsonSourceTest, ValuesReadBackAsWritten) {
    const Document document(kSource, "gate.json");
    const Node root = document.Root();
    EXPECT_EQ(root["name"].Text(), "gate");
    EXPECT_DOUBLE_EQ(root["weight"].Number(), 2.5);
    EXPECT_EQ(root["big"].IntegerIn(0, 1LL << 40), 4294967296LL);
    EXPECT_TRUE(root["open"].Flag());
    EXPECT_EQ(root["rooms"].Size(), 2u);
    // IntegerOr gives the member when it is present (size, 4) and the default 7 when it is absent
    // (depth); TextOr does the same for text.
    EXPECT_EQ(jsonsource::IntegerOr(root["rooms"][size_t{0}], "size", 0, 9, 7), 4);
    EXPECT_EQ(jsonsource::IntegerOr(root["rooms"][size_t{0}], "depth", 0, 9, 7), 7);
    EXPECT_EQ(jsonsource::TextOr(root, "title", "none"), "none");
}

// What the whole file's check refuses: the first member, in name order,
// that nothing read, in any object a reader reached.
TEST(JsonSourceTest, TheWholeFileRefusesTheFirstMemberNothingRead) {
    struct Case {
        const char* what;
        std::function<void(const Node&)> read;
        const char* message;  // "" when the file passes
    };
    // PassOver marks the six plain members without reading them, and Keys counts both members of
    // "light" as read, which leaves only "rooms" for each case to settle.
    const auto read_all_but_rooms = [](const Node& n) {
        n.PassOver({"name", "weight", "count", "big", "huge", "open"});
        n["light"].Keys();
    };
    // With nothing read, the root's members in name order are big, count, huge, light, name, open,
    // rooms, weight, so "big" is refused first.
    const Case cases[] = {
        {"nothing read", [](const Node&) {}, "gate.json: $: unknown field \"big\""},
        {"a member deep down",
         [&](const Node& n) {
             read_all_but_rooms(n);
             // rooms[0] is read whole but rooms[1] only for "id", so its "size" is refused.
             n["rooms"][size_t{0}]["id"];
             n["rooms"][size_t{0}]["size"];
             n["rooms"][size_t{1}]["id"];
         },
         "gate.json: $.rooms[1]: unknown field \"size\""},
        // A value reached twice is one value: what either read counts.
        {"read through two nodes",
         [&](const Node& n) {
             read_all_but_rooms(n);
             for (size_t i = 0; i < 2; ++i) n["rooms"][i]["id"];
             for (size_t i = 0; i < 2; ++i) n["rooms"][i]["size"];
         },
         ""},
        {"a member asked after but absent counts as read", [&](const Node& n) {
             read_all_but_rooms(n);
             // Asking whether "rooms" exists marks it read without entering it, so its elements go
             // unchecked.
             n.Has("rooms");
         },
         ""},
        {"a passed-over member is not looked into", [&](const Node& n) {
             // Passing over "light" and "rooms" as well leaves their insides unchecked too.
             n.PassOver({"name", "weight", "count", "big", "huge", "open", "light", "rooms"});
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Document document(kSource, "gate.json");
        c.read(document.Root());
        EXPECT_EQ(ErrorOf([&] { document.CheckAllRead(); }), c.message);
    }
}

TEST(JsonSourceTest, AFileThatIsNoJsonNamesTheByte) {
    harness::ScratchFile file("{\"a\": 1,, }");
    // The second comma is the ninth byte of the text; the message must begin with the path and
    // that byte, and the rest is free.
    const std::string message = ErrorOf([&] { Document::Read(file.path()); });
    EXPECT_EQ(message.rfind(std::string(file.path()) + ": not JSON: byte 9: ", 0), 0u) << message;
    const std::string missing = std::string(file.path()) + ".missing";
    // A missing file is reported by its path, and the reason in parentheses is left unchecked.
    EXPECT_EQ(ErrorOf([&] { Document::Read(missing); }).rfind(missing + ": cannot be read (", 0), 0u);
    // An exponent that no double can hold makes the whole file not JSON, rather than a number out
    // of range.
    harness::ScratchFile huge("{\"a\": [467E4073709551615]}");
    const std::string too_large = ErrorOf([&] { Document::Read(huge.path()); });
    EXPECT_EQ(too_large.rfind(std::string(huge.path()) + ": not JSON: ", 0), 0u) << too_large;
    harness::ScratchFile good("{\"a\": [1, 2]}");
    EXPECT_EQ(Document::Read(good.path()).Root()["a"][1].Integer(), 2);
}

}  // namespace
