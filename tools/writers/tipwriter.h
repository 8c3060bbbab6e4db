// The tip files: the pages one after another in "tips.dat", and in
// "tips.idx" one 8-byte entry per page (its start, then a word nothing
// reads) and one more whose start ends the last page, all little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TipFiles {
    std::vector<uint8_t> index;
    std::vector<uint8_t> data;
};

TipFiles BuildTipFiles(const std::vector<std::string>& pages);

// A link from a tip to a page of help.
struct TipLink {
    std::string page;  // the help page's file name, "keys.html"
    std::string name;  // what the link reads
};

// One tip as an HTML page: the title, the paragraphs (plain text, marked up
// here) and the links below them, to pages under `help_directory`.
std::string TipPageHtml(const std::string& title, const std::vector<std::string>& paragraphs,
                        const std::vector<TipLink>& links, const std::string& help_directory);
