/*
 * Tests the save format: SaveStream writes big-endian words, bytes, tags and checksummed string
 * records, and LoadStream reads them back. Persistent objects save and load through these streams.
 * Streams are built over in-memory buffers from the harness, or over a real file. The tests
 * compare exact bytes, round-trip nested trees, and check that damaged input fails. The failure
 * rules are checked too: each stream holds its own error and pending tag; the first error stays;
 * after a failure, reads return neutral values and writes add nothing.
 */
#include "support/persistent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "harness/memstream.h"
#include "harness/savebytes.h"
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

// The stream lives in an inner scope, so it is destroyed before pack_fclose closes the file under
// it. ok() is checked while the stream still exists.
Bytes Write(const std::function<void(SaveStream&)>& write) {
    Bytes bytes;
    PACKFILE* file = harness::OpenMemoryWriter(&bytes);
    {
        SaveStream stream(file);
        write(stream);
        EXPECT_TRUE(stream.ok());
    }
    pack_fclose(file);
    return bytes;
}

Bytes SaveObject(Persistent& object) {
    bool ok = false;
    Bytes bytes = harness::SaveToBytes(object, &ok);
    EXPECT_TRUE(ok);
    return bytes;
}

// Loads `object` as a whole load from `bytes`.
bool LoadObject(const Bytes& bytes, Persistent& object) { return harness::LoadFromBytes(object, bytes); }

// The text is assigned even when the load fails. Callers judge by the returned ok flag.
bool LoadStringFrom(const Bytes& bytes, std::string* text) {
    PACKFILE* file = harness::OpenMemoryReader(bytes);
    LoadStream stream(file);
    *text = stream.LoadString();
    const bool ok = stream.ok();
    pack_fclose(file);
    return ok;
}

// A reading stream over bytes that outlive it.
class Reader {
public:
    // file_ is declared before stream_, so the file is opened before the stream is constructed
    // from it.
    explicit Reader(const Bytes& bytes) : file_(harness::OpenMemoryReader(bytes)), stream_(file_) {}
    ~Reader() { pack_fclose(file_); }
    LoadStream& operator*() { return stream_; }
    LoadStream* operator->() { return &stream_; }
    PACKFILE* file() const { return file_; }

private:
    PACKFILE* file_;
    LoadStream stream_;
};

// The most significant byte comes first: 0x12345678 gives 12 34 56 78.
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

// TagOnly has only a tag, so saving it writes exactly the four tag bytes, as the golden case
// shows.
class TagOnly : public Persistent {
public:
    uint32_t GetTag() const override { return MakeTag("OBJ "); }
};

class PersistentTest : public ::testing::Test {
protected:
    void SetUp() override { harness::InstallHeadless(); }
};

struct GoldenCase {
    const char* name;
    std::function<void(SaveStream&)> write;
    Bytes expected;
};

TEST_F(PersistentTest, GoldenBytes) {
    TagOnly tag;
    // The checksum follows the rule spelled out below. For "abc" and its NUL, the running value
    // goes 0x61, 0x05, 0x6A, then 0x6E; the empty string's lone NUL gives 0. The length word
    // counts the NUL.
    const GoldenCase cases[] = {
        {"integer 1", [](SaveStream& s) { s.Save32(1); }, {0x00, 0x00, 0x00, 0x01}},
        {"big-endian word", [](SaveStream& s) { s.Save32(0x12345678); }, {0x12, 0x34, 0x56, 0x78}},
        {"signed -2", [](SaveStream& s) { s.Save32(static_cast<uint32_t>(-2)); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"byte", [](SaveStream& s) { s.Save8(0xAB); }, {0xAB}},
        {"tag OBJ", [&](SaveStream& s) { tag.Save(s); }, {0x4F, 0x42, 0x4A, 0x20}},
        {"string abc", [](SaveStream& s) { s.SaveString("abc"); },
         StringRecord(4, {0x61, 0x62, 0x63, 0x00}, 0x0000006E)},
        {"empty string", [](SaveStream& s) { s.SaveString(""); }, StringRecord(1, {0x00}, 0)},
        // 0x80 counts as -128: ((0 ^ 0xFFFFFF80) + 0) ^ 0, then ((h ^ 0) + 1) ^ 1.
        {"high byte sign-extends", [](SaveStream& s) { s.SaveString("\x80"); },
         StringRecord(2, {0x80, 0x00}, 0xFFFFFF80)},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Write(c.write), c.expected);
    }
    // MakeTag packs the four characters first-first into one word. This is the same order tag.Save
    // writes them.
    EXPECT_EQ(MakeTag("END "), 0x454E4420u);
}

