// Save-stream words and strings, written and read back through a memory
// packfile, against the same bytes through std::stringstream.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "harness/memstream.h"
#include "support/persistent.h"

namespace {

constexpr int kWords = 1000000;
constexpr int kStrings = 100000;

const std::vector<std::string>& SampleStrings() {
    // A function-local static is built only on the first call, so making the strings is never part
    // of a timed loop; the largest index gives 99999 * 7919 = 791,892,081, which still fits in an
    // int.
    static const std::vector<std::string> strings = [] {
        std::vector<std::string> all;
        for (int i = 0; i < kStrings; ++i) all.push_back("character " + std::to_string(i * 7919));
        return all;
    }();
    return strings;
}

void BM_SaveStreamWords(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    bytes.reserve(kWords * 4);
    for (auto _ : state) {
        // Clearing keeps the reserved capacity, so each iteration after the first writes into
        // memory it already has.
        bytes.clear();
        PACKFILE* out = harness::OpenMemoryWriter(&bytes);
        {
            SaveStream stream(out);
            for (uint32_t i = 0; i < kWords; ++i) stream.Save32(i);
        }
        pack_fclose(out);
        PACKFILE* in = harness::OpenMemoryReader(bytes);
        uint32_t sum = 0;
        {
            LoadStream stream(in);
            // The sum wraps modulo 2^32 as an unsigned value; it only has to keep the loads from
            // being dropped.
            for (int i = 0; i < kWords; ++i) sum += stream.Load32();
            // The stream is checked once after all loads, so a failure skips the run with a single
            // error.
            if (!stream.ok()) state.SkipWithError("the words did not read back");
        }
        pack_fclose(in);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kWords);
}

void BM_StringStreamWords(benchmark::State& state) {
    for (auto _ : state) {
        std::stringstream stream;
        for (uint32_t i = 0; i < kWords; ++i) {
            // The four bytes go high byte first, so i = 258 is written as 0, 0, 1, 2.
            const char word[4] = {static_cast<char>(i >> 24), static_cast<char>(i >> 16),
                                  static_cast<char>(i >> 8), static_cast<char>(i)};
            stream.write(word, 4);
        }
        uint32_t sum = 0;
        for (int i = 0; i < kWords; ++i) {
            unsigned char word[4];
            stream.read(reinterpret_cast<char*>(word), 4);
            // Each byte is widened to uint32_t before it is shifted, so a byte of 0x80 or more
            // cannot reach the sign bit of an int.
            sum += (uint32_t{word[0]} << 24) | (uint32_t{word[1]} << 16) | (uint32_t{word[2]} << 8) | word[3];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kWords);
}

void BM_SaveStreamStrings(benchmark::State& state) {
    const auto& strings = SampleStrings();
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        bytes.clear();
        PACKFILE* out = harness::OpenMemoryWriter(&bytes);
        {
            SaveStream stream(out);
            for (const std::string& text : strings) stream.SaveString(text);
        }
        pack_fclose(out);
        PACKFILE* in = harness::OpenMemoryReader(bytes);
        size_t total = 0;
        {
            LoadStream stream(in);
            for (int i = 0; i < kStrings; ++i) total += stream.LoadString().size();
            if (!stream.ok()) state.SkipWithError("the strings did not read back");
        }
        pack_fclose(in);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kStrings);
}

// Length word and bytes, no checksum: the least a string record can be.
void BM_StringStreamStrings(benchmark::State& state) {
    const auto& strings = SampleStrings();
    for (auto _ : state) {
        std::stringstream stream;
        for (const std::string& text : strings) {
            const uint32_t length = static_cast<uint32_t>(text.size());
            // The length is written in the machine's own byte order, unlike the high-byte-first
            // words above.
            stream.write(reinterpret_cast<const char*>(&length), 4);
            stream.write(text.data(), length);
        }
        std::string text;
        size_t total = 0;
        for (int i = 0; i < kStrings; ++i) {
            uint32_t length = 0;
            stream.read(reinterpret_cast<char*>(&length), 4);
            // Resizing one string that lives across the whole loop reuses its storage once it has
            // grown to the longest length read so far.
            text.resize(length);
            stream.read(text.data(), length);
            total += text.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kStrings);
}

BENCHMARK(BM_SaveStreamWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringStreamWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStreamStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringStreamStrings)->Unit(benchmark::kMillisecond);

}  // namespace
