// tipconv: writes the tip of the day's files from their JSON source.
//
//   tipconv SOURCE.json HELP_DIR OUT_DIR
//
// The source: {"tips": [{"title": T, "text": [paragraph, ...],
// "see": [{"page": "keys.html", "name": "Keys and mouse"}, ...]}, ...]}.
// Every page a tip links to must be in HELP_DIR, which the game also finds
// as "help/" under its working directory. Writes OUT_DIR/tips.idx and
// OUT_DIR/tips.dat.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "writers/dfwriter.h"
#include "writers/jsonsource.h"
#include "writers/tipwriter.h"

namespace {

// The folder the game's pages link to, below its working directory.
constexpr char kHelpFolder[] = "help";

std::vector<TipLink> ReadLinks(const jsonsource::Node& tip, const std::string& help_dir) {
    std::vector<TipLink> links;
    if (!tip.Has("see")) return links;
    const jsonsource::Node see = tip["see"];
    for (size_t i = 0; i < see.Size(); ++i) {
        const jsonsource::Node link = see[i];
        TipLink read{link["page"].Text(), link["name"].Text()};
        if (!std::filesystem::is_regular_file(std::filesystem::path(help_dir) / read.page))
            link["page"].Fail("no such help page in " + help_dir);
        link.CheckAllRead();
        links.push_back(read);
    }
    return links;
}

std::vector<std::string> ReadPages(const std::string& source, const std::string& help_dir) {
    const jsonsource::Document document = jsonsource::Document::Read(source);
    const jsonsource::Node tips = document.Root()["tips"];
    std::vector<std::string> pages;
    for (size_t i = 0; i < tips.Size(); ++i) {
        const jsonsource::Node tip = tips[i];
        std::vector<std::string> paragraphs;
        const jsonsource::Node text = tip["text"];
        for (size_t p = 0; p < text.Size(); ++p) paragraphs.push_back(text[p].Text());
        pages.push_back(TipPageHtml(tip["title"].Text(), paragraphs, ReadLinks(tip, help_dir), kHelpFolder));
        tip.CheckAllRead();
    }
    document.CheckAllRead();
    return pages;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tipconv SOURCE.json HELP_DIR OUT_DIR\n");
        return 2;
    }
    try {
        const TipFiles files = BuildTipFiles(ReadPages(argv[1], argv[2]));
        const std::string out = argv[3];
        if (!WriteBytesToFile(out + "/tips.idx", files.index) || !WriteBytesToFile(out + "/tips.dat", files.data)) {
            std::fprintf(stderr, "tipconv: cannot write the tip files in %s\n", out.c_str());
            return 1;
        }
    } catch (const jsonsource::SourceError& error) {
        std::fprintf(stderr, "tipconv: %s\n", error.text.c_str());
        return 1;
    }
    return 0;
}
