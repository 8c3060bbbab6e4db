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
    void Save(SaveStream& stream) override {
        Persistent::Save(stream);
        stream.Save32(word);
        stream.Save8(byte);
        stream.SaveString(text);
    }
    void Load(LoadStream& stream) override {
        Persistent::Load(stream);
        word = stream.Load32();
        byte = stream.Load8();
        text = stream.LoadString();
    }
};

// A container whose children are told apart by their tags.
class Branch : public Persistent {
public:
    int32_t value = 0;
    std::vector<std::unique_ptr<Persistent>> children;

    uint32_t GetTag() const override { return MakeTag("CAL "); }
    void Save(SaveStream& stream) override {
        Persistent::Save(stream);
        stream.Save32Signed(value);
        stream.Save32(static_cast<uint32_t>(children.size()));
        for (auto& child : children) child->Save(stream);
    }
    void Load(LoadStream& stream) override;
};

inline std::unique_ptr<Persistent> MakeSavedObject(uint32_t tag) {
    if (tag == MakeTag("OBJ ")) return std::make_unique<Leaf>();
    if (tag == MakeTag("CAL ")) return std::make_unique<Branch>();
    return nullptr;
}

inline void Branch::Load(LoadStream& stream) {
    Persistent::Load(stream);
    value = stream.Load32Signed();
    const uint32_t count = stream.Load32();
    for (uint32_t i = 0; i < count && stream.ok(); ++i) {
        std::unique_ptr<Persistent> child = MakeSavedObject(stream.PeekTag());
        if (!child) return stream.Fail(StreamError::kWrongTag);
        child->Load(stream);
        if (stream.ok()) children.push_back(std::move(child));
    }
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
