// Dynamic text: speech lines that name their speaker and listener through
// variables, so that one script line serves every character. A variable is
// written "$" NAME ")": "$SELFNAME)" is the speaker's own name, "$NAME)" the
// name of the one spoken to.
#pragma once

#include <string>

class Entity;

// The text with every variable replaced by its value. A variable of a
// missing (null) character, an unknown variable and a "$" at the end all
// become nothing; text outside variables is copied as it is.
std::string ExpandDynText(const Entity* self, const Entity* other, const std::string& text);
