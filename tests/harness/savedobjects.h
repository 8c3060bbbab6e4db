// Small saved objects for tests, fuzz targets and benchmarks of the save
// stream: a leaf with one field of each kind, and a container whose children
// are told apart by their tags.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/persistent.h"

namespace harness {

// A saved object with one field of each kind.
class Leaf : public Persistent {
public:
    uint32_t word = 0;
    uint8_t byte = 0;
    std::string text;

    uint32_t GetTag() const override { return MakeTag("OBJ "); }
    bool Save(PACKFILE* stream) override {
        if (!Persistent::Save(stream)) return false;
        Save32(stream, word);
        Save8(stream, byte);
        return SaveString(stream, text.c_str()) != -1;
    }
    bool Load(PACKFILE* stream) override {
        if (!Persistent::Load(stream)) return false;
        word = Load32(stream);
        byte = Load8(stream);
        return LoadString(stream, &text) && StreamOk(stream);
    }
};

// A container whose children are told apart by their tags.
class Branch : public Persistent {
public:
    int32_t value = 0;
    std::vector<std::unique_ptr<Persistent>> children;

    uint32_t GetTag() const override { return MakeTag("CAL "); }
    bool Save(PACKFILE* stream) override {
        if (!Persistent::Save(stream)) return false;
        Save32(stream, static_cast<uint32_t>(value));
        Save32(stream, static_cast<uint32_t>(children.size()));
        for (auto& child : children) {
            if (!child->Save(stream)) return false;
        }
        return true;
    }
    bool Load(PACKFILE* stream) override;
};

inline std::unique_ptr<Persistent> MakeSavedObject(uint32_t tag) {
    if (tag == MakeTag("OBJ ")) return std::make_unique<Leaf>();
    if (tag == MakeTag("CAL ")) return std::make_unique<Branch>();
    return nullptr;
}

inline bool Branch::Load(PACKFILE* stream) {
    if (!Persistent::Load(stream)) return false;
    value = Load32Signed(stream);
    const uint32_t count = Load32(stream);
    for (uint32_t i = 0; i < count && StreamOk(stream); ++i) {
        std::unique_ptr<Persistent> child = MakeSavedObject(PeekTag(stream));
        if (!child || !child->Load(stream)) return false;
        children.push_back(std::move(child));
    }
    return StreamOk(stream);
}

// A readable dump of a loaded tree, to compare trees.
inline std::string Describe(const Persistent& object) {
    if (auto* leaf = dynamic_cast<const Leaf*>(&object)) {
        return "L(" + std::to_string(leaf->word) + "," + std::to_string(leaf->byte) + "," + leaf->text + ")";
    }
    const auto& branch = dynamic_cast<const Branch&>(object);
    std::string text = "B(" + std::to_string(branch.value);
    for (const auto& child : branch.children) text += " " + Describe(*child);
    return text + ")";
}

}  // namespace harness
