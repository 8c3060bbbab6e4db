#include "maf/indexlookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "harness/headless.h"
#include "maf/bitmap_helpers.h"
#include "maf/blitters.h"

using namespace testpx;

namespace {

// Rows of solid runs of every length a count holds, split runs wider than
// that, every index 0-255 and skips between runs.
RlePtr EveryRunLength() {
    std::mt19937 random(7);
    std::vector<signed char> data;
    int width = 0;
    constexpr int kRows = 24;
    for (int row = 0; row < kRows; ++row) {
        int column = 0;
        for (int k = 0; k < 4; ++k) {
            const int length = 1 + (row * 23 + k * 41) % 127;
            data.push_back(static_cast<signed char>(length));
            for (int i = 0; i < length; ++i) data.push_back(static_cast<signed char>(random() & 255));
            column += length;
            if (k == 1) continue;  // two solid runs side by side
            const int skip = 1 + (row + k) % 3;
            data.push_back(static_cast<signed char>(-skip));
            column += skip;
        }
        data.push_back(0);
        width = std::max(width, column);
    }
    auto* rle = static_cast<RLE_SPRITE*>(std::malloc(sizeof(RLE_SPRITE) + data.size()));
    rle->w = width;
    rle->h = kRows;
    rle->color_depth = 8;
    rle->size = static_cast<int>(data.size());
    std::memcpy(rle->dat, data.data(), data.size());
    return RlePtr(rle);
}

// Every byte of every row, the bytes beyond the pixels excepted.
::testing::AssertionResult SameBytes(BITMAP* expected, BITMAP* actual) {
    const size_t row_bytes = static_cast<size_t>(expected->w) * ((bitmap_color_depth(expected) + 7) / 8);
    for (int y = 0; y < expected->h; ++y) {
        if (std::memcmp(expected->line[y], actual->line[y], row_bytes) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    }
    return ::testing::AssertionSuccess();
}

class IndexLookupIdentity : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { harness::InstallHeadless(GetParam()); }
    void TearDown() override { UseVectorLoops(true); }
    int depth() const { return GetParam(); }

    // The image drawn through the table with the vector look-ups and with
    // the plain loop, onto targets filled alike.
    ::testing::AssertionResult DrawsTheSame(const RLE_SPRITE* image, const std::vector<uint32_t>& table, int x, int y,
                                            bool clipped) {
        BitmapPtr vectors = Target(image->w + 8, clipped), plain = Target(image->w + 8, clipped);
        UseVectorLoops(true);
        DrawRleMapped(vectors.get(), image, x, y, table.data());
        UseVectorLoops(false);
        DrawRleMapped(plain.get(), image, x, y, table.data());
        UseVectorLoops(true);
        return SameBytes(plain.get(), vectors.get());
    }

    // Room for the whole image, with a clip rectangle narrower than it.
    BitmapPtr Target(int width, bool clipped) const {
        BitmapPtr t = Filled(depth(), width, 40, makecol_depth(depth(), 30, 60, 90));
        if (clipped)
            set_clip_rect(t.get(), 3, 2, 180, 33);
        else
            set_clip_state(t.get(), FALSE);
        return t;
    }
};

TEST_P(IndexLookupIdentity, RunLengthImagesDrawAsThePlainLoopDraws) {
    UseVectorLoops(true);
    if (!IndexLookupAvailable()) GTEST_SKIP() << "the processor has no byte permutes";
    const RlePtr image = EveryRunLength();
    // Screen colours, whose top byte is 0, and entries with every byte set,
    // of which 2-byte pixels keep the low two.
    std::vector<uint32_t> full(256);
    std::mt19937 random(11);
    for (uint32_t& entry : full) entry = static_cast<uint32_t>(random()) | 0x01010101u;
    const struct {
        const char* what;
        std::vector<uint32_t> table;
    } tables[] = {{"screen colours", TestTable(depth())}, {"every byte set", full}};
    const struct {
        const char* what;
        int x, y;
    } places[] = {{"inside", 4, 3},      {"cut at the left", -37, 5}, {"cut at the top", 10, -9},
                  {"cut at the right", 120, 6}, {"cut at the bottom", 20, 25}, {"all edges", -70, -4},
                  {"outside", 190, 3}};
    for (const auto& t : tables) {
        for (const auto& p : places)
            EXPECT_TRUE(DrawsTheSame(image.get(), t.table, p.x, p.y, true)) << t.what << ", " << p.what;
        EXPECT_TRUE(DrawsTheSame(image.get(), t.table, 1, 2, false)) << t.what << ", clipping off";
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, IndexLookupIdentity, ::testing::Values(15, 16, 24, 32));

}  // namespace
