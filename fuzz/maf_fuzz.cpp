// MultiAnim images from untrusted bytes: loading must never read outside
// the image, an accepted image must write back to bytes that load to the
// same image, and every sequence of it must play safely.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "harness/headless.h"
#include "maf/animplay.h"
#include "maf/sprite.h"

namespace {

// Every sequence, and one number past them (no sequence to play).
void PlayEverySequence(PlayableMultiAnim& animation) {
    for (int32_t n = 0; n <= animation.GetSequenceCount(); ++n) {
        animation.Play(n);
        for (int tick = 0; tick < 16; ++tick) {
            animation.GetPlayer()->Tick();
            const int32_t frame = animation.GetPlayer()->GetFrame();
            if (frame < -1 || frame >= animation.GetFrameCount()) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = [] {
        harness::InstallHeadless(16);
        InitSprites(16);
        return true;
    }();
    (void)installed;

    for (bool keep : {false, true}) {
        PlayableMultiAnim animation;
        if (animation.LoadFromMemory(data, size, keep, keep) != kMafOk) continue;
        std::vector<uint8_t> written, rewritten;
        if (animation.SaveToMemory(&written) != kMafOk) std::abort();
        MultiAnim reloaded;
        if (reloaded.LoadFromMemory(written.data(), written.size(), true, true) != kMafOk) std::abort();
        if (reloaded.SaveToMemory(&rewritten) != kMafOk || rewritten != written) std::abort();
        PlayEverySequence(animation);
    }
    return 0;
}
