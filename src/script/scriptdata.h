// Data a script keeps in a saved game of its own: a list of numbers and
// strings, written where its object's "onsave" hook runs and read back where
// "onload" runs.
//
// The record: the start word in the stream itself, then a packed sub-chunk
// holding the count, each value as its type (0 a number and its word, 1 a
// string record) and, last, the end word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class LoadStream;
class SaveStream;

constexpr uint32_t kScriptDataStart = 0x100590EA;
constexpr uint32_t kScriptDataEnd = 0x100590EF;

using ScriptValue = std::variant<int32_t, std::string>;
// A value read back: nothing in the place of a string whose record did not
// check, which the script gets as nil while the values after it still read.
using LoadedValue = std::optional<ScriptValue>;

void SaveScriptData(SaveStream& stream, const std::vector<ScriptValue>& values);

// The values of the record at the stream's position, in their saved order;
// nothing when the record is damaged (a wrong marker, an unknown type or
// data that ends short), which also fails the stream.
std::optional<std::vector<LoadedValue>> LoadScriptData(LoadStream& stream);
