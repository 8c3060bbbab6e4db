// HTML pages: scanner, parser and plain-text fallback, from memory and from a
// file. Every input must give a tree that can be drawn; a page that parses
// from memory parses the same from a file. The page is then laid out at a
// fixed width with the program's font and drawn at its top and its end.
//
// Two leading bytes build the extreme pages that random mutation rarely
// reaches; the rest of such an input is "prefix|unit|suffix":
//   'D' repeats the unit past the nesting limit (deep pages),
//   'L' repeats the unit to 16 KiB: long text runs, values and numbers,
//       past every number's range and, at the font's 8 pixels a character,
//       past any 16-bit width; short enough for the fuzzer to try many.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "harness/headless.h"
#include "harness/programfont.h"
#include "html/html.h"
#include "html/html_recorder.h"
#include "html/htmlparse.h"
#include "widgets/htmllayout.h"

namespace {

struct Repetition {
    std::string prefix, unit, suffix;
};

Repetition SplitSpec(const std::string& spec) {
    const size_t first = spec.find('|');
    const size_t second = first == std::string::npos ? std::string::npos : spec.find('|', first + 1);
    return {spec.substr(0, first),
            first == std::string::npos ? "" : spec.substr(first + 1, second - first - 1),
            second == std::string::npos ? "" : spec.substr(second + 1)};
}

std::string Repeated(const Repetition& spec, size_t times, size_t max_size) {
    const auto& [prefix, unit, suffix] = spec;
    std::string page = prefix;
    for (size_t i = 0; i < times && !unit.empty() && page.size() < max_size; ++i) page += unit;
    return page + suffix;
}

constexpr size_t kLongPage = 16 << 10;

std::string BuildPage(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (size == 0 || (data[0] != 'D' && data[0] != 'L')) return input;
    const Repetition spec = SplitSpec(input.substr(1));
    if (data[0] == 'D') return Repeated(spec, kMaxHtmlNesting + 100, 1 << 20);
    return Repeated(spec, SIZE_MAX, kLongPage);
}

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "html_fuzz: %s\n", what);
    std::abort();
}

// Larger pages are only parsed and drawn: comparing their trees in text form
// would take most of the fuzzing time.
constexpr size_t kCompareLimit = 64 * 1024;

std::string Signature(const HtmlNode* root, size_t page_size) {
    if (page_size > kCompareLimit) return root ? "(tree)" : "(rejected)";
    return root ? htmltest::Shape(*root) + "\n" + htmltest::RenderLog(*root) : "(rejected)";
}

FILE* OpenInMemory(const std::string& page) {
    FILE* file = fmemopen(const_cast<char*>(page.data()), page.size(), "r");
    Check(file != nullptr, "fmemopen failed");
    return file;
}

// The parse of a page read from a file, whose bytes may hold NULs.
std::string ParseAsFile(const std::string& page) {
    FILE* file = OpenInMemory(page);
    std::optional<HtmlScanner> scanner = HtmlScanner::FromFile(file);
    std::fclose(file);
    Check(scanner && scanner->page() == page, "file input lost bytes");
    std::unique_ptr<HtmlNode> root;
    const int32_t result = ParseHtml(&*scanner, &root);
    Check(result >= kHtmlParseAccepted && result <= kHtmlParseTooDeep, "unknown parse result");
    Check((result == kHtmlParseAccepted) == (root != nullptr), "result and tree disagree");
    return Signature(root.get(), page.size());
}

// A loaded page is always a tree, parsed or plain text, and can be drawn.
void CheckDrawable(const std::unique_ptr<HtmlNode>& root) {
    Check(root != nullptr, "a page gave no tree");
    htmltest::RenderLog(*root);
}

constexpr int32_t kPageWidth = 368;
constexpr int32_t kViewHeight = 200;

// Lines follow each other down the page, every box lies in one, and every
// embedded page keeps to the limits.
void CheckPage(const HtmlPage& page, int32_t depth, int32_t* embeds) {
    Check(page.height >= 0 && page.height <= kMaxHtmlPageHeight, "page height out of bounds");
    int32_t bottom = 0;
    uint32_t next_box = 0;
    for (const HtmlLine& line : page.lines) {
        Check(line.y >= bottom && line.h >= 0, "lines overlap");
        Check(line.first_box == next_box && line.end_box > line.first_box, "a box outside the lines");
        bottom = line.y + line.h;
        next_box = line.end_box;
    }
    Check(next_box == page.boxes.size(), "a box outside the lines");
    for (const HtmlLinkArea& area : page.link_areas) {
        Check(area.rect.x0 < area.rect.x1 && area.rect.y0 < area.rect.y1, "an empty link area");
        Check(area.link >= 0 && area.link < static_cast<int32_t>(page.links.size()), "an area without its link");
    }
    Check(depth <= kMaxHtmlEmbedDepth, "pages embedded too deep");
    for (const HtmlEmbed& embed : page.embeds) {
        Check(++*embeds <= kMaxHtmlEmbeds, "too many embedded pages");
        CheckPage(*embed.page, depth + 1, embeds);
    }
}

void LayOutAndDraw(const HtmlDocument& document) {
    const auto page = LayoutHtmlPage(document, {harness::ProgramFont(), kPageWidth, kHtmlEmbedSide});
    int32_t embeds = 0;
    CheckPage(*page, 0, &embeds);
    BITMAP* view = create_bitmap(kPageWidth, kViewHeight);
    Check(view != nullptr, "no view bitmap");
    const int32_t end = ScrollHtmlPage(HtmlScroll::kEnd, 0, page->height, kViewHeight);
    for (const int32_t offset : {0, end}) {
        clear_to_color(view, 0);
        DrawHtmlPage(view, *page, 0, -offset);
    }
    destroy_bitmap(view);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    harness::InstallHeadless(16, 64, 64);
    harness::ProgramFont();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string page = BuildPage(data, size);
    if (!page.empty()) {  // an empty buffer cannot be opened as a file
        const std::string from_file = ParseAsFile(page);
        if (page.find('\0') == std::string::npos) {
            const std::string from_string = Signature(ParseHtmlString(page.c_str()).get(), page.size());
            Check(from_file == from_string, "file and string input differ");
        }
        FILE* file = OpenInMemory(page);
        CheckDrawable(ReadHtmlFile(file));
        std::fclose(file);
    }
    CheckDrawable(ReadHtmlString(page.c_str()));
    if (page.find('\0') == std::string::npos) {
        HtmlDocument document;
        Check(document.SetURL(("string://" + page).c_str()) == kHtmlLoaded, "a page did not load");
        LayOutAndDraw(document);
    }
    return 0;
}
