// Visual effects on characters: the splash of a physical wound, effects
// leaving when their animations end, and their saved form.
#include "chars/viseffect.h"

#include <gtest/gtest.h>

#include <vector>

#include "chars/char.h"
#include "chars/charcodes.h"
#include "game/cellworld.h"
#include "harness/savebytes.h"
#include "map/celldraw.h"
#include "world/isosprit.h"
#include "world/sprmngr.h"
#include "world_records.h"

namespace {

using world_records::Person;
using Bytes = std::vector<uint8_t>;

// Only this wound kind gives a splash, as the first test checks.
constexpr int32_t kPhysicalWound = 0;

// SetUp writes misc archive entry 13 as a once animation of three frames, which is the splash
// sprite.
constexpr int32_t kSplashSprite = 13;
constexpr int32_t kSplashFrames = 3;

// Frames of one tick each, played once.
Bytes OnceAnimation(int frames) {
    // Each frame is a 4 by 4 RGB image filled with its own shade (30, 80, 130), so the frames
    // differ; step i shows frame i.
    MultiAnim animation;
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> rgb(4 * 4 * 3, static_cast<uint8_t>(30 + 50 * i));
        animation.AddFrame(rgb.data(), 4, 4, 0, 0, kPixelsRgb, -1, false);
    }
    auto* once = new AnimSequence(AnimSequenceType::Once);
    for (int i = 0; i < frames; ++i) once->InsertStep(i, i, 0, 0, 1, 0, -1);
    animation.AddSequence(once);
    Bytes image;
    // The animation is saved to bytes so it can go into the archive as a datafile object.
    animation.SaveToMemory(&image);
    return image;
}

class VisualEffectTest : public world_records::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        std::vector<DatafileObject> misc;
        // Entries 0 to 14 are plain RLE images, except entry 13, which holds the splash animation.
        for (int i = 0; i <= 14; ++i)
            misc.push_back(i == kSplashSprite
                               ? fixture::Object("MAF ", OnceAnimation(kSplashFrames))
                               : sprite_archives::ImageObject("RLE ", sprite_archives::Plain(16, 3, 3, i, 10, 10)));
        WriteArchive("misc.tpk", misc);
        WriteCharacters({Person("Bran")});
        bran_ = NewCharacter(0);
    }

    // Updates until the front list is empty; how many it took, 0 when it
    // never empties.
    int32_t UpdatesUntilTheFrontIsClear() {
        // The check comes after each update, so n is the number of updates the last effect needed;
        // 100 is the limit.
        for (int32_t n = 1; n <= 100; ++n) {
            bran_->UpdateAffects();
            if (bran_->front_effects().effects().empty()) return n;
        }
        return 0;
    }

    Character* bran_ = nullptr;
};

TEST_F(VisualEffectTest, OnlyAPhysicalWoundSplashes) {
    struct Case {
        int32_t kind;
        size_t splashes;
    } const cases[] = {{kPhysicalWound, 1}, {kUnresistedWound, 0}, {3, 0}, {4, 0}};
    // Only the physical wound gives a single front splash, and nothing is ever added behind. The
    // updates run after each splash so that the next case starts with an empty front.
    for (const Case& c : cases) {
        bran_->Wound(c.kind, 1);
        ASSERT_EQ(bran_->front_effects().effects().size(), c.splashes) << c.kind;
        EXPECT_TRUE(bran_->back_effects().effects().empty());
        if (c.splashes == 0) continue;
        const VisualEffect& splash = *bran_->front_effects().effects()[0];
        EXPECT_EQ(splash.id(), kSplashEffect);
        EXPECT_EQ(splash.picture(), MiscSprites().Get(kSplashSprite));
        EXPECT_EQ(splash.colour(), -1);
        UpdatesUntilTheFrontIsClear();
    }
    // A wound of no amount adds no splash.
    bran_->Wound(kPhysicalWound, 0);  // no wound, no splash
    EXPECT_TRUE(bran_->front_effects().effects().empty());
}

TEST_F(VisualEffectTest, AnEffectGoesWhenItsAnimationEnds) {
    // A reference is held while a separate player of the same sprite is ticked until Tick returns
    // 0; ends_on counts those ticks, up to 100.
    MiscSprites().AddRef(kSplashSprite);
    AnimPlayer splash(MiscSprites().Get(kSplashSprite));
    splash.SetSequence(0);
    int32_t ends_on = 1;
    while (splash.Tick() != 0 && ends_on < 100) ++ends_on;
    MiscSprites().Release(kSplashSprite);

    bran_->Wound(kPhysicalWound, 1);
    // The splash leaves on the same count of updates, and by then it has released its sprite, so
    // no reference is left.
    EXPECT_EQ(UpdatesUntilTheFrontIsClear(), ends_on);
    EXPECT_EQ(MiscSprites().GetRefCount(kSplashSprite), 0);
}

