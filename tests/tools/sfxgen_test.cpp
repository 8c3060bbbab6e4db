// The sound synthesiser: what it writes is what the game's sample cache
// reads, and each sound has the shape of what it stands for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness/headless.h"
#include "sound/sndmngr.h"
#include "support/adpcm.h"
#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/volume.h"

namespace {

// Reads the whole file as raw bytes; a path that cannot be opened yields an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One sound as signed values in [-1, 1).
struct Sound {
    // The entry's datafile type as read back, which the tests expect to be kAudType or DAT_SAMPLE.
    int type = 0;
    std::string name;
    // Stored sample width in bits; Read decodes only 16 and treats anything else as 8.
    int bits = 0;
    int frequency = 0;
    // One value per stored sample, centred on zero and scaled so that full scale is 1.
    std::vector<double> values;

    // Length in seconds; for example, 88200 values at 22050 Hz is 4.0 s. It divides by frequency,
    // so it needs a sound that was actually read.
    double Seconds() const { return static_cast<double>(values.size()) / frequency; }
    // Sample index at a time, clamped to the end so a window reaching past the sound stops at its
    // last value; for example, 0.25 s at 22050 Hz is index 5512.
    size_t At(double seconds) const { return std::min(values.size(), static_cast<size_t>(seconds * frequency)); }
    // Root mean square over the samples in [from, to); the divisor is at least 1, so an empty
    // window gives 0 instead of a division by zero.
    double Rms(double from, double to) const {
        double sum = 0;
        for (size_t i = At(from); i < At(to); ++i) sum += values[i] * values[i];
        return std::sqrt(sum / static_cast<double>(std::max<size_t>(1, At(to) - At(from))));
    }
    double Peak() const {
        double peak = 0;
        for (double v : values) peak = std::max(peak, std::fabs(v));
        return peak;
    }
    // How much faster it changes from sample to sample than a slow wave: a
    // rough measure of how much of its sound lies high.
    double Brightness() const {
        // Sums squared first differences, then divides their RMS by the overall RMS: a slow sine
        // scores near 0, while values alternating +a and -a score near 2 (each step is 2a against
        // an RMS of a).
        double change = 0;
        for (size_t i = 1; i < values.size(); ++i) change += (values[i] - values[i - 1]) * (values[i] - values[i - 1]);
        return std::sqrt(change / static_cast<double>(values.size())) / Rms(0, Seconds());
    }
    // Zero crossings a second: a rough measure of where the energy lies.
    double Crossings(double from, double to) const {
        int crossings = 0;
        // A sign change counts between each pair that lies in the window, with 0 taken as
        // non-negative. A sine of f Hz crosses 2f times a second, so 3000 a second is about 1500
        // Hz. The divisor is the requested span, not the clamped one.
        for (size_t i = At(from) + 1; i < At(to); ++i) crossings += (values[i - 1] < 0) != (values[i] < 0);
        return crossings / (to - from);
    }
};

// Runs the tool once into a scratch directory, then reads every entry the
// way the game does.
class SfxgenTest : public ::testing::Test {
protected:
    // Runs once for the whole suite: the tool writes sfx.tpk, the file and sound managers are set
    // up for loading, and every entry is copied into sounds_ before both managers shut down, so
    // the tests only touch these copies.
    static void SetUpTestSuite() {
        harness::InstallHeadless();
        // mkdtemp replaces the trailing XXXXXX in place, so the string's buffer is passed writable
        // and afterwards names the created directory.
        directory_ = new std::string(::testing::TempDir() + "sfxgen_XXXXXX");
        ASSERT_NE(mkdtemp(directory_->data()), nullptr);
        // A failing ASSERT here returns from the set-up, and the tests that follow then fail
        // instead of running against no archive.
        ASSERT_EQ(std::system((std::string(TAMREL_SFXGEN_BINARY) + " " + *directory_ + "/sfx.tpk").c_str()), 0);
        FileManager::InitWithBase(nullptr, (*directory_ + "/").c_str());
        SoundManager::Init();
        sounds_ = new std::vector<Sound>;
        const int32_t count = VolumeEntryCount((*directory_ + "/sfx.tpk").c_str());
        // Entries are read in order, so sounds_[n] is entry n; the entry-six check depends on
        // this.
        for (int32_t n = 0; n < count; ++n) sounds_->push_back(Read(n));
        FileManager::Shutdown();
        SoundManager::Shutdown();
    }
    static void TearDownTestSuite() {
        // Only sfx.tpk is removed before rmdir, which removes only an empty directory.
        std::remove((*directory_ + "/sfx.tpk").c_str());
        rmdir(directory_->c_str());
        delete directory_;
        delete sounds_;
    }

