/*
 * Loads numbered entries of volume archives as DATAFILE arrays and records every loaded pointer in
 * a file-local registry; unloading or forgetting takes it out again, and removing a pointer that
 * is not there is fatal. LoadArchiveEntry finds the archive through the file manager, checks the
 * first object's type and turns any failure into one fatal message. OpenDatafileChunk parses no
 * objects and answers a memory stream over the first object's data instead.
 */
#include "support/dfload.h"

#include <algorithm>
#include <vector>

#include "support/byteorder.h"
#include "support/datafile.h"
#include "support/filemngr.h"
#include "support/slicer.h"
#include "support/volume.h"

namespace {

constexpr char kUnit[] = "src/support/dfload";

std::vector<DATAFILE*> live_objects;

// Removes the object from the registry (the last entry takes its place).
void Unregister(DATAFILE* object, int line) {
    auto it = std::find(live_objects.begin(), live_objects.end(), object);
    // A pointer never registered, or already removed, stops the program; `line` is the caller's
    // line for the message.
    if (it == live_objects.end()) Fatal("%s (%d): Unexpected error", kUnit, line);
    *it = live_objects.back();
    live_objects.pop_back();
}

}  // namespace

DATAFILE* LoadDatafileObject(const char* path, int32_t n, std::string* problem) {
    std::vector<uint8_t> bytes;
    if (!ReadVolumeEntryBytes(path, n, &bytes, problem)) return nullptr;
    DATAFILE* object = ReadDatafileBody(bytes.data(), bytes.size());
    if (!object) {
        if (problem) *problem = "its objects are damaged";
        return nullptr;
    }
    // Registered only after a successful parse, so every registry entry is a real datafile.
    live_objects.push_back(object);
    return object;
}

void ArchiveEntryFault(const char* archive, int32_t n, const char* what) {
    Fatal("%s (%d): Error reading file: %s, entry %d: %s", kUnit, __LINE__, archive, static_cast<int>(n), what);
}

DATAFILE* LoadArchiveEntry(const char* archive, int32_t n, int type) {
    // With fatal set, a missing or non-regular archive ends the program here, so `path` is never
    // null below.
    const char* path = FileManager::FindFile(archive, 1, 0);
    std::string problem;
    DATAFILE* object = LoadDatafileObject(path, n, &problem);
    if (!object) ArchiveEntryFault(archive, n, problem.c_str());
    // DAT_END skips the check; otherwise the first object must have that type and non-null data.
    // Both fault calls never return, so every return is a checked object.
    if (type == DAT_END || (object[0].type == type && object[0].dat)) return object;
    // The rejected object is unregistered and freed before the fatal report.
    UnloadDatafileObject(object);
    ArchiveEntryFault(archive, n, "not an object of the kind the game needs there");
}

void UnloadDatafileObject(DATAFILE* object) {
    Unregister(object, __LINE__);
    unload_datafile(object);
}

// Unregister moves the last entry into the front slot, so each turn removes one object until the
// registry is empty.
void UnloadAllDatafileObjects() {
    while (!live_objects.empty()) UnloadDatafileObject(live_objects.front());
    live_objects.shrink_to_fit();
}

void ForgetDatafileObject(DATAFILE* object) { Unregister(object, __LINE__); }

int32_t LoadedDatafileObjectCount() { return static_cast<int32_t>(live_objects.size()); }

PACKFILE* OpenDatafileChunk(const char* path, int32_t n, std::string* problem) {
    std::vector<uint8_t> bytes;
    if (!ReadVolumeEntryBytes(path, n, &bytes, problem)) return nullptr;
    // Set in advance, so every format check below that returns null leaves this reason.
    if (problem) *problem = "its objects are damaged";
    // Needs at least two 32-bit words, and the first must be nonzero.
    if (bytes.size() < 8 || ReadBE32(bytes.data()) == 0) return nullptr;
    // Property records before the first object are passed over rather than
    // taken for its type and data.
    size_t position = 4;
    // Each property record is its tag, a 4-byte word, a 4-byte length and that many bytes: one of
    // length 5 at position 4 moves position to 21.
    while (bytes.size() - position >= 4 && ReadBE32(bytes.data() + position) == static_cast<uint32_t>(DAT_PROPERTY)) {
        if (bytes.size() - position < 12) return nullptr;
        const uint32_t length = ReadBE32(bytes.data() + position + 8);
        // Compared against what remains, so a huge length cannot overflow the sum.
        if (length > bytes.size() - position - 12) return nullptr;
        position += 12 + length;
    }
    position += 4;  // the type code
    std::vector<uint8_t> payload;
    // Skipping the type code can pass the end of the bytes; that is caught before reading the
    // chunk.
    if (position > bytes.size() || !ReadChunk(bytes.data(), bytes.size(), &position, &payload)) return nullptr;
    return OpenMemoryStream(std::move(payload));
}

void CloseDatafileChunk(PACKFILE* chunk) {
    // Accepts null, so a failed OpenDatafileChunk result can be passed straight in.
    if (chunk) pack_fclose(chunk);
}
