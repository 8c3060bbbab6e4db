// Tiled's JSON is read with the tools' JSON reader; this adds Tiled's custom
// properties.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "writers/jsonsource.h"

namespace mapconv {

using jsonsource::Document;
using jsonsource::Node;
using jsonsource::NumberOr;
using jsonsource::SourceError;
using jsonsource::TextOr;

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

}  // namespace mapconv
