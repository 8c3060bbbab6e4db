// Reading a tool's JSON source with the place of every value at hand, so
// that a mistake is reported with its file and JSON path. Every member of an
// object that a reader looks at is noted, and a source whose members are not
// all known is refused: a misspelt name would otherwise be passed over and
// its value quietly lost.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace jsonsource {

// A mistake in a source file: "FILE: PATH: what is wrong".
struct SourceError {
    std::string text;
};

namespace detail {
// One parsed file and the members read of each of its objects. Values are
// known by their address, so every Node of the same value notes into the
// same set however it was reached.
struct Tracking {
    nlohmann::json root;
    std::string file;
    std::map<const nlohmann::json*, std::set<std::string>> read;
};
}  // namespace detail

// One value of a source file and where it is.
class Node {
public:
    [[noreturn]] void Fail(const std::string& what) const;

    // Whether this object has the member `key`; either way the member counts
    // as known. Fails unless this is an object.
    bool Has(const char* key) const;
    bool IsText() const { return value_->is_string(); }
    Node operator[](const char* key) const;  // a member that must be there
    Node operator[](size_t index) const;     // an element of an array
    size_t Size() const;                     // of an array
    double Number() const;
    int64_t Integer() const;                 // a whole number
    int64_t IntegerIn(int64_t low, int64_t high) const;
    int32_t Word() const;                    // a signed 32-bit number
    std::string Text() const;
    bool Flag() const;
    // The names of an object's members; all of them count as known.
    std::set<std::string> Keys() const;
    // Members whose values mean nothing to the reader, known and left alone.
    void PassOver(std::initializer_list<const char*> keys) const;

    // Fails at the first member of this object that nothing has read.
    void CheckAllRead() const;
    // The same value, reported at `path`: for a value better known by a name
    // than by where it lies.
    Node Renamed(std::string path) const { return Node(tracking_, *value_, std::move(path)); }

    const nlohmann::json& value() const { return *value_; }
    const std::string& file() const { return tracking_->file; }
    const std::string& path() const { return path_; }

private:
    friend class Document;
    Node(std::shared_ptr<detail::Tracking> tracking, const nlohmann::json& value, std::string path);
    std::set<std::string>& ReadOf() const;

    std::shared_ptr<detail::Tracking> tracking_;
    const nlohmann::json* value_;
    std::string path_;
};

// A whole source file, parsed.
class Document {
public:
    // Reads and parses `path`; a file that cannot be read or is not JSON is a
    // SourceError.
    static Document Read(const std::string& path);
    // A value already at hand, reported as if it were the file `file`.
    Document(nlohmann::json value, std::string file);

    Node Root() const;  // at the path "$"
    // Fails at the first member anywhere in the file that nothing read,
    // looking inside the values that were read.
    void CheckAllRead() const;

private:
    std::shared_ptr<detail::Tracking> tracking_;
};

// The member `key` as these, or `fallback` when absent.
int64_t IntegerOr(const Node& node, const char* key, int64_t low, int64_t high, int64_t fallback);
int32_t WordOr(const Node& node, const char* key, int32_t fallback);
std::string TextOr(const Node& node, const char* key, const std::string& fallback);
double NumberOr(const Node& node, const char* key, double fallback);

}  // namespace jsonsource