TEST_F(PersistentTest, WordsBytesAndStringsRoundTrip) {
    const std::string long_text(200000, 'x');  // longer than one read step
    const Bytes bytes = Write([&](SaveStream& s) {
        s.Save32(0);
        s.Save32(0xFFFFFFFF);
        s.Save32Signed(-1);
        s.Save8(0);
        s.Save8(0xFF);
        s.SaveString("hello");
        s.SaveString("");
        s.SaveString("\xe2\x82\xac 5");
        s.SaveString(long_text);
    });
    Reader s(bytes);
    EXPECT_EQ(s->Load32(), 0u);
    EXPECT_EQ(s->Load32(), 0xFFFFFFFFu);
    EXPECT_EQ(s->Load32Signed(), -1);
    EXPECT_EQ(s->Load8(), 0);
    EXPECT_EQ(s->Load8(), 0xFF);
    EXPECT_EQ(s->LoadString(), "hello");
    EXPECT_EQ(s->LoadString(), "");
    EXPECT_EQ(s->LoadString(), "\xe2\x82\xac 5");
    EXPECT_EQ(s->LoadString(), long_text);
    // The last byte has been read, so the library already shows end of file;
    // the record is still complete.
    EXPECT_TRUE(pack_feof(s.file()));
    EXPECT_TRUE(s->ok());
}

TEST_F(PersistentTest, NestedObjectsRoundTrip) {
    auto tree = MakeTree();
    // The tree holds nested branches, an empty branch, a multi-byte text and all-ones numbers. A
    // single comparison therefore covers each field kind.
    const Bytes bytes = SaveObject(*tree);
    Reader s(bytes);
    Branch loaded;
    loaded.Load(*s);
    ASSERT_TRUE(s->ok());
    EXPECT_EQ(Describe(loaded), Describe(*tree));
    // No tag is left pending once the whole tree has loaded.
    EXPECT_EQ(s->PendingTag(), kNoPendingTag);
}

TEST_F(PersistentTest, ObjectEndingAtLastByteOfRealFileLoads) {
    const std::string path = ::testing::TempDir() + "persistent_test.sav";
    auto tree = MakeTree();
    // A real file replaces the memory buffer. This checks that end-of-file on the last byte does
    // not fail the load.
    PACKFILE* out = pack_fopen(path.c_str(), F_WRITE);
    ASSERT_NE(out, nullptr);
    {
        SaveStream stream(out);
        tree->Save(stream);
        ASSERT_TRUE(stream.ok());
    }
    pack_fclose(out);

    PACKFILE* in = pack_fopen(path.c_str(), F_READ);
    ASSERT_NE(in, nullptr);
    Branch loaded;
    {
        LoadStream stream(in);
        loaded.Load(stream);
        EXPECT_TRUE(stream.ok());
    }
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
    Reader s(bytes);
    leaf.Load(*s);
    ASSERT_TRUE(s->ok());
    // Reading 42 proves the stream stopped right after the object's last byte.
    EXPECT_EQ(s->Load32(), 42u);
    EXPECT_TRUE(s->ok());
}

