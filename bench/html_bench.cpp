// Parsing a megabyte page against the cheapest possible pass over the same
// bytes: a memchr scan for "<".
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "html/htmlparse.h"

namespace {

constexpr size_t kPageSize = 1 << 20;

// A page of the kind the game shows: paragraphs with attributes, links,
// entities, rules and breaks, repeated to a megabyte.
const std::string& MegabytePage() {
    static const std::string page = [] {
        const std::string block =
            "<P ALIGN=justify>The road to the <A HREF=\"file://town.html\">town</A> runs along the "
            "river &amp; past the mill. <FONT COLOR=\"#FFC080\">Caution:</FONT> bandits<BR>\n"
            "were seen near the &Eacute;cluse bridge.</P>\n<HR WIDTH=\"50%\" SIZE=2 NOSHADE>\n";
        std::string text = "<HTML><BODY BGCOLOR=black TEXT=white>\n";
        while (text.size() + block.size() < kPageSize - 32) text += block;
        return text + "</BODY></HTML>\n";
    }();
    return page;
}

void BM_ParseMegabytePage(benchmark::State& state) {
    const std::string& page = MegabytePage();
    for (auto _ : state) {
        auto root = ParseHtmlString(page.c_str());
        if (!root) state.SkipWithError("the page did not parse");
        benchmark::DoNotOptimize(root.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseMegabytePage)->Unit(benchmark::kMillisecond);

void BM_MemchrMegabytePage(benchmark::State& state) {
    const std::string& page = MegabytePage();
    for (auto _ : state) {
        size_t tags = 0;
        const char* at = page.data();
        const char* end = at + page.size();
        while ((at = static_cast<const char*>(std::memchr(at, '<', end - at))) != nullptr) {
            ++tags;
            ++at;
        }
        benchmark::DoNotOptimize(tags);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_MemchrMegabytePage)->Unit(benchmark::kMillisecond);

}  // namespace
