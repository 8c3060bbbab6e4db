/*
 * Packs map-file values to and from their stored forms: fixed-size little-endian cell records, the
 * byte fields of light templates, four-character ids and "number:class" script references. Each
 * encoder has a matching decoder that takes the same bytes or bits apart in the same order.
 */
#include "t2wdgts/mapfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "support/byteorder.h"

namespace {

void PutLE16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    // The low byte is stored first.
    p[1] = static_cast<uint8_t>(value >> 8);
}

// Byte 0 is the lowest byte. For example, the word 0x0000FF00 at byte 1 gives 0xFF, which reads as
// -1.
int32_t SignedByte(uint32_t word, int byte) { return static_cast<int8_t>(static_cast<uint8_t>(word >> (8 * byte))); }

}  // namespace

bool CellRecord::operator==(const CellRecord& other) const {
    return floor == other.floor && fringe == other.fringe && height == other.height && cost == other.cost &&
           region == other.region && reserved == other.reserved && flags == other.flags &&
           ambient_volume == other.ambient_volume;
}

void EncodeCellRecord(const CellRecord& cell, uint8_t* record) {
    // The record is zeroed first so the bytes between fields are always written as zero.
    std::memset(record, 0, kCellRecordSize);
    PutLE16(record + kCellFloorOffset, cell.floor);
    for (int i = 0; i < kFringeSlots; ++i) PutLE16(record + kCellFringeOffset + 2 * i, cell.fringe[static_cast<size_t>(i)]);
    // The cast keeps the two's-complement bits, and DecodeCellRecord casts back, so a height of -3
    // is stored as 0xFFFD and reads back as -3.
    PutLE16(record + kCellHeightOffset, static_cast<uint16_t>(cell.height));
    record[kCellCostOffset] = cell.cost;
    record[kCellRegionOffset] = cell.region;
    record[kCellReservedOffset] = cell.reserved[0];
    record[kCellReservedOffset + 1] = cell.reserved[1];
    WriteLE32(record + kCellFlagsOffset, cell.flags);
    std::memcpy(record + kCellAmbientOffset, cell.ambient_volume.data(), kAmbientSoundSlots);
}

CellRecord DecodeCellRecord(const uint8_t* record) {
    CellRecord cell;
    cell.floor = ReadLE16(record + kCellFloorOffset);
    for (int i = 0; i < kFringeSlots; ++i) cell.fringe[static_cast<size_t>(i)] = ReadLE16(record + kCellFringeOffset + 2 * i);
    cell.height = static_cast<int16_t>(ReadLE16(record + kCellHeightOffset));
    cell.cost = record[kCellCostOffset];
    cell.region = record[kCellRegionOffset];
    cell.reserved = {record[kCellReservedOffset], record[kCellReservedOffset + 1]};
    cell.flags = ReadLE32(record + kCellFlagsOffset);
    std::memcpy(cell.ambient_volume.data(), record + kCellAmbientOffset, kAmbientSoundSlots);
    return cell;
}

LightTemplate DecodeLightTemplate(const MapTemplate& light) {
    // The three parameter bytes are read from high to low as unsigned 0 to 255 values, and the
    // three low id bytes are read as signed -128 to 127 values.
    return LightTemplate{static_cast<int32_t>((light.parameter >> 16) & 0xFF),
                         static_cast<int32_t>((light.parameter >> 8) & 0xFF),
                         static_cast<int32_t>(light.parameter & 0xFF),
                         SignedByte(light.id, 0),
                         SignedByte(light.id, 1),
                         SignedByte(light.id, 2)};
}

uint32_t EncodeLightId(int32_t flicker, int32_t radius_index, int32_t on) {
    // Each argument keeps only its low byte, placed in bytes 0, 1 and 2 in the order
    // DecodeLightTemplate reads them. For example, an `on` of -1 becomes 0xFF at byte 2 and reads
    // back as -1.
    return (static_cast<uint32_t>(flicker) & 0xFF) | ((static_cast<uint32_t>(radius_index) & 0xFF) << 8) |
           ((static_cast<uint32_t>(on) & 0xFF) << 16);
}

uint32_t FourCharacterId(const char* text) {
    uint32_t id = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        // Once the terminator is found, no later character is read, and the remaining bytes stay
        // zero: "AB" gives 'A' in the top byte, 'B' below it, then two zero bytes.
        if (!ended && text[i] == '\0') ended = true;
        id = (id << 8) | (ended ? 0u : static_cast<unsigned char>(text[i]));
    }
    return id;
}

std::string FourCharacterText(uint32_t id) {
    // The top byte comes first. Zero bytes stay in the string, so the answer is always four
    // characters long.
    return std::string{static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                       static_cast<char>(id)};
}

bool SplitScriptReference(const std::string& reference, int32_t* chunk, std::string* class_name) {
    const size_t colon = reference.find(':');
    // Without a colon, the whole reference is the number and the class name comes out empty.
    const std::string number = reference.substr(0, colon);
    if (number.empty()) return false;
    errno = 0;
    char* end = nullptr;
    // errno is cleared first so that only this call's ERANGE is seen. An empty number, trailing
    // non-digits or a value outside int32_t returns false and leaves both outputs untouched.
    const long long value = std::strtoll(number.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return false;
    *chunk = static_cast<int32_t>(value);
    *class_name = colon == std::string::npos ? std::string() : reference.substr(colon + 1);
    return true;
}
