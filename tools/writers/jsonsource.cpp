/*
 * Reads a JSON source through Node handles that share one Tracking: the parsed tree, the file name
 * and, for each object by its address, the names of members a reader asked about. Each accessor
 * checks its value's kind and otherwise throws a SourceError naming the file and the JSON path.
 * Has, operator[], Keys and PassOver note names as they go, so Document::CheckAllRead belongs
 * after all reading, from Root down, is done.
 */
#include "writers/jsonsource.h"

#include <cmath>
#include <limits>
#include <vector>

#include "support/wholefile.h"

namespace jsonsource {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

constexpr int64_t kWordLow = std::numeric_limits<int32_t>::min();
constexpr int64_t kWordHigh = std::numeric_limits<int32_t>::max();

}  // namespace

// The path grows with each step down, "$" then "$.maps" then "$.maps[2]", and it is what every
// Fail reports.
Node::Node(std::shared_ptr<detail::Tracking> tracking, const nlohmann::json& value, std::string path)
    : tracking_(std::move(tracking)), value_(&value), path_(std::move(path)) {
    // An object a reader reached is one whose members must all be known.
    if (value_->is_object()) tracking_->read[value_];
}

// The map's operator[] makes an empty set on first use, so this never fails; the key stays valid
// as long as the tree is not changed.
std::set<std::string>& Node::ReadOf() const { return tracking_->read[value_]; }

void Node::Fail(const std::string& what) const { throw SourceError{file() + ": " + path_ + ": " + what}; }

// The key is noted before the lookup, so an absent optional member that was asked about still
// counts as known.
bool Node::Has(const char* key) const {
    if (!value_->is_object()) Fail("must be an object");
    ReadOf().insert(key);
    return value_->contains(key);
}

Node Node::operator[](const char* key) const {
    if (!Has(key)) Fail("needs the member " + Quoted(key));
    return Node(tracking_, (*value_)[key], path_ + "." + key);
}

// One check covers both a value that is no array and an index past the end: index 3 of a
// three-element array fails as "has no element 3".
Node Node::operator[](size_t index) const {
    if (!value_->is_array() || index >= value_->size()) Fail("has no element " + std::to_string(index));
    return Node(tracking_, (*value_)[index], path_ + "[" + std::to_string(index) + "]");
}

size_t Node::Size() const {
    if (!value_->is_array()) Fail("must be an array");
    return value_->size();
}

double Node::Number() const {
    if (!value_->is_number()) Fail("must be a number");
    return value_->get<double>();
}

// A float with no fraction is taken, 3.0 as 3, and 3.5 is refused; the bound of 9e15 keeps to
// doubles that hold whole numbers exactly, so the cast is exact.
int64_t Node::Integer() const {
    if (value_->is_number_integer()) return value_->get<int64_t>();
    if (!value_->is_number()) Fail("must be a whole number");
    const double number = value_->get<double>();
    if (number != std::floor(number) || std::fabs(number) > 9e15) Fail("must be a whole number");
    return static_cast<int64_t>(number);
}

// With low 0 and high 255 a value of 300 fails as "must be from 0 to 255, not 300"; a value too
// large for int64 fails the same way without reaching Integer.
int64_t Node::IntegerIn(int64_t low, int64_t high) const {
    // An unsigned number too large for int64 reads back as a negative one.
    const bool too_large = value_->is_number_unsigned() &&
                           value_->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    const int64_t value = too_large ? high : Integer();
    if (too_large || value < low || value > high)
        Fail("must be from " + std::to_string(low) + " to " + std::to_string(high) + ", not " + value_->dump());
    return value;
}

int32_t Node::Word() const { return static_cast<int32_t>(IntegerIn(kWordLow, kWordHigh)); }

std::string Node::Text() const {
    if (!value_->is_string()) Fail("must be text");
    return value_->get<std::string>();
}

bool Node::Flag() const {
    if (!value_->is_boolean()) Fail("must be true or false");
    return value_->get<bool>();
}

// Marking every member as read passes this object's own level in CheckAllRead; objects below it
// are still checked when reached.
std::set<std::string> Node::Keys() const {
    if (!value_->is_object()) Fail("must be an object");
    std::set<std::string> keys;
    for (const auto& item : value_->items()) keys.insert(item.key());
    ReadOf().insert(keys.begin(), keys.end());
    return keys;
}

void Node::PassOver(std::initializer_list<const char*> keys) const {
    for (const char* key : keys) Has(key);
}

void Node::CheckAllRead() const {
    if (!value_->is_object()) Fail("must be an object");
    const std::set<std::string>& read = ReadOf();
    for (const auto& item : value_->items())
        if (!read.count(item.key())) Fail("unknown field " + Quoted(item.key()));
}

Document Document::Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    const WholeFile read = ReadWholeFile(path.c_str(), &bytes);
    if (read != WholeFile::kRead) throw SourceError{path + ": cannot be read (" + WholeFileProblem(read) + ")"};
    try {
        return Document(nlohmann::json::parse(bytes.begin(), bytes.end()), path);
    } catch (const nlohmann::json::parse_error& error) {
        throw SourceError{path + ": not JSON: byte " + std::to_string(error.byte) + ": " + error.what()};
    } catch (const nlohmann::json::exception& error) {
        // Well-formed but beyond what the parser holds, such as a number
        // too large for any type.
        throw SourceError{path + ": not JSON: " + error.what()};
    }
}

Document::Document(nlohmann::json value, std::string file)
    : tracking_(std::make_shared<detail::Tracking>(detail::Tracking{std::move(value), std::move(file), {}})) {}

// Making the root Node registers the root object, if it is one, as reached before any member is
// read.
Node Document::Root() const { return Node(tracking_, tracking_->root, "$"); }

namespace {

// Depth first, members in name order: the first object reached by a reader
// that holds a member nothing read.
void CheckReadBelow(const detail::Tracking& tracking, const nlohmann::json& value, const std::string& path) {
    if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) CheckReadBelow(tracking, value[i], path + "[" + std::to_string(i) + "]");
        return;
    }
    if (!value.is_object()) return;
    // Arrays are not tracked, so their elements are visited whether read or not; an object with no
    // entry never had a Node made for it, and nothing below it is checked.
    const auto reached = tracking.read.find(&value);
    if (reached == tracking.read.end()) return;  // passed over whole
    for (const auto& item : value.items()) {
        if (!reached->second.count(item.key()))
            throw SourceError{tracking.file + ": " + path + ": unknown field " + Quoted(item.key())};
        // Recursion comes after this member's own check, so one member's whole subtree is checked
        // before the next member's name.
        CheckReadBelow(tracking, item.value(), path + "." + item.key());
    }
}

}  // namespace

void Document::CheckAllRead() const { CheckReadBelow(*tracking_, tracking_->root, "$"); }

// Has notes the key even when it is absent; a present value out of range fails rather than falling
// back.
int64_t IntegerOr(const Node& node, const char* key, int64_t low, int64_t high, int64_t fallback) {
    return node.Has(key) ? node[key].IntegerIn(low, high) : fallback;
}

int32_t WordOr(const Node& node, const char* key, int32_t fallback) { return node.Has(key) ? node[key].Word() : fallback; }

std::string TextOr(const Node& node, const char* key, const std::string& fallback) {
    return node.Has(key) ? node[key].Text() : fallback;
}

double NumberOr(const Node& node, const char* key, double fallback) {
    return node.Has(key) ? node[key].Number() : fallback;
}

}  // namespace jsonsource
