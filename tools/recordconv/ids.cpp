/*
 * Gives out record ids in rising order and refuses empty or repeated keys, for every reader of a
 * records array.
 */
#include "recordconv/convert.h"

namespace recordconv {

int32_t RecordIds::Next(const Node& entry, std::string* key) {
    *key = entry["key"].Text();
    if (key->empty()) entry["key"].Fail("must not be empty");
    if (keys_.count(*key)) entry["key"].Fail("\"" + *key + "\" is the key of an earlier record");
    const int32_t id = entry.Has("id") ? entry["id"].IntegerIn(last_ + 1, largest_) : last_ + 1;
    // With no "id", the next id is last_ + 1, which can pass largest_: with largest_ at 999 and
    // last_ at 999, id 1000 fails here.
    if (id > largest_) entry.Fail("is one record too many");
    keys_[*key] = id;
    last_ = id;
    return id;
}

}  // namespace recordconv
