#include "mapconv/source.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace mapconv {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

void Node::Fail(const std::string& what) const { throw SourceError{file_ + ": " + path_ + ": " + what}; }

Node Node::operator[](const char* key) const {
    if (!Has(key)) Fail("needs the member " + Quoted(key));
    return Node((*value_)[key], file_, path_ + "." + key);
}

Node Node::operator[](size_t index) const {
    if (!value_->is_array() || index >= value_->size()) Fail("has no element " + std::to_string(index));
    return Node((*value_)[index], file_, path_ + "[" + std::to_string(index) + "]");
}

size_t Node::Size() const {
    if (!value_->is_array()) Fail("must be an array");
    return value_->size();
}

double Node::Number() const {
    if (!value_->is_number()) Fail("must be a number");
    return value_->get<double>();
}

int64_t Node::Integer() const {
    if (value_->is_number_integer()) return value_->get<int64_t>();
    const double number = Number();
    if (number != std::floor(number) || std::fabs(number) > 9e15) Fail("must be a whole number");
    return static_cast<int64_t>(number);
}

int64_t Node::IntegerIn(int64_t low, int64_t high) const {
    const int64_t value = Integer();
    if (value < low || value > high)
        Fail("must be from " + std::to_string(low) + " to " + std::to_string(high) + ", not " +
             std::to_string(value));
    return value;
}

std::string Node::Text() const {
    if (!value_->is_string()) Fail("must be text");
    return value_->get<std::string>();
}

bool Node::Flag() const {
    if (!value_->is_boolean()) Fail("must be true or false");
    return value_->get<bool>();
}

std::string Node::TextOr(const char* key, const std::string& fallback) const {
    return Has(key) ? (*this)[key].Text() : fallback;
}

double Node::NumberOr(const char* key, double fallback) const { return Has(key) ? (*this)[key].Number() : fallback; }

Properties::Properties(const Node& owner) : owner_(owner) {
    if (!owner.Has("properties")) return;
    const Node list = owner["properties"];
    for (size_t i = 0; i < list.Size(); ++i) {
        const Node entry = list[i];
        const std::string name = entry["name"].Text();
        const Node value = entry["value"];
        const Node at(value.value(), value.file(), list.path() + "[" + Quoted(name) + "]");
        if (!entries_.emplace(name, Property{entry.TextOr("type", "string"), at}).second)
            entry.Fail("the property " + Quoted(name) + " is given twice");
    }
}

std::optional<Property> Properties::Take(const char* name, const char* type) {
    const auto found = entries_.find(name);
    if (found == entries_.end()) return std::nullopt;
    taken_[name] = true;
    if (found->second.type != type)
        found->second.node.Fail("must be a property of type " + Quoted(type) + ", not " + Quoted(found->second.type));
    return found->second;
}

std::optional<int64_t> Properties::Int(const char* name, int64_t low, int64_t high) {
    const std::optional<Property> property = Take(name, "int");
    if (!property) return std::nullopt;
    return property->node.IntegerIn(low, high);
}

std::optional<bool> Properties::Bool(const char* name) {
    const std::optional<Property> property = Take(name, "bool");
    if (!property) return std::nullopt;
    return property->node.Flag();
}

std::optional<std::string> Properties::Text(const char* name) {
    const std::optional<Property> property = Take(name, "string");
    if (!property) return std::nullopt;
    return property->node.Text();
}

std::optional<uint32_t> Properties::Colour(const char* name) {
    const std::optional<Property> property = Take(name, "color");
    if (!property) return std::nullopt;
    const std::string text = property->node.Text();
    const bool well_formed = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                             text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!well_formed) property->node.Fail("must be a colour #AARRGGBB, not " + Quoted(text));
    return static_cast<uint32_t>(std::stoul(text.substr(text.size() - 6), nullptr, 16));
}

void Properties::CheckAllTaken() const {
    for (const auto& [name, property] : entries_)
        if (!taken_.count(name)) property.node.Fail("unknown property " + Quoted(name));
}

nlohmann::json ReadJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError{path + ": cannot be read"};
    std::stringstream text;
    text << in.rdbuf();
    try {
        return nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& error) {
        throw SourceError{path + ": not JSON: byte " + std::to_string(error.byte) + ": " + error.what()};
    }
}

}  // namespace mapconv
