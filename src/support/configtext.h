// Changing one key in the text of a configuration file, so that the program
// writes the file itself (whole, through ReplaceFile) rather than through
// the library's writer, which reports no failure. Lines are read as the
// library's parser reads them: blanks around a name and around "=", names
// and section names compared without regard to case, lines that begin with
// "#" comments. Every other line is kept as it is.
#pragma once

#include <string>

// The text with `key` of `section` set to `value`, or removed when `value`
// is null: the key's first line in the section is replaced; a new key ends
// its section's last line; a new section, after a blank line, ends the text.
std::string SetConfigLine(const std::string& text, const char* section, const char* key, const char* value);
