// Reads a save-stream list of tagged objects, as a saved game is read: peek
// the tag, build the object, load it, until "END ". Whatever loads must save
// and load again to the same object.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "harness/memstream.h"
#include "harness/savedobjects.h"
#include "support/persistent.h"

namespace {

constexpr int kMaxObjects = 64;

void CheckRoundTrip(Persistent& object) {
    std::vector<uint8_t> bytes;
    PACKFILE* out = harness::OpenMemoryWriter(&bytes);
    if (!object.Save(out)) std::abort();
    pack_fclose(out);

    BeginLoad();
    PACKFILE* in = harness::OpenMemoryReader(bytes);
    std::unique_ptr<Persistent> again = harness::MakeSavedObject(object.GetTag());
    if (!again->Load(in) || harness::Describe(*again) != harness::Describe(object)) std::abort();
    pack_fclose(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BeginLoad();
    PACKFILE* stream = harness::OpenMemoryReader(data, size);
    for (int i = 0; i < kMaxObjects; ++i) {
        const uint32_t tag = PeekTag(stream);
        if (tag == kEndTag || !StreamOk(stream)) break;
        std::unique_ptr<Persistent> object = harness::MakeSavedObject(tag);
        if (!object || !object->Load(stream)) break;
        CheckRoundTrip(*object);
        // The round trip started loads of its own; carry on with this stream.
        BeginLoad();
    }
    pack_fclose(stream);
    return 0;
}
