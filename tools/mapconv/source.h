// Reading Tiled's JSON with the place of every value at hand, so that a
// mistake in a source map is reported with its file and JSON path.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace mapconv {

// A mistake in a source file: "FILE: PATH: what is wrong".
struct SourceError {
    std::string text;
};

// One value of a source file and where it is.
class Node {
public:
    Node(const nlohmann::json& value, std::string file, std::string path)
        : value_(&value), file_(std::move(file)), path_(std::move(path)) {}

    [[noreturn]] void Fail(const std::string& what) const;

    bool Has(const char* key) const { return value_->is_object() && value_->contains(key); }
    Node operator[](const char* key) const;      // a member that must be there
    Node operator[](size_t index) const;         // an element of an array
    size_t Size() const;                         // of an array
    double Number() const;
    int64_t Integer() const;                     // a whole number
    int64_t IntegerIn(int64_t low, int64_t high) const;
    std::string Text() const;
    bool Flag() const;
    // Member `key` as these, or `fallback` when absent.
    std::string TextOr(const char* key, const std::string& fallback) const;
    double NumberOr(const char* key, double fallback) const;

    const nlohmann::json& value() const { return *value_; }
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }

private:
    const nlohmann::json* value_;
    std::string file_;
    std::string path_;
};

// A Tiled custom property: its type ("string", "int", "bool", "color", ...)
// and its value, at the place it was written.
struct Property {
    std::string type;
    Node node;
};

// The custom properties of an object, layer, tile or map, by name. Each
// property that the converter reads is taken; whatever remains untaken is
// reported as unknown, so that a misspelt name does not go unnoticed.
class Properties {
public:
    explicit Properties(const Node& owner);

    std::optional<int64_t> Int(const char* name, int64_t low, int64_t high);
    std::optional<bool> Bool(const char* name);
    std::optional<std::string> Text(const char* name);
    // A colour "#AARRGGBB" or "#RRGGBB" as 0x00RRGGBB.
    std::optional<uint32_t> Colour(const char* name);
    // Fails on the first property nothing took.
    void CheckAllTaken() const;
    bool Empty() const { return entries_.empty(); }

private:
    std::optional<Property> Take(const char* name, const char* type);

    Node owner_;
    std::map<std::string, Property> entries_;
    std::map<std::string, bool> taken_;
};

// Reads and parses a JSON file; syntax errors are reported with the byte.
nlohmann::json ReadJsonFile(const std::string& path);

}  // namespace mapconv
