/*
 * Lays tip pages end to end behind an index of their starts, and renders one tip as a small HTML
 * page with its text escaped.
 */
#include "writers/tipwriter.h"

#include "support/byteorder.h"

namespace {

void AppendEntry(std::vector<uint8_t>* index, uint32_t start) {
    // Eight zeroed bytes, of which only the first four receive the start.
    uint8_t entry[8] = {};
    WriteLE32(entry, start);
    index->insert(index->end(), entry, entry + sizeof entry);
}

// Plain text as HTML text.
std::string Escaped(const std::string& text) {
    std::string out;
    // Only these four characters change; every other character, an apostrophe too, passes through
    // as it is.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

// Pages "ab" and "cde" give the data "abcde" and starts 0, 2 and 5, the last one the end.
TipFiles BuildTipFiles(const std::vector<std::string>& pages) {
    TipFiles files;
    for (const std::string& page : pages) {
        AppendEntry(&files.index, static_cast<uint32_t>(files.data.size()));
        files.data.insert(files.data.end(), page.begin(), page.end());
    }
    AppendEntry(&files.index, static_cast<uint32_t>(files.data.size()));
    return files;
}

std::string TipPageHtml(const std::string& title, const std::vector<std::string>& paragraphs,
                        const std::vector<TipLink>& links, const std::string& help_directory) {
    // Title, paragraphs, link pages and link names are escaped; help_directory goes into each link
    // as given.
    std::string html = "<HTML>\n<TITLE>" + Escaped(title) + "</TITLE>\n<BODY TEXT=\"#FCFC7C\" LINK=\"#FFFFFF\">\n";
    for (const std::string& paragraph : paragraphs) html += "<P>" + Escaped(paragraph) + "</P>\n";
    if (!links.empty()) {
        html += "<P>See also:";
        for (const TipLink& link : links)
            html += "<BR>\n· <A HREF=\"file://" + help_directory + "/" + Escaped(link.page) + "\">" +
                    Escaped(link.name) + "</A>";
        html += "</P>\n";
    }
    return html + "</BODY>\n</HTML>\n";
}