TEST_F(PersistentTest, PeekedTagIsConsumedByTheMatchingLoad) {
    auto leaf = MakeLeaf(5, 6, "seven");
    const Bytes bytes = SaveObject(*leaf);
    Reader s(bytes);
    // PeekTag reads the tag and keeps it pending. The Load that follows takes it from there
    // instead of the file.
    EXPECT_EQ(s->PeekTag(), MakeTag("OBJ "));
    EXPECT_EQ(s->PendingTag(), MakeTag("OBJ "));
    Leaf loaded;
    loaded.Load(*s);  // must not read the tag a second time
    ASSERT_TRUE(s->ok());
    EXPECT_EQ(loaded.word, 5u);
    EXPECT_EQ(loaded.text, "seven");
    EXPECT_EQ(s->PendingTag(), kNoPendingTag);
}

// A wrong tag is a failed load like any other: the stream reads nothing
// more, and the tag stays pending for whoever asks what it was.
TEST_F(PersistentTest, MismatchedLoadFailsTheStreamAndLeavesTheTagPending) {
    auto leaf = MakeLeaf(5, 6, "seven");
    const Bytes bytes = SaveObject(*leaf);
    Reader s(bytes);
    s->PeekTag();
    Branch wrong;
    wrong.Load(*s);
    EXPECT_FALSE(s->ok());
    EXPECT_EQ(s->error(), StreamError::kWrongTag);
    EXPECT_EQ(s->PendingTag(), MakeTag("OBJ "));
    Leaf right;
    right.Load(*s);
    // The load after the failure reads nothing, so the text stays empty.
    EXPECT_EQ(right.text, "");
    EXPECT_EQ(s->error(), StreamError::kWrongTag);  // the first failure stays
}

TEST_F(PersistentTest, WrongTagWithoutPeekFails) {
    auto leaf = MakeLeaf(5, 6, "seven");
    Branch branch;
    // No peek here: the tag that Load reads for itself does not match, and the load fails.
    EXPECT_FALSE(LoadObject(SaveObject(*leaf), branch));
}

// Each load has its own stream: what failed in one is nothing to the next.
TEST_F(PersistentTest, StreamsOneAfterTheOtherDoNotShareAFailure) {
    auto leaf = MakeLeaf(5, 6, "seven");
    const Bytes leaf_bytes = SaveObject(*leaf);
    auto tree = MakeTree();
    const Bytes tree_bytes = SaveObject(*tree);

    // A load that fails with the leaf's tag still pending...
    {
        Reader s(leaf_bytes);
        s->PeekTag();
        Branch wrong;
        wrong.Load(*s);
        EXPECT_FALSE(s->ok());
    }
    // ...must not make the next load see that tag.
    Branch branch;
    // Success shows the error and pending tag belonged to the closed stream, not to any shared
    // state.
    EXPECT_TRUE(LoadObject(tree_bytes, branch));

    // Nor may a short read of one stream fail the next one.
    Leaf truncated;
    EXPECT_FALSE(LoadObject(Bytes(leaf_bytes.begin(), leaf_bytes.end() - 1), truncated));
    Leaf fresh;
    EXPECT_TRUE(LoadObject(leaf_bytes, fresh));
    EXPECT_EQ(fresh.text, "seven");
}

TEST_F(PersistentTest, InterleavedStreamsKeepTheirOwnState) {
    auto leaf = MakeLeaf(5, 6, "seven");
    const Bytes whole = SaveObject(*leaf);
    // The cut keeps the four-byte tag and two more bytes, so the second word is short.
    const Bytes cut(whole.begin(), whole.begin() + 6);
    Reader good(whole);
    Reader short_one(cut);
    EXPECT_EQ(good->PeekTag(), MakeTag("OBJ "));
    // Load32 reads the tag as a plain word, which leaves nothing pending on this stream.
    EXPECT_EQ(short_one->Load32(), MakeTag("OBJ "));
    EXPECT_EQ(good->PendingTag(), MakeTag("OBJ "));
    EXPECT_EQ(short_one->PendingTag(), kNoPendingTag);
    short_one->Load32();  // only two bytes are left
    EXPECT_EQ(short_one->error(), StreamError::kShortRead);
    Leaf loaded;
    loaded.Load(*good);
    EXPECT_TRUE(good->ok());
    EXPECT_EQ(loaded.text, "seven");
    EXPECT_FALSE(short_one->ok());
}

