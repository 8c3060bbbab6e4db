/*
 * Edits configuration text line by line. Lines splits the text, SectionOf and KeyOf classify each
 * line, SetConfigLine changes the vector, and Joined puts it back together with a newline after
 * every line. SetConfigLine walks the lines once, tracking whether it is inside the named section
 * and where the first occurrence of that section ends. It then replaces, erases, inserts or
 * appends the entry.
 */
#include "support/configtext.h"

#include <strings.h>

#include <vector>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trimmed(const std::string& line) {
    size_t first = 0, last = line.size();
    while (first < last && IsBlank(line[first])) ++first;
    while (last > first && IsBlank(line[last - 1])) --last;
    return line.substr(first, last - first);
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The section a header line opens, or false for any other line.
bool SectionOf(const std::string& line, std::string* section) {
    const std::string text = Trimmed(line);
    if (text.empty() || text[0] != '[') return false;
    const size_t end = text.find(']');
    *section = text.substr(1, (end == std::string::npos ? text.size() : end) - 1);
    return true;
}

// The name an entry line sets; empty for blank lines and comments.
std::string KeyOf(const std::string& line) {
    const std::string text = Trimmed(line);
    if (text.empty() || text[0] == '#') return "";
    size_t end = 0;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != '=') ++end;
    return text.substr(0, end);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // A final line without a newline is kept, and a trailing newline adds no empty line, so
        // Joined gives back text that ends in exactly one newline.
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

std::string SetConfigLine(const std::string& text, const char* section, const char* key, const char* value) {
    std::vector<std::string> lines = Lines(text);
    const std::string entry = std::string(key) + " = " + (value ? value : "");
    // in_first is true only within the first part of the named section; lines before any header
    // belong to no section and are never matched.
    bool in_section = false, seen_section = false, in_first = false;
    size_t section_end = 0;  // after the first section's last line that is not blank
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string opened;
        if (SectionOf(lines[i], &opened)) {
            // A section named twice is one section to the parser; a new key
            // goes to its first part, which the parser reads first.
            in_section = SameName(opened, section);
            in_first = in_section && !seen_section;
            // section_end starts just after the header, so a key added to an empty section follows
            // the header directly.
            if (in_first) seen_section = true, section_end = i + 1;
            continue;
        }
        if (!in_section) continue;
        // A match in any part of the section, first or later, ends the search.
        if (SameName(KeyOf(lines[i]), key)) {
            if (value)
                lines[i] = entry;
            else
                lines.erase(lines.begin() + static_cast<long>(i));
            return Joined(lines);
        }
        // Comment lines count as not blank, so a new key goes after a trailing comment, while
        // blank lines before the next header stay after it. Example: "[a]", "x = 1", "", "[b]"
        // gives section_end 2, and the entry goes between "x = 1" and the blank line.
        if (in_first && !Trimmed(lines[i]).empty()) section_end = i + 1;
    }
    if (!value) return Joined(lines);
    if (seen_section) {
        lines.insert(lines.begin() + static_cast<long>(section_end), entry);
        return Joined(lines);
    }
    // A blank separator is added only when the text does not already end in one.
    if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.push_back("");
    lines.push_back(std::string("[") + section + "]");
    lines.push_back(entry);
    return Joined(lines);
}
