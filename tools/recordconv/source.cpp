#include "recordconv/source.h"

#include <cmath>
#include <limits>
#include <regex>

#include "support/wholefile.h"

namespace recordconv {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

constexpr int64_t kWordLow = std::numeric_limits<int32_t>::min();
constexpr int64_t kWordHigh = std::numeric_limits<int32_t>::max();

}  // namespace

nlohmann::json ReadJsonFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    const WholeFile read = ReadWholeFile(path.c_str(), &bytes);
    if (read != WholeFile::kRead) throw SourceError{path + ": cannot be read (" + WholeFileProblem(read) + ")"};
    try {
        return nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::parse_error& error) {
        throw SourceError{path + ": not JSON: " + error.what()};
    }
}

Node::Node(const nlohmann::json& value, std::string file, std::string path)
    : value_(&value), file_(std::move(file)), path_(std::move(path)), read_(std::make_shared<std::set<std::string>>()) {}

void Node::Fail(const std::string& what) const { throw SourceError{file_ + ": " + path_ + ": " + what}; }

bool Node::Has(const char* key) const {
    if (!value_->is_object()) Fail("must be an object");
    read_->insert(key);
    return value_->contains(key);
}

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

int64_t Node::Integer() const {
    if (value_->is_number_integer()) return value_->get<int64_t>();
    if (!value_->is_number()) Fail("must be a whole number");
    const double number = value_->get<double>();
    if (number != std::floor(number) || std::fabs(number) > 9e15) Fail("must be a whole number");
    return static_cast<int64_t>(number);
}

int32_t Node::IntegerIn(int64_t low, int64_t high) const {
    // An unsigned number too large for int64 reads back as a negative one.
    const bool too_large = value_->is_number_unsigned() && value_->get<uint64_t>() > uint64_t{kWordHigh};
    const int64_t value = too_large ? high + 1 : Integer();
    if (value < low || value > high)
        Fail("must be from " + std::to_string(low) + " to " + std::to_string(high) + ", not " + value_->dump());
    return static_cast<int32_t>(value);
}

int32_t Node::Word() const { return IntegerIn(kWordLow, kWordHigh); }

std::string Node::Text() const {
    if (!value_->is_string()) Fail("must be text");
    return value_->get<std::string>();
}

bool Node::Flag() const {
    if (!value_->is_boolean()) Fail("must be true or false");
    return value_->get<bool>();
}

DiceRecord Node::Dice() const {
    if (value_->is_number()) return DiceRecord{0, 0, Word()};
    static const std::regex kDice(R"(\s*(\d{1,9})\s*d\s*(\d{1,9})\s*(?:([+-])\s*(\d{1,9}))?\s*)");
    const std::string text = value_->is_string() ? Text() : std::string();
    static const std::regex kConstant(R"(\s*([+-]?\d{1,9})\s*)");
    std::smatch match;
    if (std::regex_match(text, match, kConstant)) return DiceRecord{0, 0, std::stoi(match[1])};
    if (!std::regex_match(text, match, kDice)) Fail("must be dice such as \"3d6+2\" or a whole number");
    DiceRecord dice{std::stoi(match[1]), std::stoi(match[2]), 0};
    if (match[3].matched) dice.bonus = (match[3] == "-" ? -1 : 1) * std::stoi(match[4]);
    return dice;
}

std::set<std::string> Node::Keys() const {
    if (!value_->is_object()) Fail("must be an object");
    std::set<std::string> keys;
    for (const auto& item : value_->items()) keys.insert(item.key());
    return keys;
}

void Node::CheckAllRead() const {
    for (const std::string& key : Keys())
        if (!read_->count(key)) Fail("unknown field " + Quoted(key));
}

int32_t IntegerOr(const Node& node, const char* key, int64_t low, int64_t high, int32_t fallback) {
    return node.Has(key) ? node[key].IntegerIn(low, high) : fallback;
}

int32_t WordOr(const Node& node, const char* key, int32_t fallback) {
    return node.Has(key) ? node[key].Word() : fallback;
}

std::string TextOr(const Node& node, const char* key, const std::string& fallback) {
    return node.Has(key) ? node[key].Text() : fallback;
}

}  // namespace recordconv
