// A megabyte page: parsing it against the cheapest possible pass over the
// same bytes (a memchr scan for "<"), laying it out against parsing it, and
// drawing one screenful of it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "harness/headless.h"
#include "harness/programfont.h"
#include "html/html.h"
#include "html/htmlparse.h"
#include "widgets/htmllayout.h"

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

// The HTML dialog's view on a 640 x 480 screen, less a 16-pixel scroll bar.
constexpr int32_t kPageWidth = 352;
constexpr int32_t kViewHeight = 184;

const HtmlDocument& MegabyteDocument() {
    static const HtmlDocument* const document = [] {
        auto* loaded = new HtmlDocument;
        loaded->SetURL(("string://" + MegabytePage()).c_str());
        return loaded;
    }();
    return *document;
}

HtmlLayoutSettings PageSettings() {
    harness::InstallHeadless(16, 640, 480);
    return {harness::ProgramFont(), kPageWidth, kHtmlEmbedSide};
}

void BM_LayoutMegabytePage(benchmark::State& state) {
    const HtmlLayoutSettings settings = PageSettings();
    const HtmlDocument& document = MegabyteDocument();
    int32_t height = 0;
    for (auto _ : state) {
        auto page = LayoutHtmlPage(document, settings);
        height = page->height;
        benchmark::DoNotOptimize(page.get());
    }
    if (height >= kMaxHtmlPageHeight) state.SkipWithError("the page reached the height limit");
    state.counters["page_height"] = height;
    state.counters["screenfuls"] = static_cast<double>(height) / kViewHeight;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MegabytePage().size()));
}
BENCHMARK(BM_LayoutMegabytePage)->Unit(benchmark::kMillisecond);

// One screenful from each part of the page in turn, onto a cleared view.
void BM_DrawScreenful(benchmark::State& state) {
    const auto page = LayoutHtmlPage(MegabyteDocument(), PageSettings());
    BITMAP* view = create_bitmap(kPageWidth, kViewHeight);
    int32_t offset = 0;
    for (auto _ : state) {
        clear_to_color(view, 0);
        DrawHtmlPage(view, *page, 0, -offset);
        offset = (offset + 7919) % (page->height - kViewHeight);
    }
    destroy_bitmap(view);
}
BENCHMARK(BM_DrawScreenful)->Unit(benchmark::kMicrosecond);

}  // namespace
