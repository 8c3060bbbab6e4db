// A saved light source from arbitrary bytes. A record that loads has a radius
// index of the table, saves back to the same bytes, and its frame colour
// stays within its steady colour.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "harness/savebytes.h"
#include "map/lightsrc.h"
#include "support/random.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LightSource light;
    if (!harness::LoadFromBytes(light, data, size)) return 0;
    if (!IsLightRadiusIndex(light.radius_index()) || light.radius() < 4) std::abort();
    const std::vector<uint8_t> saved = harness::SaveToBytes(light);
    if (saved.size() > size || std::memcmp(saved.data(), data, saved.size()) != 0) std::abort();
    RandomSource::Seed(size);
    for (int frame = 0; frame < 4; ++frame) {
        const uint32_t colour = light.FrameColour(true);
        if (RedOf(colour) > RedOf(light.colour()) || GreenOf(colour) > GreenOf(light.colour()) ||
            BlueOf(colour) > BlueOf(light.colour()))
            std::abort();
    }
    return 0;
}