TEST_F(PersistentTest, EveryTruncationFails) {
    auto tree = MakeTree();
    const Bytes bytes = SaveObject(*tree);
    // Every prefix, from empty to one byte short, must be refused.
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
            // Re-saving what loaded must reproduce a prefix of the flipped bytes. This checks that
            // the loader kept exactly what they hold.
            ASSERT_LE(saved.size(), flipped.size());
            EXPECT_EQ(saved, Bytes(flipped.begin(), flipped.begin() + static_cast<long>(saved.size())));
        }
    }
}

TEST_F(PersistentTest, FlippedStringBytesAreDetected) {
    const Bytes record = Write([](SaveStream& s) { s.SaveString("checksum"); });
    // The flips cover only the text bytes and their NUL, skipping the length word and the checksum
    // word. Each single-bit flip must fail the record.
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
    // The checksum covers all four bytes, but the text stops at the first NUL.
    ASSERT_TRUE(LoadStringFrom(StringRecord(4, {'a', 0, 'b', 0}, StringChecksum(raw, 4)), &text));
    EXPECT_EQ(text, "a");
}

TEST_F(PersistentTest, ShortReadOfAWordFlagsTheStream) {
    const Bytes half_word = {0x00, 0x01};
    Reader s(half_word);
    // Two bytes cannot make a word, so the load answers 0 and records a short read.
    EXPECT_EQ(s->Load32(), 0u);
    EXPECT_FALSE(s->ok());
    EXPECT_EQ(s->error(), StreamError::kShortRead);
}

// After the first failure a load reads nothing more: every read answers its
// neutral value and the file stays where the failure left it.
TEST_F(PersistentTest, AfterAFailureReadsAnswerZeroAndReadNothing) {
    const Bytes bytes = Write([](SaveStream& s) {
        s.Save32(7);
        s.Save32(8);
        s.SaveString("text");
    });
    Reader s(bytes);
    EXPECT_EQ(s->Load32(), 7u);
    // Fail with no argument records kDamaged.
    s->Fail();
    EXPECT_EQ(s->Load32(), 0u);
    EXPECT_EQ(s->Load8(), 0u);
    EXPECT_EQ(s->LoadString(), "");
    EXPECT_EQ(s->PeekTag(), 0u);
    EXPECT_EQ(s->PendingTag(), kNoPendingTag);
    EXPECT_EQ(s->error(), StreamError::kDamaged);
    // pack_mgetl reads a big-endian word straight from the file. Getting 8 shows the failed reads
    // consumed nothing.
    EXPECT_EQ(pack_mgetl(s.file()), 8);  // the next word is still unread
}

TEST_F(PersistentTest, AfterAFailureWritesDoNothing) {
    Bytes bytes;
    PACKFILE* file = harness::OpenMemoryWriter(&bytes);
    {
        SaveStream s(file);
        s.Save32(1);
        s.Fail(StreamError::kDamaged);
        s.Save32(2);
        s.Save8(3);
        s.SaveString("four");
        EXPECT_EQ(s.error(), StreamError::kDamaged);
    }
    pack_fclose(file);
    // Only the word saved before the failure reaches the buffer.
    EXPECT_EQ(bytes, Word(1));
}

TEST_F(PersistentTest, SaveReportsAFullStream) {
    Bytes bytes;
    // The harness writer is given 3 here, fewer than the four bytes a tag needs.
    PACKFILE* file = harness::OpenMemoryWriter(&bytes, 3);
    {
        SaveStream s(file);
        TagOnly tag;
        tag.Save(s);
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(s.error(), StreamError::kWriteFailed);
    }
    pack_fclose(file);
}

TEST_F(PersistentTest, AStreamWithoutAFileHasFailed) {
    LoadStream in(nullptr);
    EXPECT_EQ(in.Load32(), 0u);
    // A stream built without a file starts failed with kFileError. Its reads answer 0 and its
    // writes leave it not ok.
    EXPECT_EQ(in.error(), StreamError::kFileError);
    SaveStream out(nullptr);
    out.Save32(1);
    EXPECT_FALSE(out.ok());
}

}  // namespace