TEST_F(VisualEffectTest, FrontAndBackTakeTheirOwnIdsAndNoneIsMinusOne) {
    // AddEffect takes a front id, a back id and a colour, and -1 adds nothing on that side.
    // Unknown id 77 adds nothing, so the front holds one effect and the back two.
    bran_->AddEffect(kSplashEffect, kGlowEffect, 0x00FF8000);
    bran_->AddEffect(-1, kSmokeEffect, -1);
    bran_->AddEffect(77, -1, -1);  // no such effect
    ASSERT_EQ(bran_->front_effects().effects().size(), 1u);
    ASSERT_EQ(bran_->back_effects().effects().size(), 2u);
    EXPECT_EQ(bran_->front_effects().effects()[0]->colour(), 0x00FF8000);
    EXPECT_EQ(bran_->back_effects().effects()[0]->id(), kGlowEffect);
    EXPECT_EQ(bran_->back_effects().effects()[1]->id(), kSmokeEffect);

    // The look copies each effect's sprite, colour and player for drawing, in list order.
    const FigureLook look = GameCellWorld().LookOf(bran_);
    ASSERT_EQ(look.front_effects.size(), 1u);
    ASSERT_EQ(look.back_effects.size(), 2u);
    EXPECT_EQ(look.front_effects[0].sprite, MiscSprites().Get(kSplashSprite));
    EXPECT_EQ(look.front_effects[0].colour, 0x00FF8000);
    EXPECT_EQ(look.front_effects[0].player, bran_->front_effects().effects()[0]->player());
    EXPECT_EQ(look.back_effects[1].sprite, MiscSprites().Get(VisualEffectSprite(kSmokeEffect)));
}

TEST_F(VisualEffectTest, RemovingTakesTheFirstOfTheIdFromEachSideNamed) {
    // Front: splash (colour 1), sparkles (2), splash (3). Back: glow (1), glow (2).
    bran_->AddEffect(kSplashEffect, kGlowEffect, 0x00000001);
    bran_->AddEffect(kSparklesEffect, kGlowEffect, 0x00000002);
    bran_->AddEffect(kSplashEffect, -1, 0x00000003);
    // Only the first splash goes, colour 1, and -1 leaves the back as it was.
    bran_->RemoveEffect(kSplashEffect, -1);
    ASSERT_EQ(bran_->front_effects().effects().size(), 2u);
    EXPECT_EQ(bran_->front_effects().effects()[0]->colour(), 0x00000002);
    EXPECT_EQ(bran_->front_effects().effects()[1]->colour(), 0x00000003);
    EXPECT_EQ(bran_->back_effects().effects().size(), 2u);
    // With no fire in front, only the back loses its first glow, colour 1, which leaves colour 2.
    bran_->RemoveEffect(kFireEffect, kGlowEffect);  // no fire in front
    EXPECT_EQ(bran_->front_effects().effects().size(), 2u);
    ASSERT_EQ(bran_->back_effects().effects().size(), 1u);
    EXPECT_EQ(bran_->back_effects().effects()[0]->colour(), 0x00000002);
}

// A list in a saved record of its own.
class SavedList : public Persistent {
public:
    void Save(SaveStream& stream) override {
        Persistent::Save(stream);
        list.Save(stream);
    }
    void Load(LoadStream& stream) override {
        Persistent::Load(stream);
        list.Load(stream);
    }
    uint32_t GetTag() const override { return MakeTag("LIST"); }
    VisualEffectList list;
};

TEST_F(VisualEffectTest, AListSavesAndLoadsWithEachEffectsFrame) {
    SavedList saved;
    saved.list.Add(kSplashEffect, 0x00102030);
    saved.list.Add(kGlowEffect, -1);
    // One tick moves the splash off frame 0, which proves the frame itself is saved rather than
    // restarted.
    saved.list.Tick();
    const int32_t frame = saved.list.effects()[0]->player()->GetFrame();
    ASSERT_NE(frame, 0);
    const std::vector<uint8_t> bytes = harness::SaveToBytes(saved);

    SavedList loaded;
    // The loaded list starts out holding smoke. Loading replaces it and releases its sprite, which
    // leaves the count at 0.
    loaded.list.Add(kSmokeEffect, -1);
    ASSERT_TRUE(harness::LoadFromBytes(loaded, bytes));
    ASSERT_EQ(loaded.list.effects().size(), 2u);
    EXPECT_EQ(loaded.list.effects()[0]->id(), kSplashEffect);
    EXPECT_EQ(loaded.list.effects()[0]->colour(), 0x00102030);
    EXPECT_EQ(loaded.list.effects()[0]->player()->GetFrame(), frame);
    EXPECT_EQ(loaded.list.effects()[1]->id(), kGlowEffect);
    EXPECT_EQ(MiscSprites().GetRefCount(VisualEffectSprite(kSmokeEffect)), 0);
    // Saving the loaded list gives back exactly the same bytes.
    EXPECT_EQ(harness::SaveToBytes(loaded), bytes);

    std::vector<uint8_t> unknown = bytes;
    unknown[11] = 9;  // the first effect's id, after the tag and the count
    SavedList refused;
    // An unknown id fails the load, and the list is left empty instead of half filled.
    EXPECT_FALSE(harness::LoadFromBytes(refused, unknown));
    EXPECT_TRUE(refused.list.effects().empty());
}

TEST_F(VisualEffectTest, ASplashedCharacterSavesAndLoadsItsEffects) {
    bran_->Wound(kPhysicalWound, 1);
    bran_->AddEffect(-1, kGlowEffect, 0x00FFFFFF);
    bran_->UpdateAffects();
    // The whole item manager is saved, then loaded into another game while that game is current;
    // the character at index 0 is the loaded Bran.
    const std::vector<uint8_t> first = Save(Items());
    auto other = world_fakes::StartGame();
    CurrentGameScope current(other.get());
    ASSERT_TRUE(Load(*other->Items(), first));
    const Character* loaded = other->Items()->Characters().At(0);
    ASSERT_EQ(loaded->front_effects().effects().size(), 1u);
    ASSERT_EQ(loaded->back_effects().effects().size(), 1u);
    EXPECT_EQ(loaded->front_effects().effects()[0]->player()->GetFrame(),
              bran_->front_effects().effects()[0]->player()->GetFrame());
    // Saving the other game again gives the same bytes, frames included.
    EXPECT_EQ(Save(*other->Items()), first);
}

}  // namespace
