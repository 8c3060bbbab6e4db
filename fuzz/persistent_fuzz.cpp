// Reads a save-stream list of tagged objects, as a saved game is read: peek
// the tag, build the object, load it, until "END ". Whatever loads must save
// and load again to the same object.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "harness/memstream.h"
#include "harness/savebytes.h"
#include "harness/savedobjects.h"
#include "support/persistent.h"

namespace {

constexpr int kMaxObjects = 64;

void CheckRoundTrip(Persistent& object) {
    bool saved = false;
    const std::vector<uint8_t> bytes = harness::SaveToBytes(object, &saved);
    std::unique_ptr<Persistent> again = harness::MakeSavedObject(object.GetTag());
    if (!saved || !harness::LoadFromBytes(*again, bytes) || harness::Describe(*again) != harness::Describe(object))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PACKFILE* file = harness::OpenMemoryReader(data, size);
    {
        LoadStream stream(file);
        for (int i = 0; i < kMaxObjects; ++i) {
            const uint32_t tag = stream.PeekTag();
            if (tag == kEndTag || !stream.ok()) break;
            std::unique_ptr<Persistent> object = harness::MakeSavedObject(tag);
            if (!object) break;
            object->Load(stream);
            if (!stream.ok()) break;
            // Round trips have streams of their own; this one carries on.
            CheckRoundTrip(*object);
        }
    }
    pack_fclose(file);
    return 0;
}
