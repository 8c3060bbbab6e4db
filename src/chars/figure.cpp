#include "chars/figure.h"

#include "map/path.h"

int32_t FigurePose::DirectionOf(int32_t dx, int32_t dy) {
    for (int32_t d = 0; d < kDirectionCount; ++d)
        if (kStepDirections[d].dx == dx && kStepDirections[d].dy == dy) return d;
    return -1;
}

void FigurePose::Face(int32_t direction) {
    if (direction >= 0 && direction < kDirectionCount) direction_ = direction;
}

int32_t FigurePose::SequenceOn(const MultiAnim* figure) const {
    const int32_t wanted = 2 * direction_ + (walking_ ? 1 : 0);
    return figure && wanted < figure->GetSequenceCount() ? wanted : 0;
}

void FigurePose::Tick(MultiAnim* figure, uint32_t generation) {
    // A sprite loaded again, or a new one where a deleted one was, must not
    // be played through the old one's sequences.
    if (figure != figure_ || generation != generation_) {
        figure_ = figure;
        generation_ = generation;
        player_ = figure ? AnimPlayer(figure) : AnimPlayer();
        sequence_ = -1;
    }
    if (!figure_) return;
    const int32_t sequence = SequenceOn(figure_);
    if (sequence != sequence_) {
        player_.SetSequence(sequence);
        sequence_ = sequence;
        return;
    }
    player_.Tick();
}