    // Takes the type and NAME property from the datafile object, then the decoded samples from
    // FetchSample. A failed load returns a Sound with no name, no values and frequency 0.
    static Sound Read(int32_t n) {
        Sound sound;
        DATAFILE* entry = LoadDatafileObject((*directory_ + "/sfx.tpk").c_str(), n);
        if (!entry) return sound;
        sound.type = entry[0].type;
        sound.name = get_datafile_property(&entry[0], DAT_ID('N', 'A', 'M', 'E'));
        UnloadDatafileObject(entry);
        const SAMPLE* sample = FetchSample(n);
        sound.bits = sample->bits;
        sound.frequency = sample->freq;
        for (unsigned i = 0; i < sample->len; ++i) {
            if (sample->bits == 16) {
                // Sixteen-bit data is stored unsigned around 0x8000. Flipping the top bit gives
                // two's complement: 0x8000 becomes 0, 0xFFFF becomes 32767 (0.99997), and 0x0000
                // becomes -32768 (-1.0).
                const uint16_t value = static_cast<const uint16_t*>(sample->data)[i];
                sound.values.push_back(static_cast<int16_t>(value ^ 0x8000) / 32768.0);
            } else {
                // Eight-bit data is centred on 128: 0 maps to -1.0 and 255 to 0.992.
                sound.values.push_back((static_cast<const uint8_t*>(sample->data)[i] - 128) / 128.0);
            }
        }
        ReleaseSample(n);
        return sound;
    }

    // A linear search by name. A missing name records a non-fatal failure and returns the first
    // sound so the test can go on.
    const Sound& Named(const std::string& name) const {
        for (const Sound& sound : *sounds_)
            if (sound.name == name) return sound;
        ADD_FAILURE() << "no sound named " << name;
        return sounds_->front();
    }

