// Playing a MultiAnim: which sequence runs, which step is shown, how long it
// stays, and the frame and draw offset that result. One Tick per game tick.
#pragma once

#include <cstdint>
#include <memory>

#include "maf/maf.h"
#include "support/persistent.h"

class AnimPlayer : public Persistent {
public:
    // Plays nothing.
    AnimPlayer() = default;
    // Bound to the animation (not owned), showing the first step of its
    // sequence 0.
    explicit AnimPlayer(MultiAnim* animation);
    // Held by value: owners copy a freshly made player into theirs.
    AnimPlayer(const AnimPlayer&) = default;
    AnimPlayer& operator=(const AnimPlayer&) = default;
    ~AnimPlayer() override = default;

    void Save(SaveStream& stream) override;
    // The player must already be bound to the animation it was saved with. A
    // damaged record fails the stream and leaves the player playing nothing.
    void Load(LoadStream& stream) override;
    uint32_t GetTag() const override;

    // Starts sequence n and shows its first step at once.
    virtual void SetSequence(int32_t n);
    // 1 while the animation runs; the result of Advance when the step's
    // delay runs out.
    virtual int32_t Tick();
    // Shows the next step; 0 only when a Once sequence is at its end.
    virtual int32_t Advance();
    // Goes on playing `animation` from where it stands in the one it plays
    // now, whose copy it must be with the same sequences and frames (its
    // frames turned, say). The offsets shown stay: a player loaded against
    // the original holds the copy's saved offsets.
    void Rebind(MultiAnim* animation);

    MultiAnim* GetAnimation() const { return animation_; }
    AnimSequence* GetSequence() const { return sequence_; }
    AnimSequence* GetSubSequence() const { return sub_sequence_; }
    int32_t GetFrame() const { return frame_; }
    int32_t GetSubPosition() const { return sub_position_; }
    int32_t GetStep() const { return step_; }
    int32_t GetDelay() const { return delay_; }
    int32_t GetOffsetX() const { return offset_x_; }
    int32_t GetOffsetY() const { return offset_y_; }

private:
    void ShowFrameAlone(int32_t frame);
    void ShowStep(const AnimStep& step);
    int32_t AdvancePlain(AnimSequenceType type);
    int32_t AdvanceComposite(AnimSequenceType type);
    void EnterSubSequence(int32_t position);
    AnimSequence* SequenceAt(int32_t index) const;

    MultiAnim* animation_ = nullptr;
    AnimSequence* sequence_ = nullptr;
    AnimSequence* sub_sequence_ = nullptr;
    int32_t frame_ = -1;
    int32_t sub_position_ = -1;
    int32_t step_ = -1;
    int32_t delay_ = -1;
    int32_t offset_x_ = 0;
    int32_t offset_y_ = 0;
};

// A MultiAnim that owns the one player playing it.
class PlayableMultiAnim : public MultiAnim {
public:
    ~PlayableMultiAnim() override = default;

    virtual int32_t GetHotX() const { return -1; }
    virtual int32_t GetHotY() const { return -1; }

    // Replaces the player by a new one playing sequence n.
    void Play(int32_t n);
    // Null until Play.
    AnimPlayer* GetPlayer() const { return player_.get(); }

private:
    std::unique_ptr<AnimPlayer> player_;
};
