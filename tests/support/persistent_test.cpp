#include "support/persistent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "harness/memstream.h"
#include "harness/savedobjects.h"

namespace {

using harness::Branch;
using harness::Describe;
using harness::Leaf;
using Bytes = std::vector<uint8_t>;

std::unique_ptr<Leaf> MakeLeaf(uint32_t word, uint8_t byte, std::string text) {
    auto leaf = std::make_unique<Leaf>();
    leaf->word = word;
    leaf->byte = byte;
    leaf->text = std::move(text);
    return leaf;
}

// value -7 { leaf, value 3 { leaf with UTF-8 text, empty branch }, leaf }
std::unique_ptr<Branch> MakeTree() {
    auto inner = std::make_unique<Branch>();
    inner->value = 3;
    inner->children.push_back(MakeLeaf(0xDEADBEEF, 0x80, "\xc3\xa9t\xc3\xa9"));
    inner->children.push_back(std::make_unique<Branch>());
    auto root = std::make_unique<Branch>();
    root->value = -7;
    root->children.push_back(MakeLeaf(1, 2, "first"));
    root->children.push_back(std::move(inner));
    root->children.push_back(MakeLeaf(0xFFFFFFFF, 0xFF, ""));
    return root;
}

Bytes Write(const std::function<void(PACKFILE*)>& write) {
    Bytes bytes;
    PACKFILE* stream = harness::OpenMemoryWriter(&bytes);
    write(stream);
    pack_fclose(stream);
    return bytes;
}

Bytes SaveObject(Persistent& object) {
    return Write([&](PACKFILE* stream) { ASSERT_TRUE(object.Save(stream)); });
}

// Loads `object` as a top-level load from `bytes`.
bool LoadObject(const Bytes& bytes, Persistent& object) {
    BeginLoad();
    PACKFILE* stream = harness::OpenMemoryReader(bytes);
    const bool ok = object.Load(stream);
    pack_fclose(stream);
    return ok;
}

bool LoadStringFrom(const Bytes& bytes, std::string* text) {
    BeginLoad();
    PACKFILE* stream = harness::OpenMemoryReader(bytes);
    const bool ok = LoadString(stream, text);
    pack_fclose(stream);
    return ok;
}

Bytes Word(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A string record with the given length word, bytes and checksum word.
Bytes StringRecord(uint32_t length, const Bytes& text, uint32_t checksum) {
    return Concat({Word(length), text, Word(checksum)});
}

class TagOnly : public Persistent {
public:
    uint32_t GetTag() const override { return MakeTag("OBJ "); }
};

class PersistentTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        BeginLoad();
    }
};

struct GoldenCase {
    const char* name;
    std::function<void(PACKFILE*)> write;
    Bytes expected;
};

TEST_F(PersistentTest, GoldenBytes) {
    TagOnly tag;
    const GoldenCase cases[] = {
        {"integer 1", [](PACKFILE* s) { Save32(s, 1); }, {0x00, 0x00, 0x00, 0x01}},
        {"big-endian word", [](PACKFILE* s) { Save32(s, 0x12345678); }, {0x12, 0x34, 0x56, 0x78}},
        {"signed -2", [](PACKFILE* s) { Save32(s, static_cast<uint32_t>(-2)); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"byte", [](PACKFILE* s) { Save8(s, 0xAB); }, {0xAB}},
        {"tag OBJ", [&](PACKFILE* s) { tag.Save(s); }, {0x4F, 0x42, 0x4A, 0x20}},
        {"string abc", [](PACKFILE* s) { SaveString(s, "abc"); },
         StringRecord(4, {0x61, 0x62, 0x63, 0x00}, 0x0000006E)},
        {"empty string", [](PACKFILE* s) { SaveString(s, ""); }, StringRecord(1, {0x00}, 0)},
        // 0x80 counts as -128: ((0 ^ 0xFFFFFF80) + 0) ^ 0, then ((h ^ 0) + 1) ^ 1.
        {"high byte sign-extends", [](PACKFILE* s) { SaveString(s, "\x80"); },
         StringRecord(2, {0x80, 0x00}, 0xFFFFFF80)},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Write(c.write), c.expected);
    }
    EXPECT_EQ(MakeTag("END "), 0x454E4420u);
}