    static std::string* directory_;
    static std::vector<Sound>* sounds_;
};

std::string* SfxgenTest::directory_ = nullptr;
std::vector<Sound>* SfxgenTest::sounds_ = nullptr;

TEST_F(SfxgenTest, EveryNamedSoundIsThereWithThunderAtEntrySix) {
    std::vector<std::string> names;
    for (const Sound& sound : *sounds_) names.push_back(sound.name);
    EXPECT_EQ(names, (std::vector<std::string>{"footstep", "door", "sword hit", "bow", "spell", "scream", "thunder",
                                               "wind", "waterfall"}));
    // Index 6 is thunder by the order checked above, and it must be stored as kAudType.
    EXPECT_EQ((*sounds_)[6].type, kAudType);
    int adpcm = 0, eight_bit = 0;
    for (const Sound& sound : *sounds_) {
        adpcm += sound.type == kAudType;
        eight_bit += sound.bits == 8;
        EXPECT_TRUE(sound.type == kAudType || sound.type == DAT_SAMPLE) << sound.name;
    }
    EXPECT_GE(adpcm, 1);
    EXPECT_GE(eight_bit, 1);
}

TEST_F(SfxgenTest, EverySoundIsAudibleAndUnclipped) {
    for (const Sound& sound : *sounds_) {
        SCOPED_TRACE(sound.name);
        EXPECT_EQ(sound.frequency, 22050);
        // An RMS above 0.03 is about 30 dB below full scale. A peak between 0.5 and 0.99 means
        // loud but never reaching the limits.
        EXPECT_GT(sound.Rms(0, sound.Seconds()), 0.03);
        EXPECT_LT(sound.Peak(), 0.99);
        EXPECT_GT(sound.Peak(), 0.5);
    }
}

TEST_F(SfxgenTest, ShortEffectsAreShortAndAmbientLoopsAreLong) {
    EXPECT_LT(Named("footstep").Seconds(), 0.4);
    EXPECT_LT(Named("bow").Seconds(), 1.0);
    EXPECT_GT(Named("thunder").Seconds(), 3.0);
    EXPECT_GE(Named("wind").Seconds(), 4.0);
    EXPECT_GE(Named("waterfall").Seconds(), 4.0);
}

// Played in a loop, the end runs into the start with no step larger than
// the sound's own from one sample to the next.
TEST_F(SfxgenTest, AmbientLoopsJoinWithoutASeam) {
    for (const char* name : {"wind", "waterfall"}) {
        SCOPED_TRACE(name);
        const std::vector<double>& v = Named(name).values;
        std::vector<double> steps;
        // Each sample-to-sample step, sorted so the 99th percentile can be taken. For example,
        // 88200 values give 88199 steps, and the threshold is steps[87317].
        for (size_t i = 1; i < v.size(); ++i) steps.push_back(std::fabs(v[i] - v[i - 1]));
        std::sort(steps.begin(), steps.end());
        EXPECT_LE(std::fabs(v.front() - v.back()), steps[steps.size() * 99 / 100]);
        // And the level at the join matches the level around it.
        const Sound& sound = Named(name);
        const double end = sound.Rms(sound.Seconds() - 0.25, sound.Seconds()), start = sound.Rms(0, 0.25);
        // 6 dB is a factor of about 2 between the RMS of the last and the first quarter second.
        EXPECT_LT(std::fabs(20 * std::log10(end / start)), 6.0);
    }
}

TEST_F(SfxgenTest, ThunderCracksBrightlyThenRumblesLow) {
    const Sound& thunder = Named("thunder");
    // More than 3000 crossings a second in the first 0.15 s is roughly above 1500 Hz. Fewer than
    // 600 between 1 and 3 s is roughly below 300 Hz.
    EXPECT_GT(thunder.Crossings(0.0, 0.15), 3000);
    EXPECT_LT(thunder.Crossings(1.0, 3.0), 600);
    // The rumble goes on long after the crack, and dies away.
    EXPECT_GT(thunder.Rms(1.5, 2.5), thunder.Rms(0.0, 0.3) / 8);
    EXPECT_LT(thunder.Rms(4.0, 5.0), thunder.Rms(1.0, 2.0));
}

TEST_F(SfxgenTest, TheWaterfallRoarsEvenlyAndTheWindRisesAndFalls) {
    const Sound& waterfall = Named("waterfall");
    const Sound& wind = Named("wind");
    double quietest = 1, loudest = 0, calmest = 1, gustiest = 0;
    // Eight half-second windows covering the first 4 s, which both loops have by the length test.
    for (double t = 0; t + 0.5 <= 4.0; t += 0.5) {
        quietest = std::min(quietest, waterfall.Rms(t, t + 0.5));
        loudest = std::max(loudest, waterfall.Rms(t, t + 0.5));
        calmest = std::min(calmest, wind.Rms(t, t + 0.5));
        gustiest = std::max(gustiest, wind.Rms(t, t + 0.5));
    }
    // A ratio of 1.5 is about 3.5 dB: the waterfall must stay within it, and the wind must swing
    // wider.
    EXPECT_LT(loudest / quietest, 1.5);
    EXPECT_GT(gustiest / calmest, 1.5);
    // The waterfall is a broad roar with spray, the wind a low moan.
    EXPECT_GT(waterfall.Brightness(), 1.5 * wind.Brightness());
}

TEST_F(SfxgenTest, TheSameRecipesMakeTheSameArchive) {
    const std::string again = *directory_ + "/again.tpk";
    ASSERT_EQ(std::system((std::string(TAMREL_SFXGEN_BINARY) + " " + again).c_str()), 0);
    // Two runs must give byte-for-byte identical archives.
    EXPECT_EQ(ReadAll(again), ReadAll(*directory_ + "/sfx.tpk"));
    std::remove(again.c_str());
}

TEST(SfxgenUsageTest, WrongArgumentsAreRefused) {
    // With no output path the tool must exit non-zero; its error text is discarded.
    EXPECT_NE(std::system((std::string(TAMREL_SFXGEN_BINARY) + " 2>/dev/null").c_str()), 0);
}

}  // namespace
