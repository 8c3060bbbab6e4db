/*
 * Checks MapAmbience, which turns each ambient slot a map names into a silent, looping sound in a
 * SoundList. Its volumes are then set from the eight bytes of the listener's cell. Start must come
 * before SetVolumes, and the new volumes reach the fake voices only at the next list Update, which
 * starts, adjusts or frees them. Stop detaches the sounds, and the list drops them at its
 * following Update.
 */
#include "sound/ambience.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "sound/sndsched.h"
#include "sound_fakes.h"

namespace {

using sound_fakes::FakeVoices;
using sound_fakes::SfxArchive;

// These are sample entry numbers; the fixture's archive holds three tone entries, numbered 0 to 2.
constexpr int32_t kWaterfall = 2;
constexpr int32_t kWind = 1;

// One row of a map: each cell's eight ambient volume bytes, with the
// waterfall (slot 0) loudest at x = 5 and the wind (slot 3) everywhere.
std::vector<std::array<uint8_t, kAmbientSoundCount>> Row() {
    const uint8_t waterfall[] = {0, 0, 30, 90, 180, 255, 180, 90, 30, 0, 0};
    std::vector<std::array<uint8_t, kAmbientSoundCount>> row;
    // Only slots 0 and 3 are set in each cell: the waterfall from the table above and the wind at
    // a steady 60.
    for (uint8_t volume : waterfall) row.push_back({volume, 0, 0, 60, 0, 0, 0, 0});
    return row;
}

class MapAmbienceTest : public ::testing::Test {
protected:
    MapAmbienceTest() : archive_(sound_fakes::ToneEntries(3)), list_(&voices_) {}
    void TearDown() override { ambience_.Stop(); }

    void Start() {
        std::array<int32_t, kAmbientSoundCount> samples;
        // A slot left as kNoAmbientSound gets no sound, so only slots 0 and 3 are created.
        samples.fill(kNoAmbientSound);
        samples[0] = kWaterfall;
        samples[3] = kWind;
        ambience_.Start(&list_, samples);
    }

    SfxArchive archive_;
    FakeVoices voices_;
    SoundList list_;
    MapAmbience ambience_;
};

TEST_F(MapAmbienceTest, OnlyTheNamedSamplesBecomeSilentLoopingSounds) {
    Start();
    ASSERT_EQ(list_.Count(), 2);
    for (int slot = 0; slot < kAmbientSoundCount; ++slot)
        EXPECT_EQ(ambience_.sound(slot) != nullptr, slot == 0 || slot == 3) << slot;
    EXPECT_EQ(ambience_.sound(0)->sample(), kWaterfall);
    EXPECT_EQ(ambience_.sound(0)->volume(), 0);
    EXPECT_TRUE(ambience_.sound(0)->loops_in_voice());
    EXPECT_EQ(ambience_.sound(0)->position(), nullptr);
    // Both sounds start at volume 0, so an update allocates no voice for them.
    list_.Update(0, -1, -1);
    EXPECT_TRUE(voices_.Take().empty());
}

// The listener walks along the row past the waterfall; what the waterfall's
// voice is told each step is what a player would hear.
TEST_F(MapAmbienceTest, WalkingPastTheWaterfallSwellsAndFadesIt) {
    Start();
    std::vector<std::string> heard;
    const auto row = Row();
    for (size_t x = 0; x < row.size(); ++x) {
        ambience_.SetVolumes(row[x].data(), true);
        list_.Update(0, static_cast<int32_t>(x), 0);
        const Sound* waterfall = ambience_.sound(0);
        // "-" marks a step where the waterfall had no voice; cells whose byte is 0 leave it
        // without one.
        heard.push_back(waterfall->voice() == kNoVoice ? "-" : std::to_string(voices_.volumes[waterfall->voice()]));
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"-", "-", "30", "90", "180", "255", "180", "90", "30", "-", "-"}));
    // The wind played all along on its one voice, looping.
    EXPECT_EQ(voices_.volumes[ambience_.sound(3)->voice()], 60);
    int starts = 0;
    for (const std::string& call : voices_.calls) starts += call.rfind("start", 0) == 0;
    // The count is two starts: the wind once, and the waterfall once on reaching x = 2, although
    // it was heard across seven cells.
    EXPECT_EQ(starts, 2);
}

TEST_F(MapAmbienceTest, OffOrOutsideTheMapEverythingIsSilent) {
    Start();
    const auto row = Row();
    ambience_.SetVolumes(row[5].data(), true);
    list_.Update(0, 5, 0);
    EXPECT_EQ(voices_.AllocatedCount(), 2);
    // With the flag false, every voice is freed even though the cell's bytes are loud.
    ambience_.SetVolumes(row[5].data(), false);
    list_.Update(0, 5, 0);
    EXPECT_EQ(voices_.AllocatedCount(), 0);
    ambience_.SetVolumes(row[5].data(), true);
    list_.Update(0, 5, 0);
    // Null volumes silence the map in the same way, while the sounds stay in the list.
    ambience_.SetVolumes(nullptr, true);
    list_.Update(0, 5, 0);
    EXPECT_EQ(voices_.AllocatedCount(), 0);
    EXPECT_EQ(list_.Count(), 2);
}

TEST_F(MapAmbienceTest, LeavingTheMapDetachesItsSounds) {
    Start();
    ambience_.SetVolumes(Row()[5].data(), true);
    list_.Update(0, 5, 0);
    ambience_.Stop();
    EXPECT_EQ(voices_.AllocatedCount(), 0);
    list_.Update(0, 5, 0);
    EXPECT_EQ(list_.Count(), 0);
    EXPECT_EQ(ambience_.sound(0), nullptr);
    // The next map's sounds replace whatever a map left.
    Start();
    // Starting twice still leaves two sounds, so the second Start replaces the first one's sounds
    // rather than adding to them.
    Start();
    list_.Update(0, 5, 0);
    EXPECT_EQ(list_.Count(), 2);
}

}  // namespace
