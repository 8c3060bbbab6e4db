// Figures: the sequence a character's figure plays by its direction and
// whether it walks, each character at its own pace on a shared figure.
#include <gtest/gtest.h>

#include "chars/figure.h"
#include "maf/maf.h"
#include "map/path.h"

namespace {

// Sixteen looping sequences of two steps; sequence s shows frames 10 s and
// 10 s + 1, each for two ticks.
void MakeFigure(MultiAnim* figure, int32_t sequences) {
    // Sequences are added in order, so sequence s is the figure's index s; the tests compare
    // against figure.GetSequence(n) on that basis.
    for (int32_t s = 0; s < sequences; ++s) {
        auto* sequence = new AnimSequence(AnimSequenceType::Loop);
        sequence->InsertStep(0, 10 * s, 0, 0, 2, 0, -1);
        sequence->InsertStep(1, 10 * s + 1, 0, 0, 2, 0, -1);
        figure->AddSequence(sequence);
    }
}

// DirectionOf must send each entry of kStepDirections back to its own index, and give -1 for a
// step that is no single move, whether a zero step or a step of two squares.
TEST(FigureTest, DirectionsAreThePathFindersCodes) {
    for (int32_t d = 0; d < kDirectionCount; ++d)
        EXPECT_EQ(FigurePose::DirectionOf(kStepDirections[d].dx, kStepDirections[d].dy), d);
    EXPECT_EQ(FigurePose::DirectionOf(0, 0), -1);
    EXPECT_EQ(FigurePose::DirectionOf(2, 0), -1);
}

TEST(FigureTest, StandingAndWalkingInEachDirection) {
    MultiAnim figure;
    MakeFigure(&figure, 16);
    FigurePose pose;
    EXPECT_EQ(pose.player(), nullptr);
    for (int32_t d = 0; d < kDirectionCount; ++d) {
        for (bool walking : {false, true}) {
            pose.Face(d);
            pose.SetWalking(walking);
            pose.Tick(&figure, 0);
            ASSERT_NE(pose.player(), nullptr);
            // Standing plays sequence 2 d and walking plays 2 d + 1; for example, direction 3
            // walking plays sequence 7, whose first frame is 70.
            EXPECT_EQ(pose.player()->GetSequence(), figure.GetSequence(2 * d + (walking ? 1 : 0)));
            EXPECT_EQ(pose.player()->GetFrame(), 10 * (2 * d + (walking ? 1 : 0)));
        }
    }
    // A direction past the table is not stored as given; afterwards the pose is expected to report
    // 7.
    pose.Face(9);
    EXPECT_EQ(pose.direction(), 7);
}

// Direction 5 walking would ask for sequence 11, but this figure holds only one sequence, so the
// pose falls back to sequence 0.
TEST(FigureTest, AFigureShortOfTheSequencePlaysItsFirst) {
    MultiAnim figure;
    MakeFigure(&figure, 1);
    FigurePose pose;
    pose.Face(5);
    pose.SetWalking(true);
    pose.Tick(&figure, 0);
    EXPECT_EQ(pose.player()->GetSequence(), figure.GetSequence(0));
}

// Each pose keeps its own player on the shared figure, so ticking the walker three times leaves
// the stander's frame where it was.
TEST(FigureTest, TwoCharactersOfOneFigureAnimateApart) {
    MultiAnim figure;
    MakeFigure(&figure, 16);
    FigurePose walker, stander;
    walker.SetWalking(true);
    walker.Tick(&figure, 0);
    stander.Tick(&figure, 0);
    for (int i = 0; i < 2; ++i) walker.Tick(&figure, 0);
    EXPECT_EQ(walker.player()->GetFrame(), 11);
    EXPECT_EQ(stander.player()->GetFrame(), 0);
    stander.Tick(&figure, 0);
    EXPECT_EQ(stander.player()->GetFrame(), 0);
}

// Tick's second argument marks which load of the figure it is; when it changes from 4 to 5, the
// walker at frame 11 is set back to its walking sequence's first frame, 10.
TEST(FigureTest, AFigureLoadedAgainStartsAfresh) {
    MultiAnim figure;
    MakeFigure(&figure, 16);
    FigurePose pose;
    pose.SetWalking(true);
    for (int i = 0; i < 3; ++i) pose.Tick(&figure, 4);
    EXPECT_EQ(pose.player()->GetFrame(), 11);
    pose.Tick(&figure, 5);
    EXPECT_EQ(pose.player()->GetFrame(), 10);
    // A null figure leaves the pose with no player at all.
    pose.Tick(nullptr, 5);
    EXPECT_EQ(pose.player(), nullptr);
}

}  // namespace
