/*
 * Turns map file words into values and back: light template bytes, four-character ids and script
 * references. Each function stands alone and keeps no state.
 */
#include "map/mapfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "support/byteorder.h"

namespace {

// Byte 0 is the lowest byte, read as signed, so 0xFF gives -1.
int32_t SignedByte(uint32_t word, int byte) { return static_cast<int8_t>(static_cast<uint8_t>(word >> (8 * byte))); }

}  // namespace

LightTemplate DecodeLightTemplate(const MapTemplate& light) {
    return LightTemplate{static_cast<int32_t>((light.parameter >> 16) & 0xFF),
                         static_cast<int32_t>((light.parameter >> 8) & 0xFF),
                         static_cast<int32_t>(light.parameter & 0xFF),
                         SignedByte(light.id, 0),
                         SignedByte(light.id, 1),
                         SignedByte(light.id, 2)};
}

// Each value keeps only its low byte, so -1 is stored as 0xFF and decodes back to -1.
uint32_t EncodeLightId(int32_t flicker, int32_t radius_index, int32_t on) {
    return (static_cast<uint32_t>(flicker) & 0xFF) | ((static_cast<uint32_t>(radius_index) & 0xFF) << 8) |
           ((static_cast<uint32_t>(on) & 0xFF) << 16);
}

uint32_t FourCharacterId(const char* text) {
    uint32_t id = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        // Once a NUL is met, the remaining bytes are packed as zero and no later character is
        // read, so "ab" gives 'a', 'b', 0, 0.
        if (!ended && text[i] == '\0') ended = true;
        id = (id << 8) | (ended ? 0u : static_cast<unsigned char>(text[i]));
    }
    return id;
}

// The result always has four characters, zero bytes included.
std::string FourCharacterText(uint32_t id) {
    return std::string{static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                       static_cast<char>(id)};
}

bool SplitScriptReference(const std::string& reference, int32_t* chunk, std::string* class_name) {
    const size_t colon = reference.find(':');
    const std::string number = reference.substr(0, colon);
    if (number.empty()) return false;
    // errno is cleared so that an out-of-range strtoll result can be told apart.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(number.c_str(), &end, 10);
    // Trailing text such as "12x" fails, as does any value outside int32_t.
    if (errno != 0 || *end != '\0' || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return false;
    *chunk = static_cast<int32_t>(value);
    *class_name = colon == std::string::npos ? std::string() : reference.substr(colon + 1);
    return true;
}
