#include "maf/animplay.h"

#include <cstdint>

#include "support/random.h"

namespace {

constexpr uint32_t kAnimTag = MakeTag("ANIM");

int32_t RandomBelow(int32_t count) { return count > 0 ? RandomSource::Draw() % count : 0; }

// The index after `index` in a list of `count` entries, or `count` when
// there is none. Any index a saved record may hold answers one of those,
// never an overflowed sum.
int32_t NextIndex(int32_t index, int32_t count) { return index >= -1 && index < count - 1 ? index + 1 : count; }

}  // namespace

AnimPlayer::AnimPlayer(MultiAnim* animation) : animation_(animation) { AnimPlayer::SetSequence(0); }

uint32_t AnimPlayer::GetTag() const { return kAnimTag; }

AnimSequence* AnimPlayer::SequenceAt(int32_t index) const {
    if (!animation_ || index < 0 || index >= animation_->GetSequenceCount()) return nullptr;
    return animation_->GetSequence(index);
}

void AnimPlayer::ShowFrameAlone(int32_t frame) {
    frame_ = frame;
    offset_x_ = offset_y_ = 0;
    if (frame >= 0 && frame < animation_->GetFrameCount()) {
        offset_x_ = animation_->GetFrame(frame).hot_x;
        offset_y_ = animation_->GetFrame(frame).hot_y;
    }
}

void AnimPlayer::SetSequence(int32_t n) {
    if (!animation_) return;
    AnimSequence* sequence = SequenceAt(n);
    // Nothing to play (no sequences, or none by that number): the first
    // frame stands still, if there is one.
    if (!sequence) {
        sequence_ = nullptr;
        ShowFrameAlone(animation_->GetFrameCount() > 0 ? 0 : -1);
        return;
    }
    sequence_ = sequence;
    switch (sequence->GetType()) {
        case AnimSequenceType::Once:
        case AnimSequenceType::Loop:
            sub_sequence_ = sequence;
            frame_ = -1;
            step_ = -1;
            break;
        case AnimSequenceType::RandomStep:
            sub_sequence_ = sequence;
            break;
        case AnimSequenceType::CompositeRandom:
            frame_ = -1;
            EnterSubSequence(RandomBelow(sequence->GetStepCount()));
            break;
        case AnimSequenceType::CompositeCycle:
            frame_ = -1;
            EnterSubSequence(0);
            break;
    }
    delay_ = -1;
    Advance();
}

// The sub-sequence named by step `position` of the current sequence, shown
// from its first step on the next advance.
void AnimPlayer::EnterSubSequence(int32_t position) {
    sub_position_ = position;
    step_ = -1;
    const bool named = position < sequence_->GetStepCount();
    sub_sequence_ = named ? SequenceAt(sequence_->GetStep(position).frame) : nullptr;
}

void AnimPlayer::Rebind(MultiAnim* animation) {
    if (animation_ && animation) {
        sequence_ = animation->GetSequence(animation_->IndexOfSequence(sequence_));
        sub_sequence_ = animation->GetSequence(animation_->IndexOfSequence(sub_sequence_));
    }
    animation_ = animation;
}

void AnimPlayer::ShowStep(const AnimStep& step) {
    delay_ = step.delay;
    ShowFrameAlone(step.frame);
    offset_x_ += step.dx;
    offset_y_ += step.dy;
    if (IsComposite(sequence_->GetType()) && sub_position_ >= 0 && sub_position_ < sequence_->GetStepCount()) {
        offset_x_ += sequence_->GetStep(sub_position_).dx;
        offset_y_ += sequence_->GetStep(sub_position_).dy;
    }
}

int32_t AnimPlayer::Advance() {
    if (!sequence_) return 1;
    const AnimSequenceType type = sequence_->GetType();
    if (static_cast<int32_t>(type) < 0 || static_cast<int32_t>(type) > 4) return 1;
    return IsComposite(type) ? AdvanceComposite(type) : AdvancePlain(type);
}

int32_t AnimPlayer::AdvancePlain(AnimSequenceType type) {
    const int32_t count = sequence_->GetStepCount();
    int32_t next = type == AnimSequenceType::RandomStep ? RandomBelow(count) : NextIndex(step_, count);
    if (type == AnimSequenceType::Loop && next >= count) next = 0;
    if (next >= count) return type == AnimSequenceType::Once ? 0 : 1;
    step_ = next;
    ShowStep(sequence_->GetStep(step_));
    return 1;
}

int32_t AnimPlayer::AdvanceComposite(AnimSequenceType type) {
    const int32_t count = sequence_->GetStepCount();
    const int32_t sub_count = sub_sequence_ ? sub_sequence_->GetStepCount() : 0;
    const int32_t next = NextIndex(step_, sub_count);
    if (next >= sub_count) {
        const int32_t following = type == AnimSequenceType::CompositeRandom ? RandomBelow(count)
                                                                             : NextIndex(sub_position_, count);
        EnterSubSequence(following < count ? following : 0);
    } else {
        step_ = next;
    }
    // A sub-sequence without steps shows nothing until the next advance.
    if (!sub_sequence_ || sub_sequence_->GetStepCount() == 0) return 1;
    if (step_ < 0) step_ = 0;
    ShowStep(sub_sequence_->GetStep(step_));
    return 1;
}

int32_t AnimPlayer::Tick() {
    if (!sequence_) return 1;
    if (delay_ > INT32_MIN) --delay_;  // a finished Once sequence keeps counting
    if (delay_ > 0) return 1;
    return Advance();
}

void AnimPlayer::Save(SaveStream& stream) {
    Persistent::Save(stream);
    const int32_t sequence = animation_ ? animation_->IndexOfSequence(sequence_) : 0;
    const int32_t sub_sequence = animation_ ? animation_->IndexOfSequence(sub_sequence_) : 0;
    for (int32_t word : {sequence, sub_sequence, frame_, sub_position_, step_, delay_, offset_x_, offset_y_})
        stream.Save32Signed(word);
}

void AnimPlayer::Load(LoadStream& stream) {
    Persistent::Load(stream);
    sequence_ = SequenceAt(stream.Load32Signed());
    sub_sequence_ = SequenceAt(stream.Load32Signed());
    frame_ = stream.Load32Signed();
    sub_position_ = stream.Load32Signed();
    step_ = stream.Load32Signed();
    delay_ = stream.Load32Signed();
    offset_x_ = stream.Load32Signed();
    offset_y_ = stream.Load32Signed();
    // A record cut short, a frame the animation does not have, or a
    // composite sub-sequence (whose steps name sequences, not frames) would
    // leave frames to be drawn from past the frame array: the player then
    // plays nothing.
    const int32_t frames = animation_ ? animation_->GetFrameCount() : 0;
    const bool composite_sub = sub_sequence_ && IsComposite(sub_sequence_->GetType());
    if (stream.ok() && frame_ >= -1 && frame_ < frames && !composite_sub) return;
    stream.Fail();
    sequence_ = sub_sequence_ = nullptr;
    frame_ = -1;
}

void PlayableMultiAnim::Play(int32_t n) {
    player_.reset();
    player_ = std::make_unique<AnimPlayer>(this);
    player_->SetSequence(n);
}
