// An animation player's saved record from untrusted bytes, through its one
// load entry, into a player bound to an animation with every kind of
// sequence. Whatever the record holds, the player never shows a frame the
// animation lacks; a record that loads saves and loads back to the same
// bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "harness/savebytes.h"
#include "maf/animplay.h"

namespace {

constexpr int kFrames = 4;
constexpr int kTicks = 64;

struct Step {
    int32_t frame, delay, dx, dy;
};

void AddSequence(MultiAnim* animation, AnimSequenceType type, const std::vector<Step>& steps) {
    auto* sequence = new AnimSequence(type);
    for (const Step& s : steps) sequence->InsertStep(sequence->GetStepCount(), s.frame, s.dx, s.dy, s.delay, 0, -1);
    animation->AddSequence(sequence);
}

// Frames without images: the player only reads their hot spots. The
// composite sequences' steps name the plain sequences 0 to 2.
MultiAnim* BuildAnimation() {
    auto* animation = new MultiAnim;
    for (int i = 0; i < kFrames; ++i) animation->AddFrameSprite(nullptr, static_cast<int16_t>(10 * i), 100);
    AddSequence(animation, AnimSequenceType::Once, {{0, 2, 1, 0}, {1, 1, 0, 1}});
    AddSequence(animation, AnimSequenceType::Loop, {{2, 1, 0, 0}, {3, 3, -1, 0}});
    AddSequence(animation, AnimSequenceType::RandomStep, {{1, 1, 0, 0}, {2, 2, 0, 0}, {3, 1, 0, 0}});
    AddSequence(animation, AnimSequenceType::CompositeRandom, {{0, 1, 5, 5}, {1, 1, 0, 0}});
    AddSequence(animation, AnimSequenceType::CompositeCycle, {{1, 1, 0, 0}, {2, 1, 2, 2}, {0, 1, 0, 0}});
    return animation;
}

bool Load(AnimPlayer& player, const uint8_t* data, size_t size) { return harness::LoadFromBytes(player, data, size); }

std::vector<uint8_t> Save(AnimPlayer& player) {
    bool ok = false;
    std::vector<uint8_t> bytes = harness::SaveToBytes(player, &ok);
    if (!ok) std::abort();
    return bytes;
}

void CheckFrame(const AnimPlayer& player) {
    if (player.GetFrame() < -1 || player.GetFrame() >= kFrames) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MultiAnim* const animation = BuildAnimation();
    AnimPlayer player(animation);
    if (Load(player, data, size)) {
        const std::vector<uint8_t> saved = Save(player);
        AnimPlayer again(animation);
        if (!Load(again, saved.data(), saved.size()) || Save(again) != saved) std::abort();
    }
    CheckFrame(player);
    for (int tick = 0; tick < kTicks; ++tick) {
        player.Tick();
        CheckFrame(player);
    }
    return 0;
}
