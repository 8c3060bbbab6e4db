// Reading the record sources (JSON) with the place of every value at hand,
// so that a mistake is reported with its file and JSON path.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "support/dice.h"

namespace recordconv {

// A mistake in a source file: "FILE: PATH: what is wrong".
struct SourceError {
    std::string text;
};

// Reads and parses a whole JSON file; a file that cannot be read or is not
// JSON is a SourceError.
nlohmann::json ReadJsonFile(const std::string& path);

// One value of a source file and where it is. Members of an object are
// noted as they are read, so that CheckAllRead can refuse the ones no reader
// knows (a misspelt field would otherwise be passed over).
class Node {
public:
    Node(const nlohmann::json& value, std::string file, std::string path);

    [[noreturn]] void Fail(const std::string& what) const;

    bool Has(const char* key) const;
    bool IsText() const { return value_->is_string(); }
    Node operator[](const char* key) const;  // a member that must be there
    Node operator[](size_t index) const;     // an element of an array
    size_t Size() const;                     // of an array
    int64_t Integer() const;                 // a whole number
    int32_t IntegerIn(int64_t low, int64_t high) const;
    int32_t Word() const;                    // a signed 32-bit number
    std::string Text() const;
    bool Flag() const;
    // "NdS", "NdS+B", "NdS-B", or a whole number as a number or a text (no
    // dice: 0d0 + the number).
    DiceRecord Dice() const;
    // The names of an object's members.
    std::set<std::string> Keys() const;

    // Fails at the first member of this object that nothing has read.
    void CheckAllRead() const;

    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }

private:
    const nlohmann::json* value_;
    std::string file_;
    std::string path_;
    std::shared_ptr<std::set<std::string>> read_;
};

// The member `key` as a number in [low, high], or `fallback` when absent.
int32_t IntegerOr(const Node& node, const char* key, int64_t low, int64_t high, int32_t fallback);
// The member `key` as a signed 32-bit number, or `fallback` when absent.
int32_t WordOr(const Node& node, const char* key, int32_t fallback);
std::string TextOr(const Node& node, const char* key, const std::string& fallback);

}  // namespace recordconv