TEST_F(PersistentTest, WordsBytesAndStringsRoundTrip) {
    const std::string long_text(200000, 'x');  // longer than one read step
    const Bytes bytes = Write([&](PACKFILE* s) {
        Save32(s, 0);
        Save32(s, 0xFFFFFFFF);
        Save32(s, static_cast<uint32_t>(-1));
        Save8(s, 0);
        Save8(s, 0xFF);
        SaveString(s, "hello");
        SaveString(s, "");
        SaveString(s, "\xe2\x82\xac 5");
        SaveString(s, long_text.c_str());
    });
    PACKFILE* s = harness::OpenMemoryReader(bytes);
    EXPECT_EQ(Load32(s), 0u);
    EXPECT_EQ(Load32(s), 0xFFFFFFFFu);
    EXPECT_EQ(Load32Signed(s), -1);
    EXPECT_EQ(Load8(s), 0);
    EXPECT_EQ(Load8(s), 0xFF);
    std::string text;
    ASSERT_TRUE(LoadString(s, &text));
    EXPECT_EQ(text, "hello");
    ASSERT_TRUE(LoadString(s, &text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(LoadString(s, &text));
    EXPECT_EQ(text, "\xe2\x82\xac 5");
    ASSERT_TRUE(LoadString(s, &text));
    EXPECT_EQ(text, long_text);
    // The last byte has been read, so the library already shows end of file;
    // the record is still complete.
    EXPECT_TRUE(pack_feof(s));
    EXPECT_TRUE(StreamOk(s));
    pack_fclose(s);
}

TEST_F(PersistentTest, NestedObjectsRoundTrip) {
    auto tree = MakeTree();
    const Bytes bytes = SaveObject(*tree);
    Branch loaded;
    ASSERT_TRUE(LoadObject(bytes, loaded));
    EXPECT_EQ(Describe(loaded), Describe(*tree));
    EXPECT_EQ(PendingTag(), kNoPendingTag);
}

TEST_F(PersistentTest, ObjectEndingAtLastByteOfRealFileLoads) {
    const std::string path = ::testing::TempDir() + "persistent_test.sav";
    auto tree = MakeTree();
    PACKFILE* out = pack_fopen(path.c_str(), F_WRITE);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(tree->Save(out));
    pack_fclose(out);

    BeginLoad();
    PACKFILE* in = pack_fopen(path.c_str(), F_READ);
    ASSERT_NE(in, nullptr);
    Branch loaded;
    EXPECT_TRUE(loaded.Load(in));
    EXPECT_EQ(Describe(loaded), Describe(*tree));
    pack_fclose(in);
    std::remove(path.c_str());
}

TEST_F(PersistentTest, LoadReadsNothingMoreThanItsObject) {
    // A word after the object belongs to whoever reads next.
    Leaf leaf;
    leaf.text = "x";
    Bytes bytes = SaveObject(leaf);
    const Bytes tail = Word(42);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    PACKFILE* s = harness::OpenMemoryReader(bytes);
    ASSERT_TRUE(leaf.Load(s));
    EXPECT_EQ(Load32(s), 42u);
    EXPECT_TRUE(StreamOk(s));
    pack_fclose(s);
}

TEST_F(PersistentTest, PeekedTagIsConsumedByTheMatchingLoad) {
    auto leaf = MakeLeaf(5, 6, "seven");
    const Bytes bytes = SaveObject(*leaf);
    PACKFILE* s = harness::OpenMemoryReader(bytes);
    EXPECT_EQ(PeekTag(s), MakeTag("OBJ "));
    EXPECT_EQ(PendingTag(), MakeTag("OBJ "));
    Leaf loaded;
    ASSERT_TRUE(loaded.Load(s));  // must not read the tag a second time
    EXPECT_EQ(loaded.word, 5u);
    EXPECT_EQ(loaded.text, "seven");
    EXPECT_EQ(PendingTag(), kNoPendingTag);
    pack_fclose(s);
}

TEST_F(PersistentTest, MismatchedLoadLeavesTheTagPending) {
    auto leaf = MakeLeaf(5, 6, "seven");
    const Bytes bytes = SaveObject(*leaf);
    PACKFILE* s = harness::OpenMemoryReader(bytes);
    PeekTag(s);
    Branch wrong;
    EXPECT_FALSE(wrong.Load(s));
    EXPECT_EQ(PendingTag(), MakeTag("OBJ "));
    Leaf right;
    EXPECT_TRUE(right.Load(s));
    EXPECT_EQ(right.text, "seven");
    pack_fclose(s);
}

TEST_F(PersistentTest, WrongTagWithoutPeekFails) {
    auto leaf = MakeLeaf(5, 6, "seven");
    Branch branch;
    EXPECT_FALSE(LoadObject(SaveObject(*leaf), branch));
}

TEST_F(PersistentTest, FailedLoadLeavesNothingForTheNextStream) {
    auto leaf = MakeLeaf(5, 6, "seven");
    const Bytes leaf_bytes = SaveObject(*leaf);
    auto tree = MakeTree();
    const Bytes tree_bytes = SaveObject(*tree);

    // A load that fails with the leaf's tag still pending...
    PACKFILE* s = harness::OpenMemoryReader(leaf_bytes);
    PeekTag(s);
    Branch wrong;
    EXPECT_FALSE(wrong.Load(s));
    pack_fclose(s);
    // ...must not make the next top-level load see that tag.
    Branch branch;
    EXPECT_TRUE(LoadObject(tree_bytes, branch));

    // Nor may a short read of one stream fail the next one.
    Leaf truncated;
    EXPECT_FALSE(LoadObject(Bytes(leaf_bytes.begin(), leaf_bytes.end() - 1), truncated));
    Leaf fresh;
    EXPECT_TRUE(LoadObject(leaf_bytes, fresh));
    EXPECT_EQ(fresh.text, "seven");
}

TEST_F(PersistentTest, EveryTruncationFails) {
    auto tree = MakeTree();
    const Bytes bytes = SaveObject(*tree);
    for (size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        Branch loaded;
        EXPECT_FALSE(LoadObject(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size)), loaded));
    }
}

