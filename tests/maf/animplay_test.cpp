/*
 * Tests AnimPlayer as it steps through the sequences of a MultiAnim: once, loop, composite cycle,
 * composite random and random-step sequences, plus empty and default players. Build makes frames
 * without images whose hot spots encode their index, so a shown position identifies the frame and
 * adds up the offsets. ScratchStream carries players' save records through a file. Those tests
 * check the tag and eight big-endian words written, resumption after a load, and that damaged
 * records are refused while the player stays playable. A last test covers PlayableMultiAnim::Play.
 */
#include "maf/animplay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness/scratchfile.h"
#include "harness/headless.h"
#include "support/random.h"

namespace {

// In a composite sequence, frame names a sequence rather than a frame. dx and dy are added to the
// hot spot.
struct StepSpec {
    int32_t frame, delay, dx, dy;
};

struct SequenceSpec {
    AnimSequenceType type;
    std::vector<StepSpec> steps;
};

// Frames without images: the player only reads their hot spots,
// frame i having its hot spot at (10 i, 100 + i).
void Build(MultiAnim* animation, int frames, const std::vector<SequenceSpec>& sequences) {
    // No image is given; only the hot spot (10 i, 100 + i) is stored.
    for (int i = 0; i < frames; ++i) animation->AddFrameSprite(nullptr, 10 * i, 100 + i);
    for (const SequenceSpec& spec : sequences) {
        auto* sequence = new AnimSequence(spec.type);
        // Each step is appended at the current end, so steps keep their listed order.
        for (const StepSpec& s : spec.steps)
            sequence->InsertStep(sequence->GetStepCount(), s.frame, s.dx, s.dy, s.delay, 0, -1);
        animation->AddSequence(sequence);
    }
}

// Shown is what one call returned, together with the frame and position shown after it.
struct Shown {
    int32_t result, frame, x, y;
    bool operator==(const Shown& o) const {
        return result == o.result && frame == o.frame && x == o.x && y == o.y;
    }
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << "{" << s.result << ", frame " << s.frame << " at " << s.x << "," << s.y << "}";
}

struct PlayCase {
    const char* name;
    std::vector<SequenceSpec> sequences;
    // The sequence index passed to SetSequence.
    int32_t play;
    // What SetSequence shows (result 1), then what each tick answers and shows.
    std::vector<Shown> expected;
};

constexpr auto kOnce = AnimSequenceType::Once;
constexpr auto kLoop = AnimSequenceType::Loop;
constexpr auto kCycle = AnimSequenceType::CompositeCycle;
constexpr auto kRandom = AnimSequenceType::CompositeRandom;

TEST(AnimPlayerTest, SequencesShowTheirFramesTickByTick) {
    // Tick returns 1 while playing and 0 once a once sequence is over, which then keeps its last
    // frame. With delays 2, 1, 3, frame 0 shows for two ticks, frame 1 for one, and frame 2 for
    // three before the 0. Positions add offsets: in the cycle case, frame 0's hot spot (0,100)
    // plus A's step (1,0) plus the cycle step's (5,6) gives (6,106). B's frame 2 gives (20,102) +
    // (-5,0) = (15,102).
    const PlayCase cases[] = {
        {"once with delays 2, 1, 3",
         {{kOnce, {{0, 2, 0, 0}, {1, 1, 0, 0}, {2, 3, 0, 0}}}},
         0,
         {{1, 0, 0, 100}, {1, 0, 0, 100}, {1, 1, 10, 101}, {1, 2, 20, 102}, {1, 2, 20, 102}, {1, 2, 20, 102},
          {0, 2, 20, 102}, {0, 2, 20, 102}}},
        {"loop wraps, offsets add",
         {{kLoop, {{0, 1, 3, -4}, {1, 1, 0, 0}, {2, 2, 1, 1}}}},
         0,
         {{1, 0, 3, 96}, {1, 1, 10, 101}, {1, 2, 21, 103}, {1, 2, 21, 103}, {1, 0, 3, 96}, {1, 1, 10, 101}}},
        {"delays of 0 or less last one tick",
         {{kLoop, {{1, 0, 0, 0}, {2, -3, 0, 0}}}},
         0,
         {{1, 1, 10, 101}, {1, 2, 20, 102}, {1, 1, 10, 101}, {1, 2, 20, 102}}},
        {"composite cycle plays A, B, A with the naming step's offsets",
         {{kLoop, {{0, 1, 1, 0}, {1, 1, 0, 0}}}, {kLoop, {{2, 2, 0, 0}}}, {kCycle, {{0, 0, 5, 6}, {1, 0, -5, 0}}}},
         2,
         {{1, 0, 6, 106}, {1, 1, 15, 107}, {1, 2, 15, 102}, {1, 2, 15, 102}, {1, 0, 6, 106}, {1, 1, 15, 107}}},
        {"composite shows the first step of its first sub-sequence",
         {{kOnce, {{3, 1, 0, 0}}}, {kOnce, {{1, 1, 0, 0}}}, {kCycle, {{0, 0, 0, 0}, {1, 0, 0, 0}}}},
         2,
         {{1, 3, 30, 103}, {1, 1, 10, 101}, {1, 3, 30, 103}}},
        {"composite random over one sub-sequence",
         {{kLoop, {{0, 1, 0, 0}, {1, 2, 0, 0}}}, {kRandom, {{0, 0, 0, 2}}}},
         1,
         {{1, 0, 0, 102}, {1, 1, 10, 103}, {1, 1, 10, 103}, {1, 0, 0, 102}}},
        {"no sequences: frame 0 stands still", {}, 0, {{1, 0, 0, 100}, {1, 0, 0, 100}, {1, 0, 0, 100}}},
        {"a sequence number beyond the animation stands still",
         {{kLoop, {{2, 1, 0, 0}}}},
         4,
         {{1, 0, 0, 100}, {1, 0, 0, 100}}},
        {"a sequence without steps shows nothing", {{kLoop, {}}}, 0, {{1, -1, 0, 0}, {1, -1, 0, 0}}},
        {"a once sequence without steps is over at once", {{kOnce, {}}}, 0, {{1, -1, 0, 0}, {0, -1, 0, 0}}},
        {"a composite naming a sequence without steps waits on it",
         {{kLoop, {}}, {kLoop, {{2, 1, 0, 0}}}, {kCycle, {{1, 0, 0, 0}, {0, 0, 0, 0}}}},
         2,
         {{1, 2, 20, 102}, {1, 2, 20, 102}, {1, 2, 20, 102}, {1, 2, 20, 102}}},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        MultiAnim animation;
        // Four frames always exist, so sequences name frames 0 to 3 only.
        Build(&animation, 4, c.sequences);
        AnimPlayer player(&animation);
        player.SetSequence(c.play);
        // The first entry records the state straight after SetSequence, with 1 standing in as its
        // result.
        std::vector<Shown> got = {{1, player.GetFrame(), player.GetOffsetX(), player.GetOffsetY()}};
        for (size_t tick = 1; tick < c.expected.size(); ++tick) {
            const int32_t result = player.Tick();
            got.push_back({result, player.GetFrame(), player.GetOffsetX(), player.GetOffsetY()});
        }
        EXPECT_EQ(got, c.expected);
    }
}

// Seed 7 makes the picks repeatable. Each step's delay is its frame + 1, so the delay identifies
// the step picked. Over 200 advances, every one of the four steps must come up.
TEST(AnimPlayerTest, RandomStepsStayInRangeAndTakeTheirOwnDelay) {
    MultiAnim animation;
    Build(&animation, 4, {{AnimSequenceType::RandomStep, {{0, 1, 0, 0}, {1, 2, 0, 0}, {2, 3, 0, 0}, {3, 4, 0, 0}}}});
    RandomSource::Seed(7);
    AnimPlayer player(&animation);
    std::vector<int> seen(4, 0);
    for (int advance = 0; advance < 200; ++advance) {
        // Each Advance of a random-step sequence returns 1.
        ASSERT_EQ(player.Advance(), 1);
        ASSERT_GE(player.GetFrame(), 0);
        ASSERT_LT(player.GetFrame(), 4);
        EXPECT_EQ(player.GetDelay(), player.GetFrame() + 1);
        ++seen[player.GetFrame()];
    }
    for (int count : seen) EXPECT_GT(count, 0);
}

// An image file may hold neither frames nor sequences.
TEST(AnimPlayerTest, AnAnimationWithoutFramesShowsNone) {
    MultiAnim animation;
    AnimPlayer player(&animation);
    EXPECT_EQ(player.GetFrame(), -1);
    EXPECT_EQ(player.Tick(), 1);
    EXPECT_EQ(player.GetFrame(), -1);
}

// A default player has no animation, yet Tick still returns 1 and the frame stays -1.
TEST(AnimPlayerTest, DefaultPlayerPlaysNothing) {
    AnimPlayer player;
    EXPECT_EQ(player.GetAnimation(), nullptr);
    EXPECT_EQ(player.GetFrame(), -1);
    EXPECT_EQ(player.Tick(), 1);
    EXPECT_EQ(player.GetFrame(), -1);
}

// Save records go through a scratch file, as save games do.
class ScratchStream {
public:
    ScratchStream() : path_(file_.path()) {}
    // The SaveStream leaves its block before pack_fclose, so the stream is done with the file
    // before it closes. The whole file is then returned.
    std::vector<uint8_t> Save(Persistent& object) {
        PACKFILE* out = pack_fopen(path_.c_str(), F_WRITE);
        {
            SaveStream stream(out);
            object.Save(stream);
            EXPECT_TRUE(stream.ok());
        }
        pack_fclose(out);
        return Bytes();
    }
    // Writes raw bytes, so load tests can feed hand-made records.
    void Write(const std::vector<uint8_t>& bytes) {
        FILE* file = std::fopen(path_.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    // The load's result is whether the stream is still ok after Load.
    bool Load(Persistent& object) {
        PACKFILE* in = pack_fopen(path_.c_str(), F_READ);
        LoadStream stream(in);
        object.Load(stream);
        const bool ok = stream.ok();
        pack_fclose(in);
        return ok;
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> bytes;
        FILE* file = std::fopen(path_.c_str(), "rb");
        for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(file);
        return bytes;
    }

private:
    harness::ScratchFile file_;
    std::string path_;
};

// Each word is written most significant byte first; for example, 258 becomes 00 00 01 02 and -1
// becomes ff ff ff ff.
std::vector<uint8_t> BigEndianWords(const std::vector<int32_t>& words) {
    std::vector<uint8_t> bytes;
    for (int32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(w >> shift));
    return bytes;
}

// The tag as a word, so it can lead a BigEndianWords list.
const int32_t kAnimTagWord = static_cast<int32_t>(MakeTag("ANIM"));

class AnimPlayerSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        // The same three sequences as the cycle case above, except that B's frame 2 lasts three
        // ticks.
        Build(&animation_, 4,
              {{kLoop, {{0, 1, 1, 0}, {1, 1, 0, 0}}}, {kLoop, {{2, 3, 0, 0}}}, {kCycle, {{0, 0, 5, 6}, {1, 0, -5, 0}}}});
    }
    MultiAnim animation_;
    ScratchStream stream_;
};

TEST_F(AnimPlayerSaveTest, SavesTheTagAndEightWords) {
    AnimPlayer player(&animation_);
    player.SetSequence(2);
    player.Tick();
    player.Tick();  // B's only step, frame 2, just shown
    // Sequence 2 and sub-sequence B (1) lead the record, and frame 2 follows them. The last two
    // words are the shown position 15,102: frame 2's hot spot (20,102) plus the cycle step's
    // offset (-5,0).
    EXPECT_EQ(stream_.Save(player), BigEndianWords({kAnimTagWord, 2, 1, 2, 1, 0, 3, 15, 102}));
}

// A short read belongs to the load it happened in, not to later saves.
TEST_F(AnimPlayerSaveTest, SavingAfterAFailedLoadSucceeds) {
    // The tag and two words make a record cut short, so the load fails.
    stream_.Write(BigEndianWords({kAnimTagWord, 0, 0}));
    AnimPlayer damaged(&animation_);
    ASSERT_FALSE(stream_.Load(damaged));
    AnimPlayer player(&animation_);
    // A fresh player saves sequence 0 on frame 0 at (1,100), which is frame 0's hot spot plus A's
    // first offset. No failure from the earlier load carries over into this save.
    EXPECT_EQ(stream_.Save(player), BigEndianWords({kAnimTagWord, 0, 0, 0, -1, 0, 1, 1, 100}));
}

TEST_F(AnimPlayerSaveTest, LoadingMidSequenceResumesAtTheSameFrame) {
    AnimPlayer player(&animation_);
    player.SetSequence(2);
    // Three ticks leave the player on B, the second sub-sequence.
    for (int i = 0; i < 3; ++i) player.Tick();
    stream_.Save(player);
    AnimPlayer loaded(&animation_);
    ASSERT_TRUE(stream_.Load(loaded));
    EXPECT_EQ(loaded.GetSequence(), player.GetSequence());
    EXPECT_EQ(loaded.GetSubSequence(), player.GetSubSequence());
    // Twelve ticks run through several A and B turns, so both the wrap and the switch between
    // sub-sequences are compared.
    for (int tick = 0; tick < 12; ++tick) {
        SCOPED_TRACE(tick);
        ASSERT_EQ(loaded.GetFrame(), player.GetFrame());
        ASSERT_EQ(loaded.GetStep(), player.GetStep());
        ASSERT_EQ(loaded.GetDelay(), player.GetDelay());
        ASSERT_EQ(loaded.GetOffsetX(), player.GetOffsetX());
        ASSERT_EQ(loaded.GetOffsetY(), player.GetOffsetY());
        ASSERT_EQ(loaded.Tick(), player.Tick());
    }
}

TEST_F(AnimPlayerSaveTest, ASequenceIndexAtTheCountLoadsAsNone) {
    // Sequence 3 equals the count of three sequences, so the sequence loads as none. The loaded
    // frame 1 and delay 5 then stand still.
    stream_.Write(BigEndianWords({kAnimTagWord, 3, 3, 1, -1, 0, 5, 10, 101}));
    AnimPlayer loaded(&animation_);
    ASSERT_TRUE(stream_.Load(loaded));
    EXPECT_EQ(loaded.GetSequence(), nullptr);
    EXPECT_EQ(loaded.GetSubSequence(), nullptr);
    EXPECT_EQ(loaded.GetFrame(), 1);
    EXPECT_EQ(loaded.Tick(), 1);
    EXPECT_EQ(loaded.GetFrame(), 1);
    EXPECT_EQ(loaded.GetDelay(), 5);
}

TEST_F(AnimPlayerSaveTest, DamagedRecordsFailToLoad) {
    // Neither a frame index of 4, past the four frames, nor a negative frame index is accepted.
    const std::vector<std::vector<uint8_t>> damaged = {
        BigEndianWords({static_cast<int32_t>(MakeTag("ANIX")), 0, 0, 0, -1, 0, 1, 0, 100}),  // wrong tag
        BigEndianWords({kAnimTagWord, 0, 0, 0, -1, 0, 1}),                                   // cut short
        BigEndianWords({kAnimTagWord, 0, 0, 99}),                       // cut short after a frame it lacks
        BigEndianWords({kAnimTagWord, 0, 0, 4, -1, 0, 1, 0, 100}),                           // no frame 4
        BigEndianWords({kAnimTagWord, 0, 0, -7, -1, 0, 1, 0, 100}),
    };
    for (const std::vector<uint8_t>& bytes : damaged) {
        stream_.Write(bytes);
        AnimPlayer loaded(&animation_);
        EXPECT_FALSE(stream_.Load(loaded));
        EXPECT_GE(loaded.GetFrame(), -1);  // nothing to draw from past the frames
        EXPECT_LT(loaded.GetFrame(), animation_.GetFrameCount());
        // After a failed load, two Ticks in a row return the same result.
        EXPECT_EQ(loaded.Tick(), loaded.Tick());  // still safe to play
    }
}

// A record whose step and sub-sequence position lie at the end of the
// number range plays on from the start instead of counting past it.
TEST_F(AnimPlayerSaveTest, ExtremeStepsInARecordRestartTheirSequence) {
    const int32_t kMax = INT32_MAX;
    struct Case {
        const char* name;
        std::vector<int32_t> words;
        int32_t frame, x, y;
    };
    const Case cases[] = {
        {"loop", {kAnimTagWord, 0, 0, 1, -1, kMax, 1, 10, 101}, 0, 1, 100},
        {"cycle", {kAnimTagWord, 2, 0, 0, kMax, kMax, 1, 0, 100}, 0, 6, 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stream_.Write(BigEndianWords(c.words));
        AnimPlayer loaded(&animation_);
        ASSERT_TRUE(stream_.Load(loaded));
        EXPECT_EQ(loaded.Tick(), 1);
        EXPECT_EQ((Shown{1, loaded.GetFrame(), loaded.GetOffsetX(), loaded.GetOffsetY()}),
                  (Shown{1, c.frame, c.x, c.y}));
    }
}

// The steps of a composite sequence name sequences, not frames: a record
// that restores one as the sub-sequence would show sequence numbers as
// frames.
TEST(AnimPlayerLoadTest, ACompositeSubSequenceIsADamagedRecord) {
    harness::InstallHeadless();
    MultiAnim animation;
    // With one frame, the cycle's steps name sequences 0 and 1. Shown as frames, they would point
    // at frame 1, which does not exist.
    Build(&animation, 1, {{kLoop, {{0, 1, 0, 0}}}, {kLoop, {{0, 1, 0, 0}}}, {kCycle, {{0, 1, 0, 0}, {1, 1, 0, 0}}}});
    ScratchStream stream;
    // The record makes the composite sequence 2 its own sub-sequence.
    stream.Write(BigEndianWords({kAnimTagWord, 2, 2, 0, 0, 0, 1, 0, 100}));
    AnimPlayer loaded(&animation);
    EXPECT_FALSE(stream.Load(loaded));
    for (int tick = 0; tick < 4; ++tick) {
        loaded.Tick();
        ASSERT_GE(loaded.GetFrame(), -1);
        ASSERT_LT(loaded.GetFrame(), animation.GetFrameCount());
    }
}

TEST(PlayableMultiAnimTest, PlayReplacesThePlayer) {
    PlayableMultiAnim animation;
    Build(&animation, 4, {{kLoop, {{0, 1, 0, 0}}}, {kLoop, {{3, 1, 0, 0}}}});
    // Before Play, there is no player and the hot spot reads -1,-1.
    EXPECT_EQ(animation.GetPlayer(), nullptr);
    EXPECT_EQ(animation.GetHotX(), -1);
    EXPECT_EQ(animation.GetHotY(), -1);
    animation.Play(1);
    ASSERT_NE(animation.GetPlayer(), nullptr);
    EXPECT_EQ(animation.GetPlayer()->GetSequence(), animation.GetSequence(1));
    EXPECT_EQ(animation.GetPlayer()->GetFrame(), 3);
    // Play(0) leaves a player whose sequence 0 shows frame 0 and which still points at this
    // animation.
    animation.Play(0);
    EXPECT_EQ(animation.GetPlayer()->GetFrame(), 0);
    EXPECT_EQ(animation.GetPlayer()->GetAnimation(), &animation);
}

}  // namespace
