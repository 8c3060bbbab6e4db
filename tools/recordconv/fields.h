// Fields that character and object sources share.
#pragma once

#include <cstdint>

#include "world/dbrecord.h"
#include "recordconv/source.h"

namespace recordconv {

// "script": {"chunk": n, "class": "Name"}; absent, chunk -1 and no class.
ScriptHead ReadScript(const Node& entry);

// "name" (needed), "suffix", "plural", "prefix", "gender".
RecordNames ReadNames(const Node& entry);

// {"kind": a resistance name or "none", "ramp": [a, b, c, d]}.
DamageRecord ReadDamage(const Node& node);

// {"name": value, ...}: each name is looked up by `find` (an index from 0 to
// count - 1) and its value goes to first[index].
void ReadNamedWords(const Node& table, int32_t (*find)(const char*), int32_t* first);

// "shares_pictures_with": the key of a record whose pictures this one shows
// too. The game does not need it; the art check does (two records with one
// picture are refused unless they say so). A non-empty text, when present.
void SkipSharedPictures(const Node& entry);

// [red, green, blue], each 0 to 255.
void ReadColour(const Node& node, int32_t* red, int32_t* green, int32_t* blue);

}  // namespace recordconv