TEST_F(PersistentTest, BitFlipsFailOrLoadWhatTheyStore) {
    auto tree = MakeTree();
    const Bytes bytes = SaveObject(*tree);
    for (size_t bit = 0; bit < bytes.size() * 8; ++bit) {
        SCOPED_TRACE(bit);
        Bytes flipped = bytes;
        flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        Branch loaded;
        if (LoadObject(flipped, loaded)) {
            // A flip in a plain number loads, and must load exactly what the
            // bytes say (a smaller child count leaves bytes unread).
            const Bytes saved = SaveObject(loaded);
            ASSERT_LE(saved.size(), flipped.size());
            EXPECT_EQ(saved, Bytes(flipped.begin(), flipped.begin() + static_cast<long>(saved.size())));
        }
    }
}

TEST_F(PersistentTest, FlippedStringBytesAreDetected) {
    const Bytes record = Write([](PACKFILE* s) { SaveString(s, "checksum"); });
    for (size_t at = 4; at < record.size() - 4; ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE(::testing::Message() << "byte " << at << " bit " << bit);
            Bytes flipped = record;
            flipped[at] ^= static_cast<uint8_t>(1u << bit);
            std::string text;
            EXPECT_FALSE(LoadStringFrom(flipped, &text));
        }
    }
}

struct DamagedString {
    const char* name;
    Bytes bytes;
};

TEST_F(PersistentTest, DamagedStringRecordsFail) {
    const unsigned char no_nul[] = {'a', 'b'};
    const DamagedString cases[] = {
        {"empty stream", {}},
        {"short length", {0x00, 0x00}},
        {"length 0", StringRecord(0, {}, 0)},
        {"length beyond the stream", StringRecord(1000, {'a', 0}, 0)},
        {"huge length", StringRecord(0xFFFFFFFF, {'a', 0}, 0)},
        {"length just below the cap, no bytes", Word(0x00FFFFFF)},
        {"no NUL at the end, checksum right", StringRecord(2, {'a', 'b'}, StringChecksum(no_nul, 2))},
        {"wrong checksum", StringRecord(4, {'a', 'b', 'c', 0}, 0x6F)},
        {"missing checksum", Concat({Word(4), {'a', 'b', 'c', 0}})},
        {"half a checksum", Concat({Word(4), {'a', 'b', 'c', 0, 0, 0}})},
    };
    for (const DamagedString& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "untouched";
        EXPECT_FALSE(LoadStringFrom(c.bytes, &text));
    }
}

TEST_F(PersistentTest, EmbeddedNulEndsTheText) {
    const unsigned char raw[] = {'a', 0, 'b', 0};
    std::string text;
    ASSERT_TRUE(LoadStringFrom(StringRecord(4, {'a', 0, 'b', 0}, StringChecksum(raw, 4)), &text));
    EXPECT_EQ(text, "a");
}

TEST_F(PersistentTest, ShortReadOfAWordFlagsTheStream) {
    const Bytes half_word = {0x00, 0x01};
    PACKFILE* s = harness::OpenMemoryReader(half_word);
    Load32(s);
    EXPECT_FALSE(StreamOk(s));
    EXPECT_TRUE(HadShortRead());
    pack_fclose(s);
    BeginLoad();
    EXPECT_FALSE(HadShortRead());
}

TEST_F(PersistentTest, SaveReportsAFullStream) {
    Bytes bytes;
    PACKFILE* s = harness::OpenMemoryWriter(&bytes, 3);
    TagOnly tag;
    EXPECT_FALSE(tag.Save(s));
    EXPECT_EQ(Save32(s, 1), -1);
    pack_fclose(s);
}

}  // namespace
